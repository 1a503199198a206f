/*
 * Runs AppearancePortal against a private D-Bus daemon, so the settings of the desktop the tests
 * run on have no influence. A fake portal on one connection answers Read and emits SettingChanged,
 * while the object under test listens on another, as two processes would. The daemon lives for the
 * whole test class, whereas connections and portals are made anew in each test. Since messages
 * pass through the event loop, the tests wait for a signal, or wait a short while to show that
 * none comes.
 */
#include "AppearancePortal.h"

#include "support/TestRegistry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// What the desktop's portal answers about the colour scheme, on a bus of the test's own.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Read() returns whatever this holds when the call arrives. Setting it tells nobody; a change
    // is announced only by emitting SettingChanged.
    uint colorScheme = 0;

public Q_SLOTS:
    // As the portal does: the value wrapped in a variant inside the variant of the reply.
    QDBusVariant Read(const QString& settingNamespace, const QString& key)
    {
        if (settingNamespace != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme")) {
            // The error goes out as the reply, and QtDBus then sends no other, so the empty value
            // returned below never reaches the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("no such setting"));
            return {};
        }
        // The return type is one variant and the value inside it is the second. The number stays
        // unsigned, as it is in the real portal's reply.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

Q_SIGNALS:
    void SettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);
};

// The address is empty until initTestCase() has read it from the daemon, so connect() cannot be
// used before that.
class AppearancePortalTest : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;

    // A connection of its own to the test's bus, closed when the returned guard goes.
    std::shared_ptr<QDBusConnection> connect()
    {
        // Qt hands back the existing connection when a name is used again, so a running number
        // keeps the two sides of a test apart.
        const QString name = QStringLiteral("appearance-test-%1").arg(++m_connections);
        auto bus = std::shared_ptr<QDBusConnection>(
            new QDBusConnection(QDBusConnection::connectToBus(m_address, name)),
            [name](QDBusConnection* bus) {
                // Deleting the object drops just a handle; the connection stays open under its
                // name until disconnectFromBus() is called.
                delete bus;
                QDBusConnection::disconnectFromBus(name);
            });
        return bus;
    }

    // The portal on its own connection, as the desktop's service would be.
    std::shared_ptr<QDBusConnection> servePortal(FakeSettingsPortal& portal)
    {
        auto bus = connect();
        // The object is registered before the name is taken, so whoever sees the name finds the
        // object there. Both export flags are needed: one makes Read callable, the other puts an
        // emitted SettingChanged on the bus.
        if (!bus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
            !bus->registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
            qFatal("the fake portal could not take its name: %s", qPrintable(bus->lastError().message()));
        return bus;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // With --nofork the daemon stays the process that QProcess started, so terminate() reaches
        // it. With --print-address it writes its address to the output, which is read below.
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon did not start");
        // Waits for a whole line, as a part of the address would be of no use.
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase()
    {
        m_daemon.terminate();
        // Waits for the daemon to end, so that the QProcess is not destroyed while it still runs.
        m_daemon.waitForFinished();
    }

    void followsTheAnswerToRead_data()
    {
        QTest::addColumn<uint>("colorScheme");
        QTest::addColumn<bool>("dark");
        // The U suffix matters: Qt Test requires the type of a value to match its column, and a
        // plain 1 is an int.
        QTest::addRow("prefer dark") << 1U << true;
        QTest::addRow("prefer light") << 2U << false;
        QTest::addRow("no preference") << 0U << false;
    }

    void followsTheAnswerToRead()
    {
        QFETCH(uint, colorScheme);
        QFETCH(bool, dark);
        FakeSettingsPortal fake;
        fake.colorScheme = colorScheme;
        // The portal is on the bus before the object under test is made, so its question finds
        // someone to answer. The fake is declared before its connection and therefore outlives it.
        const auto service = servePortal(fake);
        const auto bus = connect();
        AppearancePortal portal(*bus);
        QSignalSpy changed(&portal, &AppearancePortal::darkChanged);
        // The object starts as light, so an answer of 0 or 2 changes nothing and no signal may
        // come; the 300 ms give that answer time to arrive.
        if (dark)
            QVERIFY(changed.wait());
        else
            QVERIFY(!changed.wait(300));
        QCOMPARE(portal.dark(), dark);
    }

    void switchesWithTheSetting()
    {
        FakeSettingsPortal fake;
        const auto service = servePortal(fake);
        const auto bus = connect();
        AppearancePortal portal(*bus);
        QSignalSpy changed(&portal, &AppearancePortal::darkChanged);
        // Lets the answer to the first question pass, so that a later signal can only come from
        // SettingChanged.
        QVERIFY(!changed.wait(300));

        // Another namespace's setting of the same key means nothing here.
        Q_EMIT fake.SettingChanged(QStringLiteral("org.gnome.desktop.interface"),
                                   QStringLiteral("color-scheme"), QDBusVariant(1U));
        QVERIFY(!changed.wait(300));
        QCOMPARE(portal.dark(), false);

        // The fake's own colorScheme stays 0, so turning dark shows that the value carried by the
        // signal is used.
        Q_EMIT fake.SettingChanged(QStringLiteral("org.freedesktop.appearance"),
                                   QStringLiteral("color-scheme"), QDBusVariant(1U));
        QVERIFY(changed.wait());
        QCOMPARE(portal.dark(), true);

        Q_EMIT fake.SettingChanged(QStringLiteral("org.freedesktop.appearance"),
                                   QStringLiteral("color-scheme"), QDBusVariant(2U));
        QVERIFY(changed.wait());
        QCOMPARE(portal.dark(), false);
    }

    void lightWithoutAPortal()
    {
        // A bus where no one answers to the portal's name, and no bus at all.
        const auto bus = connect();
        // Makes sure that the first case is a working bus without a portal, and not a second case
        // of no bus.
        QVERIFY(bus->isConnected());
        AppearancePortal onBus(*bus);
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("appearance-test-none"));
        AppearancePortal withoutBus(none);
        QSignalSpy changed(&onBus, &AppearancePortal::darkChanged);
        QVERIFY(!changed.wait(300));
        QCOMPARE(onBus.dark(), false);
        QCOMPARE(withoutBus.dark(), false);
        // This connection was not made by connect(), so no guard closes it and its name is
        // released here.
        QDBusConnection::disconnectFromBus(QStringLiteral("appearance-test-none"));
    }
};

KORVALA_TEST(AppearancePortalTest)
#include "AppearancePortalTest.moc"
