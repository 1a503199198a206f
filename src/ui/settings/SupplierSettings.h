#pragma once

#include "model/SupplierTable.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

class CredentialStore;
class SupplierPreferences;
Q_MOC_INCLUDE("suppliers/SupplierPreferences.h")

// The supplier settings sheet's state: the three switches (straight through to the preferences), the
// credential inputs and the status line of each supplier, and the three saves. Stored secrets are never
// read back into an input: the screen only says whether one is stored. Only what was typed or changed is
// written, and nothing here ever deletes a credential.
//
// The store answers asynchronously. A save or refresh that ends after the sheet's state is gone stops
// without touching it; while a supplier's save runs, its button is off and a second tap does nothing.
class SupplierSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(SupplierPreferences* preferences READ preferences CONSTANT)
    Q_PROPERTY(QString autoEuroKey READ autoEuroKey WRITE setAutoEuroKey NOTIFY autoEuroKeyChanged)
    Q_PROPERTY(QString autopiterUser READ autopiterUser WRITE setAutopiterUser NOTIFY autopiterUserChanged)
    Q_PROPERTY(QString autopiterPassword READ autopiterPassword WRITE setAutopiterPassword NOTIFY
                   autopiterPasswordChanged)
    Q_PROPERTY(QString autoligaLogin READ autoligaLogin WRITE setAutoligaLogin NOTIFY autoligaLoginChanged)
    Q_PROPERTY(QString autoligaPassword READ autoligaPassword WRITE setAutoligaPassword NOTIFY
                   autoligaPasswordChanged)
    Q_PROPERTY(QString autoEuroStatus READ autoEuroStatus NOTIFY autoEuroStatusChanged)
    Q_PROPERTY(QString autopiterStatus READ autopiterStatus NOTIFY autopiterStatusChanged)
    Q_PROPERTY(QString autoligaStatus READ autoligaStatus NOTIFY autoligaStatusChanged)
    Q_PROPERTY(bool savingAutoEuro READ savingAutoEuro NOTIFY savingChanged)
    Q_PROPERTY(bool savingAutopiter READ savingAutopiter NOTIFY savingChanged)
    Q_PROPERTY(bool savingAutoliga READ savingAutoliga NOTIFY savingChanged)
    Q_PROPERTY(QString topNote READ topNote CONSTANT)
    Q_PROPERTY(QString bottomNote READ bottomNote CONSTANT)
    Q_PROPERTY(QString saveHint READ saveHint CONSTANT)

public:
    // How a status line is marked, by the beginning of its text.
    enum class StatusTone { Failure, Success, Info };
    Q_ENUM(StatusTone)

    // Runs after credentials of the supplier were stored, so that whoever keeps what the old ones gave (the
    // AutoEuro key once read, the Autopiter session cookie) drops it.
    using CredentialsSaved = std::function<void(SupplierKind)>;

    // The preferences and the store must outlive this object.
    SupplierSettings(SupplierPreferences& preferences, CredentialStore& store,
                     CredentialsSaved credentialsSaved, QObject* parent = nullptr);

    // What the secrets' store is called where the app runs, and the same with the device it lives on
    // ("Keychain" and "Keychain iPhone" on the phone).
    [[nodiscard]] static QString storeName();
    [[nodiscard]] static QString deviceStoreName();

    [[nodiscard]] SupplierPreferences* preferences() const { return &m_preferences; }

    [[nodiscard]] QString autoEuroKey() const { return m_autoEuroKey; }
    void setAutoEuroKey(const QString& text);
    [[nodiscard]] QString autopiterUser() const { return m_autopiterUser; }
    void setAutopiterUser(const QString& text);
    [[nodiscard]] QString autopiterPassword() const { return m_autopiterPassword; }
    void setAutopiterPassword(const QString& text);
    [[nodiscard]] QString autoligaLogin() const { return m_autoligaLogin; }
    void setAutoligaLogin(const QString& text);
    [[nodiscard]] QString autoligaPassword() const { return m_autoligaPassword; }
    void setAutoligaPassword(const QString& text);

    [[nodiscard]] QString autoEuroStatus() const { return m_autoEuroStatus; }
    [[nodiscard]] QString autopiterStatus() const { return m_autopiterStatus; }
    [[nodiscard]] QString autoligaStatus() const { return m_autoligaStatus; }

    [[nodiscard]] bool savingAutoEuro() const { return m_savingAutoEuro; }
    [[nodiscard]] bool savingAutopiter() const { return m_savingAutopiter; }
    [[nodiscard]] bool savingAutoliga() const { return m_savingAutoliga; }

    [[nodiscard]] QString topNote() const;
    [[nodiscard]] QString bottomNote() const;
    [[nodiscard]] QString saveHint() const;

    [[nodiscard]] Q_INVOKABLE static StatusTone statusTone(const QString& status);
    [[nodiscard]] Q_INVOKABLE static QString statusSymbol(const QString& status);

    // The sheet is shown: the stored user ID and login come back into their inputs and every status line
    // says what is stored. Stops at the first read that fails, with that failure in the AutoEuro line.
    QCoro::Task<> refreshStatuses();
    // Each save button; they return once the store has answered (at once when there is nothing to save
    // or the same save is still running).
    QCoro::Task<> saveAutoEuro();
    QCoro::Task<> saveAutopiter();
    QCoro::Task<> saveAutoliga();

    // The same for QML, which does not wait for them.
    Q_INVOKABLE void requestStatusRefresh();
    Q_INVOKABLE void requestSaveAutoEuro();
    Q_INVOKABLE void requestSaveAutopiter();
    Q_INVOKABLE void requestSaveAutoliga();

Q_SIGNALS:
    void autoEuroKeyChanged();
    void autopiterUserChanged();
    void autopiterPasswordChanged();
    void autoligaLoginChanged();
    void autoligaPasswordChanged();
    void autoEuroStatusChanged();
    void autopiterStatusChanged();
    void autoligaStatusChanged();
    void savingChanged();

private:
    // The Autopiter and Autoliga sections differ only in these.
    struct AccountSection;
    static const AccountSection& autopiterSection();
    static const AccountSection& autoligaSection();
    QCoro::Task<> saveAccount(const AccountSection& section);

    void setText(QString SupplierSettings::*field, void (SupplierSettings::*changed)(), const QString& text);
    void setSaving(bool SupplierSettings::*flag, bool saving);

    SupplierPreferences& m_preferences;
    CredentialStore& m_store;
    CredentialsSaved m_credentialsSaved;
    QString m_autoEuroKey;
    QString m_autopiterUser;
    QString m_autopiterPassword;
    QString m_autoligaLogin;
    QString m_autoligaPassword;
    QString m_autoEuroStatus;
    QString m_autopiterStatus;
    QString m_autoligaStatus;
    bool m_savingAutoEuro = false;
    bool m_savingAutopiter = false;
    bool m_savingAutoliga = false;
    // Only the latest refresh writes: opening the sheet twice quickly must not let the older one win.
    int m_refreshGeneration = 0;
};
