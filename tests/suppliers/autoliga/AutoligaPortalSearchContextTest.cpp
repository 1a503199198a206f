/*
 * Checks how a search's article and brand are remembered under the keys of the offers it brought,
 * in memory and in an INI file that outlives the object. A test opens a QSettings on a file in its
 * own temporary directory, builds a context on it, and passes offers with a query to record. The
 * result is then read from two sides: origin asks the context, while storedMap opens the file
 * through a QSettings of its own. Tests that start from existing or malformed data write it to the
 * store before constructing the context, because loading is part of what they check.
 */
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"

#include "suppliers/SettingsUpdate.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using Origin = AutoligaPortalSearchContext::Origin;

// The offer's own article and brand stay unset, so an origin found later can come from nothing but
// the query passed to record.
SupplierOffer offerWithKey(const QString& offerKey)
{
    SupplierOffer offer;
    offer.supplierID = QStringLiteral("autoliga");
    offer.supplierName = QStringLiteral("Автолига");
    offer.supplierOfferKey = offerKey;
    return offer;
}

// Spelled out here rather than taken from the class: if the class changed its key, records already
// on users' disks would no longer be found, and these tests would fail.
const QString storeKey = QStringLiteral("Korvala.Autoliga.PortalOfferOrigins.v1");

} // namespace

// The m_dir member owns the directory that holds the store. Replacing it in init deletes the
// previous directory with its file, so no test starts from another test's record.
class AutoligaPortalSearchContextTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    [[nodiscard]] QString storePath() const { return m_dir->filePath(QStringLiteral("settings.ini")); }

    // A missing value, or one that is no map, comes out as an empty map. Qt lets QSettings objects
    // on one file within a process see each other's changes at once, so no sync is needed before
    // reading.
    [[nodiscard]] QVariantMap storedMap() const
    {
        const QSettings reader(storePath(), QSettings::IniFormat);
        return reader.value(storeKey).toMap();
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void remembersQueriesAcrossRestarts()
    {
        {
            // The inner block destroys the context and the store before the file is opened again,
            // which stands for the end of one run of the program.
            QSettings store(storePath(), QSettings::IniFormat);
            AutoligaPortalSearchContext context(store);
            context.record({offerWithKey("portal-selection:77"), offerWithKey("portal-selection:own:0")},
                           QStringLiteral("OC90"), QStringLiteral("MAHLE"));
            QCOMPARE(context.origin("portal-selection:77"), (Origin{"OC90", "MAHLE"}));
            // The same key from a later search takes that search's query, spaces and empty brand included.
            context.record({offerWithKey("portal-selection:77")}, QStringLiteral(" OC90 "), QString());
            QCOMPARE(context.origin("portal-selection:77"), (Origin{" OC90 ", ""}));
            // An unknown key gives no origin at all, which differs from a known key whose brand is
            // empty.
            QCOMPARE(context.origin("portal-selection:78"), std::nullopt);
        }
        QCOMPARE(storedMap(), (QVariantMap{{"portal-selection:77", QStringList{" OC90 ", ""}},
                                           {"portal-selection:own:0", QStringList{"OC90", "MAHLE"}}}));
        QSettings reopened(storePath(), QSettings::IniFormat);
        // Nothing is recorded on this context, so what it knows was loaded from the file.
        const AutoligaPortalSearchContext restarted(reopened);
        QCOMPARE(restarted.origin("portal-selection:77"), (Origin{" OC90 ", ""}));
        QCOMPARE(restarted.origin("portal-selection:own:0"), (Origin{"OC90", "MAHLE"}));
    }

    void rewritesTheStoreEvenWithNothingNew()
    {
        QSettings store(storePath(), QSettings::IniFormat);
        AutoligaPortalSearchContext context(store);
        context.record({offerWithKey("portal-selection:1")}, QStringLiteral("OC90"), QStringLiteral("MAHLE"));
        // Someone else overwrote the record; the next search puts the context's map back.
        QSettings(storePath(), QSettings::IniFormat).setValue(storeKey, QStringLiteral("foreign"));
        // Makes the store take up the foreign text before record runs, so the rewrite really has
        // something to replace.
        store.sync();
        // Neither key starts with "portal-selection:"; the second differs from it by one letter
        // before the colon. Both are passed over, yet the call still writes the map.
        context.record({offerWithKey("autoeuro-offer"), offerWithKey("portal-selectionX:2")},
                       QStringLiteral("A"), QStringLiteral("B"));
        QCOMPARE(storedMap(), (QVariantMap{{"portal-selection:1", QStringList{"OC90", "MAHLE"}}}));
    }

    // One bad value rejects the whole map. The first three rows hold a good pair under
    // portal-selection:1 next to the bad value, and the test expects that pair to be dropped too.
    void ignoresAMalformedStoredMap_data()
    {
        QTest::addColumn<QVariant>("stored");
        const QStringList pair{"OC90", "MAHLE"};
        QTest::addRow("a number among lists")
            << QVariant(QVariantMap{{"portal-selection:1", pair}, {"portal-selection:2", 5}});
        // A list is judged by its elements: the number 5 is not turned into text, while a list of
        // two strings would be accepted, as the test on odd lists below shows.
        QTest::addRow("a list holding a number") << QVariant(
            QVariantMap{{"portal-selection:1", pair}, {"portal-selection:2", QVariantList{"OC90", 5}}});
        QTest::addRow("a text among lists")
            << QVariant(QVariantMap{{"portal-selection:1", pair}, {"portal-selection:2", "OC90"}});
        QTest::addRow("not a dictionary") << QVariant(pair);
    }

    void ignoresAMalformedStoredMap()
    {
        QFETCH(QVariant, stored);
        QSettings store(storePath(), QSettings::IniFormat);
        // Stored before the context is built, so that construction meets the malformed value.
        store.setValue(storeKey, stored);
        AutoligaPortalSearchContext context(store);
        QCOMPARE(context.origin("portal-selection:1"), std::nullopt);
        context.record({offerWithKey("portal-selection:3")}, QStringLiteral("OC90"), QString());
        // The next search replaces the malformed value with a map of its own entries;
        // portal-selection:1 does not come back from the file.
        QCOMPARE(storedMap(), (QVariantMap{{"portal-selection:3", QStringList{"OC90", ""}}}));
    }

    // A list of strings is well formed at any length, so it does not reject the map. Two strings
    // make an origin; three or none give no origin, but the entry stays in the store.
    void keepsListsThatAreNotPairsWithoutAnOrigin()
    {
        QSettings store(storePath(), QSettings::IniFormat);
        const QVariantMap stored{{"portal-selection:1", QStringList{"OC90", "MAHLE", "extra"}},
                                 {"portal-selection:2", QVariantList{"OC90", "MAHLE"}},
                                 {"portal-selection:3", QStringList()}};
        store.setValue(storeKey, stored);
        AutoligaPortalSearchContext context(store);
        QCOMPARE(context.origin("portal-selection:1"), std::nullopt);
        QCOMPARE(context.origin("portal-selection:2"), (Origin{"OC90", "MAHLE"}));
        QCOMPARE(context.origin("portal-selection:3"), std::nullopt);
        // No offers means nothing to add; the three loaded entries must come through the call, the
        // two without an origin included.
        context.record({}, QStringLiteral("A"), QStringLiteral("B"));
        QCOMPARE(storedMap().value("portal-selection:1").toStringList(),
                 (QStringList{"OC90", "MAHLE", "extra"}));
        QCOMPARE(storedMap().size(), 3);
    }

    void cutsToTheThousandGreatestKeys_data()
    {
        QTest::addColumn<QString>("newKey");
        QTest::addColumn<bool>("survives");
        // The stored keys are 1000 under U+E000 and 1000 of digits; code-point order puts a character
        // beyond the basic plane above all of them, UTF-16 order would not.
        QTest::addRow("beyond the basic plane") << QStringLiteral("portal-selection:\U0001F600") << true;
        QTest::addRow("greatest of its kind") << QStringLiteral("portal-selection:\uE000-9999") << true;
        // "1500x" sorts between 1500 and 1501, below the thousand private-use keys, so the search
        // just recorded is itself cut.
        QTest::addRow("among the digits") << QStringLiteral("portal-selection:1500x") << false;
    }

    // The 2000 stored keys and one new one make 2001, which is over the limit, and the greatest
    // 1000 stay. A new key above U+E000-0000 pushes out that least private-use key; a new key
    // among the digits leaves the private-use thousand whole.
    void cutsToTheThousandGreatestKeys()
    {
        QFETCH(QString, newKey);
        QFETCH(bool, survives);
        // Padding to four digits makes text order follow the number: 0000 is the least and 0999
        // the greatest.
        const auto privateUseKey = [](int i) {
            return QStringLiteral("portal-selection:\uE000-%1").arg(i, 4, 10, QLatin1Char('0'));
        };
        QVariantMap stored;
        for (int i = 0; i < 1000; ++i) {
            stored.insert(privateUseKey(i), QStringList{"P", ""});
            // Adding 1000 gives 1000 to 1999, all of four digits, for the same reason.
            stored.insert(QStringLiteral("portal-selection:%1").arg(i + 1000), QStringList{"D", ""});
        }
        QSettings store(storePath(), QSettings::IniFormat);
        store.setValue(storeKey, stored);
        AutoligaPortalSearchContext context(store);

        context.record({offerWithKey(newKey)}, QStringLiteral("OC90"), QStringLiteral("MAHLE"));
        const QVariantMap written = storedMap();
        QCOMPARE(written.size(), 1000);
        QCOMPARE(written.contains(newKey), survives);
        // The cut applies to memory as well as to the file, so both must give the same answer.
        QCOMPARE(context.origin(newKey).has_value(), survives);
        // Only the least of the private-use keys makes room for a greater new one.
        QCOMPARE(written.contains(privateUseKey(0)), !survives);
        QVERIFY(written.contains(privateUseKey(1)));
        QCOMPARE(context.origin(privateUseKey(999)), (Origin{"P", ""}));
        QCOMPARE(context.origin(QStringLiteral("portal-selection:1999")), std::nullopt);
    }

    // On the worker a search does not wait for the file: with another writer holding the store's lock,
    // record returns at once and its origins are known at once; the writes land in order when the lock
    // is free, merged with what the other writer stored.
    void writesOnTheWorkerAfterRecordReturns()
    {
        QSettings store(storePath(), QSettings::IniFormat);
        AutoligaPortalSearchContext context(store, AutoligaPortalSearchContext::Writing::onWorker);
        // Stored after the context was built, so the context can learn of this entry only by
        // merging with the file.
        const QStringList otherQuery{"W712", "MANN"};
        QSettings(storePath(), QSettings::IniFormat)
            .setValue(storeKey, QVariantMap{{"portal-selection:other", otherQuery}});

        context.record({offerWithKey("portal-selection:1")}, QStringLiteral("OC90"), QStringLiteral("MAHLE"));
        context.waitForWrites(); // its outcome waits in the event loop

        QLockFile otherWriter(SettingsUpdate::lockFilePath(store));
        // Held by the test itself, so the worker's next write cannot go through until the unlock
        // below.
        QVERIFY(otherWriter.lock());
        QElapsedTimer clock;
        clock.start();
        // The brand of portal-selection:1 changes from MAHLE to empty, so a late outcome of the
        // first write would show if it replaced the newer origin.
        context.record({offerWithKey("portal-selection:1"), offerWithKey("portal-selection:2")},
                       QStringLiteral("OC90"), QString());
        QVERIFY2(clock.elapsed() < 2000, "record waited for the store's lock");
        QCOMPARE(context.origin("portal-selection:2"), (Origin{"OC90", ""}));
        // The first write's outcome arrives now; it must not take back the second search's origins.
        QCoreApplication::processEvents();
        QCOMPARE(context.origin("portal-selection:1"), (Origin{"OC90", ""}));
        QCOMPARE(context.origin("portal-selection:2"), (Origin{"OC90", ""}));

        // Has to come before the wait, since the pending write needs this lock.
        otherWriter.unlock();
        context.waitForWrites();
        QCOMPARE(storedMap(), (QVariantMap{{"portal-selection:1", QStringList{"OC90", ""}},
                                           {"portal-selection:2", QStringList{"OC90", ""}},
                                           {"portal-selection:other", otherQuery}}));
        // The other writer's entry reaches memory through the event loop, which QTRY_COMPARE keeps
        // running while it retries.
        QTRY_COMPARE(context.origin("portal-selection:other"), (Origin{"W712", "MANN"}));
        QSettings reopened(storePath(), QSettings::IniFormat);
        const AutoligaPortalSearchContext restarted(reopened);
        QCOMPARE(restarted.origin("portal-selection:2"), (Origin{"OC90", ""}));
    }

    // The edge from below: 1999 stored and one new make exactly 2000, and nothing is cut. Key 0 is
    // the least of them and would be the first to go.
    void keepsUpToTwoThousandWithoutCutting()
    {
        QVariantMap stored;
        for (int i = 0; i < 1999; ++i)
            stored.insert(QStringLiteral("portal-selection:%1").arg(i), QStringList{"OC90", ""});
        QSettings store(storePath(), QSettings::IniFormat);
        store.setValue(storeKey, stored);
        AutoligaPortalSearchContext context(store);
        context.record({offerWithKey("portal-selection:new")}, QStringLiteral("OC90"), QString());
        QCOMPARE(storedMap().size(), 2000);
        QCOMPARE(context.origin("portal-selection:0"), (Origin{"OC90", ""}));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a source file.
KORVALA_TEST(AutoligaPortalSearchContextTest)
#include "AutoligaPortalSearchContextTest.moc"
