/*
 * Checks the list of recently searched articles against real INI files in a temporary folder. Each
 * test builds a RecentSearches over a QSettings it owns, records articles and compares the
 * resulting list. Where it matters what was really stored, the same file is read through another
 * QSettings. The cases cover order and size, the filtering of stored and recorded text, two
 * writers on one file, and a write that fails.
 */
#include "search/RecentSearches.h"

#include "support/TestRegistry.h"
#include "support/UnwritableDirectory.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class RecentSearchesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_profile;

    // One file per test function, so stores don't mix. Repeated calls within one function give the
    // same path, which is how a second QSettings reaches the first one's data.
    [[nodiscard]] QString storePath() const
    {
        return m_profile.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
    }

private Q_SLOTS:
    void newestFirstDistinctAndAtMostTen()
    {
        QSettings store(storePath(), QSettings::IniFormat);
        RecentSearches recent(store);
        // The second OC90 adds no entry but moves the existing one to the front; LX1566 then goes
        // before it, giving LX1566, OC90, W712/75.
        for (const char* article : {"OC90", "W712/75", "OC90", "LX1566"})
            recent.record(QString::fromLatin1(article));
        QCOMPARE(recent.articles(), QStringList({"LX1566", "OC90", "W712/75"}));
        // Twelve new articles on top of the three make fifteen distinct ones; the ten newest, A12
        // down to A3, stay and the older ones fall off the end.
        for (int number = 1; number <= 12; ++number)
            recent.record(QStringLiteral("A%1").arg(number));
        QCOMPARE(recent.articles().size(), RecentSearches::capacity);
        QCOMPARE(recent.articles().first(), QStringLiteral("A12"));
        QCOMPARE(recent.articles().last(), QStringLiteral("A3"));

        // What is stored is what a restart shows; "Очистить" empties both.
        QSettings reopened(storePath(), QSettings::IniFormat);
        QCOMPARE(RecentSearches(reopened).articles(), recent.articles());
        recent.clear();
        QVERIFY(recent.articles().isEmpty());
        QSettings afterClear(storePath(), QSettings::IniFormat);
        QVERIFY(RecentSearches(afterClear).articles().isEmpty());
        QVERIFY(recent.writeError().isEmpty());
    }

    // The key holds articles only: whatever else another version or a hand edit left there is dropped
    // when read, and nothing but an article a search would send is recorded.
    void keepsNothingButArticles_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("read");
        QTest::addRow("not a list") << QVariant(42) << QStringList();
        // Stored entries are not repaired: oc90 and the padded W712 are dropped, whereas record()
        // below trims and upper-cases what it is given.
        QTest::addRow("lower case and spaces")
            << QVariant(QStringList{"oc90", " W712 ", "LX1566"}) << QStringList{"LX1566"};
        QTest::addRow("control character and too long")
            << QVariant(QStringList{"OC\u000190", QString(101, u'A'), "OC90"}) << QStringList{"OC90"};
        QTest::addRow("duplicates and empties")
            << QVariant(QStringList{"OC90", "", "OC90", "W712"}) << QStringList{"OC90", "W712"};
        QStringList many;
        for (int number = 0; number < 30; ++number)
            many.append(QStringLiteral("B%1").arg(number));
        QTest::addRow("too many") << QVariant(many) << many.mid(0, 10);
    }
    void keepsNothingButArticles()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, read);
        QCOMPARE(RecentSearches::fromStored(stored), read);

        // Every data row runs under the same function name, so the row's tag is added to start
        // each row with an empty store.
        QSettings store(storePath() + QTest::currentDataTag(), QSettings::IniFormat);
        RecentSearches recent(store);
        recent.record(QStringLiteral("OC\u000190"));
        recent.record(QStringLiteral(" \n"));
        recent.record(QString(101, u'a'));
        QVERIFY(recent.articles().isEmpty());
        recent.record(QStringLiteral(" oc90\n"));
        QCOMPARE(recent.articles(), QStringList{QStringLiteral("OC90")});
    }

    // The app and the CLI record at once: each change is made to what is stored at that moment.
    void twoWritersKeepBothArticles()
    {
        QSettings appStore(storePath(), QSettings::IniFormat);
        QSettings cliStore(storePath(), QSettings::IniFormat);
        RecentSearches app(appStore);
        RecentSearches cli(cliStore);
        app.record(QStringLiteral("OC90"));
        cli.record(QStringLiteral("W712"));
        // app has not reloaded since W712 was stored, yet its list must hold W712 afterwards;
        // recording onto its own older list would lose it.
        app.record(QStringLiteral("LX1566"));
        QCOMPARE(app.articles(), QStringList({"LX1566", "W712", "OC90"}));
        cli.reload();
        QCOMPARE(cli.articles(), app.articles());
    }

    void aFailedWriteIsSaidAndChangesNothing()
    {
        const QString folder = m_profile.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        QSettings store(folder + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        RecentSearches recent(store);
        recent.record(QStringLiteral("OC90"));
        QVERIFY(recent.writeError().isEmpty());
        // Locked only after OC90 is stored, so that the failed write has an earlier list to leave
        // unchanged.
        ReadOnlyDirectory locked(folder);
        if (!locked.active())
            QSKIP("no way to make a directory read-only here");
        recent.record(QStringLiteral("W712"));
        QVERIFY2(recent.writeError().startsWith(QStringLiteral("Изменение не сохранено")),
                 qPrintable(recent.writeError()));
        QCOMPARE(recent.articles(), QStringList{QStringLiteral("OC90")});
    }
};

KORVALA_TEST(RecentSearchesTest)
#include "RecentSearchesTest.moc"
