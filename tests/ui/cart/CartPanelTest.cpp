/*
 * Drives the cart sheet through a real ContentView, with supplier calls replaced by coroutines
 * that answer from the test's own lists. A test usually writes a cart into the settings file, lets
 * the view load it, acts through the view, the items model or the panel state, and then compares
 * the roles, totals, badge and signals. init() builds a new view over cleared settings for each
 * run, and cleanup() lets any held answer go before it destroys that view. The gate can hold the
 * Autopiter answers, so a test can look at the sheet while a check is still running.
 */
#include "cart/CartStore.h"
#include "suppliers/SupplierPreferences.h"
#include "support/OfferFixtures.h"
#include "support/SupplierStandIns.h"
#include "support/TestRegistry.h"
#include "ui/ContentView.h"
#include "ui/SearchField.h"
#include "ui/cart/CartItemsModel.h"
#include "ui/cart/CartPanelState.h"
#include "ui/cart/CartRemovalUndo.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using Role = CartItemsModel::Role;
using Tone = CartItemsModel::VerdictTone;

// Holds the Autopiter answers of a freshness check back until the test lets them go.
class Gate : public QObject {
    Q_OBJECT

public:
    // Open unless a test closes it, so most checks run through without waiting.
    bool isOpen = true;
    void open()
    {
        // The flag changes before the signal goes out: a call that starts while the waiting ones
        // resume must pass at once, as no second signal would come to wake it.
        isOpen = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();
};

// A test offer with a stock of 10 and a delivery of 2 days. Fields not set here, such as the
// price, keep makeTestOffer's values until a case changes them.
SupplierOffer offer(const QString& supplierID, const QString& key, const QString& supplierName)
{
    SupplierOffer result = makeTestOffer(supplierID, key);
    result.supplierName = supplierName;
    result.availableQuantity = 10;
    result.deliveryDescription = QStringLiteral("2 дн.");
    return result;
}

} // namespace

// The members are declared in the order they depend on each other: the preferences work on the
// settings file, and the view uses the preferences and the answers. Qt Test runs all the functions
// on one object, so what a test leaves in a member stays there until init() resets it.
class CartPanelTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_profile;
    std::unique_ptr<QSettings> m_settingsFile;
    std::unique_ptr<SupplierPreferences> m_preferences;
    // What the search and the Autopiter freshness call answer.
    QList<SupplierOffer> m_searchOffers;
    QList<SupplierOffer> m_autopiterFresh;
    Gate m_gate;
    // Counts the calls that have begun, including one still held at the gate.
    int m_autopiterCalls = 0;
    std::unique_ptr<ContentView> m_view;

    // Counts the call before it looks at the gate, so a test can tell that a check has reached the
    // supplier while the answer is still held. The list is read after the wait, so the answer is
    // what the list holds when the gate opens.
    QCoro::Task<QList<SupplierOffer>> autopiterAnswer()
    {
        ++m_autopiterCalls;
        if (!m_gate.isOpen)
            co_await qCoro(&m_gate, &Gate::opened);
        // A copy: QCoro's co_return moves from a non-const lvalue, which would empty the member.
        QList<SupplierOffer> answer = m_autopiterFresh;
        co_return answer;
    }

    // Stores a cart as an earlier run of the app left it, then shows the screen, which loads it.
    void startWithSavedCart(const QList<std::pair<SupplierOffer, int>>& items)
    {
        {
            // The inner block ends this store before the view loads the cart, so two stores are
            // not at work on the same settings at once. Each offer goes into the cart first and
            // gets its quantity after that.
            CartStore earlier(*m_settingsFile);
            for (const auto& [item, quantity] : items) {
                earlier.toggleCart(item.id(), {item});
                earlier.setCartQuantity(item.id(), quantity);
            }
        }
        // Has to come after the writing, since the view takes the saved entries from the settings
        // at this point.
        m_view->ensureCartLoaded();
    }

    // Usable between init() and cleanup() only, as the view does not exist outside them.
    [[nodiscard]] CartItemsModel& items() const { return *m_view->cartPanel()->items(); }
    [[nodiscard]] QVariant value(const QString& id, Role role) const { return items().value(id, role); }

    void searchAndWait()
    {
        // The spy is in place before the search starts, so a search that ends quickly is not
        // missed.
        QSignalSpy finished(m_view->search(), &SearchViewModel::searchFinished);
        m_view->field()->setQuery(QStringLiteral("OC90"));
        m_view->field()->runSearch();
        QVERIFY(finished.wait(5000));
    }

private Q_SLOTS:
    // Runs once, ahead of the first init(), so the variable is set before any view exists.
    void initTestCase()
    {
        // The search appends to the performance log under the data directory.
        qputenv("XDG_DATA_HOME", m_profile.filePath(QStringLiteral("data")).toUtf8());
    }

    void init()
    {
        // The file is named after the test function, and currentTestFunction() gives the same name
        // for each row of a data-driven test, so those rows share one file.
        m_settingsFile = std::make_unique<QSettings>(
            m_profile.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())),
            QSettings::IniFormat);
        // Without this the second row of entryTexts would begin with the cart that the first row
        // saved.
        m_settingsFile->clear();
        m_preferences = std::make_unique<SupplierPreferences>(*m_settingsFile);
        (void)m_preferences->setEnabled(SupplierKind::autoEuro, true);
        // These members outlive a test, so lists, gate and counter go back to their starting state
        // before a view can use them.
        m_searchOffers.clear();
        m_autopiterFresh.clear();
        m_gate.isOpen = true;
        m_autopiterCalls = 0;
        SearchStandIns search;
        // The list is read when a search runs and not when the view is built, so a test can fill
        // m_searchOffers after init(). The local copy is there for the same reason as in
        // autopiterAnswer().
        search.autoEuro = [this](QString) -> QCoro::Task<QList<SupplierOffer>> {
            QList<SupplierOffer> answer = m_searchOffers;
            co_return answer;
        };
        // Only Autopiter is wired; the other suppliers' rows fail with a text, which reads as unconfirmed.
        SheetDependencies sheets;
        FreshnessStandIns freshness;
        freshness.autopiter = [this](QString) { return autopiterAnswer(); };
        sheets.freshness = freshness;
        m_view = std::make_unique<ContentView>(*m_preferences, search, std::move(sheets));
    }

    // The order matters. A test that fails while the gate is shut returns early and leaves a check
    // waiting, so the gate opens first, the check then gets time to finish, and only after that
    // does the view go.
    void cleanup()
    {
        m_gate.open();
        QTRY_VERIFY(!m_view->cart()->isCheckingCart());
        m_view.reset();
    }

    // An empty cart is loaded like any other; it gives no total line at all instead of a zero one,
    // and there is nothing to check.
    void emptyCart()
    {
        m_view->ensureCartLoaded();
        const CartPanelState& panel = *m_view->cartPanel();
        QVERIFY(panel.isEmpty());
        QVERIFY(!panel.canCheck());
        QCOMPARE(panel.checkButtonText(), QStringLiteral("Проверить актуальность"));
        QCOMPARE(items().rowCount(), 0);
        QVERIFY(panel.totalTexts().isEmpty());
    }

    // The totals per currency change with the entries, in the same turn as their sums.
    void totalsFollowTheEntries()
    {
        // Two currencies that must not be added together: 125.5 × 2 gives 251.00 RUB, and 7.25 × 1
        // gives 7.25 USD.
        SupplierOffer rubles =
            offer(QStringLiteral("autopiter"), QStringLiteral("P1"), QStringLiteral("Autopiter"));
        rubles.price = *Decimal::fromString(u"125.5");
        SupplierOffer dollars =
            offer(QStringLiteral("autoeuro"), QStringLiteral("E1"), QStringLiteral("AutoEuro"));
        dollars.price = *Decimal::fromString(u"7.25");
        dollars.currency = QStringLiteral("USD");
        startWithSavedCart({{rubles, 2}, {dollars, 1}});
        CartPanelState& panel = *m_view->cartPanel();
        QCOMPARE(panel.totalTexts(),
                 (QStringList{QStringLiteral("Итого: 251.00 RUB"), QStringLiteral("Итого: 7.25 USD")}));

        // Set up after loading, so it sees only the change made next. It is checked without
        // running the event loop, which means the signal has to come within the increase() call
        // itself.
        QSignalSpy changed(&panel, &CartPanelState::changed);
        items().increase(dollars.id());
        QVERIFY(!changed.isEmpty());
        // One more piece makes 7.25 × 2 = 14.50; the rouble line stays as it was.
        QCOMPARE(value(dollars.id(), Role::SumTextRole).toString(), QStringLiteral("Сумма: 14.50 USD"));
        QCOMPARE(panel.totalTexts(),
                 (QStringList{QStringLiteral("Итого: 251.00 RUB"), QStringLiteral("Итого: 14.50 USD")}));

        // This was the only rouble entry, so its total line disappears instead of falling to zero.
        m_view->toggleCart(rubles.id());
        QCOMPARE(panel.totalTexts(), QStringList{QStringLiteral("Итого: 14.50 USD")});
        // In the order text the totals come last, set off from the entries by an empty line.
        QVERIFY2(panel.orderText().endsWith(QStringLiteral("\n\nИтого: 14.50 USD\n")),
                 qPrintable(panel.orderText()));
    }

    // Each entry states its delivery as the results table and the order list word it. A row an earlier
    // version stored with AutoEuro's raw date-time and "руб." reads as today's, one rouble total with the
    // rest.
    void deliveryTextsAndOneRoubleTotal()
    {
        const SupplierOffer inDays =
            offer(QStringLiteral("autopiter"), QStringLiteral("P1"), QStringLiteral("Autopiter"));
        SupplierOffer undated =
            offer(QStringLiteral("autoliga"), QStringLiteral("L1"), QStringLiteral("Автолига"));
        // An entry without a delivery gets an empty text, with no label and no dash.
        undated.deliveryDescription.reset();
        startWithSavedCart({{earlierAutoEuroOffer(), 1}, {inDays, 1}, {undated, 1}});

        QCOMPARE(value(earlierAutoEuroOffer().id(), Role::DeliveryTextRole).toString(),
                 QStringLiteral("Доставка: 5 янв., 09:00"));
        QCOMPARE(value(inDays.id(), Role::DeliveryTextRole).toString(), QStringLiteral("Доставка: 2 дн."));
        QCOMPARE(value(undated.id(), Role::DeliveryTextRole).toString(), QString());
        // A list of one line is the point here: if the stored "руб." counted as a currency of its
        // own, there would be two totals.
        QCOMPARE(m_view->cartPanel()->totalTexts(), QStringList{QStringLiteral("Итого: 2237.38 RUB")});
        QVERIFY2(m_view->cartPanel()->orderText().contains(QStringLiteral("   Доставка: 5 янв., 09:00\n")),
                 qPrintable(m_view->cartPanel()->orderText()));
    }

    void entryTexts_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<QString>("sumText");
        QTest::addColumn<bool>("italic");

        // The two texts differ in form: the price has a comma and "руб.", the sum a point and the
        // currency code.
        QTest::addRow("125.5 × 2") << "125.5" << 2 << "RUB"
                                   << "AutoEuro"
                                   << "125,50 руб."
                                   << "Сумма: 251.00 RUB" << false;
        // The sum is taken from the exact price, not from the rounded price text.
        QTest::addRow("0.005 × 3") << "0.005" << 3 << "RUB"
                                   << "Autopiter"
                                   << "0,01 руб."
                                   << "Сумма: 0.01 RUB" << false;
        // The supplier's name has spaces around it and is still recognised as the one to be set in
        // italics.
        QTest::addRow("99.999 × 1, portal") << "99.999" << 1 << "EUR"
                                            << " Автолига "
                                            << "100,00 руб."
                                            << "Сумма: 100.00 EUR" << true;
    }

    void entryTexts()
    {
        QFETCH(QString, price);
        QFETCH(int, quantity);
        QFETCH(QString, currency);
        QFETCH(QString, supplier);
        QFETCH(QString, priceText);
        QFETCH(QString, sumText);
        QFETCH(bool, italic);
        // The supplier id is "autoliga" in each row and only the name varies, so the rows that
        // expect upright text show that the italics follow the name and not the id.
        SupplierOffer item = offer(QStringLiteral("autoliga"), QStringLiteral("L1"), supplier);
        // fromString() gives a value that may be absent, so the prices in the table must be ones
        // it can read.
        item.price = *Decimal::fromString(price);
        item.currency = currency;
        item.brand = QStringLiteral("MANN-FILTER");
        item.article = QStringLiteral("W 712/75");
        startWithSavedCart({{item, quantity}});

        QCOMPARE(value(item.id(), Role::HeadlineRole).toString(), QStringLiteral("MANN-FILTER · W 712/75"));
        QCOMPARE(value(item.id(), Role::PriceTextRole).toString(), priceText);
        // For 0.005 × 3 the exact sum is 0.015, shown as 0.01; three times the rounded price of
        // 0,01 would have given 0.03.
        QCOMPARE(value(item.id(), Role::SumTextRole).toString(), sumText);
        QCOMPARE(value(item.id(), Role::QuantityTextRole).toString(),
                 QStringLiteral("Количество: ") + QString::number(quantity));
        QCOMPARE(value(item.id(), Role::SupplierItalicRole).toBool(), italic);
    }

    void quantityButtons_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<bool>("canDecrease");
        QTest::addColumn<bool>("canIncrease");

        // Quantities run from 1 to 999. At either end the button that would go further is off, and
        // pressing it anyway changes nothing; minus at 1 does not remove the entry.
        QTest::addRow("minus to 1") << 2 << false << 1 << false << true;
        QTest::addRow("minus at 1 stays") << 1 << false << 1 << false << true;
        QTest::addRow("plus from 1") << 1 << true << 2 << true << true;
        QTest::addRow("plus to 999") << 998 << true << 999 << true << false;
        QTest::addRow("plus at 999 stays") << 999 << true << 999 << true << false;
    }

    void quantityButtons()
    {
        QFETCH(int, start);
        QFETCH(bool, plus);
        QFETCH(int, quantity);
        QFETCH(bool, canDecrease);
        QFETCH(bool, canIncrease);
        const SupplierOffer item =
            offer(QStringLiteral("autopiter"), QStringLiteral("P1"), QStringLiteral("Autopiter"));
        const SupplierOffer other =
            offer(QStringLiteral("autoeuro"), QStringLiteral("E1"), QStringLiteral("AutoEuro"));
        // The second entry stays at 3 throughout. It shows that a button touches its own entry
        // only, and it makes the badge differ from the quantity under test.
        startWithSavedCart({{item, start}, {other, 3}});
        // The badge adds up pieces, not entries: quantities 2 and 3 give 5.
        QCOMPARE(m_view->cartBadge(), start + 3);
        // Both spies start after the cart is loaded, so what loading emits is not counted.
        QSignalSpy badge(m_view.get(), &ContentView::cartBadgeChanged);
        QSignalSpy rowChanged(&items(), &QAbstractItemModel::dataChanged);

        if (plus)
            items().increase(item.id());
        else
            items().decrease(item.id());

        QCOMPARE(value(item.id(), Role::QuantityRole).toInt(), quantity);
        QCOMPARE(value(item.id(), Role::CanDecreaseRole).toBool(), canDecrease);
        QCOMPARE(value(item.id(), Role::CanIncreaseRole).toBool(), canIncrease);
        // The main screen's badge and the entry follow at once, without a turn of the event loop.
        QCOMPARE(m_view->cartBadge(), quantity + 3);
        // One signal for a real change and none at a limit: 998 to 999 moves the badge from 1001
        // to 1002, while plus at 999 must stay silent.
        QCOMPARE(badge.count(), quantity == start ? 0 : 1);
        QCOMPARE(rowChanged.isEmpty(), quantity == start);
        QCOMPARE(m_view->cart()->quantity(other.id()), 3);
    }

    void verdictsFromStartUpThroughCheck()
    {
        const SupplierOffer same =
            offer(QStringLiteral("autopiter"), QStringLiteral("P1"), QStringLiteral("Autopiter"));
        const SupplierOffer changed =
            offer(QStringLiteral("autopiter"), QStringLiteral("P2"), QStringLiteral("Autopiter"));
        const SupplierOffer unwired =
            offer(QStringLiteral("autoeuro"), QStringLiteral("E1"), QStringLiteral("AutoEuro"));
        // A copy with the same identity and another price. Autopiter answers with it below, so the
        // saved entry no longer matches what the supplier offers.
        SupplierOffer dearer = changed;
        dearer.price = Decimal::fromInteger(130);
        m_autopiterFresh = {same, dearer};
        startWithSavedCart({{same, 1}, {changed, 1}, {unwired, 1}});
        const QStringList ids{unwired.id(), same.id(), changed.id()};
        CartPanelState& panel = *m_view->cartPanel();

        // After start-up every item waits for a new check.
        for (const QString& id : ids) {
            QVERIFY(value(id, Role::HasVerdictRole).toBool());
            QCOMPARE(value(id, Role::VerdictTextRole).toString(), QStringLiteral("Не удалось проверить"));
            QCOMPARE(value(id, Role::VerdictToneRole).value<Tone>(), Tone::Unconfirmed);
        }
        QVERIFY(panel.canCheck());

        m_view->setPanel(ContentView::AppPanel::Cart);
        // The gate is shut before the check starts; otherwise the answers could be in before the
        // state during the check is looked at.
        m_gate.isOpen = false;
        QSignalSpy changedSpy(&panel, &CartPanelState::changed);
        QVERIFY(panel.startCartCheck());
        QVERIFY(!changedSpy.isEmpty());
        QCOMPARE(panel.checkButtonText(), QStringLiteral("Проверяем актуальность…"));
        QVERIFY(!panel.canCheck());
        // The call starts some time after startCartCheck() returns, so the test waits for it. From
        // here an answer is held back, and the earlier verdicts must still stand.
        QTRY_COMPARE(m_autopiterCalls, 1);
        for (const QString& id : ids)
            QCOMPARE(value(id, Role::VerdictToneRole).value<Tone>(), Tone::Unconfirmed);
        // A second tap starts nothing, and closing the sheet does not stop the running check.
        QVERIFY(!panel.startCartCheck());
        m_view->setPanel(ContentView::AppPanel::None);
        m_gate.open();
        // Opening the gate only lets the answers go; the check ends in later turns of the event
        // loop.
        QTRY_VERIFY(!m_view->cart()->isCheckingCart());

        // One call for each of the two Autopiter entries, which also shows that the refused second
        // tap asked for nothing.
        QCOMPARE(m_autopiterCalls, 2);
        QCOMPARE(value(same.id(), Role::VerdictTextRole).toString(), QStringLiteral("Актуально"));
        QCOMPARE(value(same.id(), Role::VerdictToneRole).value<Tone>(), Tone::Current);
        QCOMPARE(value(changed.id(), Role::VerdictTextRole).toString(), QStringLiteral("Не актуально"));
        QCOMPARE(value(changed.id(), Role::VerdictToneRole).value<Tone>(), Tone::NotCurrent);
        QCOMPARE(value(unwired.id(), Role::VerdictToneRole).value<Tone>(), Tone::Unconfirmed);
        QCOMPARE(panel.checkButtonText(), QStringLiteral("Проверить актуальность"));
        QVERIFY(panel.canCheck());
    }

    void removedEntryLosesItsStatus()
    {
        const SupplierOffer kept =
            offer(QStringLiteral("autopiter"), QStringLiteral("P1"), QStringLiteral("Autopiter"));
        const SupplierOffer removed =
            offer(QStringLiteral("autoeuro"), QStringLiteral("E1"), QStringLiteral("AutoEuro"));
        startWithSavedCart({{kept, 1}, {removed, 4}});
        m_searchOffers = {removed};
        searchAndWait();
        // These three spies start after the cart and the results are loaded, so they count only
        // what the two toggles do to the rows.
        QSignalSpy rowsRemoved(&items(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy rowsInserted(&items(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&items(), &QAbstractItemModel::modelReset);

        m_view->toggleCart(removed.id());
        QCOMPARE(items().rowCount(), 1);
        // -1 stands for an id that has no row.
        QCOMPARE(items().rowOf(removed.id()), -1);
        QCOMPARE(rowsRemoved.count(), 1);
        QCOMPARE(m_view->cartBadge(), 1);

        // Added again from the results: quantity 1 and no verdict until the next check.
        m_view->toggleCart(removed.id());
        // The returning entry takes the first row, ahead of the one that stayed.
        QCOMPARE(items().rowOf(removed.id()), 0);
        QCOMPARE(rowsInserted.count(), 1);
        // Rows have to come and go one by one. A reset would tell an attached view to drop all its
        // rows and build them again.
        QCOMPARE(reset.count(), 0);
        // Back at 1 and not at the 4 it had before: adding from the results starts a new entry,
        // unlike taking a removal back.
        QCOMPARE(value(removed.id(), Role::QuantityRole).toInt(), 1);
        QVERIFY(!value(removed.id(), Role::HasVerdictRole).toBool());
        QCOMPARE(value(removed.id(), Role::VerdictToneRole).value<Tone>(), Tone::None);
        QVERIFY(value(kept.id(), Role::HasVerdictRole).toBool());
    }

    // "Отменить" after a removal, from the cart sheet or a result row alike (both go through the screen's
    // cart button): the entry returns with its quantity and verdict, and only the last removal is
    // offered back.
    void removalCanBeTakenBack()
    {
        const SupplierOffer first =
            offer(QStringLiteral("autopiter"), QStringLiteral("P1"), QStringLiteral("Autopiter"));
        SupplierOffer second =
            offer(QStringLiteral("autopiter"), QStringLiteral("P2"), QStringLiteral("Autopiter"));
        second.brand = QStringLiteral("MANN-FILTER");
        second.article = QStringLiteral("W 712/75");
        // The higher price earns this entry "Не актуально", which differs from the "Не удалось
        // проверить" that entries have after loading. So a verdict that comes back after the undo
        // must be the one from the check.
        SupplierOffer dearer = second;
        dearer.price = Decimal::fromInteger(130);
        m_autopiterFresh = {first, dearer};
        startWithSavedCart({{first, 4}, {second, 6}});
        QVERIFY(m_view->cartPanel()->startCartCheck());
        QTRY_VERIFY(!m_view->cart()->isCheckingCart());
        // Kept as a copy before the removal, to compare with what the undo brings back. The entry
        // has just been checked, so there is a verdict to read.
        const QString verdict = *m_view->cart()->freshness(second.id());
        CartRemovalUndo& undo = *m_view->cartUndo();
        QVERIFY(!undo.isOffered());

        // Two removals in a row: the second one replaces the first in the offer, and the text
        // names the later entry.
        QVERIFY(m_view->toggleCart(first.id()));
        QVERIFY(m_view->toggleCart(second.id()));
        QVERIFY(undo.isOffered());
        QCOMPARE(undo.text(), QStringLiteral("Убрано из корзины: MANN-FILTER · W 712/75"));
        QCOMPARE(items().rowCount(), 0);

        QVERIFY(undo.undo());
        QVERIFY(!undo.isOffered());
        QCOMPARE(items().rowCount(), 1);
        QCOMPARE(value(second.id(), Role::QuantityRole).toInt(), 6);
        QCOMPARE(m_view->cart()->freshness(second.id()), verdict);
        QCOMPARE(value(second.id(), Role::VerdictTextRole).toString(), QStringLiteral("Не актуально"));
        // The first removal is final; undoing the second does not reach back to it.
        QCOMPARE(items().rowOf(first.id()), -1);
        // An offer can be used once; a further undo() returns false and changes nothing.
        QVERIFY(!undo.undo());

        // Adding is no removal, and an offer not taken back runs out.
        m_view->cartUndo()->setDurationMs(50);
        // Removes the restored entry again, this time with an offer of 50 ms, which runs out well
        // within the five seconds QTRY_VERIFY waits by default.
        QVERIFY(m_view->toggleCart(second.id()));
        QVERIFY(undo.isOffered());
        QTRY_VERIFY(!undo.isOffered());
        QVERIFY(!undo.undo());
        QCOMPARE(items().rowCount(), 0);
    }

    // A removal that cannot be stored leaves the entry in place and offers nothing back.
    void failedRemovalOffersNoUndo()
    {
        const SupplierOffer item =
            offer(QStringLiteral("autopiter"), QStringLiteral("P1"), QStringLiteral("Autopiter"));
        startWithSavedCart({{item, 2}});
        const QString path = m_settingsFile->fileName();
        // Puts a directory where the settings file was, so that saving fails. The file has to go
        // first, as mkpath() cannot make a directory over it, and removing it succeeds only if the
        // cart has already been written to disk.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));

        // The result tells whether the change was stored; the reason for a failure is kept in
        // saveError().
        QVERIFY(!m_view->toggleCart(item.id()));
        QVERIFY(!m_view->cart()->saveError().isEmpty());
        QVERIFY(!m_view->cartUndo()->isOffered());
        // Frees the path, which belongs to this test's settings file.
        QVERIFY(QDir(path).removeRecursively());
    }

    void typedQuantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("quantity");

        // Spaces around the number are dropped, and a number outside 1 to 999 is moved to the
        // nearest limit and still counts as taken. Text that is no plain number is refused, and
        // the entry keeps its starting quantity of 3.
        QTest::addRow("within") << "12" << true << 12;
        QTest::addRow("spaces around") << " 7 " << true << 7;
        QTest::addRow("zero is one") << "0" << true << 1;
        QTest::addRow("above 999") << "1000" << true << 999;
        // Twenty digits do not fit a 64-bit integer either, yet they must end at 999 and not be
        // refused as unreadable.
        QTest::addRow("more digits than an int") << "99999999999999999999" << true << 999;
        QTest::addRow("empty") << "" << false << 3;
        QTest::addRow("minus") << "-5" << false << 3;
        QTest::addRow("not a number") << "12a" << false << 3;
        // U+0663 is the Arabic-Indic digit three. Its value equals the starting quantity, so only
        // the returned false shows that it was refused.
        QTest::addRow("other digits") << QString(QChar(0x0663)) << false << 3;
    }

    // What the user types into the cart's quantity, and how it stands against the offer's stock (9): said,
    // never refused.
    void typedQuantity()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(int, quantity);
        SupplierOffer item =
            offer(QStringLiteral("autopiter"), QStringLiteral("P1"), QStringLiteral("Autopiter"));
        // Replaces the stock of 10 that offer() sets.
        item.availableQuantity = 9;
        startWithSavedCart({{item, 3}});

        QCOMPARE(items().enterQuantity(item.id(), typed), taken);
        QCOMPARE(value(item.id(), Role::QuantityRole).toInt(), quantity);
        // The model's row and the cart behind it have to agree after each input, refused ones
        // included.
        QCOMPARE(m_view->cart()->quantity(item.id()), quantity);
        // The warning goes by the quantity that was stored: 7 gives none, 12 gives one, and "1000"
        // gives one for 999.
        QCOMPARE(value(item.id(), Role::StockWarningRole).toString(),
                 quantity > 9 ? QStringLiteral("больше, чем в наличии (9)") : QString());
    }
};

KORVALA_TEST(CartPanelTest)

#include "CartPanelTest.moc"
