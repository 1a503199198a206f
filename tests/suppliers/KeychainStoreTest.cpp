#include "suppliers/KeychainStore.h"

#include "support/TestRegistry.h"

#include <QCoroTask>
#include <QTest>
#include <QUuid>

// Runs against the real Secret Service that the test command starts (a private D-Bus session with an
// unlocked gnome-keyring). Each test uses its own service name so runs never see each other's items.
class KeychainStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<KeychainStore> m_store;

private Q_SLOTS:
    void init()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a Secret Service on a D-Bus session: run the tests through scripts/test.sh");
        m_store = std::make_unique<KeychainStore>(QStringLiteral("ru.korvala.tests.") +
                                                  QUuid::createUuid().toString(QUuid::WithoutBraces));
    }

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
        QTest::addRow("empty text is a value") << "";
        QTest::addRow("spaces and line feed kept") << "  key with spaces\n";
        QTest::addRow("cyrillic") << "пароль-Ёж";
    }
    void keepsTextExactly()
    {
        QFETCH(QString, value);
        QCoro::waitFor(m_store->save(value, QStringLiteral("autopiter-password")));
        const auto read = QCoro::waitFor(m_store->readString(QStringLiteral("autopiter-password")));
        QVERIFY(read.has_value());
        QCOMPARE(*read, value);
    }

    void keepsAccountsApart()
    {
        QCoro::waitFor(m_store->save(QStringLiteral("id"), QStringLiteral("autopiter-user-id")));
        QCOMPARE(QCoro::waitFor(m_store->readString(QStringLiteral("autopiter-password"))), std::nullopt);
        KeychainStore otherService(m_store->service() + QStringLiteral(".other"));
        QCOMPARE(QCoro::waitFor(otherService.readString(QStringLiteral("autopiter-user-id"))), std::nullopt);
    }

    void describesErrors()
    {
        QCOMPARE(KeychainStore::KeychainError(-25299, QString()).description(),
                 QStringLiteral("Keychain error: -25299"));
        QCOMPARE(
            KeychainStore::KeychainError(5, QStringLiteral("No keychain service available")).description(),
            QStringLiteral("No keychain service available"));
        QCOMPARE(KeychainStore::KeychainError(5, QString()).status(), 5);
    }
};

KORVALA_TEST(KeychainStoreTest)
#include "KeychainStoreTest.moc"
