/*
 * Checks how makeDisplaySnapshot turns a ResultsState into an ordered list of rows to show plus
 * counts of the rows held back. As the cases expect it, the supplier choice narrows the rows, each
 * group of one part at one supplier is cut to its useful rows, and rows above the risk limit then
 * drop out. Sort rules decide ties within a group as well as the display order. filteredRows is
 * compared alongside because it applies the supplier and risk filters without the cut to useful
 * rows. Cases usually build rows with makeRow or offer, wrap them with stateOf and compare keys in
 * order through keysOf.
 */
#include "ui/OfferDisplaySnapshot.h"

#include "support/TestRegistry.h"
#include "ui/RowFixtures.h"

#include <QTest>

namespace {

using Color = PartOffer::ColorGroup;

// Works on its own copy of the row, so a row can be built and coloured in one expression inside a
// list.
PartOffer colored(PartOffer row, Color color)
{
    row.colorGroup = color;
    return row;
}

// Sets only the offers and leaves every other setting at its ResultsState default. That includes
// the risk filter, which starts switched on with a limit of 1.0, so a row with risk 3.0 stays
// hidden unless the case turns the filter off.
ResultsState stateOf(QList<PartOffer> rows)
{
    ResultsState state;
    state.allRealOffers = std::move(rows);
    return state;
}

// Rows of one part at one supplier, differing only in price, delivery and risk.
PartOffer offer(const char* key, double price, std::optional<qint64> days,
                std::optional<double> risk = std::nullopt)
{
    return makeRow(QString::fromLatin1(key), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                   QStringLiteral("W712"), price, days, risk);
}

} // namespace

// QTest runs each private slot as a test and uses a slot with the same name plus _data to supply
// its rows. Because Q_OBJECT stands in a .cpp file, the generated .moc has to be included after
// the class.
class OfferDisplaySnapshotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noRowsShowNothing()
    {
        const OfferDisplaySnapshot snapshot = makeDisplaySnapshot(ResultsState());
        QCOMPARE(snapshot, OfferDisplaySnapshot());
        QVERIFY(filteredRows(ResultsState()).isEmpty());
    }

    void usefulRowsOfABigGroup()
    {
        // r100 has no delivery time, so it can win on price but not on speed. The input is not
        // sorted by price, which shows that the displayed rows keep their input order.
        ResultsState state = stateOf({offer("r500", 500, 3), offer("r400", 400, 1), offer("r300", 300, 1),
                                      offer("r200", 200, 5), offer("r100", 100, std::nullopt)});
        OfferDisplaySnapshot snapshot = makeDisplaySnapshot(state);
        // Cheapest 100, fastest 1 day at 300, then the next quickest: 1 day at 400.
        QCOMPARE(keysOf(snapshot.displayed), QStringList({"r400", "r300", "r100"}));
        // The total is taken before the cut to useful rows: 5 is the 3 shown plus r500 (3 days)
        // and r200 (5 days).
        QCOMPARE(snapshot.total, 5);
        QCOMPARE(snapshot.usefulHidden, 2);
        QCOMPARE(snapshot.riskHidden, 0);

        state.showAllOffers = true;
        snapshot = makeDisplaySnapshot(state);
        QCOMPARE(snapshot.usefulHidden, 0);
        QCOMPARE(snapshot.displayed.size(), 5);
    }

    void safestRowIsUseful()
    {
        // Cheapest r1, fastest r2; of the rows with a risk r4 is safest, though slowest.
        const ResultsState state =
            stateOf({offer("r1", 100, 9), offer("r2", 500, 1), offer("r3", 400, 2, 3.0),
                     offer("r4", 450, 8, 0.5), offer("r5", 300, 3)});
        // r3 also has a risk and is quicker than r4, but 0.5 beats 3.0, so r4 takes the third
        // place. Rows without a risk, such as r5, do not compete for safest.
        QCOMPARE(keysOf(makeDisplaySnapshot(state).displayed), QStringList({"r1", "r2", "r4"}));
    }

    void tiesGoToTheRowFirstUnderTheRules()
    {
        // One group (the brands differ only in spaces): r1 is cheapest but slow, the others are equal, so
        // the fastest and the top-up follow the rows' order, which the rules change.
        QList<PartOffer> rows{makeRow(QStringLiteral("r1"), QStringLiteral("AutoEuro"),
                                      QStringLiteral("MANN"), QStringLiteral("W712"), 50, 9)};
        for (const char* key : {"r2", "r3", "r4", "r5"}) {
            // QByteArray compares the text; comparing two bare char pointers would compare
            // addresses. The trailing space keeps r4 and r5 in the group yet gives them a
            // different manufacturer to sort by.
            const bool spaced = QByteArray(key) >= "r4";
            rows.append(makeRow(QString::fromLatin1(key), QStringLiteral("AutoEuro"),
                                spaced ? QStringLiteral("MANN ") : QStringLiteral("MANN")));
        }
        ResultsState state = stateOf(rows);
        QCOMPARE(keysOf(makeDisplaySnapshot(state).displayed), QStringList({"r1", "r2", "r3"}));
        // false means descending, which puts "MANN " before "MANN". Now r4 is the first of the
        // equally fast rows and r5 the top-up, while r1 stays as the cheapest but sorts after
        // them.
        state.kvSortRules = {{KVSortColumn::manufacturer, false}};
        QCOMPARE(keysOf(makeDisplaySnapshot(state).displayed), QStringList({"r4", "r5", "r1"}));
    }

    // The column names and types must match the QFETCH calls in the test slot, since QTest looks
    // the values up by name at run time.
    void oneGroupPerPartAtEachSupplier_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("article");
        QTest::addColumn<bool>("sameGroup");
        const auto row = [](const char* name, const char* supplier, const char* brand, const char* article,
                            bool same) {
            // addRow takes a printf-style format, so the name goes in as an argument and not as
            // the format itself.
            QTest::addRow("%s", name) << QString::fromUtf8(supplier) << QString::fromUtf8(brand)
                                      << QString::fromUtf8(article) << same;
        };
        // Each is compared with AutoEuro, "MANN", "W712".
        row("brand case and spaces", "AutoEuro", " mann\t", "W712", true);
        row("article punctuation and case", "AutoEuro", "MANN", "w 7-1.2", true);
        row("supplier case", "AUTOEURO", "MANN", "W712", true);
        row("other supplier", "Autopiter", "MANN", "W712", false);
        row("other brand", "AutoEuro", "MAN", "W712", false);
        row("other article", "AutoEuro", "MANN", "W713", false);
        // Trimming the brand covers Unicode spaces as well as ASCII ones, but only at the ends: a
        // space inside the brand makes a different group, as the next row shows.
        row("no-break space at the brand's end", "AutoEuro", "MANN\u00a0", "W712", true);
        row("space inside the brand", "AutoEuro", "MA NN", "W712", false);
    }

    void oneGroupPerPartAtEachSupplier()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, brand);
        QFETCH(QString, article);
        QFETCH(bool, sameGroup);
        // Four rows: if they form one group, the dearest and slowest one is not useful.
        QList<PartOffer> rows{offer("a", 100, 1), offer("b", 200, 1), offer("c", 300, 1)};
        rows.append(makeRow(QStringLiteral("d"), supplier, brand, article, 400, 2));
        const OfferDisplaySnapshot snapshot = makeDisplaySnapshot(stateOf(rows));
        // In one group, a is both cheapest and fastest, b and c fill up to three, and d (400, 2
        // days) is hidden. Otherwise d stands in a group of its own and nothing is hidden.
        QCOMPARE(snapshot.usefulHidden, sameGroup ? 1 : 0);
        QCOMPARE(GroupKey::of(rows.first()) == GroupKey::of(rows.last()), sameGroup);
    }

    void groupsOfLettersOutsideLatinAndCyrillic_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("article");
        QTest::addRow("german sharp s") << QStringLiteral("straße") << QStringLiteral("STRASSE-1");
        QTest::addRow("latin with accents") << QStringLiteral("lemförder") << QStringLiteral("é-1");
        QTest::addRow("greek") << QStringLiteral("ΔΈΛΤΑ") << QStringLiteral("ω1");
        QTest::addRow("superscript digit") << QStringLiteral("Ö") << QStringLiteral("x²");
    }

    void groupsOfLettersOutsideLatinAndCyrillic()
    {
        // Spelled once as given and once upper-cased and spaced: Qt's full case mapping decides.
        QFETCH(QString, brand);
        QFETCH(QString, article);
        QList<PartOffer> rows;
        for (int i = 0; i < 4; ++i) {
            // Rows 0 and 2 use the given spelling, rows 1 and 3 the altered one. That makes either
            // one group of four or two groups of two.
            const bool plain = i % 2 == 0;
            rows.append(makeRow(QString::number(i), QStringLiteral("AutoEuro"),
                                plain ? brand : u' ' + brand.toUpper(),
                                plain ? article : article.toLower() + u'.', 100 + i, 1));
        }
        // The expectation comes from GroupKey itself, so this checks that the snapshot groups rows
        // just as the key compares them, not which spellings ought to match. With one key, one of
        // four rows is hidden; with two keys, none.
        const bool sameKey = GroupKey::of(rows[0]) == GroupKey::of(rows[1]);
        QCOMPARE(makeDisplaySnapshot(stateOf(rows)).usefulHidden, sameKey ? 1 : 0);
    }

    void highlightedRowsAreKeptAndComeFirst()
    {
        // green is the dearest and slowest of its group of four and would be cut without its
        // colour. It is kept on top of the three plain rows, so all four show.
        QList<PartOffer> rows{offer("plain1", 100, 1), offer("plain2", 200, 1), offer("plain3", 300, 1),
                              colored(offer("green", 900, 9), Color::green)};
        // Different manufacturers put these rows in separate groups, so the cut to useful rows
        // cannot touch them.
        QList<PartOffer> highlighted{
            colored(makeRow(QStringLiteral("yellow300"), QStringLiteral("Автолига"), QStringLiteral("A")),
                    Color::yellow),
            colored(makeRow(QStringLiteral("cyan50"), QStringLiteral("Автолига"), QStringLiteral("B")),
                    Color::cyan),
            colored(makeRow(QStringLiteral("yellow200"), QStringLiteral("Автолига"), QStringLiteral("C")),
                    Color::yellow),
        };
        highlighted[0].price = 300;
        highlighted[1].price = 50;
        highlighted[2].price = 200;
        ResultsState state = stateOf(rows + highlighted);
        OfferDisplaySnapshot snapshot = makeDisplaySnapshot(state);
        QCOMPARE(snapshot.usefulHidden, 0);
        // By colour and price, then each supplier's first three: the portal's, then AutoEuro's.
        QCOMPARE(keysOf(snapshot.displayed),
                 QStringList({"yellow200", "yellow300", "cyan50", "green", "plain1", "plain2", "plain3"}));

        // Rules order everything alike and nobody is pulled forward.
        state.kvSortRules = {{KVSortColumn::price, true}};
        snapshot = makeDisplaySnapshot(state);
        // Equal prices keep their input order: plain2 comes before yellow200 at 200, and plain3
        // before yellow300 at 300. Colour does not break the tie.
        QCOMPARE(keysOf(snapshot.displayed),
                 QStringList({"cyan50", "plain1", "plain2", "yellow200", "plain3", "yellow300", "green"}));
    }

    void riskFilterKeepsTheLimit()
    {
        // Each row has its own brand and so its own group, which leaves the risk filter as the
        // only thing that can hide one. The limit itself passes, 1.01 does not, and a row with no
        // risk value is kept.
        ResultsState state =
            stateOf({makeRow(QStringLiteral("limit"), QStringLiteral("AutoEuro"), QStringLiteral("A"),
                             QStringLiteral("1"), 100, 1, 1.0),
                     makeRow(QStringLiteral("above"), QStringLiteral("AutoEuro"), QStringLiteral("B"),
                             QStringLiteral("1"), 100, 1, 1.01),
                     makeRow(QStringLiteral("none"), QStringLiteral("AutoEuro"), QStringLiteral("C"))});
        QCOMPARE(state.maxRisk, 1.0);
        OfferDisplaySnapshot snapshot = makeDisplaySnapshot(state);
        QCOMPARE(keysOf(snapshot.displayed), QStringList({"limit", "none"}));
        QCOMPARE(snapshot.riskHidden, 1);
        QCOMPARE(keysOf(filteredRows(state)), QStringList({"limit", "none"}));

        state.hideHighRisk = false;
        snapshot = makeDisplaySnapshot(state);
        QCOMPARE(keysOf(snapshot.displayed), QStringList({"limit", "above", "none"}));
        QCOMPARE(snapshot.riskHidden, 0);
        QCOMPARE(filteredRows(state).size(), 3);
    }

    void riskFilterCountsOnlyRowsThatWouldShow()
    {
        // Five rows of one group: two hidden as not useful; of the three useful, two are too risky.
        ResultsState state = stateOf({offer("r1", 100, 5, 2.0), offer("r2", 200, 1, 3.0),
                                      offer("r3", 300, 2, 0.5), offer("r4", 400, 3), offer("r5", 500, 4)});
        // Useful rows are chosen before the risk filter runs: r1 is cheapest, r2 fastest, r3
        // safest. Filtering first would leave r3, r4 and r5, and all three would show.
        const OfferDisplaySnapshot snapshot = makeDisplaySnapshot(state);
        QCOMPARE(snapshot.total, 5);
        QCOMPARE(snapshot.usefulHidden, 2);
        QCOMPARE(snapshot.riskHidden, 2);
        QCOMPARE(keysOf(snapshot.displayed), QStringList({"r3"}));
    }

    void riskFilterCanEmptyTheTableButNotTheRows()
    {
        // Useful: cheapest r1, fastest r2, safest r3 — all too risky; r4 is not useful but passes.
        const ResultsState state = stateOf({offer("r1", 100, 5, 2.0), offer("r2", 500, 1, 3.0),
                                            offer("r3", 400, 4, 1.5), offer("r4", 450, 6)});
        const OfferDisplaySnapshot snapshot = makeDisplaySnapshot(state);
        QVERIFY(snapshot.displayed.isEmpty());
        QCOMPARE(snapshot.usefulHidden, 1);
        QCOMPARE(snapshot.riskHidden, 3);
        // r4 survives here because filteredRows skips the cut to useful rows. An empty display
        // therefore does not mean that no row passes the filters.
        QCOMPARE(keysOf(filteredRows(state)), QStringList({"r4"}));
        QVERIFY(anyFilteredRow(state));
    }

    void suppliersTakeTurnsAtTheTop()
    {
        QList<PartOffer> rows;
        // The key doubles as the article, so each row forms its own group and none is cut as not
        // useful.
        for (const char* key : {"A1", "A2", "A3", "A4"})
            rows.append(makeRow(QString::fromLatin1(key), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                                QString::fromLatin1(key)));
        rows.append(makeRow(QStringLiteral("B1"), QStringLiteral("Autopiter")));
        ResultsState state = stateOf(rows);
        QCOMPARE(keysOf(makeDisplaySnapshot(state).displayed), QStringList({"A1", "A2", "A3", "B1", "A4"}));

        // All manufacturers are equal, so the rule leaves the input order as it is. B1 still drops
        // to the end, because having any rule at all turns off the turns between suppliers.
        state.kvSortRules = {{KVSortColumn::manufacturer, true}};
        QCOMPARE(keysOf(makeDisplaySnapshot(state).displayed), QStringList({"A1", "A2", "A3", "A4", "B1"}));
    }

    void supplierFilterIsExact()
    {
        ResultsState state = stateOf({makeRow(QStringLiteral("e"), QStringLiteral("AutoEuro")),
                                      makeRow(QStringLiteral("p"), QStringLiteral("Autopiter")),
                                      makeRow(QStringLiteral("lower"), QStringLiteral("autopiter"))});
        // Case matters here, unlike in grouping, where "AUTOEURO" and "AutoEuro" count as one
        // supplier.
        state.selectedSupplier = QStringLiteral("Autopiter");
        const OfferDisplaySnapshot snapshot = makeDisplaySnapshot(state);
        // The total counts only rows of the chosen supplier, so it is 1 and not 3.
        QCOMPARE(snapshot.total, 1);
        QCOMPARE(keysOf(snapshot.displayed), QStringList({"p"}));
        QCOMPARE(keysOf(filteredRows(state)), QStringList({"p"}));

        state.selectedSupplier = allSuppliersChoice;
        QCOMPARE(makeDisplaySnapshot(state).total, 3);
    }
};

KORVALA_TEST(OfferDisplaySnapshotTest)
#include "OfferDisplaySnapshotTest.moc"
