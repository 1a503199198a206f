#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the real korvala-cli in a fresh profile of its own.
class KorvalaCliTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_profile;

    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    Run cli(const QStringList& arguments, const QByteArray& input = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_profile->path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_profile->filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_profile->filePath(QStringLiteral("data")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KORVALA_CLI_PATH), arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

private Q_SLOTS:
    void init() { m_profile = std::make_unique<QTemporaryDir>(); }

    void searchesAFreshProfileAsJson()
    {
        const Run run = cli({QStringLiteral("search"), QStringLiteral(" oc90 "), QStringLiteral("--json")});
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error{};
        const QJsonObject result = QJsonDocument::fromJson(run.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(result.value(QLatin1String("article")).toString(), QStringLiteral("OC90"));
        QCOMPARE(result.value(QLatin1String("statusMessage")).toString(),
                 QStringLiteral("Включите хотя бы одного поставщика в настройках."));
        QVERIFY(result.value(QLatin1String("errorMessage")).isNull());
        QCOMPARE(result.value(QLatin1String("searchDurationDisplay")).toString(),
                 QStringLiteral("Поиск: 0,0 с"));
        QCOMPARE(result.value(QLatin1String("offers")).toArray(), QJsonArray());

        QFile log(m_profile->filePath(QStringLiteral("data/Logs/Korvala/Korvala-PERFORMANCE.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count('\n'), 6);
    }

    void writesAndShowsTheSupplierSwitches()
    {
        const Run run =
            cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autopiter"),
                 QStringLiteral("--enable"), QStringLiteral("autoliga"), QStringLiteral("--disable"),
                 QStringLiteral("autoliga")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("autoeuro  off\nautopiter on\nautoliga  off\n"));
        QCOMPARE(cli({QStringLiteral("suppliers")}).out, run.out);
    }

    void rejectsUsageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("no command") << QStringList();
        QTest::addRow("unknown command") << QStringList{QStringLiteral("order")};
        QTest::addRow("missing article") << QStringList{QStringLiteral("search"), QStringLiteral("--json")};
        QTest::addRow("unknown supplier")
            << QStringList{QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("emex")};
        QTest::addRow("supplier name missing")
            << QStringList{QStringLiteral("suppliers"), QStringLiteral("--disable")};
        QTest::addRow("unknown account")
            << QStringList{QStringLiteral("credentials"), QStringLiteral("set"), QStringLiteral("root")};
    }
    void rejectsUsageErrors()
    {
        QFETCH(QStringList, arguments);
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.out.isEmpty());
    }

    void anUnknownSupplierWritesNoSwitch()
    {
        cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoeuro"),
             QStringLiteral("--enable"), QStringLiteral("nobody")});
        QCOMPARE(cli({QStringLiteral("suppliers")}).out,
                 QByteArray("autoeuro  off\nautopiter off\nautoliga  off\n"));
    }
};

KORVALA_TEST(KorvalaCliTest)
#include "KorvalaCliTest.moc"
