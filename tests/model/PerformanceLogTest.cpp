#include "model/PerformanceLog.h"

#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class PerformanceLogTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    QByteArray m_savedDataHome;

private Q_SLOTS:
    void init()
    {
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (m_data.path() + QLatin1String("/fresh")).toUtf8());
    }
    void cleanup() { qputenv("XDG_DATA_HOME", m_savedDataHome); }

    void firstWriteCreatesDirectoriesAndLaterWritesAppend()
    {
        const QString path = m_data.path() + QLatin1String("/fresh/Logs/Korvala/Korvala-PERFORMANCE.log");
        QCOMPARE(PerformanceLog::filePath(), path);
        PerformanceLog::append(QString());
        PerformanceLog::append(QStringLiteral("🔎 Артикул: OC90"));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[2], QString()); // every line ends with a line feed
        static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] "));
        QVERIFY(stamp.match(lines[0]).hasMatch());
        QCOMPARE(lines[0].size(), 15); // time stamp and one space only
        QVERIFY(lines[1].endsWith(QStringLiteral("] 🔎 Артикул: OC90")));
    }

    void swallowsAnUnwritableLocation()
    {
        // A plain file where the directory should be: the directory cannot be created.
        QFile blocker(m_data.path() + QLatin1String("/blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
        PerformanceLog::append(QStringLiteral("lost"));
        QVERIFY(!QFile::exists(PerformanceLog::filePath()));
    }
};

KORVALA_TEST(PerformanceLogTest)
#include "PerformanceLogTest.moc"
