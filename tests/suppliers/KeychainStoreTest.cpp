/*
 * Checks that KeychainStore saves, replaces and separates text values, and that its errors read as
 * they should. Most tests go through a running Secret Service, waiting for each operation with
 * QCoro::waitFor, or with runTask where a failure is expected and has to be examined. To provoke
 * failures, one test locks the default collection over D-Bus and another starts this program again
 * with a dead bus address. The table of error texts builds KeychainError directly, without asking
 * the store for anything.
 */
#include "suppliers/KeychainStore.h"

#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QCoroTask>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <qt6keychain/keychain.h>

namespace {

const QString secretsService = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");

// Blocks until the service replies. A failure is not thrown: it comes back as a message of type
// ErrorMessage, so callers check the type or read errorMessage(), which is empty for a normal
// reply.
QDBusMessage callSecrets(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(secretsService, secretsPath, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call);
}

// Makes the store's default collection, where new items go, a fresh locked one, as a keyring locked
// between two writes: a write then fails, while the items already stored in the unlocked login
// collection stay readable and deletable. The old default comes back when this ends.
class LockedDefaultCollection {
public:
    // Nothing is thrown when a step fails. The text goes to m_failure and the remaining steps are
    // skipped, so a test must check failure() before it relies on the lock.
    LockedDefaultCollection()
    {
        // Read before anything is changed, since the destructor needs the old default to put it
        // back.
        const QDBusMessage alias =
            callSecrets(serviceInterface, QStringLiteral("ReadAlias"), {QStringLiteral("default")});
        // A secret can only be passed within a session. "plain" asks for one without encryption,
        // whose input is an empty string.
        const QDBusMessage session =
            callSecrets(serviceInterface, QStringLiteral("OpenSession"),
                        {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        if (alias.type() == QDBusMessage::ErrorMessage || session.type() == QDBusMessage::ErrorMessage) {
            m_failure = alias.errorMessage() + session.errorMessage();
            return;
        }
        // From here on the destructor has something to restore. If the constructor returned
        // earlier, the path is empty and the alias is left alone, which is right because it was
        // never changed.
        m_previousDefault = alias.arguments().value(0).value<QDBusObjectPath>();

        // A secret travels as a structure of four fields in fixed order: session path, encryption
        // parameters, value and content type. The parameters are empty because the session is
        // plain. OpenSession returns its own output first and the path second, hence index 1.
        QDBusArgument masterPassword;
        masterPassword.beginStructure();
        masterPassword << session.arguments().value(1).value<QDBusObjectPath>() << QByteArray()
                       << QByteArrayLiteral("locked-in-tests") << QStringLiteral("text/plain");
        masterPassword.endStructure();
        const QVariantMap properties{
            {QStringLiteral("org.freedesktop.Secret.Collection.Label"), QStringLiteral("Korvala locked")}};
        // This is gnome-keyring's own interface, not part of the Secret Service standard. It takes
        // the password in the call, where the standard way of creating a collection can need a
        // prompt that nobody would answer in a test run.
        const QDBusMessage created = callSecrets(
            QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
            QStringLiteral("CreateWithMasterPassword"), {properties, QVariant::fromValue(masterPassword)});
        if (created.type() == QDBusMessage::ErrorMessage) {
            m_failure = created.errorMessage();
            return;
        }
        const auto collection = created.arguments().value(0).value<QDBusObjectPath>();
        const QDBusMessage aliased =
            callSecrets(serviceInterface, QStringLiteral("SetAlias"),
                        {QStringLiteral("default"), QVariant::fromValue(collection)});
        const QDBusMessage locked = callSecrets(serviceInterface, QStringLiteral("Lock"),
                                                {QVariant::fromValue(QList<QDBusObjectPath>{collection})});
        // Both texts are empty when both calls worked, so an empty result means that new items now
        // go to a locked collection.
        m_failure = aliased.errorMessage() + locked.errorMessage();
    }
    // Restores the alias even when the test leaves its scope early through a failed check, so
    // later tests write to the unlocked collection again.
    ~LockedDefaultCollection()
    {
        if (!m_previousDefault.path().isEmpty())
            callSecrets(serviceInterface, QStringLiteral("SetAlias"),
                        {QStringLiteral("default"), QVariant::fromValue(m_previousDefault)});
    }
    // A copy would put the old default back when it was destroyed, while the original was still
    // counting on the locked one.
    LockedDefaultCollection(const LockedDefaultCollection&) = delete;
    LockedDefaultCollection& operator=(const LockedDefaultCollection&) = delete;

    // Empty when the store was set up as asked.
    [[nodiscard]] const QString& failure() const { return m_failure; }

private:
    QDBusObjectPath m_previousDefault;
    QString m_failure;
};

// Marks the copy of this test that runs with no reachable session bus.
const char* const unreachableBusChild = "KORVALA_TEST_UNREACHABLE_BUS";

} // namespace

// Runs against the real Secret Service that the test command starts (a private D-Bus session with an
// unlocked gnome-keyring). Each test uses its own service name so runs never see each other's items.
class KeychainStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<KeychainStore> m_store;

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so every one gets a new store under a
    // new random service name. A skip here also skips the test that would have followed.
    void init()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a Secret Service on a D-Bus session: run the tests through scripts/test.sh");
        m_store = std::make_unique<KeychainStore>(QStringLiteral("ru.korvala.tests.") +
                                                  QUuid::createUuid().toString(QUuid::WithoutBraces));
    }

    // A missing entry is an ordinary result, nullopt, and not an error; a thrown error would fail
    // this test.
    void readsNothingForAnAccountNeverSaved()
    {
        QCOMPARE(QCoro::waitFor(m_store->readString(QStringLiteral("autoeuro-api-key"))), std::nullopt);
    }

    void saveReplacesTheValue()
    {
        QCoro::waitFor(m_store->save(QStringLiteral("x"), QStringLiteral("autoliga-login")));
        QCoro::waitFor(m_store->save(QStringLiteral("y"), QStringLiteral("autoliga-login")));
        QCOMPARE(QCoro::waitFor(m_store->readString(QStringLiteral("autoliga-login"))), QStringLiteral("y"));
    }

    void keepsTextExactly_data()
    {
        QTest::addColumn<QString>("value");
        // Guards the difference between a saved empty string and nothing saved, which comes back
        // as nullopt.
        QTest::addRow("empty text is a value") << "";
        QTest::addRow("spaces and line feed kept") << "  key with spaces\n";
        QTest::addRow("cyrillic") << "пароль-Ёж";
    }
    void keepsTextExactly()
    {
        QFETCH(QString, value);
        QCoro::waitFor(m_store->save(value, QStringLiteral("autopiter-password")));
        const auto read = QCoro::waitFor(m_store->readString(QStringLiteral("autopiter-password")));
        // Checked before the value is read, since an empty optional must not be dereferenced. It
        // also reports a lost value separately from an altered one.
        QVERIFY(read.has_value());
        QCOMPARE(*read, value);
    }

    // Looks from both sides: another account under the same service, then the same account under
    // another service. Neither may find the saved value.
    void keepsAccountsApart()
    {
        QCoro::waitFor(m_store->save(QStringLiteral("id"), QStringLiteral("autopiter-user-id")));
        QCOMPARE(QCoro::waitFor(m_store->readString(QStringLiteral("autopiter-password"))), std::nullopt);
        KeychainStore otherService(m_store->service() + QStringLiteral(".other"));
        QCOMPARE(QCoro::waitFor(otherService.readString(QStringLiteral("autopiter-user-id"))), std::nullopt);
    }

    // A write that fails must not cost the value already stored.
    void aFailedSaveKeepsTheOldValue()
    {
        QCoro::waitFor(m_store->save(QStringLiteral("old"), QStringLiteral("autoliga-password")));
        TaskOutcome<void> outcome;
        {
            // The lock lasts only for this block. "old" was saved before it and lies in the
            // earlier default collection, while the save of "new" meets the locked one.
            const LockedDefaultCollection locked;
            QVERIFY2(locked.failure().isEmpty(), qPrintable(locked.failure()));
            // runTask keeps the error in the outcome, so the test goes on to the stored value;
            // waitFor would throw it here.
            outcome = runTask(m_store->save(QStringLiteral("new"), QStringLiteral("autoliga-password")));
        }
        QCOMPARE(QCoro::waitFor(m_store->readString(QStringLiteral("autoliga-password"))),
                 QStringLiteral("old"));
        QVERIFY(outcome.failed());
        QVERIFY(outcome.errorAs<KeychainStore::KeychainError>());
        QCOMPARE(outcome.errorDescription(),
                 QStringLiteral("Хранилище паролей заблокировано — разблокируйте ") +
                     KeychainStore::platformStoreName() + QStringLiteral(" и повторите."));
    }

    // With no bus to reach, both operations say the store is unavailable, not what the bus library says
    // (which reads like a network failure). The process's bus connection is made once, so the check runs
    // in a copy of this test started with a bus address where nothing listens.
    void saysTheStoreIsUnavailableWithoutABus()
    {
        const QString expected = QStringLiteral("Хранилище паролей недоступно — ") +
                                 KeychainStore::platformStoreName() + QStringLiteral(" не отвечает.");
        // This branch runs in the child process. It returns before the code below, so the child
        // does not start a child of its own.
        if (qEnvironmentVariableIsSet(unreachableBusChild)) {
            const auto saved =
                runTask(m_store->save(QStringLiteral("x"), QStringLiteral("autoeuro-api-key")));
            QCOMPARE(saved.errorDescription(), expected);
            const auto read = runTask(m_store->readString(QStringLiteral("autoeuro-api-key")));
            QCOMPARE(read.errorDescription(), expected);
            return;
        }
        // The folder exists but holds no socket called no-bus, so connecting fails at once. It has
        // to outlive the child, as it is removed when this object is destroyed.
        const QTemporaryDir nowhere;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The address is wrong but not empty, so init() does not skip the test in the child.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("no-bus")));
        environment.insert(QString::fromLatin1(unreachableBusChild), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The argument limits the child to this one test function.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("saysTheStoreIsUnavailableWithoutABus")});
        QVERIFY(child.waitForFinished(60'000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // A skipped test also ends with exit code 0, so the PASS line is needed to show that the
        // checks in the child really ran.
        QVERIFY2(output.contains("PASS   : KeychainStoreTest::saysTheStoreIsUnavailableWithoutABus"),
                 output.constData());
    }

    // OtherError appears both in rows that must read as unavailable and in one that keeps its own
    // text. The status alone is therefore not enough, and the backend's message has to decide.
    void describesErrors_data()
    {
        const QString store = KeychainStore::platformStoreName();
        const QString unavailable =
            QStringLiteral("Хранилище паролей недоступно — ") + store + QStringLiteral(" не отвечает.");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("backendMessage");
        QTest::addColumn<QString>("description");
        QTest::addRow("no store on this system")
            << int(QKeychain::NoBackendAvailable) << "No keychain service available" << unavailable;
        QTest::addRow("bus not reachable")
            << int(QKeychain::OtherError) << "Could not connect: No such file or directory" << unavailable;
        QTest::addRow("bus cannot be started")
            << int(QKeychain::OtherError) << "Cannot autolaunch D-Bus without X11 $DISPLAY" << unavailable;
        QTest::addRow("no store service on the bus")
            << int(QKeychain::OtherError)
            << "The name org.freedesktop.secrets was not provided by any .service files" << unavailable;
        // A Secret Service that the bus starts and that never registers (gnome-keyring without its
        // runtime folder): the bus gives up after two minutes.
        QTest::addRow("store service never came up")
            << int(QKeychain::OtherError)
            << "Error calling StartServiceByName for org.freedesktop.secrets: Failed to activate service "
               "'org.freedesktop.secrets': timed out (service_start_timeout=120000ms)"
            << unavailable;
        QTest::addRow("empty bus address")
            << int(QKeychain::OtherError) << "The given address is empty" << unavailable;
#if !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID) && !defined(Q_OS_WIN)
        // This text names no cause, so it is read as a missing store only where the libsecret and
        // wallet backends are used. The condition leaves the row out on the other platforms.
        QTest::addRow("no libsecret and no wallet") << int(QKeychain::OtherError) << "Unknown error" << unavailable;
#endif
        QTest::addRow("locked") << int(QKeychain::AccessDenied)
                                << "Cannot create an item in a locked collection"
                                << QStringLiteral("Хранилище паролей заблокировано — разблокируйте ") +
                                       store + QStringLiteral(" и повторите.");
        QTest::addRow("refused by the user")
            << int(QKeychain::AccessDeniedByUser) << "User denied access"
            << QStringLiteral("Хранилище паролей заблокировано — доступ к ") + store +
                   QStringLiteral(" не разрешён.");
        // A message that matches none of the known cases is passed on unchanged, so its detail is
        // not lost.
        QTest::addRow("other failure keeps its text")
            << int(QKeychain::OtherError) << "Unknown kwallet entry type 'x'"
            << "Unknown kwallet entry type 'x'";
        // With no message to show, the description falls back to the number, so the user still has
        // something to report.
        QTest::addRow("a status with no text") << -25299 << ""
                                               << "Keychain error: -25299";
    }
    void describesErrors()
    {
        QFETCH(int, status);
        QFETCH(QString, backendMessage);
        QFETCH(QString, description);
        // The status must also come back unchanged, even when the description replaces the
        // backend's text.
        const KeychainStore::KeychainError error(status, backendMessage);
        QCOMPARE(error.description(), description);
        QCOMPARE(error.status(), status);
    }
};

KORVALA_TEST(KeychainStoreTest)
#include "KeychainStoreTest.moc"
