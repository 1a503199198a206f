/*
 * Exercises the supplier settings model against an in-memory credential store and a scratch INI
 * file: what it shows after reading, what it writes on a save and what it reports when the store
 * refuses. The fixture is rebuilt before every test function and data row, and the callback handed
 * to the model collects announced suppliers in m_saved, so a save is judged by its status text,
 * the store's content and that list together. Most tests drive a task to its end with runTask;
 * those about saves in flight and about the view start the work and poll with the QTRY macros.
 * Store failures are expected to end up in status texts, so the tasks themselves must still
 * succeed.
 */
#include "support/SupplierStandIns.h"
#include "ui/settings/SupplierSettings.h"

#include "model/SupplierTable.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/SupplierPreferences.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"
#include "ui/ContentView.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The Autopiter and Autoliga sections, by their supplier and accounts.
struct Section {
    // The two account fields are keys into the credential store, which also name the model's
    // inputs. savedText is the whole status after a successful save, while failurePrefix ends in
    // ": " because the store's error text follows it.
    SupplierKind kind;
    QString userAccount;
    QString passwordAccount;
    QString savedText;
    QString failurePrefix;
};

// Any name but "autopiter" gives the Autoliga section, so a misspelt name in a data row would
// quietly test Autoliga.
Section section(const QString& name)
{
    if (name == QLatin1String("autopiter"))
        return {SupplierKind::autopiter, CredentialAccounts::autopiterUserID(),
                CredentialAccounts::autopiterPassword(),
                QStringLiteral("Изменённые данные Autopiter сохранены."),
                QStringLiteral("Не удалось сохранить Autopiter: ")};
    return {SupplierKind::autoliga, CredentialAccounts::autoligaLogin(),
            CredentialAccounts::autoligaPassword(), QStringLiteral("Изменённые данные Автолиги сохранены."),
            QStringLiteral("Не удалось сохранить Автолигу: ")};
}

using Stored = QHash<QString, QString>;

// Wraps a Keychain status in the form the store's fail methods take. The message stays empty, and
// the tests then expect the bare text "Keychain error: " followed by the number, such as "Keychain
// error: -61".
std::exception_ptr storeError(int status)
{
    return std::make_exception_ptr(KeychainStore::KeychainError(status, QString()));
}

} // namespace

// Members are declared in the order they depend on each other, so destruction in reverse takes the
// model first, then the store and preferences it was built on, then the settings file and its
// directory.
class SupplierSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_profile;
    // Must exist before m_preferences, which is built on it.
    std::unique_ptr<QSettings> m_settingsFile;
    std::unique_ptr<SupplierPreferences> m_preferences;
    std::unique_ptr<InMemoryCredentialStore> m_store;
    // The suppliers whose new credentials were announced, in order.
    QList<SupplierKind> m_saved;
    // A test may reset this early to act out a closed screen; the store stays, so saves already
    // started can still finish.
    std::unique_ptr<SupplierSettings> m_settings;

private Q_SLOTS:
    // Qt Test calls this before each test function and, for data-driven ones, before each row, so
    // no credentials, failures or announcements carry over.
    void init()
    {
        m_settingsFile = std::make_unique<QSettings>(
            m_profile.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())),
            QSettings::IniFormat);
        // All rows of one data-driven function share its name and therefore one INI file; clearing
        // drops whatever an earlier row left there.
        m_settingsFile->clear();
        m_preferences = std::make_unique<SupplierPreferences>(*m_settingsFile);
        m_store = std::make_unique<InMemoryCredentialStore>();
        m_saved.clear();
        // The callback is the only writer of m_saved besides the clear above, so an entry there
        // means the model announced a save.
        m_settings = std::make_unique<SupplierSettings>(*m_preferences, *m_store,
                                                        [this](SupplierKind kind) { m_saved.append(kind); });
    }

    void cleanup()
    {
        // The model goes before init replaces the store and preferences it was built on.
        m_settings.reset();
        // Saves let go by a test finish before the store goes.
        QTest::qWait(0);
    }

    // Each row fills the store with account and value pairs; an account missing from the hash was
    // never saved. The statuses column tells whether a secret exists, while the inputs column
    // covers only the two user names, which are not secret.
    void refreshShowsWhatIsStored_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QStringList>("inputs");   // user ID, login
        QTest::addColumn<QStringList>("statuses"); // AutoEuro, Autopiter, Autoliga
        const QString store = SupplierSettings::storeName();

        QTest::addRow("nothing stored") << Stored{} << QStringList{QString(), QString()}
                                        << QStringList{QStringLiteral("API-ключ пока не сохранён."),
                                                       QStringLiteral("Пароль пока не сохранён."),
                                                       QStringLiteral("Пароль портала пока не сохранён.")};
        // The Autoliga password here is a single space and still counts as saved: passwords are
        // not trimmed, so only an empty one is treated as absent.
        QTest::addRow("everything stored")
            << Stored{{CredentialAccounts::autoEuroAPIKey(), QStringLiteral("k")},
                      {CredentialAccounts::autopiterUserID(), QStringLiteral("user 7")},
                      {CredentialAccounts::autopiterPassword(), QStringLiteral("p")},
                      {CredentialAccounts::autoligaLogin(), QStringLiteral("liga")},
                      {CredentialAccounts::autoligaPassword(), QStringLiteral(" ")}}
            << QStringList{QStringLiteral("user 7"), QStringLiteral("liga")}
            << QStringList{QStringLiteral("API-ключ сохранён в ") + store + u'.',
                           QStringLiteral("Пароль сохранён в ") + store + u'.',
                           QStringLiteral("Пароль портала сохранён в ") + store + u'.'};
        // An empty saved secret is as good as none.
        QTest::addRow("empty secrets") << Stored{{CredentialAccounts::autoEuroAPIKey(), QString()},
                                                 {CredentialAccounts::autopiterPassword(), QString()},
                                                 {CredentialAccounts::autoligaPassword(), QString()}}
                                       << QStringList{QString(), QString()}
                                       << QStringList{QStringLiteral("API-ключ пока не сохранён."),
                                                      QStringLiteral("Пароль пока не сохранён."),
                                                      QStringLiteral("Пароль портала пока не сохранён.")};
    }

    // Puts the row's credentials straight into the store, refreshes once and compares what the
    // model then shows.
    void refreshShowsWhatIsStored()
    {
        // The Stored alias is needed by this macro: the comma in QHash<QString, QString> would
        // split its arguments.
        QFETCH(Stored, stored);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, statuses);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            m_store->set(it.key(), it.value());

        // runTask waits for the refresh to end, so the checks below see its final result and need
        // no polling.
        QVERIFY(!runTask(m_settings->refreshStatuses()).failed());

        // The extra parentheses keep the commas inside the braces from being taken as macro
        // argument separators.
        QCOMPARE((QStringList{m_settings->input(CredentialAccounts::autopiterUserID()),
                              m_settings->input(CredentialAccounts::autoligaLogin())}),
                 inputs);
        QCOMPARE((QStringList{m_settings->status(SupplierKind::autoEuro),
                              m_settings->status(SupplierKind::autopiter),
                              m_settings->status(SupplierKind::autoliga)}),
                 statuses);
        // Secrets never come back into their inputs.
        QVERIFY(m_settings->input(CredentialAccounts::autoEuroAPIKey()).isEmpty());
        QVERIFY(m_settings->input(CredentialAccounts::autopiterPassword()).isEmpty());
        QVERIFY(m_settings->input(CredentialAccounts::autoligaPassword()).isEmpty());
    }

    // Refreshes once successfully to get known values, then again with reads failing. The failure
    // is reported in the AutoEuro status, and the Autopiter values from the first refresh must
    // survive it.
    void failingReadShowsInAutoEuroStatusOnly()
    {
        m_store->set(CredentialAccounts::autopiterUserID(), QStringLiteral("user 7"));
        QVERIFY(!runTask(m_settings->refreshStatuses()).failed());
        // Taken before reads start failing, so the last check compares against a status that
        // really came from the store.
        const QString autopiterStatus = m_settings->status(SupplierKind::autopiter);

        m_store->failReadsWith(storeError(-25293));
        // A failed read does not fail the task; the error is turned into a status text instead.
        QVERIFY(!runTask(m_settings->refreshStatuses()).failed());

        QCOMPARE(m_settings->status(SupplierKind::autoEuro),
                 QStringLiteral("Не удалось прочитать состояние ") + SupplierSettings::storeName() +
                     QStringLiteral(": Keychain error: -25293"));
        // The tone and symbol are worked out from the status text itself, so this also checks that
        // the read failure's wording is recognised as a failure.
        QCOMPARE(SupplierSettings::statusTone(m_settings->status(SupplierKind::autoEuro)),
                 SupplierSettings::StatusTone::Failure);
        QCOMPARE(SupplierSettings::statusSymbol(m_settings->status(SupplierKind::autoEuro)),
                 QStringLiteral("exclamationmark.circle"));
        // What the failed read did not reach keeps its last value.
        QCOMPARE(m_settings->input(CredentialAccounts::autopiterUserID()), QStringLiteral("user 7"));
        QCOMPARE(m_settings->status(SupplierKind::autopiter), autopiterStatus);
    }

    // The model keeps no separate success flag for these marks: both functions are given only the
    // text. Rewording a status can therefore change its colour or icon, and these rows pin the
    // wordings that matter.
    void statusMarks_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<SupplierSettings::StatusTone>("tone");
        QTest::addColumn<QString>("symbol");
        QTest::addRow("failure") << QStringLiteral("Не удалось сохранить Автолигу: x")
                                 << SupplierSettings::StatusTone::Failure
                                 << QStringLiteral("exclamationmark.circle");
        QTest::addRow("new key") << QStringLiteral("Новый API-ключ AutoEuro сохранён.")
                                 << SupplierSettings::StatusTone::Success
                                 << QStringLiteral("checkmark.circle");
        QTest::addRow("changed") << QStringLiteral("Изменённые данные Autopiter сохранены.")
                                 << SupplierSettings::StatusTone::Success
                                 << QStringLiteral("checkmark.circle");
        // "Новых данных нет" begins with "Новы", not with "Новый ".
        QTest::addRow("nothing new") << QStringLiteral("Новых данных нет. Сохранённый API-ключ не изменён.")
                                     << SupplierSettings::StatusTone::Info << QStringLiteral("info.circle");
        // The word for "saved" occurs in this text too, so finding it somewhere in a status must
        // not be enough for Success.
        QTest::addRow("stored") << QStringLiteral("Пароль пока не сохранён.")
                                << SupplierSettings::StatusTone::Info << QStringLiteral("info.circle");
    }

    void statusMarks()
    {
        QFETCH(QString, status);
        QFETCH(SupplierSettings::StatusTone, tone);
        QFETCH(QString, symbol);
        QCOMPARE(SupplierSettings::statusTone(status), tone);
        QCOMPARE(SupplierSettings::statusSymbol(status), symbol);
    }

    // Every row starts with the key "old" in the store. storedKey is what the store must hold
    // afterwards, and inputAfter what the input field must still show.
    void saveAutoEuro_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QString>>("storedKey");
        QTest::addColumn<QString>("inputAfter");

        // Trimming leaves nothing, so this counts as no new key: the store is untouched and the
        // typed blanks stay in the input.
        QTest::addRow("spaces only") << QStringLiteral(" \t\n ") << false
                                     << QStringLiteral("Новых данных нет. Сохранённый API-ключ не изменён.")
                                     << std::optional<QString>(QStringLiteral("old"))
                                     << QStringLiteral(" \t\n ");
        // The surrounding blanks are cut before storing, giving "new-key", and the input is
        // emptied because the save succeeded.
        QTest::addRow("trimmed key") << QStringLiteral("  new-key\n") << false
                                     << QStringLiteral("Новый API-ключ AutoEuro сохранён.")
                                     << std::optional<QString>(QStringLiteral("new-key")) << QString();
        // After a refusal the typed key stays in the input, so the save can be pressed again
        // without retyping it.
        QTest::addRow("store refuses")
            << QStringLiteral("new-key") << true
            << QStringLiteral("Не удалось сохранить AutoEuro: Keychain error: -61")
            << std::optional<QString>(QStringLiteral("old")) << QStringLiteral("new-key");
    }

    // Saves one typed key through the model and checks the status, store, input, announcement and
    // saving flag.
    void saveAutoEuro()
    {
        QFETCH(QString, typed);
        QFETCH(bool, storeFails);
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, storedKey);
        QFETCH(QString, inputAfter);
        // The value "old" doubles as the marker for "nothing was stored" in the m_saved check
        // below, so no row may type it as a new key.
        m_store->set(CredentialAccounts::autoEuroAPIKey(), QStringLiteral("old"));
        if (storeFails)
            m_store->failSavesWith(storeError(-61));

        m_settings->setInput(CredentialAccounts::autoEuroAPIKey(), typed);
        // Holds for the refused row as well: the model catches the store's error and shows it in
        // the status.
        QVERIFY(!runTask(m_settings->save(SupplierKind::autoEuro)).failed());

        QCOMPARE(m_settings->status(SupplierKind::autoEuro), status);
        QCOMPARE(m_store->value(CredentialAccounts::autoEuroAPIKey()), storedKey);
        QCOMPARE(m_settings->input(CredentialAccounts::autoEuroAPIKey()), inputAfter);
        // The client forgets its cached key exactly when a new one was stored.
        QCOMPARE(m_saved, storedKey == QStringLiteral("old") ? QList<SupplierKind>()
                                                             : QList<SupplierKind>{SupplierKind::autoEuro});
        // The flag has to drop on each outcome, including a refused save, or the supplier's button
        // would stay off.
        QVERIFY(!m_settings->isSaving(SupplierKind::autoEuro));
    }

    // Seven cases run for both sections, making 14 rows. An empty storedUser means no user was
    // saved, and an empty failingAccount means the store accepts everything. The written column
    // lists what must reach the store, which in the refused rows is less than what was typed.
    void saveAccount_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<QString>("typedUser");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<QString>("failingAccount"); // "user", "password" or empty
        QTest::addColumn<QString>("status");         // after the section's own prefix or saved text
        QTest::addColumn<QStringList>("written");    // "user", "password"
        QTest::addColumn<QString>("passwordAfter");

        for (const QString& name : {QStringLiteral("autopiter"), QStringLiteral("autoliga")}) {
            // Needed for the status texts, which differ between the sections; the accounts are
            // looked up again in the test itself.
            const Section s = section(name);
            QTest::addRow("%s: nothing changed", qPrintable(name))
                << name << QStringLiteral("u1") << QStringLiteral("u1") << QString() << QString()
                << QStringLiteral("Изменений нет. Сохранённые данные не затронуты.") << QStringList{}
                << QString();
            // A user name that trims to nothing means "no change"; it does not delete the saved
            // one.
            QTest::addRow("%s: user emptied", qPrintable(name))
                << name << QStringLiteral("u1") << QStringLiteral("  ") << QString() << QString()
                << QStringLiteral("Изменений нет. Сохранённые данные не затронуты.") << QStringList{}
                << QString();
            // A single space is a real password, so this saves, while the same space typed as a
            // user name would be ignored.
            QTest::addRow("%s: one-space password", qPrintable(name))
                << name << QStringLiteral("u1") << QStringLiteral("u1") << QStringLiteral(" ") << QString()
                << s.savedText << QStringList{QStringLiteral("password")} << QString();
            // The name " u2\n" is stored as "u2"; the password input is empty, so the saved
            // password stays.
            QTest::addRow("%s: new user trimmed", qPrintable(name))
                << name << QStringLiteral("u1") << QStringLiteral(" u2\n") << QString() << QString()
                << s.savedText << QStringList{QStringLiteral("user")} << QString();
            QTest::addRow("%s: both", qPrintable(name))
                << name << QString() << QStringLiteral("u2") << QStringLiteral("p w") << QString()
                << s.savedText << QStringList{QStringLiteral("user"), QStringLiteral("password")}
                << QString();
            // The user is written before the password, so "u2" is already stored when the password
            // is refused. The status reports the failure, yet the save left a change behind.
            QTest::addRow("%s: password refused after the user", qPrintable(name))
                << name << QStringLiteral("u1") << QStringLiteral("u2") << QStringLiteral("pw")
                << QStringLiteral("password") << s.failurePrefix + QStringLiteral("Keychain error: -34018")
                << QStringList{QStringLiteral("user")} << QStringLiteral("pw");
            // A refused user ends the save there: the password is not tried, and it stays in its
            // input.
            QTest::addRow("%s: user refused", qPrintable(name))
                << name << QStringLiteral("u1") << QStringLiteral("u2") << QStringLiteral("pw")
                << QStringLiteral("user") << s.failurePrefix + QStringLiteral("Keychain error: -34018")
                << QStringList{} << QStringLiteral("pw");
        }
    }

    // Prepares the store, lets the model load it, types over the inputs and saves, then works out
    // the expected store content from the row's written list.
    void saveAccount()
    {
        QFETCH(QString, section);
        QFETCH(QString, storedUser);
        QFETCH(QString, typedUser);
        QFETCH(QString, typedPassword);
        QFETCH(QString, failingAccount);
        QFETCH(QString, status);
        QFETCH(QStringList, written);
        QFETCH(QString, passwordAfter);
        // The fetched column named section hides the function of that name, hence the leading
        // colons.
        const Section s = ::section(section);
        if (!storedUser.isEmpty())
            m_store->set(s.userAccount, storedUser);
        m_store->set(s.passwordAccount, QStringLiteral("old password"));
        // The failure is tied to one account, so the other one can still be written in the same
        // save.
        if (!failingAccount.isEmpty())
            m_store->failSavesWith(storeError(-34018), failingAccount == QLatin1String("user")
                                                           ? s.userAccount
                                                           : s.passwordAccount);
        // The refresh must come before the typing, as it fills the user input from the store and
        // would overwrite what was typed.
        QVERIFY(!runTask(m_settings->refreshStatuses()).failed());

        m_settings->setInput(s.userAccount, typedUser);
        m_settings->setInput(s.passwordAccount, typedPassword);
        QVERIFY(!runTask(m_settings->save(s.kind)).failed());

        QCOMPARE(m_settings->status(s.kind), status);
        // A successful save empties the password input; a refused one leaves the typed password in
        // place.
        QCOMPARE(m_settings->input(s.passwordAccount), passwordAfter);
        QCOMPARE(m_settings->input(s.userAccount), typedUser); // the user input is never cleared
        const bool userWritten = written.contains(QStringLiteral("user"));
        const bool passwordWritten = written.contains(QStringLiteral("password"));
        // With a row of stored "u1" and typed " u2\n" this expects "u2" if the user was written
        // and "u1" if not; with no stored user and no write the account must still be absent.
        QCOMPARE(m_store->value(s.userAccount),
                 userWritten ? std::optional<QString>(typedUser.trimmed())
                             : (storedUser.isEmpty() ? std::nullopt : std::optional<QString>(storedUser)));
        // Passwords are stored exactly as typed, spaces and all.
        QCOMPARE(m_store->value(s.passwordAccount),
                 std::optional<QString>(passwordWritten ? typedPassword : QStringLiteral("old password")));
        // For rows without changes, not even the same value may be written back. The set calls
        // above must not count as saves for this to hold.
        if (written.isEmpty() && failingAccount.isEmpty())
            QVERIFY(m_store->savedAccounts().isEmpty());
        // Whatever was written, even a user ID before a refused password, ends what the old ones gave.
        const SupplierKind kind =
            section == QLatin1String("autopiter") ? SupplierKind::autopiter : SupplierKind::autoliga;
        // The supplier is announced once per save, even when both the user and the password were
        // written.
        QCOMPARE(m_saved, written.isEmpty() ? QList<SupplierKind>() : QList<SupplierKind>{kind});
    }

    // Uses requestSave, which returns while the save is still running, so the state during a save
    // can be observed.
    void saveInFlightTurnsItsButtonOff()
    {
        m_settings->setInput(CredentialAccounts::autopiterPassword(), QStringLiteral("pw"));
        // Attached before the request so that it also catches the change to "saving".
        QSignalSpy saving(m_settings.get(), &SupplierSettings::savingChanged);
        m_settings->requestSave(SupplierKind::autopiter);
        // Must hold as soon as requestSave returns, before the event loop runs again; only the
        // pressed supplier is affected.
        QVERIFY(m_settings->isSaving(SupplierKind::autopiter));
        QVERIFY(!m_settings->isSaving(SupplierKind::autoEuro));
        QVERIFY(!m_settings->isSaving(SupplierKind::autoliga));
        // A second tap while the first save runs does nothing.
        m_settings->requestSave(SupplierKind::autopiter);
        QTRY_VERIFY(!m_settings->isSaving(SupplierKind::autopiter));
        // Only the password was typed, so the user account is not written, and a single entry
        // proves that the second tap saved nothing.
        QCOMPARE(m_store->savedAccounts(), QStringList{CredentialAccounts::autopiterPassword()});
        // One signal for the start and one for the end; the ignored tap adds none.
        QCOMPARE(saving.count(), 2);
    }

    // Destroys the model with two saves and a refresh under way. The saves must finish without it,
    // and the abandoned refresh must not touch it.
    void stateGoneWhileSaving()
    {
        m_settings->setInput(CredentialAccounts::autoEuroAPIKey(), QStringLiteral("key"));
        m_settings->setInput(CredentialAccounts::autoligaLogin(), QStringLiteral("login"));
        m_settings->setInput(CredentialAccounts::autoligaPassword(), QStringLiteral("pw"));
        m_settings->requestSave(SupplierKind::autoEuro);
        m_settings->requestSave(SupplierKind::autoliga);
        m_settings->requestStatusRefresh();
        // The store, the preferences and m_saved outlive the model here, which is what the running
        // saves still need.
        m_settings.reset();

        // What was pressed is still stored, and the client still forgets its old key.
        QTRY_COMPARE(m_store->value(CredentialAccounts::autoligaPassword()),
                     std::optional<QString>(QStringLiteral("pw")));
        // Only the Autoliga password is waited for. Its login is written before it, so this and
        // the following checks expect their results to be there already.
        QCOMPARE(m_store->value(CredentialAccounts::autoligaLogin()),
                 std::optional<QString>(QStringLiteral("login")));
        QCOMPARE(m_store->value(CredentialAccounts::autoEuroAPIKey()),
                 std::optional<QString>(QStringLiteral("key")));
        QCOMPARE(m_saved.size(), 2);
        // The two saves run independently, so their order of finishing is not checked.
        QVERIFY(m_saved.contains(SupplierKind::autoEuro) && m_saved.contains(SupplierKind::autoliga));
    }

    // Runs the whole view with the same store. Its settings object is separate from m_settings,
    // which plays no part here.
    void screenRefreshesEveryTimeSettingsOpen()
    {
        SheetDependencies sheets;
        sheets.credentials = m_store.get();
        ContentView view(*m_preferences, SearchStandIns{}, std::move(sheets));
        QVERIFY(view.settings());
        QCOMPARE(view.settings()->preferences(), m_preferences.get());

        view.setPanel(ContentView::AppPanel::Settings);
        // Opening the panel only starts the refresh; this waits until its result shows.
        QTRY_COMPARE(view.settings()->status(SupplierKind::autoliga),
                     QStringLiteral("Пароль портала пока не сохранён."));
        // The baseline for telling whether closing the panel reads the store again.
        const int reads = m_store->readCount();

        // Meanwhile the command line stored a key.
        m_store->set(CredentialAccounts::autoEuroAPIKey(), QStringLiteral("k"));
        view.setPanel(ContentView::AppPanel::None);
        // Closing the panel must not start a read, so the count is compared before it is opened
        // again.
        QCOMPARE(m_store->readCount(), reads);
        view.setPanel(ContentView::AppPanel::Settings);
        // The key was put into the store behind the model's back, so this text can appear only if
        // reopening reads the store again.
        QTRY_COMPARE(view.settings()->status(SupplierKind::autoEuro),
                     QStringLiteral("API-ключ сохранён в ") + SupplierSettings::storeName() + u'.');
    }

    // The expected names hold for desktop Linux. Android also defines Q_OS_LINUX, so it is
    // excluded explicitly, and other platforms report a skip instead of a pass.
    void storeIsNamedForThePlatform()
    {
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
        QCOMPARE(SupplierSettings::storeName(), QStringLiteral("Secret Service"));
        QCOMPARE(m_settings->saveHint(), QStringLiteral("Сохранить введённые данные в Secret Service"));
#else
        QSKIP("The names are checked where the tests run: Linux.");
#endif
    }
};

KORVALA_TEST(SupplierSettingsTest)

#include "SupplierSettingsTest.moc"
