/*
 * Checks the performance log on real files inside a temporary directory. XDG_DATA_HOME is pointed
 * there, PerformanceLog::filePath follows it, and the tests write through PerformanceLog::append
 * and read the file back. They cover the form of a line, the escaping of messages, trimming,
 * permissions, and places where nothing may be written. The environment and the temporary
 * directory are shared by all tests of the class, so init and cleanup have to run around each of
 * them.
 */
#include "model/PerformanceLog.h"

#include "support/PlantedFile.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// The permission bits of everyone but the owner. A mode masked with this must come out empty for a
// file or folder that is private.
const QFileDevice::Permissions groupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

class PerformanceLogTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    QByteArray m_savedDataHome;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The variable is set first
    // because filePath depends on it; removing the log then keeps one row's lines out of the next.
    // Folders made by earlier tests remain.
    void init()
    {
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (m_data.path() + QLatin1String("/fresh")).toUtf8());
        QFile::remove(PerformanceLog::filePath());
    }
    void cleanup() { qputenv("XDG_DATA_HOME", m_savedDataHome); }

    // Qt Test runs the slots in the order they are declared, so this one, being the first, finds
    // the fresh folder not yet made.
    void firstWriteCreatesDirectoriesAndLaterWritesAppend()
    {
        const QString path = m_data.path() + QLatin1String("/fresh/Logs/Korvala/Korvala-PERFORMANCE.log");
        QCOMPARE(PerformanceLog::filePath(), path);
        // An empty message is not dropped: it still gets a line with its time stamp.
        PerformanceLog::append(QString());
        PerformanceLog::append(QStringLiteral("🔎 Артикул: OC90"));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // Two lines give three pieces, because split also returns the empty text after the last
        // line feed.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[2], QString()); // every line ends with a line feed
        static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] "));
        QVERIFY(stamp.match(lines[0]).hasMatch());
        // [hh:mm:ss.zzz] is 14 characters, and the space makes 15. The other tests cut off the
        // same 15 with mid to reach the message.
        QCOMPARE(lines[0].size(), 15); // time stamp and one space only
        QVERIFY(lines[1].endsWith(QStringLiteral("] 🔎 Артикул: OC90")));
    }

    // Whatever a message holds, it stays on its one stamped line: a line break in an article or an error
    // text cannot forge a line of its own.
    void keepsEveryMessageOnItsLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        QTest::addRow("forged line")
            << "🔎 Артикул: OC90\n[12:00:00.000] ✅ AutoEuro: 0.100 с · 5 предложений"
            << "🔎 Артикул: OC90\\n[12:00:00.000] ✅ AutoEuro: 0.100 с · 5 предложений";
        QTest::addRow("carriage return, tab, escape") << "a\rb\tc\x1b[2Kd"
                                                      << "a\\rb\\tc\\u001B[2Kd";
        QTest::addRow("next line, line and paragraph separators")
            << u"a\u0085b\u2028c\u2029d"_qs << "a\\u0085b\\u2028c\\u2029d";
        // Half of a surrogate pair has no UTF-8 form. Written unescaped it would turn into a
        // replacement character, and the log would no longer tell what the message held.
        QTest::addRow("lone surrogate")
            << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") << "a\\uD800b";
        // The last two characters lie beyond U+FFFF, so QString holds each as two surrogates. The
        // escaping has to look at the pair as a whole; going unit by unit, it would take both
        // halves for lone surrogates.
        QTest::addRow("letters of every plane stay")
            << QString::fromUcs4(U"Ж\U0001F50E\U00020000") << QString::fromUcs4(U"Ж\U0001F50E\U00020000");
    }
    void keepsEveryMessageOnItsLine()
    {
        QFETCH(QString, message);
        QFETCH(QString, written);
        PerformanceLog::append(message);
        QFile file(PerformanceLog::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].mid(15), written);
    }

    // A write that takes the file past its limit, a search's whole record, is kept whole by the trim it
    // causes, even when it is larger than what a trim keeps.
    void aTrimKeepsTheWriteThatCausedIt()
    {
        const QString path = PerformanceLog::filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            // Written directly, not through append, so that no trim happens yet. The block closes
            // the file, which flushes it before the log is written to.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray old = "[12:00:00.000] older record\n";
            // The old line has 28 bytes. One repeat fewer than fits leaves the file 28 to 55 bytes
            // below the threshold, so the record that follows is sure to cross it.
            QVERIFY(file.write(old.repeated(int(PerformanceLog::trimThresholdBytes / old.size()) - 1)) > 0);
        }
        // Each line takes 509 bytes: 15 for the stamp, 13 for the numbered start, 480 letters and
        // the line feed. Dividing by 500 and adding 100 therefore gives a record larger than
        // keptBytesAfterTrim.
        const int lines = int(PerformanceLog::keptBytesAfterTrim / 500) + 100; // past what a trim keeps
        {
            // The block ends the life of record before the file is read back below.
            PerformanceLog::Batch record;
            for (int i = 0; i < lines; ++i)
                PerformanceLog::append(QStringLiteral("record %1 ").arg(i, 5, 10, QChar(u'0')) +
                                       QString(480, u'r'));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray kept = file.readAll();
        QVERIFY(kept.size() > PerformanceLog::keptBytesAfterTrim);
        QVERIFY(kept.size() < PerformanceLog::trimThresholdBytes);
        // Without its last line feed the text splits into exactly its lines. Their number equals
        // that of the new record, so no older line is left either.
        const QList<QByteArray> keptLines = kept.chopped(1).split('\n');
        QCOMPARE(keptLines.size(), lines);
        for (int i = 0; i < lines; ++i)
            QVERIFY(
                keptLines[i].mid(15).startsWith("record " + QByteArray::number(i).rightJustified(5, '0')));
        // The file was first made by a plain QFile with whatever the umask allowed; after the trim
        // it must be private all the same.
        QCOMPARE(file.permissions() & groupOrOthers, QFileDevice::Permissions());
    }

    // The file holds every searched article: it is its owner's alone, also when an older version left it
    // readable by others.
    void keepsTheFileToItsOwner_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addRow("new file") << false;
        QTest::addRow("file readable by all") << true;
    }
    void keepsTheFileToItsOwner()
    {
        QFETCH(bool, existing);
        const QString path = PerformanceLog::filePath();
        if (existing) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Sets the bits explicitly, since the umask may have withheld them when the file was
            // created.
            QVERIFY(
                file.setPermissions(file.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        PerformanceLog::append(QStringLiteral("🔎 Артикул: OC90"));
        // Shows that the line was written: an existing file made private but left empty would pass
        // the permission check alone.
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(QFile::permissions(path) & groupOrOthers, QFileDevice::Permissions());
    }

    // Its folders are the owner's alone under any umask; a link or another user's file in its place is
    // not written (nor through, nor over).
    void makesItsFoldersPrivate()
    {
        // A data home not used before, so that the log has to create all three folders itself.
        qputenv("XDG_DATA_HOME", (m_data.path() + QLatin1String("/private")).toUtf8());
        {
            // With a umask of 0 nothing is masked, so the folders are private only if the log asks
            // for that. The capture sets the new umask and keeps the old one, which the guard puts
            // back at the end of the block.
            const auto restore = qScopeGuard([umask = ::umask(0)] { ::umask(umask); });
            PerformanceLog::append(QStringLiteral("🔎 Артикул: OC90"));
        }
        for (const QString& folder : {QStringLiteral("/private"), QStringLiteral("/private/Logs"),
                                      QStringLiteral("/private/Logs/Korvala")})
            QCOMPARE(QFile::permissions(m_data.path() + folder) & groupOrOthers, QFileDevice::Permissions());
    }

    void leavesAPlantedFileAlone_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addRow("symbolic link") << QStringLiteral("link");
        QTest::addRow("dangling symbolic link") << QStringLiteral("dangling");
        QTest::addRow("another user's file") << QStringLiteral("foreign");
    }
    void leavesAPlantedFileAlone()
    {
        QFETCH(QString, planted);
        const QString path = PerformanceLog::filePath();
        std::optional<PlantedLink> link;
        QByteArray before;
        if (planted == QLatin1String("foreign")) {
            // The log itself makes the file first, so the owner is the only thing wrong with it.
            // Changing the owner needs root, hence the skip.
            PerformanceLog::append(QStringLiteral("first"));
            if (!giveToAnotherUser(path))
                QSKIP("giving a file to another user needs root");
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
        } else {
            link.emplace(path, planted == QLatin1String("dangling"));
            QVERIFY(link->active());
        }
        // Has to be announced before the write. Qt Test also fails the test if the warning does
        // not come, so a silent refusal is not enough.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^performance log .* not written: ")));
        PerformanceLog::append(QStringLiteral("🔎 Артикул: OC90"));
        if (link) {
            // The link must still be a link: replacing it with a new file would leave the target
            // unchanged and yet be a write over it.
            QVERIFY(QFileInfo(path).isSymLink());
            QVERIFY2(link->change().isEmpty(), qPrintable(link->change()));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
    }

    void swallowsAnUnwritableLocation()
    {
        // A plain file where the directory should be: the directory cannot be created.
        QFile blocker(m_data.path() + QLatin1String("/blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The data home is now a plain file. The append has to return normally and leave no log
        // behind; cleanup restores the variable.
        qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
        PerformanceLog::append(QStringLiteral("lost"));
        QVERIFY(!QFile::exists(PerformanceLog::filePath()));
    }
};

KORVALA_TEST(PerformanceLogTest)
#include "PerformanceLogTest.moc"
