#pragma once

#include "model/SupplierTable.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CredentialStore;
class SupplierPreferences;
Q_MOC_INCLUDE("suppliers/SupplierPreferences.h")

// The supplier settings sheet's state, one row per supplier of the table: its switch (straight through to
// the preferences), its credential inputs, its status line and its save. Stored secrets are never read
// back into an input: the screen only says whether one is stored. Only what was typed or changed is
// written, and nothing here ever deletes a credential.
//
// The store answers asynchronously. A save or refresh that ends after the sheet's state is gone stops
// without touching it; while a supplier's save runs, its button is off and a second tap does nothing.
class SupplierSettings : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(SupplierPreferences* preferences READ preferences CONSTANT)
    Q_PROPERTY(QString topNote READ topNote CONSTANT)
    Q_PROPERTY(QString bottomNote READ bottomNote CONSTANT)
    Q_PROPERTY(QString saveHint READ saveHint CONSTANT)

public:
    // Names in QML are given by roleNames(), in brackets.
    enum Role {
        SupplierIdRole = Qt::UserRole + 1, // (supplierId) the supplier table's id
        HeaderRole,                        // (title) the section's header
        AccentRole,                        // (accent) "#rrggbb", the section's tint
        AccentDarkRole,                    // (accentDark) "#rrggbb", the same in the dark appearance
        ItalicRole,                        // (italic) bool: the supplier's name in italics
        SwitchLabelRole,                   // (switchLabel) "Использовать <name>"
        SwitchedOnRole,                    // (switchedOn) bool, as the preferences hold it
        // (fields) the credential inputs in order, each {name ("<supplier id>-<field id>"), title (the
        // label beside the input), placeholder, masked}
        FieldsRole,
        InputsRole,    // (inputs) list of texts, what is typed into each input
        SaveTitleRole, // (saveTitle) "Сохранить <name>"
        SavingRole,    // (saving) bool: its save is running
        StatusRole,    // (status) its status line; empty before the first refresh or save
    };
    Q_ENUM(Role)

    // How a status line is marked, by the beginning of its text.
    enum class StatusTone { Failure, Success, Info };
    Q_ENUM(StatusTone)

    // Runs after credentials of the supplier were stored, so that whoever keeps what the old ones gave (a
    // key once read, a session cookie) drops it.
    using CredentialsSaved = std::function<void(SupplierKind)>;

    // The preferences and the store must outlive this object.
    SupplierSettings(SupplierPreferences& preferences, CredentialStore& store,
                     CredentialsSaved credentialsSaved, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // What the secrets' store is called where the app runs, and the same with the device it lives on
    // ("Keychain" and "Keychain iPhone" on the phone).
    [[nodiscard]] static QString storeName();
    [[nodiscard]] static QString deviceStoreName();

    [[nodiscard]] SupplierPreferences* preferences() const { return &m_preferences; }

    // The input of a credential field, by its credential-store account; empty for an unknown account,
    // which is never written either.
    [[nodiscard]] Q_INVOKABLE QString input(const QString& account) const;
    Q_INVOKABLE void setInput(const QString& account, const QString& text);
    // The same by the sheet's row and the field's place in it, for the sheet's inputs.
    Q_INVOKABLE void setInputAt(int row, int field, const QString& text);

    [[nodiscard]] QString status(SupplierKind kind) const;
    [[nodiscard]] bool isSaving(SupplierKind kind) const;

    [[nodiscard]] QString topNote() const;
    [[nodiscard]] QString bottomNote() const;
    [[nodiscard]] QString saveHint() const;

    [[nodiscard]] Q_INVOKABLE static StatusTone statusTone(const QString& status);
    [[nodiscard]] Q_INVOKABLE static QString statusSymbol(const QString& status);

    // The sheet is shown: the stored texts (user ID, login) come back into their inputs and every status
    // line says whether the supplier's secret is stored. Stops at the first read that fails, with that
    // failure in the first supplier's line.
    QCoro::Task<> refreshStatuses();
    // A supplier's save button; returns once the store has answered (at once when there is nothing to
    // save or the same save is still running).
    QCoro::Task<> save(SupplierKind kind);

    // The same for QML, which does not wait for them.
    Q_INVOKABLE void requestStatusRefresh();
    void requestSave(SupplierKind kind);
    Q_INVOKABLE void requestSaveAt(int row);

Q_SIGNALS:
    void inputChanged(const QString& account);
    void statusChanged(SupplierKind kind);
    void savingChanged();

private:
    struct Section {
        QStringList inputs; // one per credential field of the supplier
        QString status;
        bool saving = false;
    };

    void changeInput(SupplierKind kind, qsizetype field, const QString& text);
    void setStatus(SupplierKind kind, const QString& text);
    void setSaving(SupplierKind kind, bool saving);
    void rowChanged(SupplierKind kind, const QList<int>& roles);

    SupplierPreferences& m_preferences;
    CredentialStore& m_store;
    CredentialsSaved m_credentialsSaved;
    // In the order of the supplier table.
    QList<Section> m_sections;
    // Only the latest refresh writes: opening the sheet twice quickly must not let the older one win.
    int m_refreshGeneration = 0;
};
