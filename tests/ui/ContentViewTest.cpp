/*
 * Drives the search screen without a window or a supplier: each test builds a new ContentView and
 * works through its filters, results, search field and search objects. A change to the filters or
 * rows marks the results as changed, and the displayed list is worked out again only when it is
 * next read, which the tests follow through a signal spy and a computation counter. The search
 * tests start real searches over an empty supplier list, so they end without offers and need the
 * event loop to finish.
 */
#include "support/SupplierStandIns.h"
#include "ui/ContentView.h"

#include "suppliers/SupplierPreferences.h"
#include "support/OfferFixtures.h"
#include "support/TestRegistry.h"
#include "ui/OfferResults.h"
#include "ui/ResultFilters.h"
#include "ui/RowFixtures.h"
#include "ui/SearchField.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Five rows of one part: two are not useful, one useful row is too risky.
QList<PartOffer> sampleRows()
{
    // With the default filters r1 falls to the risk limit, its 2.0 being above 1.0, and r4 is
    // hidden as not useful. The prices 100, 200, 300, 400 and 50 put r5 first when sorted by
    // price, although it is last in the list.
    return {makeRow(QStringLiteral("r1"), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                    QStringLiteral("W712"), 100, 5, 2.0),
            makeRow(QStringLiteral("r2"), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                    QStringLiteral("W712"), 200, 1),
            makeRow(QStringLiteral("r3"), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                    QStringLiteral("W712"), 300, 2),
            makeRow(QStringLiteral("r4"), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                    QStringLiteral("W712"), 400, 3),
            makeRow(QStringLiteral("r5"), QStringLiteral("Autopiter"), QStringLiteral("MANN"),
                    QStringLiteral("W712"), 50, 9)};
}

using Change = std::function<void(ContentView&)>;

} // namespace

class ContentViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_profile;
    // Members are built in the order they are declared: the directory must exist before the
    // settings file in it is named, and the settings before the preferences that take them. All
    // tests of the class share the three.
    QSettings m_settings{m_profile.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    SupplierPreferences m_preferences{m_settings};

    // A screen whose searches reach no supplier.
    std::unique_ptr<ContentView> makeView()
    {
        return std::make_unique<ContentView>(m_preferences, SearchStandIns{});
    }

private Q_SLOTS:
    void startsWithTheScreensDefaults()
    {
        const auto screen = makeView();
        ContentView& view = *screen;
        // "Все" is the choice that leaves rows of every supplier in.
        QCOMPARE(view.filters()->selectedSupplier(), QStringLiteral("Все"));
        QVERIFY(view.filters()->hideHighRisk());
        QCOMPARE(view.filters()->maxRisk(), 1.0);
        QVERIFY(!view.filters()->showAllOffers());
        QVERIFY(view.filters()->kvSortRules().isEmpty());
        QVERIFY(view.results()->allRealOffers().isEmpty());
        QCOMPARE(ResultFilters::supplierChoices(), QStringList({"Все", "Автолига", "Autopiter", "AutoEuro"}));
    }

    void snapshotIsComputedOncePerChange_data()
    {
        // Each lambda below is wrapped in Change because Qt Test requires the value streamed into
        // a row to have exactly the column's type.
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("displayed"); // after the change
        // Before any change: r2, r3 (useful, safe), r5 (Autopiter); r1 is too risky, r4 not useful.
        QTest::addRow("rows") << Change([](ContentView& view) {
            // mid(1, 1) leaves r2 alone, so the new rows replace the old ones and are not added to
            // them.
            view.results()->setAllRealOffers(sampleRows().mid(1, 1));
        }) << QStringList{"r2"};
        QTest::addRow("supplier") << Change([](ContentView& view) {
            view.filters()->setSelectedSupplier(QStringLiteral("Autopiter"));
        }) << QStringList{"r5"};
        // Only the risk filter is lifted: r1 comes back, while r4 stays hidden as not useful.
        QTest::addRow("risk switch") << Change([](ContentView& view) {
            view.filters()->setHideHighRisk(false);
        }) << QStringList{"r1", "r2", "r3", "r5"};
        // r1 has a risk of exactly 2, so the limit lets through rows that are equal to it.
        QTest::addRow("risk limit") << Change([](ContentView& view) { view.filters()->setMaxRisk(2); })
                                    << QStringList{"r1", "r2", "r3", "r5"};
        // The reverse of the risk switch: r4 comes back, and r1 is still held back by its risk.
        QTest::addRow("all offers") << Change([](ContentView& view) {
            view.filters()->setShowAllOffers(true);
        }) << QStringList{"r2", "r3", "r4", "r5"};
        // The first toggle sorts upwards: 50, 200, 300.
        QTest::addRow("sort rule") << Change([](ContentView& view) {
            view.filters()->toggleSortRule(KVSortColumn::price);
        }) << QStringList{"r5", "r2", "r3"};
        // The order is the same as before the change, so this row shows that a new rule is
        // signalled and computed even when the list comes out equal.
        QTest::addRow("sort title") << Change([](ContentView& view) {
            view.filters()->toggleSortRuleForTitle(QStringLiteral("Доставка"));
        }) << QStringList{"r2", "r3", "r5"};
    }

    void snapshotIsComputedOncePerChange()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, displayed);
        const auto screen = makeView();
        ContentView& view = *screen;
        view.results()->setAllRealOffers(sampleRows());
        // The spy is made after the rows are set, so that it counts only the signal of the change
        // under test.
        QSignalSpy changed(view.results(), &OfferResults::snapshotChanged);
        QCOMPARE(keysOf(view.results()->snapshot().displayed), QStringList({"r2", "r3", "r5"}));
        // The counters add up: 3 shown, 1 hidden as not useful and 1 by risk make the 5 found.
        QCOMPARE(view.results()->countersText(),
                 QStringLiteral("Найдено: 5 · показано: 3 · скрыто: 1 · по риску: 1"));
        QVERIFY(view.results()->hasFilteredRows());
        // The list, the counters text and hasFilteredRows() were all read by now and share one
        // computation.
        QCOMPARE(view.results()->snapshotComputations(), 1);

        change(view);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view.results()->snapshotComputations(), 1); // nothing is computed until somebody reads
        QCOMPARE(keysOf(view.results()->snapshot().displayed), displayed);
        QCOMPARE(view.results()->total(), int(view.results()->snapshot().total));
        // The second computation came with the first read after the change; total() and the later
        // read reused it.
        QCOMPARE(view.results()->snapshotComputations(), 2);
    }

    void settingTheSameValueChangesNothing()
    {
        const auto screen = makeView();
        ContentView& view = *screen;
        view.results()->setAllRealOffers(sampleRows());
        (void)view.results()->snapshot();
        // The snapshot was read just above, so its one computation is already counted and any
        // further one would show at the end.
        QSignalSpy changed(view.results(), &OfferResults::snapshotChanged);
        view.filters()->setSelectedSupplier(QStringLiteral("Все"));
        view.filters()->setHideHighRisk(true);
        view.filters()->setMaxRisk(1.0);
        view.filters()->setShowAllOffers(false);
        view.filters()->resetSortRules();
        // This title must add no sort rule, unlike "Цена" or "Доставка", so toggling it has to
        // leave the results alone.
        view.filters()->toggleSortRuleForTitle(QStringLiteral("Наименование"));
        QCOMPARE(changed.count(), 0);
        (void)view.results()->snapshot();
        QCOMPARE(view.results()->snapshotComputations(), 1);
    }

    void sortRulesThroughTheScreen()
    {
        const auto screen = makeView();
        ContentView& view = *screen;
        QSignalSpy rulesChanged(view.filters(), &ResultFilters::sortRulesChanged);
        view.filters()->toggleSortRuleForTitle(QStringLiteral("Цена"));
        view.filters()->toggleSortRuleForTitle(QStringLiteral("Цена"));
        view.filters()->toggleSortRule(KVSortColumn::risk);
        // The number is the rule's place among the sort rules and the arrow its direction. Price
        // was toggled twice, so it turned downwards but kept first place; risk was toggled once
        // and comes second, upwards.
        QCOMPARE(view.filters()->sortHeaderTitle(QStringLiteral("Цена")), QStringLiteral("Цена 1↓"));
        QCOMPARE(view.filters()->sortHeaderTitle(QStringLiteral("Риск")), QStringLiteral("Риск 2↑"));
        QVERIFY(view.filters()->hasSortRules());
        view.filters()->resetSortRules();
        QVERIFY(!view.filters()->hasSortRules());
        QCOMPARE(view.filters()->sortHeaderTitle(QStringLiteral("Цена")), QStringLiteral("Цена"));
        // Three toggles and one reset, each signalled once.
        QCOMPARE(rulesChanged.count(), 4);
    }

    void aNewResultShowsItsUsefulRows()
    {
        const auto screen = makeView();
        ContentView& view = *screen;
        // Switched on first, so that the check below proves that arriving offers switch it off
        // again.
        view.filters()->setShowAllOffers(true);
        SupplierOffer offer = makeTestOffer(QStringLiteral("autoliga"), QStringLiteral("7"));
        offer.supplierName = QStringLiteral("Автолига");
        offer.deliveryDescription = QStringLiteral("2 дн.");
        offer.rowHighlightColor = QStringLiteral("#ccffff");
        view.results()->receiveSearchOffers(
            {offer, makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("8"))});
        QVERIFY(!view.filters()->showAllOffers());
        QCOMPARE(view.results()->offerCount(), 2);
        // The delivery text and the highlight colour set above must reach the row unchanged for
        // the two to be equal.
        QCOMPARE(view.results()->allRealOffers().first(), PartOffer::fromSupplierOffer(offer));
        QCOMPARE(keysOf(view.results()->snapshot().displayed), QStringList({"7", "8"}));
    }

    // While a search runs, the button offers to cancel it as long as the field shows its article; an
    // edited article searched takes the running search's place, and only its rows and article are shown.
    void aNewArticleReplacesTheRunningSearch()
    {
        const auto screen = makeView();
        ContentView& view = *screen;
        QSignalSpy finished(view.search(), &SearchViewModel::searchFinished);
        // The spaces and lower case are deliberate: the query is what was typed, while article()
        // gives the form searched for, as w712 becomes W712 below.
        view.field()->setQuery(QStringLiteral(" oc90 "));
        QVERIFY(!view.field()->offersCancel());
        view.field()->runSearch();
        QVERIFY(view.field()->offersCancel());
        view.field()->setQuery(QStringLiteral("w712"));
        QVERIFY(!view.field()->offersCancel());
        QVERIFY(view.field()->canSearch());
        view.field()->runSearch();
        QCOMPARE(view.search()->article(), QStringLiteral("W712"));
        // wait() sees only signals emitted after it is called, so the search has to finish from
        // the event loop and not inside runSearch().
        QVERIFY(finished.wait(5000));
        // Gives the replaced search time to report a late finish, which would make the count 2.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(view.search()->article(), QStringLiteral("W712"));
        QVERIFY(!view.field()->offersCancel());
    }

    // "Отменить" gives the search up; the field keeps its text and searches it again on the next tap.
    void cancelStopsTheSearchAndKeepsTheField()
    {
        const auto screen = makeView();
        ContentView& view = *screen;
        view.field()->setQuery(QStringLiteral("oc90"));
        view.field()->runSearch();
        QVERIFY(view.field()->offersCancel());
        view.field()->cancelSearch();
        // Checked without running the event loop, so the cancel must take effect before
        // cancelSearch() returns.
        QVERIFY(!view.search()->isBusy());
        QVERIFY(!view.field()->offersCancel());
        QCOMPARE(view.field()->query(), QStringLiteral("oc90"));
        QCOMPARE(view.field()->statusText(), QStringLiteral("OC90 — поиск отменён"));
        // Made after the cancel, so a signal sent while cancelling is not recorded; the wait below
        // is for the repeated search.
        QSignalSpy finished(view.search(), &SearchViewModel::searchFinished);
        view.field()->runSearch();
        QVERIFY(finished.wait(5000));
    }

    // A query that cannot be sent is refused on the screen with its reason; nothing starts.
    void showsWhyAQueryCannotBeSent()
    {
        const auto screen = makeView();
        ContentView& view = *screen;
        QSignalSpy loading(view.search(), &SearchViewModel::isLoadingChanged);
        view.field()->setQuery(u"OC\u001B90"_qs);
        view.field()->runSearch();
        QCOMPARE(view.results()->contentCase(), OfferResults::ContentCase::SearchFailed);
        QCOMPARE(
            view.results()->emptyStateDescription(),
            QStringLiteral("Артикул содержит недопустимый символ U+001B — уберите его и повторите поиск."));
        QVERIFY(view.field()->canSearch());
        // Leaves time for a search started from the event loop to show up before the count is
        // checked.
        QTest::qWait(20);
        QCOMPARE(loading.count(), 0);
    }

    // The field shows what is searched for: invisible direction marks go from it as from the search.
    void theFieldShowsTheArticleWithoutFormatCharacters()
    {
        const auto screen = makeView();
        ContentView& view = *screen;
        // U+2067, U+202E and U+2069 are invisible direction controls. They are dropped and the
        // search goes on, whereas the control character U+001B in the test above makes the query
        // fail.
        view.field()->setQuery(u"\u2067oc\u202E90\u2069"_qs);
        view.field()->runSearch();
        // The field loses only the invisible characters and keeps its lower case; the upper-case
        // form belongs to the search.
        QCOMPARE(view.field()->query(), QStringLiteral("oc90"));
        QCOMPARE(view.search()->article(), QStringLiteral("OC90"));
    }

    void countersLeaveOutWhatHidesNothing_data()
    {
        QTest::addColumn<int>("usefulHidden");
        QTest::addColumn<int>("riskHidden");
        QTest::addColumn<QString>("text");
        // The rows take one hidden count at a time, since each part of the text has to disappear
        // on its own when its count is 0.
        QTest::addRow("nothing hidden") << 0 << 0 << QStringLiteral("Найдено: 7 · показано: 0");
        QTest::addRow("not useful") << 4 << 0 << QStringLiteral("Найдено: 7 · показано: 0 · скрыто: 4");
        QTest::addRow("by risk") << 0 << 1 << QStringLiteral("Найдено: 7 · показано: 0 · по риску: 1");
    }

    void countersLeaveOutWhatHidesNothing()
    {
        QFETCH(int, usefulHidden);
        QFETCH(int, riskHidden);
        QFETCH(QString, text);
        // Filled by hand, without a screen. The displayed list stays empty, hence "показано: 0" in
        // each text: the counts are printed as they are given and need not add up to the total of
        // 7.
        OfferDisplaySnapshot snapshot;
        snapshot.total = 7;
        snapshot.usefulHidden = usefulHidden;
        snapshot.riskHidden = riskHidden;
        QCOMPARE(OfferResults::countersText(snapshot), text);
    }
};

// Registers the class while static objects are initialised, before main() runs. The moc file has
// to be included below because the Q_OBJECT class is declared in a source file and not in a
// header.
KORVALA_TEST(ContentViewTest)
#include "ContentViewTest.moc"
