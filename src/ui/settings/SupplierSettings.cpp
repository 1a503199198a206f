/*
 * Holds what the supplier settings sheet shows and moves typed credentials into the credential
 * store. Inputs and status lines are string members changed through setText, which signals only
 * real changes; the busy flags go through setSaving in the same way. refreshStatuses reads the
 * store one account at a time and turns the answers into two inputs and three status lines.
 * saveAutoEuro is written out on its own, while the Autopiter and Autoliga saves share
 * saveAccount, driven by a table of member pointers. After a suspension a QPointer tells whether
 * the object still exists before its members are used.
 */
#include "ui/settings/SupplierSettings.h"

#include "model/KorvalaError.h"
#include "model/SupplierTable.h"
#include "suppliers/CredentialStore.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/SupplierPreferences.h"

#include <QPointer>
#include <exception>
#include <optional>

// One supplier's wiring for saveAccount: functions name the store accounts, and member pointers
// name the inputs, the status line and the busy flag, with a change signal beside each text. The
// tables are filled by position and several fields share a type, so swapping user and password
// would still compile.
struct SupplierSettings::AccountSection {
    SupplierKind kind;
    QString (*userAccount)();
    QString (*passwordAccount)();
    QString SupplierSettings::*user;
    void (SupplierSettings::*userChanged)();
    QString SupplierSettings::*password;
    void (SupplierSettings::*passwordChanged)();
    QString SupplierSettings::*status;
    void (SupplierSettings::*statusChanged)();
    bool SupplierSettings::*saving;
    // statusTone judges a status by its first words, so this text has to begin with "Изменённые "
    // to be marked as a success.
    QString savedText;
    // The failure's description is appended directly, hence the colon and space at the end. The
    // opening "Не удалось" is what makes statusTone answer Failure.
    QString failurePrefix;
};

// The local static is built on the first call, and the same table is returned from then on. The
// initialisers follow the field order of AccountSection.
const SupplierSettings::AccountSection& SupplierSettings::autopiterSection()
{
    static const AccountSection section{SupplierKind::autopiter,
                                        &CredentialAccounts::autopiterUserID,
                                        &CredentialAccounts::autopiterPassword,
                                        &SupplierSettings::m_autopiterUser,
                                        &SupplierSettings::autopiterUserChanged,
                                        &SupplierSettings::m_autopiterPassword,
                                        &SupplierSettings::autopiterPasswordChanged,
                                        &SupplierSettings::m_autopiterStatus,
                                        &SupplierSettings::autopiterStatusChanged,
                                        &SupplierSettings::m_savingAutopiter,
                                        QStringLiteral("Изменённые данные Autopiter сохранены."),
                                        QStringLiteral("Не удалось сохранить Autopiter: ")};
    return section;
}

// Same layout as autopiterSection; the login input takes the place of the user field, so
// saveAccount trims it and compares it with the stored login.
const SupplierSettings::AccountSection& SupplierSettings::autoligaSection()
{
    static const AccountSection section{SupplierKind::autoliga,
                                        &CredentialAccounts::autoligaLogin,
                                        &CredentialAccounts::autoligaPassword,
                                        &SupplierSettings::m_autoligaLogin,
                                        &SupplierSettings::autoligaLoginChanged,
                                        &SupplierSettings::m_autoligaPassword,
                                        &SupplierSettings::autoligaPasswordChanged,
                                        &SupplierSettings::m_autoligaStatus,
                                        &SupplierSettings::autoligaStatusChanged,
                                        &SupplierSettings::m_savingAutoliga,
                                        QStringLiteral("Изменённые данные Автолиги сохранены."),
                                        QStringLiteral("Не удалось сохранить Автолигу: ")};
    return section;
}

// The store is not read here: inputs and status lines stay empty until refreshStatuses runs. An
// empty callback is accepted, because both save paths test it before calling.
SupplierSettings::SupplierSettings(SupplierPreferences& preferences, CredentialStore& store,
                                   CredentialsSaved credentialsSaved, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_store(store)
    , m_credentialsSaved(std::move(credentialsSaved))
{}

QString SupplierSettings::storeName()
{
    return KeychainStore::platformStoreName();
}

QString SupplierSettings::deviceStoreName()
{
    return KeychainStore::platformDeviceStoreName();
}

// The field and the signal must belong to the same property; a mismatched pair would compile and
// leave QML showing the old text. Writing an equal text emits nothing, which also keeps a two-way
// binding from going round.
void SupplierSettings::setText(QString SupplierSettings::*field, void (SupplierSettings::*changed)(),
                               const QString& text)
{
    if (this->*field == text)
        return;
    this->*field = text;
    Q_EMIT(this->*changed)();
}

// The three flags share one signal, so a change of one makes QML read all three again.
void SupplierSettings::setSaving(bool SupplierSettings::*flag, bool saving)
{
    if (this->*flag == saving)
        return;
    this->*flag = saving;
    Q_EMIT savingChanged();
}

void SupplierSettings::setAutoEuroKey(const QString& text)
{
    setText(&SupplierSettings::m_autoEuroKey, &SupplierSettings::autoEuroKeyChanged, text);
}

void SupplierSettings::setAutopiterUser(const QString& text)
{
    setText(&SupplierSettings::m_autopiterUser, &SupplierSettings::autopiterUserChanged, text);
}

void SupplierSettings::setAutopiterPassword(const QString& text)
{
    setText(&SupplierSettings::m_autopiterPassword, &SupplierSettings::autopiterPasswordChanged, text);
}

void SupplierSettings::setAutoligaLogin(const QString& text)
{
    setText(&SupplierSettings::m_autoligaLogin, &SupplierSettings::autoligaLoginChanged, text);
}

void SupplierSettings::setAutoligaPassword(const QString& text)
{
    setText(&SupplierSettings::m_autoligaPassword, &SupplierSettings::autoligaPasswordChanged, text);
}

QString SupplierSettings::topNote() const
{
    return QStringLiteral("Пароли и API-ключи хранятся только в ") + deviceStoreName() +
           QStringLiteral(". Сохранённые пароли не показываются повторно.");
}

// The first sentence describes what saveAccount does: an empty password input is not written, so
// the stored password remains.
QString SupplierSettings::bottomNote() const
{
    return QStringLiteral("Пустое поле пароля сохраняет прежний пароль. Очистка ") + storeName() +
           QStringLiteral(" здесь не выполняется.");
}

QString SupplierSettings::saveHint() const
{
    return QStringLiteral("Сохранить введённые данные в ") + deviceStoreName();
}

// Works on the exact wording of the texts set in this class, so rewording a status can change its
// mark. "Новый API-ключ AutoEuro сохранён." is a success, while "Новых данных нет…" and "Изменений
// нет…" match neither success prefix and stay Info.
SupplierSettings::StatusTone SupplierSettings::statusTone(const QString& status)
{
    if (status.startsWith(QStringLiteral("Не удалось")))
        return StatusTone::Failure;
    if (status.startsWith(QStringLiteral("Новый ")) || status.startsWith(QStringLiteral("Изменённые ")))
        return StatusTone::Success;
    return StatusTone::Info;
}

// Info leaves the switch and takes the return at the end. With no default case, a compiler can
// warn when a new tone is left out.
QString SupplierSettings::statusSymbol(const QString& status)
{
    switch (statusTone(status)) {
    case StatusTone::Failure:
        return QStringLiteral("exclamationmark.circle");
    case StatusTone::Success:
        return QStringLiteral("checkmark.circle");
    case StatusTone::Info:
        break;
    }
    return QStringLiteral("info.circle");
}

// The reads run one after another and each answer is shown as it arrives. The stored user ID and
// login replace whatever their inputs hold, with an empty text when nothing is stored; the key and
// password inputs are not touched.
QCoro::Task<> SupplierSettings::refreshStatuses()
{
    const QPointer<SupplierSettings> self(this);
    // Example: a second call raises the counter from 1 to 2; when the first call resumes it still
    // holds 1, sees 2 and ends without writing. The check below tests self first, because the
    // counter is a member and must not be read once the object is gone.
    const int generation = ++m_refreshGeneration;
    // Each read's result is written only while this object is there and no newer refresh started.
    const auto current = [&] { return self && m_refreshGeneration == generation; };
    // An empty string in the store counts as nothing stored, just like a missing entry.
    const auto stored = [](const std::optional<QString>& value) { return value && !value->isEmpty(); };
    try {
        const std::optional<QString> user =
            co_await m_store.readString(CredentialAccounts::autopiterUserID());
        if (!current())
            co_return;
        setAutopiterUser(user.value_or(QString()));

        const std::optional<QString> login = co_await m_store.readString(CredentialAccounts::autoligaLogin());
        if (!current())
            co_return;
        setAutoligaLogin(login.value_or(QString()));

        const std::optional<QString> key = co_await m_store.readString(CredentialAccounts::autoEuroAPIKey());
        if (!current())
            co_return;
        setText(&SupplierSettings::m_autoEuroStatus, &SupplierSettings::autoEuroStatusChanged,
                stored(key) ? QStringLiteral("API-ключ сохранён в ") + storeName() + u'.'
                            : QStringLiteral("API-ключ пока не сохранён."));

        const std::optional<QString> piterPassword =
            co_await m_store.readString(CredentialAccounts::autopiterPassword());
        if (!current())
            co_return;
        setText(&SupplierSettings::m_autopiterStatus, &SupplierSettings::autopiterStatusChanged,
                stored(piterPassword) ? QStringLiteral("Пароль сохранён в ") + storeName() + u'.'
                                      : QStringLiteral("Пароль пока не сохранён."));

        const std::optional<QString> ligaPassword =
            co_await m_store.readString(CredentialAccounts::autoligaPassword());
        if (!current())
            co_return;
        setText(&SupplierSettings::m_autoligaStatus, &SupplierSettings::autoligaStatusChanged,
                stored(ligaPassword) ? QStringLiteral("Пароль портала сохранён в ") + storeName() + u'.'
                                     : QStringLiteral("Пароль портала пока не сохранён."));
    } catch (...) {
        // Lines already set by earlier reads keep their new text; those after the failed read keep
        // what they showed before.
        const QString description = describeFailure(std::current_exception());
        if (current())
            setText(&SupplierSettings::m_autoEuroStatus, &SupplierSettings::autoEuroStatusChanged,
                    QStringLiteral("Не удалось прочитать состояние ") + storeName() + QStringLiteral(": ") +
                        description);
    }
}

// The busy flag is set before the first suspension, so a second call finds it and returns. After a
// failure the typed key stays in its input for another try; after a success the input is emptied.
QCoro::Task<> SupplierSettings::saveAutoEuro()
{
    if (m_savingAutoEuro)
        co_return;
    // An input of spaces only becomes empty here and is treated as no new data, so it cannot
    // overwrite the stored key.
    const QString key = m_autoEuroKey.trimmed();
    if (key.isEmpty()) {
        setText(&SupplierSettings::m_autoEuroStatus, &SupplierSettings::autoEuroStatusChanged,
                QStringLiteral("Новых данных нет. Сохранённый API-ключ не изменён."));
        co_return;
    }
    const QPointer<SupplierSettings> self(this);
    // Members are not read after a suspension unless this object is known to be alive.
    const CredentialsSaved credentialsSaved = m_credentialsSaved;
    setSaving(&SupplierSettings::m_savingAutoEuro, true);
    // The failure is carried out of the handler so that the callback test, the check of self and
    // the clearing of the flag are written once for both outcomes.
    std::exception_ptr failure;
    try {
        co_await m_store.save(key, CredentialAccounts::autoEuroAPIKey());
    } catch (...) {
        failure = std::current_exception();
    }
    // The new key is stored even when the sheet's state is gone meanwhile: the cache must drop the old one.
    if (!failure && credentialsSaved)
        credentialsSaved(SupplierKind::autoEuro);
    if (!self)
        co_return;
    setSaving(&SupplierSettings::m_savingAutoEuro, false);
    if (failure) {
        setText(&SupplierSettings::m_autoEuroStatus, &SupplierSettings::autoEuroStatusChanged,
                QStringLiteral("Не удалось сохранить AutoEuro: ") + describeFailure(failure));
        co_return;
    }
    setAutoEuroKey(QString());
    setText(&SupplierSettings::m_autoEuroStatus, &SupplierSettings::autoEuroStatusChanged,
            QStringLiteral("Новый API-ключ AutoEuro сохранён."));
}

QCoro::Task<> SupplierSettings::saveAutopiter()
{
    return saveAccount(autopiterSection());
}

QCoro::Task<> SupplierSettings::saveAutoliga()
{
    return saveAccount(autoligaSection());
}

// The sections are static tables, so the reference stays valid across every suspension below.
QCoro::Task<> SupplierSettings::saveAccount(const AccountSection& section)
{
    // Nothing suspends between this test and setSaving below, so two calls cannot both get
    // through.
    if (this->*section.saving)
        co_return;
    const QPointer<SupplierSettings> self(this);
    // The store outlives this object; a save that was pressed finishes even when the state goes away.
    CredentialStore& store = m_store;
    const CredentialsSaved credentialsSaved = m_credentialsSaved;
    // What the user typed when the button was pressed is what gets saved.
    const QString user = (this->*section.user).trimmed();
    // Unlike the user, the password is taken exactly as typed, since spaces can be part of it.
    const QString password = this->*section.password;
    setSaving(section.saving, true);

    QString storedUser;
    try {
        storedUser = (co_await store.readString(section.userAccount())).value_or(QString());
    } catch (...) {
        // An unreadable stored user counts as none: the typed one is written again.
    }
    // With "100" stored, typing " 100 " is no change after trimming. An empty input is no change
    // either, so a stored user cannot be blanked from here.
    const bool userChanged = !user.isEmpty() && user != storedUser;
    const bool passwordEntered = !password.isEmpty();
    std::exception_ptr failure;
    // Kept apart from failure because both can be set: the user is stored, then the password is
    // refused. The callback runs and the failure is still reported.
    bool wroteAny = false;
    if (userChanged || passwordEntered) {
        try {
            // The user is written first; if the store refuses it, the password is not tried.
            if (userChanged) {
                co_await store.save(user, section.userAccount());
                wroteAny = true;
            }
            if (passwordEntered) {
                co_await store.save(password, section.passwordAccount());
                wroteAny = true;
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Even a user ID stored before a refused password makes the session of the old one wrong; and this
    // holds when the sheet's state is gone meanwhile.
    if (wroteAny && credentialsSaved)
        credentialsSaved(section.kind);
    if (!self)
        co_return;
    setSaving(section.saving, false);
    const auto setStatus = [&](const QString& text) { setText(section.status, section.statusChanged, text); };
    // This case has to come first: with nothing to write there is no failure either, and the last
    // branch would announce a save.
    if (!userChanged && !passwordEntered) {
        setStatus(QStringLiteral("Изменений нет. Сохранённые данные не затронуты."));
    } else if (failure) {
        setStatus(section.failurePrefix + describeFailure(failure));
    } else {
        // Only the password input is emptied, and only if it was saved; the user stays visible.
        // After a failure both inputs keep their text.
        if (passwordEntered)
            setText(section.password, section.passwordChanged, QString());
        setStatus(section.savedText);
    }
}

// A QCoro task starts when it is called and runs to its first suspension, so the work is already
// under way when connect sees it. The continuation is empty because results reach QML through the
// properties.
void SupplierSettings::requestStatusRefresh()
{
    QCoro::connect(refreshStatuses(), this, [] {});
}

void SupplierSettings::requestSaveAutoEuro()
{
    QCoro::connect(saveAutoEuro(), this, [] {});
}

void SupplierSettings::requestSaveAutopiter()
{
    QCoro::connect(saveAutopiter(), this, [] {});
}

void SupplierSettings::requestSaveAutoliga()
{
    QCoro::connect(saveAutoliga(), this, [] {});
}
