/*
 * Records built portal answers in a KVPortalIDStabilityTracker and judges it by the lines it logs.
 * The first valid answer to a query gives a sample=first line with row counts; a later one is
 * compared with the answer before it and gives sample=repeat. The rows differ in hash and name
 * alone, and the hash decides the identity, so rows with one hash share an identity whatever their
 * name. The log capture must exist before the first record call, since the tests count lines from
 * the start.
 */
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"

#include "PortalLogCapture.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A row whose identity is made from the hash (the other four parts fixed); no hash, no identity.
QJsonObject row(const QString& hash, const QString& name = QStringLiteral("Фильтр"))
{
    // The price of 0 would keep these rows from making offers, yet their identities are counted
    // all the same.
    QJsonObject object{{"providerName", "P"}, {"isWarehouse", false}, {"article", "OC90"},
                       {"brand", "MAHLE"},    {"name", name},         {"price", 0}};
    // Tests for null, not for empty: a default-made QString leaves the member out.
    if (!hash.isNull())
        object.insert(QStringLiteral("hash"), hash);
    return object;
}

QByteArray answer(const QJsonObject& groups)
{
    return QJsonDocument(QJsonObject{{"data", QJsonObject{{"rows", groups}}}}).toJson(QJsonDocument::Compact);
}

QByteArray answer(const QJsonArray& rows)
{
    return answer(QJsonObject{{"own", rows}});
}

const QString first = QStringLiteral("KV_PORTAL_IDENTITY_V4 sample=first");
const QString repeat = QStringLiteral("KV_PORTAL_IDENTITY_V4 sample=repeat");

} // namespace

class KVPortalIDStabilityTrackerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The 1 in broken is not a row, so rows is 2 + 1 = 3. The two rows with hash a differ in name
    // and group but share an identity: both are usable and ambiguous, and none is unique. The
    // identical repeat changes no count, hence changed_count_keys=0.
    void countsTheFirstAndAnIdenticalRepeat()
    {
        KVPortalIDStabilityTracker tracker;
        const PortalLogCapture log;
        // Two rows share an identity, one has none; the analog group spreads rows over groups and the
        // group that is not a list is left out of every count.
        const QByteArray body = answer(QJsonObject{{"own", QJsonArray{row("a"), row(QString())}},
                                                   {"analog", QJsonArray{row("a", QStringLiteral("другое"))}},
                                                   {"broken", QJsonArray{row("b"), 1}}});
        tracker.record(body, QStringLiteral("OC90|MAHLE"));
        tracker.record(body, QStringLiteral("OC90|MAHLE"));
        QCOMPARE(log.lines(),
                 (QStringList{first + " rows=3 usable=2 unique_rows=0 ambiguous_rows=2",
                              repeat + " previous_rows=3 rows=3 usable=2 unique_both=0 same_metadata=0 "
                                       "changed_metadata=0 ambiguous_either_rows=2 absent_either_rows=0 "
                                       "changed_count_keys=0"}));
    }

    // The identities same and renamed give unique_both=2. The rows of grown count as 3 ambiguous
    // ones, not as 2 + 3. For gone, new and grown the number of rows differs between the answers,
    // which makes 3 changed keys.
    void comparesEachIdentityWithThePreviousAnswer()
    {
        KVPortalIDStabilityTracker tracker;
        const PortalLogCapture log;
        // same: unique on both sides, same details; renamed: unique on both sides, new details;
        // gone and new: present on one side only; grown: two rows before, three now.
        tracker.record(answer(QJsonArray{row("same"), row("renamed"), row("gone"), row("grown"), row("grown"),
                                         row(QString())}),
                       QStringLiteral("OC90|"));
        tracker.record(answer(QJsonArray{row("same"), row("renamed", QStringLiteral("Фильтр масляный")),
                                         row("grown"), row("grown"), row("grown"), row("new")}),
                       QStringLiteral("OC90|"));
        QCOMPARE(log.lines().size(), 2);
        QCOMPARE(log.lines().at(0), first + " rows=6 usable=5 unique_rows=3 ambiguous_rows=2");
        QCOMPARE(log.last(), repeat + " previous_rows=6 rows=6 usable=6 unique_both=2 same_metadata=1 "
                                      "changed_metadata=1 ambiguous_either_rows=3 absent_either_rows=2 "
                                      "changed_count_keys=3");
    }

    void leavesTheHistoryAloneOnAnInvalidAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("rows a list") << QByteArray(R"({"data": {"rows": []}})");
        QTest::addRow("not JSON") << QByteArray("<html></html>");
        QTest::addRow("data missing") << QByteArray(R"({"rows": {}})");
    }

    // The third answer is compared with the first (previous_rows=1), so the invalid one between
    // them neither replaced nor cleared it. Unparseable text and a wrong shape log the same line,
    // and no exception leaves record.
    void leavesTheHistoryAloneOnAnInvalidAnswer()
    {
        QFETCH(QByteArray, body);
        KVPortalIDStabilityTracker tracker;
        const PortalLogCapture log;
        tracker.record(answer(QJsonArray{row("a")}), QStringLiteral("OC90|"));
        tracker.record(body, QStringLiteral("OC90|"));
        tracker.record(answer(QJsonArray{row("a")}), QStringLiteral("OC90|"));
        QCOMPARE(log.lines().size(), 3);
        QCOMPARE(log.lines().at(1), QStringLiteral("KV_PORTAL_IDENTITY_V4 invalid_response"));
        QVERIFY(log.last().startsWith(repeat + " previous_rows=1 "));
    }

    // Eight query keys are kept, and a ninth clears them all before its own answer is stored. Q7
    // tells this from dropping just the oldest key, after which it would still be a repeat.
    void forgetsEverythingOnTheNinthQuery()
    {
        KVPortalIDStabilityTracker tracker;
        const PortalLogCapture log;
        const QByteArray body = answer(QJsonArray{row("a")});
        const auto sample = [&](const QString& queryKey) {
            tracker.record(body, queryKey);
            // The second word of the line just written, such as sample=first.
            return log.last().section(u' ', 1, 1);
        };
        for (int i = 0; i < 8; ++i)
            QCOMPARE(sample(QStringLiteral("Q%1|").arg(i)), QStringLiteral("sample=first"));
        // A known query does not count against the cap.
        QCOMPARE(sample(QStringLiteral("Q0|")), QStringLiteral("sample=repeat"));
        QCOMPARE(sample(QStringLiteral("Q7|")), QStringLiteral("sample=repeat"));
        QCOMPARE(sample(QStringLiteral("Q8|")), QStringLiteral("sample=first"));
        QCOMPARE(sample(QStringLiteral("Q8|")), QStringLiteral("sample=repeat"));
        QCOMPARE(sample(QStringLiteral("Q0|")), QStringLiteral("sample=first"));
        QCOMPARE(sample(QStringLiteral("Q7|")), QStringLiteral("sample=first"));
    }
};

KORVALA_TEST(KVPortalIDStabilityTrackerTest)
#include "KVPortalIDStabilityTrackerTest.moc"
