/*
 * Tests the cart's freshness check from its start to the verdict text kept in the cart, and then
 * the badge and detail lines derived from that text. Most tests build a cart row and a fresh
 * answer, put FakeSuppliers behind the check's supplier calls with wire(), run the check on the
 * event loop and compare the verdict and the recorded calls. Later tests use the real AutoEuro
 * client against a simulator to cover encoding, number formats and network failures. The expected
 * texts are compared letter by letter, so a change of wording in a supplier's rules shows here.
 */
#include "cart/CartFreshnessCheck.h"

#include "cart/CartStore.h"
#include "cart/FreshnessBadge.h"
#include "cart/FreshnessDetail.h"
#include "supplier-sim/AutoEuroSimulator.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroFreshness.h"
#include "suppliers/autoeuro/AutoEuroTestRig.h"
#include "suppliers/autoliga/AutoligaFreshness.h"
#include "suppliers/autoliga/AutoligaPortalError.h"
#include "suppliers/autopiter/AutopiterError.h"
#include "support/OfferFixtures.h"
#include "support/SupplierStandIns.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using Origin = AutoligaPortalSearchContext::Origin;

namespace {

// The check picks a row's rules by supplier ID. Case does not matter there:
// rowsDecidedWithoutAsking() passes "AutoPiter" and still gets Autopiter's verdict.
const QString autoEuroID = QStringLiteral("autoeuro");
const QString autopiterID = QStringLiteral("autopiter");
const QString autoligaID = QStringLiteral("autoliga");

// Suppliers that answer from memory after a turn of the event loop, as real ones never answer at once,
// and write down every call they get.
struct FakeSuppliers {
    QList<AutoEuroOffer> autoEuroOffers;
    QHash<QString, QList<SupplierOffer>> autopiterOffers; // by article
    QList<SupplierOffer> portalOffers;
    std::optional<Origin> origin;
    std::exception_ptr failure; // every search fails with it
    // One text per call with its arguments, such as "items MANN OC90 CHL02", so a test can compare
    // number, order and arguments at once.
    QStringList calls;
    // Runs inside every search, before it answers: the user acting while the supplier is asked.
    std::function<void(const QString& call)> during;

    // Records the call before the hook runs, so a call stays in the list even when the hook
    // destroys the cart.
    void called(const QString& call)
    {
        calls.append(call);
        if (during)
            during(call);
    }
};

// Builds the check's supplier calls over one shared fake. The lambdas are coroutines, and their
// captures live in the lambda objects, not in the coroutine frames. The returned object must
// therefore stay alive while one of its calls is suspended.
FreshnessStandIns wire(const std::shared_ptr<FakeSuppliers>& fake)
{
    FreshnessStandIns calls;
    calls.autoEuro.delivery = [fake]() -> QCoro::Task<AutoEuroDelivery> {
        fake->called(QStringLiteral("delivery"));
        co_await QCoro::sleepFor(0ms);
        // The key CHL02 has to come back as the last argument of the items call, which shows that
        // the check passes the delivery point on.
        co_return AutoEuroDelivery{QStringLiteral("CHL02"), QStringLiteral("г. Челябинск"), std::nullopt};
    };
    calls.autoEuro.items = [fake](QString brand, QString code,
                                  QString deliveryKey) -> QCoro::Task<QList<AutoEuroOffer>> {
        fake->called(QStringLiteral("items ") + brand + u' ' + code + u' ' + deliveryKey);
        co_await QCoro::sleepFor(0ms);
        // Thrown after the suspension, so the failure reaches the check through the awaited task,
        // as a network failure would. The delivery call above does not throw: an AutoEuro row with
        // a failure set gets its delivery point and then fails on the items.
        if (fake->failure)
            std::rethrow_exception(fake->failure);
        co_return fake->autoEuroOffers;
    };
    calls.autopiter = [fake](QString article) -> QCoro::Task<QList<SupplierOffer>> {
        fake->called(QStringLiteral("autopiter ") + article);
        co_await QCoro::sleepFor(0ms);
        if (fake->failure)
            std::rethrow_exception(fake->failure);
        // An article without an entry gives an empty list, the same as a supplier that found
        // nothing.
        co_return fake->autopiterOffers.value(article);
    };
    calls.portal.search = [fake](QString article, QString brand) -> QCoro::Task<QList<SupplierOffer>> {
        fake->called(QStringLiteral("portal ") + article + u'|' + brand);
        co_await QCoro::sleepFor(0ms);
        if (fake->failure)
            std::rethrow_exception(fake->failure);
        co_return fake->portalOffers;
    };
    // Answers at once and ignores the offer key it is given; originLookupUsesTheOfferKey() covers
    // the lookup by key.
    calls.portal.origin = [fake](QString) { return fake->origin; };
    return calls;
}

// A cart over a settings file of its own.
struct CartFixture {
    // The order of the members matters: the settings need the directory's path and the cart needs
    // the settings, and destruction runs the other way round.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("cart.ini")), QSettings::IniFormat};
    // Held by pointer so that cartGoesAwayMidCheck() can destroy the cart while the directory and
    // settings remain.
    std::unique_ptr<CartStore> cart = std::make_unique<CartStore>(settings);

    void add(const SupplierOffer& offer, int quantity = 1)
    {
        // toggleCart() removes a row that is already in the cart, so add() is to be called once
        // per offer. The list is where the cart finds the offer to keep as its snapshot.
        cart->toggleCart(offer.id(), {offer});
        cart->setCartQuantity(offer.id(), quantity);
    }
};

// Runs a whole check over the cart and returns the text of the one row.
QString verdictOf(const SupplierOffer& row, int quantity, const std::shared_ptr<FakeSuppliers>& fake)
{
    // The two texts in brackets are no verdicts. In a failed comparison they tell a check that
    // refused to start from one that ended without a verdict for the row.
    CartFixture fixture;
    fixture.add(row, quantity);
    auto started = CartFreshnessCheck::startCartCheck(*fixture.cart, wire(fake));
    if (!started)
        return QStringLiteral("(not started)");
    runTask(std::move(*started));
    return fixture.cart->freshness(row.id()).value_or(QStringLiteral("(none)"));
}

// The base row for AutoEuro: 125 roubles, 10 pieces, one day, Челябинск. Brand MANN and article
// OC90 come from makeTestOffer(), as the recorded calls show.
SupplierOffer autoEuroRow()
{
    SupplierOffer row = makeTestOffer(autoEuroID, QStringLiteral("K1"));
    row.price = Decimal::fromInteger(125);
    row.availableQuantity = 10;
    row.deliveryDescription = QStringLiteral("1 дн.");
    row.warehouse = QStringLiteral("Челябинск");
    return row;
}

// The row's offer as AutoEuro sends it again: brand and code in another case, delivery time padded.
AutoEuroOffer autoEuroMatch()
{
    AutoEuroOffer offer;
    offer.offerKey = QStringLiteral("K1");
    offer.brand = QStringLiteral("mann");
    offer.code = QStringLiteral("oc90");
    // 0.004 above the row's 125 and within the tolerance, so every case that leaves the price
    // alone relies on the tolerance too.
    offer.price = FlexibleDouble{125.004};
    offer.currency = QStringLiteral("RUB");
    offer.amount = FlexibleInt{10};
    offer.deliveryTime = FlexibleString{QStringLiteral(" 1 дн.\n")};
    offer.warehouseName = QStringLiteral("Челябинск");
    return offer;
}

// The base row for Autopiter. Its price has a fraction, so the verdict texts show 125.5 here,
// where AutoEuro's whole 125 appears as 125.0.
SupplierOffer autopiterRow()
{
    SupplierOffer row = makeTestOffer(autopiterID, QStringLiteral("D1"));
    row.price = *Decimal::fromString(u"125.5");
    row.availableQuantity = 10;
    row.deliveryDescription = QStringLiteral("2 дн.");
    return row;
}

SupplierOffer autopiterMatch()
{
    // Starts as a copy of the row, then takes brand and article in another case. Both must still
    // count as the same part, or each case below would end as "detailUID отсутствует".
    SupplierOffer offer = autopiterRow();
    offer.brand = QStringLiteral("Mann");
    offer.article = QStringLiteral("oc90");
    offer.warehouse = QStringLiteral("Москва");
    return offer;
}

SupplierOffer portalRow()
{
    SupplierOffer row = makeTestOffer(autoligaID, QStringLiteral("portal-selection:77"));
    row.price = Decimal::fromInteger(125);
    row.availableQuantity = 4;
    row.deliveryDescription = QStringLiteral("3 дн.");
    // A portal row can be confirmed only with an identity key that was unique in the answer it
    // came from. The cases "no identity key" and "identity not unique" take away one of the two.
    row.portalIdentityKey = QStringLiteral("3:abc4:MANN");
    row.portalIdentityUniqueInResponse = true;
    return row;
}

// Found again by its identity key under another selection id, its name in capitals.
SupplierOffer portalMatch()
{
    SupplierOffer offer = portalRow();
    // Selection ids differ between answers, so 77 in the cart comes back as 91 and the identity
    // key has to carry the match. The name in capitals and the price 125.00 must not count as
    // changes.
    offer.supplierOfferKey = QStringLiteral("portal-selection:91");
    offer.name = offer.name.toUpper();
    offer.price = *Decimal::fromString(u"125.00");
    return offer;
}

} // namespace

// Each slot whose name ends in _data fills a table, and Qt Test runs the slot of the same name
// once per row of it. The names and types in QFETCH must match the columns exactly.
class CartFreshnessCheckTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds the cart's offer, AutoEuro's fresh answer, the quantity in the cart and the
    // expected text. The values are streamed in the order of the columns.
    void autoEuroVerdicts_data()
    {
        QTest::addColumn<SupplierOffer>("row");
        QTest::addColumn<QList<AutoEuroOffer>>("fresh");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("verdict");

        const SupplierOffer row = autoEuroRow();
        // Applies one change to a new copy of the matching offer, so a case shows just the
        // difference it names and no case affects another.
        const auto changed = [](auto change) {
            AutoEuroOffer offer = autoEuroMatch();
            change(offer);
            return QList<AutoEuroOffer>{offer};
        };
        const QString same = QStringLiteral("Совпадает по AutoEuro API (не гарантия заказа)");

        QTest::addRow("unchanged within the tolerance") << row << changed([](auto&) {}) << 1 << same;
        // 125.006 is 0.006 away from 125 and is reported, while the 0.004 of the case above is
        // not: together they hold the tolerance between these two values. The fresh price is
        // printed unrounded.
        QTest::addRow("price up") << row << changed([](auto& o) { o.price = FlexibleDouble{125.006}; }) << 1
                                  << QStringLiteral("Изменилось по AutoEuro API — Цена: 125.0 → 125.006 RUB");
        QTest::addRow("price down") << row << changed([](auto& o) {
            o.price = FlexibleDouble{124.99};
        }) << 1 << QStringLiteral("Изменилось по AutoEuro API — Цена: 125.0 → 124.99 RUB");
        // Two findings at once. With 3 pieces for 5 in the cart the order cannot be met, so the
        // heading is "Не подтверждено полностью" although the price changed as well, and the
        // shortage replaces the line "Остаток: 10 → 3".
        QTest::addRow("price up, too little stock")
            << row << changed([](auto& o) {
                   o.price = FlexibleDouble{130.0};
                   o.amount = FlexibleInt{3};
               })
            << 5
            << QStringLiteral(
                   "Не подтверждено полностью — Цена: 125.0 → 130.0 RUB; Доступно 3 шт., в корзине 5 шт.");
        SupplierOffer halfRouble = row;
        halfRouble.price = *Decimal::fromString(u"125.5");
        // Both prices are 125.5, so the missing currency alone causes the report. The text falls
        // back to RUB and therefore shows two equal prices.
        QTest::addRow("no currency") << halfRouble << changed([](auto& o) {
            o.price = FlexibleDouble{125.5};
            o.currency.reset();
        }) << 1 << QStringLiteral("Изменилось по AutoEuro API — Цена: 125.5 → 125.5 RUB");
        // With another currency the tolerance does not apply: 125.0 → 125.004 is reported although
        // the numbers alone would pass.
        QTest::addRow("other currency")
            << row << changed([](auto& o) { o.currency = QStringLiteral("EUR"); }) << 1
            << QStringLiteral("Изменилось по AutoEuro API — Цена: 125.0 → 125.004 EUR");
        QTest::addRow("no price") << row << changed([](auto& o) { o.price.reset(); }) << 1
                                  << QStringLiteral("Не подтверждено полностью — Цена не подтверждена");
        // An infinite number is treated like a missing price and does not show up in the text as a
        // change.
        QTest::addRow("infinite price") << row << changed([](auto& o) {
            o.price = FlexibleDouble{std::numeric_limits<double>::infinity()};
        }) << 1 << QStringLiteral("Не подтверждено полностью — Цена не подтверждена");
        QTest::addRow("no stock figure")
            << row << changed([](auto& o) { o.amount.reset(); }) << 1
            << QStringLiteral("Не подтверждено полностью — Остаток не подтверждён");
        // The boundary case: 7 pieces left for 7 in the cart are enough, so the drop from 10 is a
        // mere change and not a shortage.
        QTest::addRow("stock down, still enough")
            << row << changed([](auto& o) { o.amount = FlexibleInt{7}; }) << 7
            << QStringLiteral("Изменилось по AutoEuro API — Остаток: 10 → 7");
        SupplierOffer noStock = row;
        noStock.availableQuantity.reset();
        // A value the row lacked and the answer gives is a change, with a dash for the old side.
        // The opposite, a value missing from the answer, is "не подтверждён", as in "no stock
        // figure".
        QTest::addRow("stock first stated") << noStock << changed([](auto&) {}) << 1
                                            << QStringLiteral("Изменилось по AutoEuro API — Остаток: — → 10");
        // Zero stock gets no wording of its own here: it is a shortage of 0 against 1. The
        // portal's rules report the same situation as "Недоступно".
        QTest::addRow("sold out") << row << changed([](auto& o) {
            o.amount = FlexibleInt{0};
        }) << 1 << QStringLiteral("Не подтверждено полностью — Доступно 0 шт., в корзине 1 шт.");
        QTest::addRow("delivery changed")
            << row << changed([](auto& o) { o.deliveryTime = FlexibleString{QStringLiteral("3 дн.")}; }) << 1
            << QStringLiteral("Изменилось по AutoEuro API — Срок доставки: 1 дн. → 3 дн.");
        SupplierOffer noDelivery = row;
        // Blanks alone count as no delivery time, so the old side shows a dash. The new side
        // appears without the padding that autoEuroMatch() puts around it.
        noDelivery.deliveryDescription = QStringLiteral("  ");
        QTest::addRow("delivery first stated")
            << noDelivery << changed([](auto&) {}) << 1
            << QStringLiteral("Изменилось по AutoEuro API — Срок доставки: — → 1 дн.");
        QTest::addRow("delivery blank")
            << row << changed([](auto& o) { o.deliveryTime = FlexibleString{QStringLiteral(" ")}; }) << 1
            << QStringLiteral("Не подтверждено полностью — Срок доставки не подтверждён");
        // A warehouse is reported without its names. One missing from the answer is a change as
        // well and does not make the row unconfirmed, as "findings in order" shows.
        SupplierOffer noWarehouse = row;
        noWarehouse.warehouse.reset();
        QTest::addRow("warehouse first stated")
            << noWarehouse << changed([](auto&) {}) << 1
            << QStringLiteral("Изменилось по AutoEuro API — Склад изменился");
        // The changes are set in reverse order on purpose of the check: the text must still list
        // price, stock, delivery time and warehouse. 12 pieces cover the one in the cart, so the
        // heading stays "Изменилось".
        QTest::addRow("findings in order")
            << row << changed([](auto& o) {
                   o.warehouseName.reset();
                   o.deliveryTime = FlexibleString{QStringLiteral("2 дн.")};
                   o.amount = FlexibleInt{12};
                   o.price = FlexibleDouble{99.9};
               })
            << 1
            << QStringLiteral("Изменилось по AutoEuro API — Цена: 125.0 → 99.9 RUB; Остаток: 10 → 12; Срок "
                              "доставки: 1 дн. → 2 дн.; Склад изменился");
        QTest::addRow("key gone") << row << changed([](auto& o) { o.offerKey = QStringLiteral("K2"); }) << 1
                                  << QStringLiteral("Не подтверждено: offerKey отсутствует в новом ответе");
        // The offer key alone does not identify the row: the same key under another brand counts
        // as absent.
        QTest::addRow("key under another brand")
            << row << changed([](auto& o) { o.brand = QStringLiteral("MAHLE"); }) << 1
            << QStringLiteral("Не подтверждено: offerKey отсутствует в новом ответе");
        // Two offers with the row's key are ambiguous even when they are equal in everything; the
        // check does not pick one.
        QTest::addRow("key twice") << row << (changed([](auto&) {}) + changed([](auto&) {})) << 1
                                   << QStringLiteral("Не подтверждено: неоднозначный offerKey");

        // The live service: "руб." and a date-time at the Chelyabinsk point (Moscow + 2 h), compared as a
        // currency and a date, whatever their spelling in the cart.
        const auto live = [changed](const char* deliveryTime) {
            return changed([deliveryTime](auto& o) {
                o.currency = QStringLiteral("руб.");
                o.deliveryTime = FlexibleString{QString::fromUtf8(deliveryTime)};
            });
        };
        SupplierOffer dated = row;
        // Seconds since 2001-01-01 UTC: 9500 days make 820,800,000, and 14,400 more reach 04:00 on
        // 5 January 2027. At the delivery point, five hours ahead of UTC, that is 09:00, the time
        // in the unchanged answer.
        dated.deliveryDate = 820814400; // 2027-01-05 04:00 UTC
        dated.deliveryDescription = QStringLiteral("5 янв., 09:00");
        QTest::addRow("live: unchanged") << dated << live("2027-01-05 09:00") << 1 << same;
        // This row has the service's own spelling as its text and no date set beside it, so the
        // check has to read the date out of the text.
        SupplierOffer storedEarlier = row;
        storedEarlier.currency = QStringLiteral("руб.");
        storedEarlier.deliveryDescription = QStringLiteral("2027-01-05 09:00");
        QTest::addRow("live: kept as the service wrote it, unchanged")
            << storedEarlier << live("2027-01-05 09:00") << 1 << same;
        // The answer is written as "2027-01-06 09:00", but the verdict shows both sides in the
        // short form used in the cart.
        QTest::addRow("live: a day later")
            << dated << live("2027-01-06 09:00") << 1
            << QStringLiteral("Изменилось по AutoEuro API — Срок доставки: 5 янв., 09:00 → 6 янв., 09:00");
        // The day is the same and one hour differs, which is enough: the time of day takes part in
        // the comparison. The old side is reformatted too, from "2027-01-05 09:00" to "5 янв.,
        // 09:00".
        QTest::addRow("live: kept as written, an hour later")
            << storedEarlier << live("2027-01-05 10:00") << 1
            << QStringLiteral("Изменилось по AutoEuro API — Срок доставки: 5 янв., 09:00 → 5 янв., 10:00");
    }

    void autoEuroVerdicts()
    {
        QFETCH(SupplierOffer, row);
        QFETCH(QList<AutoEuroOffer>, fresh);
        QFETCH(int, quantity);
        QFETCH(QString, verdict);

        auto fake = std::make_shared<FakeSuppliers>();
        fake->autoEuroOffers = fresh;
        QCOMPARE(verdictOf(row, quantity, fake), verdict);
        // The same two calls are expected in every case: first the delivery point, then one items
        // request with the row's brand, article and that delivery key.
        QCOMPARE(fake->calls,
                 (QStringList{QStringLiteral("delivery"), QStringLiteral("items MANN OC90 CHL02")}));
    }

    void autopiterVerdicts_data()
    {
        QTest::addColumn<SupplierOffer>("row");
        QTest::addColumn<QList<SupplierOffer>>("fresh");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("verdict");

        const SupplierOffer row = autopiterRow();
        const auto changed = [](auto change) {
            SupplierOffer offer = autopiterMatch();
            change(offer);
            return QList<SupplierOffer>{offer};
        };

        // 125.504 against 125.5 differs by 0.004, so the tolerance holds for Autopiter as well.
        // The name of the case also tells that the warehouse takes no part in this comparison.
        QTest::addRow("unchanged, other warehouse")
            << row << changed([](auto& o) { o.price = *Decimal::fromString(u"125.504"); }) << 1
            << QStringLiteral("Совпадает по Autopiter API (не гарантия заказа)");
        QTest::addRow("price up") << row << changed([](auto& o) { o.price = Decimal::fromInteger(126); }) << 1
                                  << QStringLiteral("Изменилось по Autopiter API — Цена: 125.5 → 126.0 RUB");
        // A fall of 0.01 is already outside the tolerance; it works in both directions.
        QTest::addRow("price down") << row << changed([](auto& o) {
            o.price = *Decimal::fromString(u"125.49");
        }) << 1 << QStringLiteral("Изменилось по Autopiter API — Цена: 125.5 → 125.49 RUB");
        QTest::addRow("other currency")
            << row << changed([](auto& o) { o.currency = QStringLiteral("USD"); }) << 1
            << QStringLiteral("Изменилось по Autopiter API — Цена: 125.5 → 125.5 USD");
        SupplierOffer noStock = row;
        noStock.availableQuantity.reset();
        // 7 pieces cover the 2 in the cart, so a stock figure that appears for the first time is a
        // change and no shortage.
        QTest::addRow("stock first stated")
            << noStock << changed([](auto& o) { o.availableQuantity = 7; }) << 2
            << QStringLiteral("Изменилось по Autopiter API — Остаток: — → 7");
        QTest::addRow("no stock figure")
            << row << changed([](auto& o) { o.availableQuantity.reset(); }) << 1
            << QStringLiteral("Не подтверждено полностью — Остаток не подтверждён");
        QTest::addRow("too little stock")
            << row << changed([](auto& o) { o.availableQuantity = 1; }) << 2
            << QStringLiteral("Не подтверждено полностью — Доступно 1 шт., в корзине 2 шт.");
        QTest::addRow("delivery changed")
            << row << changed([](auto& o) { o.deliveryDescription = QStringLiteral("5 дн."); }) << 1
            << QStringLiteral("Изменилось по Autopiter API — Срок доставки: 2 дн. → 5 дн.");
        QTest::addRow("no delivery") << row << changed([](auto& o) {
            o.deliveryDescription.reset();
        }) << 1 << QStringLiteral("Не подтверждено полностью — Срок доставки не подтверждён");
        // The key is still the row's own, but the article differs, so the offer counts as absent.
        // Both have to agree.
        QTest::addRow("article gone")
            << row << changed([](auto& o) { o.article = QStringLiteral("OC91"); }) << 1
            << QStringLiteral("Не подтверждено: detailUID отсутствует в новом ответе");
        QTest::addRow("key twice") << row << (changed([](auto&) {}) + changed([](auto&) {})) << 1
                                   << QStringLiteral("Не подтверждено: неоднозначный detailUID");
    }

    void autopiterVerdicts()
    {
        QFETCH(SupplierOffer, row);
        QFETCH(QList<SupplierOffer>, fresh);
        QFETCH(int, quantity);
        QFETCH(QString, verdict);

        auto fake = std::make_shared<FakeSuppliers>();
        // Filed under the row's article, which is what the check asks for, even where the offer
        // inside carries another one, as in "article gone".
        fake->autopiterOffers.insert(row.article, fresh);
        QCOMPARE(verdictOf(row, quantity, fake), verdict);
        QCOMPARE(fake->calls, QStringList{QStringLiteral("autopiter OC90")});
    }

    // The portal has rules and wording of its own: more fields are compared, the headings differ,
    // and a row needs a usable key before its offer is looked up in the answer.
    void portalVerdicts_data()
    {
        QTest::addColumn<SupplierOffer>("row");
        QTest::addColumn<QList<SupplierOffer>>("fresh");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("verdict");

        const SupplierOffer row = portalRow();
        const auto changed = [](auto change) {
            SupplierOffer offer = portalMatch();
            change(offer);
            return QList<SupplierOffer>{offer};
        };
        // Changes the cart's side of the comparison, as the lambda above changes the portal's
        // answer.
        const auto rowWith = [](auto change) {
            SupplierOffer offer = portalRow();
            change(offer);
            return offer;
        };
        const QString same = QStringLiteral("Совпадает по данным API (не гарантия заказа)");
        const auto failed = [](const char* reason) {
            return QStringLiteral("Не удалось подтвердить: ") + QString::fromUtf8(reason);
        };

        QTest::addRow("unchanged") << row << changed([](auto&) {}) << 1 << same;
        // Portal prices are written without a forced decimal and with the currency on both sides:
        // "125 RUB", where AutoEuro's text has "125.0".
        QTest::addRow("price up") << row
                                  << changed([](auto& o) { o.price = *Decimal::fromString(u"125.50"); }) << 1
                                  << QStringLiteral("Изменилось по данным API — Цена: 125 RUB → 125.5 RUB");
        // No stock gives three findings: the change from 4 to 0, the unavailable position, and the
        // shortage against the quantity in the cart. "Недоступно" as heading outranks
        // "Изменилось".
        QTest::addRow("sold out")
            << row << changed([](auto& o) { o.availableQuantity = 0; }) << 1
            << QStringLiteral(
                   "Недоступно — Остаток: 4 → 0 шт.; Позиция сейчас недоступна; Недостаточно остатка "
                   "для количества в корзине");
        // A negative figure is handled like zero, but printed as the portal sent it.
        QTest::addRow("negative stock")
            << row << changed([](auto& o) { o.availableQuantity = -2; }) << 1
            << QStringLiteral(
                   "Недоступно — Остаток: 4 → -2 шт.; Позиция сейчас недоступна; Недостаточно остатка "
                   "для количества в корзине");
        QTest::addRow("stock first stated")
            << rowWith([](auto& r) { r.availableQuantity.reset(); }) << changed([](auto&) {}) << 1
            << QStringLiteral("Изменилось по данным API — Остаток: — → 4 шт.");
        QTest::addRow("no stock figure")
            << row << changed([](auto& o) { o.availableQuantity.reset(); }) << 1
            << QStringLiteral("Не удалось подтвердить полностью — Поставщик не подтвердил остаток");
        QTest::addRow("no delivery") << row << changed([](auto& o) {
            o.deliveryDescription.reset();
        }) << 1 << QStringLiteral("Не удалось подтвердить полностью — Поставщик не подтвердил срок доставки");
        // An empty text has the same outcome as a missing one in the case above.
        QTest::addRow("empty delivery")
            << row << changed([](auto& o) { o.deliveryDescription = QString(); }) << 1
            << QStringLiteral("Не удалось подтвердить полностью — Поставщик не подтвердил срок доставки");
        // The portal's delivery text is compared as it stands: one trailing blank makes a change,
        // whereas AutoEuro's is trimmed first.
        QTest::addRow("delivery padded")
            << row << changed([](auto& o) { o.deliveryDescription = QStringLiteral("3 дн. "); }) << 1
            << QStringLiteral("Изменилось по данным API — Срок доставки изменился");
        // The text stays "3 дн."; the date alone is enough for a change.
        QTest::addRow("delivery date")
            << row << changed([](auto& o) { o.deliveryDate = 800000000.0; }) << 1
            << QStringLiteral("Изменилось по данным API — Срок доставки изменился");
        // Nothing in the offer differs from the row, but the cart wants 5 of 4 pieces. The
        // shortage is reported under "Изменилось", not as unconfirmed.
        QTest::addRow("too little stock")
            << row << changed([](auto&) {}) << 5
            << QStringLiteral("Изменилось по данным API — Недостаточно остатка для количества в корзине");
        // Six findings in their fixed order, with the shortage last. 130 USD makes one price
        // finding, since amount and currency are compared together. The row had no delivery time
        // and the answer has one, which counts as changed. 3 pieces for 4 in the cart give the
        // shortage.
        QTest::addRow("findings in order")
            << rowWith([](auto& r) { r.deliveryDescription.reset(); }) << changed([](auto& o) {
                   o.minimumQuantity = 2;
                   o.name = QStringLiteral("Фильтр воздушный");
                   o.availableQuantity = 3;
                   o.price = Decimal::fromInteger(130);
                   o.currency = QStringLiteral("USD");
               })
            << 4
            << QStringLiteral("Изменилось по данным API — Цена: 125 RUB → 130 USD; Остаток: 4 → 3 шт.; Срок "
                              "доставки изменился; Наименование изменилось; Минимальное количество заказа "
                              "изменилось; Недостаточно остатка для количества в корзине");
        // A key without the "portal-selection:" prefix does not come from a portal search, so no
        // comparison is made.
        QTest::addRow("not a portal key")
            << rowWith([](auto& r) { r.supplierOfferKey = QStringLiteral("AL-15"); }) << changed([](auto&) {})
            << 1 << failed("требуется проверка TradeSoft");
        QTest::addRow("group and position")
            << rowWith([](auto& r) { r.supplierOfferKey = QStringLiteral("portal-selection:own:3"); })
            << changed([](auto&) {}) << 1 << failed("портал вернул нестабильный ID");
        // Together with the case above: "own:3" is refused as unstable and "A12:3" is accepted, so
        // a colon inside the id is not what decides.
        QTest::addRow("id with a colon")
            << rowWith([](auto& r) { r.supplierOfferKey = QStringLiteral("portal-selection:A12:3"); })
            << changed([](auto&) {}) << 1 << same;
        QTest::addRow("no identity key")
            << rowWith([](auto& r) { r.portalIdentityKey.reset(); }) << changed([](auto&) {}) << 1
            << failed("нет однозначного ключа исходного предложения");
        QTest::addRow("identity not unique")
            << rowWith([](auto& r) { r.portalIdentityUniqueInResponse = false; }) << changed([](auto&) {})
            << 1 << failed("нет однозначного ключа исходного предложения");
        // The answer holds an offer with the row's own offer key but another identity key. The
        // offer key must not serve as a fallback, so the row counts as gone.
        QTest::addRow("identity gone, offer key kept") << row << changed([](auto& o) {
            o.supplierOfferKey = portalRow().supplierOfferKey;
            o.portalIdentityKey = QStringLiteral("3:abc4:KNEC");
        }) << 1 << failed("составной ключ отсутствует в новом ответе");
        QTest::addRow("identity twice") << row << (changed([](auto&) {}) + changed([](auto&) {})) << 1
                                        << failed("неоднозначное предложение");
        // One offer matches, yet the answer itself marks its identity key as not unique, which is
        // as ambiguous as finding two.
        QTest::addRow("match not unique in its answer")
            << row << changed([](auto& o) { o.portalIdentityUniqueInResponse = false; }) << 1
            << failed("неоднозначное предложение");
    }

    void portalVerdicts()
    {
        QFETCH(SupplierOffer, row);
        QFETCH(QList<SupplierOffer>, fresh);
        QFETCH(int, quantity);
        QFETCH(QString, verdict);

        auto fake = std::make_shared<FakeSuppliers>();
        fake->portalOffers = fresh;
        QCOMPARE(verdictOf(row, quantity, fake), verdict);
        // Even a row that cannot be confirmed asks the portal first.
        QCOMPARE(fake->calls, QStringList{QStringLiteral("portal OC90|MANN")});
    }

    // Tells where the portal query comes from: first the query kept in the row, then the origin
    // recorded for the offer, and last the row's own article and brand.
    void portalQuery_data()
    {
        QTest::addColumn<std::optional<QString>>("queryArticle");
        QTest::addColumn<std::optional<QString>>("queryBrand");
        QTest::addColumn<bool>("hasOrigin");
        QTest::addColumn<QString>("call");

        const std::optional<QString> none;
        // The kept query goes out untouched, so the call has two blanks before oc90 and one after
        // it. An empty brand counts as given and is not filled from the origin, although one is
        // there.
        QTest::addRow("the row's own query")
            << std::optional(QStringLiteral(" oc90 ")) << std::optional(QString()) << true
            << QStringLiteral("portal  oc90 |");
        // Article and brand are completed separately: OC-90 comes from the origin, while KNECHT
        // stays because the row has it.
        QTest::addRow("origin fills what the row lacks") << none << std::optional(QStringLiteral("KNECHT"))
                                                         << true << QStringLiteral("portal OC-90|KNECHT");
        QTest::addRow("origin for both") << none << none << true << QStringLiteral("portal OC-90|MAHLE");
        QTest::addRow("row's article and brand")
            << none << none << false << QStringLiteral("portal OC90|MANN");
    }

    void portalQuery()
    {
        QFETCH(std::optional<QString>, queryArticle);
        QFETCH(std::optional<QString>, queryBrand);
        QFETCH(bool, hasOrigin);
        QFETCH(QString, call);

        SupplierOffer row = portalRow();
        row.portalQueryArticle = queryArticle;
        row.portalQueryBrand = queryBrand;
        auto fake = std::make_shared<FakeSuppliers>();
        if (hasOrigin)
            fake->origin = Origin{QStringLiteral("OC-90"), QStringLiteral("MAHLE")};
        // Only the query matters here. The fake has no offers, so the verdict itself says nothing
        // about the case.
        std::ignore = verdictOf(row, 1, fake);
        QCOMPARE(fake->calls, QStringList{call});
    }

    void originLookupUsesTheOfferKey()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("origins.ini")), QSettings::IniFormat);
        AutoligaPortalSearchContext origins(settings);
        SupplierOffer found = portalRow();
        // Recorded for one offer object and looked up for another built the same way, so the
        // lookup has to go by the offer's data and not by the object.
        origins.record({found}, QStringLiteral("OC-90"), QStringLiteral("MAHLE"));

        auto fake = std::make_shared<FakeSuppliers>();
        FreshnessStandIns calls = wire(fake);
        // Replaces the fake's origin, which is empty here. Without a hit in the recorded origins
        // the call would be "portal OC90|MANN".
        calls.portal.origin = AutoligaFreshness::originsFrom(origins);
        CartFixture fixture;
        fixture.add(portalRow());
        runTask(std::move(*CartFreshnessCheck::startCartCheck(*fixture.cart, calls)));
        QCOMPARE(fake->calls, QStringList{QStringLiteral("portal OC-90|MAHLE")});
    }

    // Whatever a supplier call throws must end as the row's verdict after "Не удалось подтвердить:
    // ". The exceptions are stored as exception_ptr so that one column can hold unrelated types.
    void failuresBecomeTheVerdict_data()
    {
        QTest::addColumn<SupplierOffer>("row");
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("verdict");

        QTest::addRow("AutoEuro") << autoEuroRow()
                                  << std::make_exception_ptr(AutoEuroClient::APIError::missingAPIKey())
                                  << QStringLiteral("Не удалось подтвердить: API-key AutoEuro не настроен.");
        QTest::addRow("Autopiter") << autopiterRow()
                                   << std::make_exception_ptr(AutopiterError::authorizationRejected())
                                   << QStringLiteral(
                                          "Не удалось подтвердить: Autopiter отклонил авторизацию.");
        QTest::addRow("portal") << portalRow()
                                << std::make_exception_ptr(AutoligaPortalError::missingCredentials())
                                << QStringLiteral("Не удалось подтвердить: Укажите логин и пароль портала "
                                                  "Автолиги в настройках поставщика.");
        // The key AL-15 would give "требуется проверка TradeSoft" after a successful search. The
        // failed search comes first, so its message is the one shown.
        QTest::addRow("portal, unprefixed key")
            << makeTestOffer(autoligaID, QStringLiteral("AL-15"))
            << std::make_exception_ptr(AutoligaPortalError::http(401))
            << QStringLiteral(
                   "Не удалось подтвердить: Портал Автолиги: HTTP 401. Проверьте учётные данные портала.");
        QTest::addRow("foreign exception")
            << autopiterRow() << std::make_exception_ptr(std::runtime_error("socket closed"))
            << QStringLiteral("Не удалось подтвердить: socket closed");
        // A thrown int has no message to take over, so the general text stands in for it.
        QTest::addRow("not an exception") << autopiterRow() << std::make_exception_ptr(42)
                                          << QStringLiteral("Не удалось подтвердить: Неизвестная ошибка.");
    }

    void failuresBecomeTheVerdict()
    {
        QFETCH(SupplierOffer, row);
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, verdict);

        auto fake = std::make_shared<FakeSuppliers>();
        fake->failure = failure;
        QCOMPARE(verdictOf(row, 1, fake), verdict);
    }

    // These rows are settled from the cart's data alone. An AutoEuro or Autopiter row without a
    // key has nothing to be matched by, and an unknown supplier has nobody to ask.
    void rowsDecidedWithoutAsking_data()
    {
        QTest::addColumn<SupplierOffer>("row");
        QTest::addColumn<QString>("verdict");

        QTest::addRow("AutoEuro without key") << makeTestOffer(autoEuroID, QString())
                                              << QStringLiteral("Не подтверждено: отсутствует offerKey");
        QTest::addRow("Autopiter without key") << makeTestOffer(QStringLiteral("AutoPiter"), QString())
                                               << QStringLiteral("Не подтверждено: отсутствует detailUID");
        QTest::addRow("unknown supplier") << makeTestOffer(QStringLiteral("emex"), QStringLiteral("E1"))
                                          << QStringLiteral("Не удалось подтвердить: неизвестный поставщик");
    }

    void rowsDecidedWithoutAsking()
    {
        QFETCH(SupplierOffer, row);
        QFETCH(QString, verdict);

        auto fake = std::make_shared<FakeSuppliers>();
        QCOMPARE(verdictOf(row, 1, fake), verdict);
        // Unlike the portal rows, which ask first even when they cannot be confirmed, these must
        // make no call.
        QCOMPARE(fake->calls, QStringList());
    }

    // Rows go in id order, one at a time; what the user does while one row is asked is seen by the rows
    // after it: a removed row is skipped, a changed quantity counts.
    void rowsInOrderSeeChangesMadeMeanwhile()
    {
        CartFixture fixture;
        CartStore& cart = *fixture.cart;
        const auto row = [](const char* key, const char* article) {
            SupplierOffer offer = makeTestOffer(autopiterID, QString::fromLatin1(key), QStringLiteral("MANN"),
                                                QString::fromLatin1(article));
            offer.deliveryDescription = QStringLiteral("2 дн.");
            return offer;
        };
        const SupplierOffer a = row("a", "A1"), b = row("b", "B2"), c = row("c", "C3");
        // Added as c, a, b, so that the expected order A1, then C3 cannot come from the order of
        // adding.
        fixture.add(c);
        fixture.add(a);
        fixture.add(b);

        auto fake = std::make_shared<FakeSuppliers>();
        for (SupplierOffer offer : {a, b, c}) {
            // The rows in the cart have no stock figure and the answers say 3, which produces "— →
            // 3" for the first row below.
            offer.availableQuantity = 3;
            fake->autopiterOffers.insert(offer.article, {offer});
        }
        QStringList seenDuringFirstCall;
        fake->during = [&](const QString&) {
            // The list is filled during the first call, so this lets the user's actions happen
            // once, while row a is being asked.
            if (!seenDuringFirstCall.isEmpty())
                return;
            // All three rows must already show the checking text at this point: it is set for the
            // whole cart before the first supplier is asked.
            for (const SupplierOffer& offer : {a, b, c})
                seenDuringFirstCall.append(cart.freshness(offer.id()).value_or(QString()));
            seenDuringFirstCall.append(cart.isCheckingCart() ? QStringLiteral("checking")
                                                             : QStringLiteral("idle"));
            // Row b leaves the cart before its turn and c goes from 1 to 5 pieces.
            cart.toggleCart(b.id(), {});
            cart.setCartQuantity(c.id(), 5);
        };

        runTask(std::move(*CartFreshnessCheck::startCartCheck(cart, wire(fake))));

        const QString checking = CartFreshnessCheck::checkingText();
        QCOMPARE(seenDuringFirstCall,
                 (QStringList{checking, checking, checking, QStringLiteral("checking")}));
        // B2 is missing: the removed row is not even asked about.
        QCOMPARE(fake->calls, (QStringList{QStringLiteral("autopiter A1"), QStringLiteral("autopiter C3")}));
        QCOMPARE(cart.freshness(a.id()), QStringLiteral("Изменилось по Autopiter API — Остаток: — → 3"));
        QVERIFY(!cart.freshness(b.id()));
        // The 3 pieces offered would have covered the quantity at the start. The shortage shows
        // that the check reads the quantity when the row's turn comes.
        QCOMPARE(cart.freshness(c.id()),
                 QStringLiteral("Не подтверждено полностью — Доступно 3 шт., в корзине 5 шт."));
        QVERIFY(!cart.isCheckingCart());
    }

    // Removed and added again from newer results while its supplier was asked: the verdict was about the
    // old snapshot and must not be shown for the new one.
    void readdedRowGetsNoStaleVerdict()
    {
        CartFixture fixture;
        const SupplierOffer old = autopiterRow();
        fixture.add(old);
        // The same id with another price. The id cannot tell the two apart, so the check has to
        // compare the snapshot it asked about.
        SupplierOffer newer = old;
        newer.price = Decimal::fromInteger(90);

        auto fake = std::make_shared<FakeSuppliers>();
        fake->autopiterOffers.insert(old.article, {autopiterMatch()});
        fake->during = [&](const QString&) {
            // The first toggle removes the old row and the second adds the newer one under the
            // same id, both before the supplier's answer arrives.
            fixture.cart->toggleCart(old.id(), {});
            fixture.cart->toggleCart(newer.id(), {newer});
        };
        runTask(std::move(*CartFreshnessCheck::startCartCheck(*fixture.cart, wire(fake))));

        // The new snapshot stays as added and has no verdict, and the check still ends properly
        // and clears its flag.
        QVERIFY(fixture.cart->snapshot(old.id()) == newer);
        QVERIFY(!fixture.cart->freshness(old.id()));
        QVERIFY(!fixture.cart->isCheckingCart());
    }

    // What the shared order list says about an item's check: the verdict with the time it was reached,
    // standing while the next check runs, gone with the item or a fresh load.
    void lastCheckCarriesItsTime()
    {
        using Check = CartStore::CheckResult;
        CartFixture fixture;
        CartStore& cart = *fixture.cart;
        const SupplierOffer row = autopiterRow();
        fixture.add(row);
        auto fake = std::make_shared<FakeSuppliers>();
        fake->autopiterOffers.insert(row.article, {autopiterMatch()});
        QDateTime now(QDate(2025, 3, 14), QTime(10, 42));
        FreshnessStandIns calls = wire(fake);
        // Captured by reference, so setting now later on moves the check's clock.
        calls.clock = [&now] { return now; };
        const QString verdict = QStringLiteral("Совпадает по Autopiter API (не гарантия заказа)");
        const Check first{verdict, now};
        QVERIFY(!cart.lastCheck(row.id()));

        runTask(std::move(*CartFreshnessCheck::startCartCheck(cart, calls)));
        QCOMPARE(cart.lastCheck(row.id()), std::optional<Check>(first));
        QCOMPARE(cart.freshness(row.id()), verdict);

        std::optional<Check> seenDuringSecond;
        // Looks while the supplier is being asked in the second check: the earlier result with its
        // time 10:42 must still be there.
        fake->during = [&](const QString&) { seenDuringSecond = cart.lastCheck(row.id()); };
        now = now.addSecs(3600);
        runTask(std::move(*CartFreshnessCheck::startCartCheck(cart, calls)));
        QCOMPARE(seenDuringSecond, std::optional<Check>(first));
        // The verdict is the same, but the time is now 11:42: each check that finishes renews it.
        QCOMPARE(cart.lastCheck(row.id()), std::optional<Check>(Check{verdict, now}));

        // reloadCart() keeps the last check and loadCart() drops it; the two must not be
        // exchanged.
        cart.reloadCart();
        QCOMPARE(cart.lastCheck(row.id()), std::optional<Check>(Check{verdict, now}));
        cart.loadCart();
        QVERIFY(!cart.lastCheck(row.id()));

        // The hook would go on writing to seenDuringSecond; the third check needs no hook.
        fake->during = nullptr;
        runTask(std::move(*CartFreshnessCheck::startCartCheck(cart, calls)));
        QVERIFY(cart.lastCheck(row.id()));
        // Removing and adding the very same offer also loses the result, so it belongs to the stay
        // in the cart and not to the id.
        cart.toggleCart(row.id(), {});
        cart.toggleCart(row.id(), {row});
        QVERIFY(!cart.lastCheck(row.id()));
    }

    void onlyOneCheckAtATime()
    {
        CartFixture fixture;
        CartStore& cart = *fixture.cart;
        fixture.add(autopiterRow());
        QSignalSpy flag(&cart, &CartStore::isCheckingCartChanged);
        auto fake = std::make_shared<FakeSuppliers>();

        auto first = CartFreshnessCheck::startCartCheck(cart, wire(fake));
        QVERIFY(first);
        // The flag is up as soon as the start returns, before the event loop has run the check to
        // its end. That is what lets the next line be refused.
        QVERIFY(cart.isCheckingCart());
        QVERIFY(!CartFreshnessCheck::startCartCheck(cart, wire(fake)));
        runTask(std::move(*first));

        QCOMPARE(fake->calls.size(), 1);
        QVERIFY(!cart.isCheckingCart());
        // One change to true and one to false. The refused start in between must not touch the
        // flag.
        QCOMPARE(flag.count(), 2);
        QVERIFY(CartFreshnessCheck::startCartCheck(cart, wire(fake)));
    }

    void emptyCartOnlyClearsTheFlag()
    {
        CartFixture fixture;
        QSignalSpy freshness(fixture.cart.get(), &CartStore::freshnessChanged);
        // The supplier calls are left empty: without rows none of them may be used.
        auto check = CartFreshnessCheck::startCartCheck(*fixture.cart, {});
        QVERIFY(check);
        runTask(std::move(*check));
        QVERIFY(!fixture.cart->isCheckingCart());
        // No row means no checking text and no verdict, so the cart must not announce any
        // freshness.
        QCOMPARE(freshness.count(), 0);
    }

    // The screen and its cart end while a supplier is being asked: the check stops, asks nobody else and
    // touches nothing.
    void cartGoesAwayMidCheck_data()
    {
        // AutoEuro appears twice because its rows wait for two calls, and the cart may vanish
        // during either. The check has to notice it after each one.
        QTest::addColumn<SupplierOffer>("first");
        QTest::addColumn<QString>("endsDuring");

        QTest::addRow("AutoEuro delivery point") << autoEuroRow() << QStringLiteral("delivery");
        QTest::addRow("AutoEuro items") << autoEuroRow() << QStringLiteral("items MANN OC90 CHL02");
        QTest::addRow("portal") << portalRow() << QStringLiteral("portal OC90|MANN");
    }

    void cartGoesAwayMidCheck()
    {
        QFETCH(SupplierOffer, first);
        QFETCH(QString, endsDuring);

        CartFixture fixture;
        fixture.add(first);
        SupplierOffer later = autopiterRow();
        later.supplierID = QStringLiteral("zz-") + later.supplierID; // sorts after the first row
        fixture.add(later);

        auto fake = std::make_shared<FakeSuppliers>();
        // Both answers match their rows, so a check that went on would have a verdict to write
        // into the destroyed cart.
        fake->autoEuroOffers = {autoEuroMatch()};
        fake->portalOffers = {portalMatch()};
        fake->during = [&](const QString& call) {
            if (call == endsDuring)
                fixture.cart.reset();
        };
        const TaskOutcome<void> outcome =
            runTask(std::move(*CartFreshnessCheck::startCartCheck(*fixture.cart, wire(fake))));

        QVERIFY(!outcome.failed());
        QVERIFY(!fixture.cart);
        // The call during which the cart ended is the last one. In the delivery case this means
        // that the items are not requested any more.
        QCOMPARE(fake->calls.last(), endsDuring);
    }

    // The AutoEuro calls as the app wires them: the real client against the simulator.
    void autoEuroThroughItsClient()
    {
        AutoEuroTestRig rig;
        QVERIFY(rig.start(10s));
        // The amount is sent as a text and the delivery time as a number. The client has to read
        // both forms, as 10 pieces and as the text "1" that the row below expects.
        const QJsonObject answered{{QStringLiteral("offer_key"), QStringLiteral("K1")},
                                   {QStringLiteral("brand"), QStringLiteral("MANN")},
                                   {QStringLiteral("code"), QStringLiteral("OC90")},
                                   {QStringLiteral("price"), 125.004},
                                   {QStringLiteral("currency"), QStringLiteral("RUB")},
                                   {QStringLiteral("amount"), QStringLiteral("10")},
                                   {QStringLiteral("delivery_time"), 1},
                                   {QStringLiteral("warehouse_name"), QStringLiteral("Челябинск")}};
        rig.simulator->setAnswer(AutoEuroSimulator::itemsEndpoint,
                                 SimulatedAnswer::withBody(AutoEuroSimulator::envelope({answered})));
        SupplierOffer row = autoEuroRow();
        row.deliveryDescription = QStringLiteral("1");
        FreshnessStandIns calls;
        // Takes the place of the fakes used so far. The other suppliers' calls stay empty, since
        // the cart holds an AutoEuro row alone.
        calls.autoEuro = AutoEuroFreshness::over(*rig.client);
        CartFixture fixture;
        fixture.add(row);

        runTask(std::move(*CartFreshnessCheck::startCartCheck(*fixture.cart, calls)));
        QCOMPARE(fixture.cart->freshness(row.id()),
                 QStringLiteral("Совпадает по AutoEuro API (не гарантия заказа)"));
        const QList<RecordedRequest> items = rig.simulator->requests(AutoEuroSimulator::itemsEndpoint);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().queryItem(QStringLiteral("brand")), QStringLiteral("MANN"));
        QCOMPARE(items.first().queryItem(QStringLiteral("code")), QStringLiteral("OC90"));
        // The key contains "+" and "/". A plus left unencoded in a query can be read as a blank,
        // so the comparison also shows that the key arrives unharmed.
        QCOMPARE(items.first().queryItem(QStringLiteral("delivery_key")), QStringLiteral("Wp4Rt8+Cb3/CHL02"));

        // The second check fails on the delivery point although the first one had received it, so
        // each check asks for it anew.
        rig.simulator->setAnswer(AutoEuroSimulator::deliveriesEndpoint, SimulatedAnswer::httpStatus(503));
        runTask(std::move(*CartFreshnessCheck::startCartCheck(*fixture.cart, calls)));
        QCOMPARE(fixture.cart->freshness(row.id()),
                 QStringLiteral("Не удалось подтвердить: AutoEuro вернул HTTP 503."));
    }

    // A network failure reads in Russian in the verdict, as the search says it; Qt's words stay out.
    void failuresThroughTheClient_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("verdict");
        QTest::addRow("refused") << "refused"
                                 << "Не удалось подтвердить: не удалось подключиться к серверу";
        QTest::addRow("no answer") << "stalled"
                                   << "Не удалось подтвердить: сервер не ответил вовремя";
        // The service's own ERROR, on either of the check's two requests, in its own words.
        QTest::addRow("wrong key on the delivery point") << "wrong key"
                                                         << "Не удалось подтвердить: Неверный API-ключ";
        QTest::addRow("request limit on the items") << "request limit"
                                                    << "Не удалось подтвердить: Превышен лимит запросов";
    }

    void failuresThroughTheClient()
    {
        QFETCH(QString, situation);
        QFETCH(QString, verdict);
        AutoEuroTestRig rig;
        // A short time-out, because the stalled case has to wait until it runs out.
        QVERIFY(rig.start(300ms));
        if (situation == QLatin1String("refused")) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            // The port is read while the server still listens, as closing forgets it. Once closed,
            // nothing is expected to answer there, and the connection is refused.
            const quint16 port = closed.serverPort();
            closed.close();
            rig.connectClient(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v2/json/").arg(port)), 300ms);
        } else if (situation == QLatin1String("stalled")) {
            rig.simulator->setAnswer(AutoEuroSimulator::deliveriesEndpoint, SimulatedAnswer::stalled());
        } else if (situation == QLatin1String("wrong key")) {
            SimulatedAnswer wrongKey = SimulatedAnswer::withBody(
                R"({"META": {}, "ERROR": {"code": 401, "message": "Неверный API-ключ"}})");
            // The status is 401 as well, yet the verdict carries the message from the body. The
            // bare 503 in the test above has no such message and is reported by its number.
            wrongKey.status = 401;
            rig.simulator->setAnswer(AutoEuroSimulator::deliveriesEndpoint, wrongKey);
        } else {
            // The delivery point is answered as usual and the error comes with the items. The
            // empty DATA beside it must not be taken for an answer without the row's key.
            rig.simulator->setAnswer(
                AutoEuroSimulator::itemsEndpoint,
                SimulatedAnswer::withBody(
                    R"({"ERROR": {"code": 429, "message": "Превышен лимит запросов"}, "DATA": []})"));
        }
        FreshnessStandIns calls;
        calls.autoEuro = AutoEuroFreshness::over(*rig.client);
        CartFixture fixture;
        const SupplierOffer row = autoEuroRow();
        fixture.add(row);

        runTask(std::move(*CartFreshnessCheck::startCartCheck(*fixture.cart, calls)));
        QCOMPARE(fixture.cart->freshness(row.id()), verdict);
    }

    // The badge is derived from the beginning of the status text without regard to case.
    // Everything it does not recognise counts as unconfirmed, so an unknown wording never appears
    // as current.
    void badge_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<FreshnessVerdict>("verdict");
        QTest::addColumn<QString>("text");

        const QString current = QStringLiteral("Актуально");
        const QString notCurrent = QStringLiteral("Не актуально");
        const QString unconfirmed = QStringLiteral("Не удалось проверить");
        const auto row = [](const char* name, const char* status, FreshnessVerdict verdict,
                            const QString& text) {
            QTest::addRow("%s", name) << QString::fromUtf8(status) << verdict << text;
        };
        row("matches", "Совпадает по AutoEuro API (не гарантия заказа)", FreshnessVerdict::current, current);
        row("matches, capitals", "СОВПАДАЕТ", FreshnessVerdict::current, current);
        row("current", "актуально", FreshnessVerdict::current, current);
        row("confirmed", "Подтверждено поставщиком", FreshnessVerdict::current, current);
        row("changed", "Изменилось по Autopiter API — Остаток: — → 7", FreshnessVerdict::notCurrent,
            notCurrent);
        row("unavailable", "Недоступно — Остаток: 4 → 0 шт.", FreshnessVerdict::notCurrent, notCurrent);
        row("not current", "Не актуально", FreshnessVerdict::notCurrent, notCurrent);
        // Both spellings, in two words and in one, have to be known.
        row("not current, one word", "НЕАКТУАЛЬНО", FreshnessVerdict::notCurrent, notCurrent);
        row("checking", "Проверяется…", FreshnessVerdict::unconfirmed, unconfirmed);
        row("after loading", "Требуется новая проверка актуальности", FreshnessVerdict::unconfirmed,
            unconfirmed);
        // Contains "подтверждено" but does not begin with it; a search anywhere in the text would
        // wrongly take this for a confirmed row.
        row("not fully confirmed", "Не подтверждено полностью — Цена не подтверждена",
            FreshnessVerdict::unconfirmed, unconfirmed);
        row("could not confirm", "Не удалось подтвердить полностью — Поставщик не подтвердил остаток",
            FreshnessVerdict::unconfirmed, unconfirmed);
        // The text is not trimmed first: one leading blank is enough to make a match unrecognised.
        row("leading space", " Совпадает", FreshnessVerdict::unconfirmed, unconfirmed);
    }

    void badge()
    {
        QFETCH(QString, status);
        QFETCH(FreshnessVerdict, verdict);
        QFETCH(QString, text);

        QCOMPARE(freshnessBadge(status), (FreshnessBadge{verdict, text}));
    }

    // The full text behind the badge, from what the suppliers' own rules write, so that a change of their
    // wording that the cart no longer reads shows here.
    void detail_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("lines");

        // Calls the supplier's comparison directly, without a cart or an event loop. The first
        // change is for the cart's row and the second for the fresh offer.
        const auto autoEuro = [](auto rowChange, auto freshChange, int quantity) {
            SupplierOffer row = autoEuroRow();
            rowChange(row);
            AutoEuroOffer fresh = autoEuroMatch();
            freshChange(fresh);
            return AutoEuroFreshness::compare(row, {fresh}, quantity, 2);
        };
        // Here the row stays as it is and just the fresh offer and the quantity vary.
        const auto portal = [](auto freshChange, int quantity) {
            SupplierOffer fresh = portalMatch();
            freshChange(fresh);
            return AutoligaFreshness::compare(portalRow(), {fresh}, quantity);
        };
        const auto none = [](auto&) {};

        // The heading becomes the first line and each finding a line of its own. Rouble prices get
        // a decimal comma, two places and "руб.", so 664.2 is shown as 664,20.
        QTest::addRow("price in roubles") << autoEuro([](auto& r) { r.price = Decimal::fromInteger(615); },
                                                      [](auto& o) {
                                                          o.price = FlexibleDouble{664.2};
                                                          o.currency = QStringLiteral("руб.");
                                                      },
                                                      1)
                                          << QStringList{QStringLiteral("Изменилось по AutoEuro API"),
                                                         QStringLiteral("Цена: 615,00 → 664,20 руб.")};
        // "Срок доставки: 2 дн. → 3 дн." is shortened to "Срок: 2 → 3 дн.", with the unit once.
        // The order stays that of the verdict, stock before delivery.
        QTest::addRow("delivery in days and stock")
            << autoEuro([](auto& r) { r.deliveryDescription = QStringLiteral("2 дн."); },
                        [](auto& o) {
                            o.deliveryTime = FlexibleString{QStringLiteral("3 дн.")};
                            o.amount = FlexibleInt{9};
                        },
                        1)
            << QStringList{QStringLiteral("Изменилось по AutoEuro API"), QStringLiteral("Остаток: 10 → 9"),
                           QStringLiteral("Срок: 2 → 3 дн.")};
        // The verdict says "Доступно 0 шт., в корзине 2 шт."; with nothing left the detail says
        // just that. The next case has 3 pieces and keeps both numbers.
        QTest::addRow("sold out at an API supplier")
            << autoEuro(
                   none, [](auto& o) { o.amount = FlexibleInt{0}; }, 2)
            << QStringList{QStringLiteral("Не подтверждено полностью"), QStringLiteral("Нет в наличии")};
        QTest::addRow("too few, not none") << autoEuro(
                                                  none, [](auto& o) { o.amount = FlexibleInt{3}; }, 5)
                                           << QStringList{QStringLiteral("Не подтверждено полностью"),
                                                          QStringLiteral("Доступно 3 шт., в корзине 5 шт.")};
        // Prices in another currency are not reformatted: the point and the three decimals stay as
        // the verdict has them.
        QTest::addRow("other currency as written")
            << autoEuro(
                   none, [](auto& o) { o.currency = QStringLiteral("EUR"); }, 1)
            << QStringList{QStringLiteral("Изменилось по AutoEuro API"),
                           QStringLiteral("Цена: 125.0 → 125.004 EUR")};
        // Reported for the missing currency; two decimals would show the price as no change at all.
        QTest::addRow("less than a kopeck as written")
            << autoEuro(
                   none, [](auto& o) { o.currency.reset(); }, 1)
            << QStringList{QStringLiteral("Изменилось по AutoEuro API"),
                           QStringLiteral("Цена: 125.0 → 125.004 RUB")};
        QTest::addRow("portal price") << portal([](auto& o) { o.price = *Decimal::fromString(u"130.50"); }, 1)
                                      << QStringList{QStringLiteral("Изменилось по данным API"),
                                                     QStringLiteral("Цена: 125,00 → 130,50 руб.")};
        // The verdict has three findings. The stock falling to 0 and the unavailable position mean
        // the same and become one line, and the shortage remains as the other.
        QTest::addRow("sold out at the portal, said once")
            << portal([](auto& o) { o.availableQuantity = 0; }, 1)
            << QStringList{QStringLiteral("Недоступно"), QStringLiteral("Нет в наличии"),
                           QStringLiteral("Недостаточно остатка для количества в корзине")};
        QTest::addRow("after a restart")
            << CartStore::recheckNeededText() << QStringList{CartStore::recheckNeededText()};
        // The text is not split at its colon: a failure has no separate findings and stays one
        // line.
        QTest::addRow("failed") << QStringLiteral("Не удалось подтвердить: портал вернул нестабильный ID")
                                << QStringList{QStringLiteral(
                                       "Не удалось подтвердить: портал вернул нестабильный ID")};
    }

    void detail()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, lines);

        // Compares the whole list, so a missing, additional or reordered line fails the case.
        QCOMPARE(freshnessDetail(status), lines);
    }
};

// The include that follows is needed because the Q_OBJECT class is declared in a .cpp file: the
// code moc generates for it has to be compiled where the class is visible.
KORVALA_TEST(CartFreshnessCheckTest)
#include "CartFreshnessCheckTest.moc"
