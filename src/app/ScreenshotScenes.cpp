#include "ScreenshotScenes.h"

#include "cart/CartStore.h"
#include "model/Currency.h"
#include "model/DeliveryDate.h"
#include "model/KorvalaError.h"
#include "model/PartialOffersError.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/SupplierPreferences.h"
#include "suppliers/TransportError.h"
#include "suppliers/autoeuro/AutoEuroFreshness.h"
#include "suppliers/autoliga/AutoligaFreshness.h"
#include "suppliers/autopiter/AutopiterFreshness.h"
#include "ui/ContentView.h"
#include "ui/OfferResults.h"
#include "ui/ResultFilters.h"
#include "ui/SavedResults.h"
#include "ui/SearchField.h"
#include "ui/SearchMood.h"
#include "ui/SupplierOutcomes.h"
#include "ui/cart/CartItemsModel.h"
#include "ui/cart/CartPanelState.h"
#include "ui/settings/SupplierSettings.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QJsonObject>
#include <chrono>

using namespace std::chrono_literals;

namespace ScreenshotScenes {

namespace {

// The price is in whole roubles and the delivery is given as text alone, so days of 3 becomes "3
// дн." and deliveryDate stays unset. withDeliveryAtChelyabinsk replaces both delivery fields for
// the one offer that has a date.
SupplierOffer cannedOffer(SupplierKind kind, const QString& key, const QString& brand, const QString& article,
                          const QString& name, qint64 price, int days, std::optional<double> risk,
                          qint64 stock)
{
    const SupplierTableEntry& supplier = SupplierTable::entry(kind);
    SupplierOffer offer;
    offer.supplierID = supplier.id;
    offer.supplierName = supplier.displayName;
    offer.supplierOfferKey = key;
    offer.brand = brand;
    offer.article = article;
    offer.name = name;
    offer.price = Decimal::fromInteger(price);
    offer.currency = QStringLiteral("RUB");
    offer.availableQuantity = stock;
    offer.deliveryDescription = QStringLiteral("%1 дн.").arg(days);
    // Without a risk the reject rate stays unset, which is different from a rate of zero: ae-4 and
    // the Autoliga offers have no rate at all.
    if (risk)
        offer.rejectRate = Decimal::fromDouble(*risk);
    return offer;
}

// An AutoEuro offer as the live service gives it: delivery at 09:00 the day after tomorrow, local time at
// the Chelyabinsk point, and the rouble spelled "руб.".
SupplierOffer withDeliveryAtChelyabinsk(SupplierOffer offer)
{
    // The same shift is used to read the local text into an instant and to write the instant out
    // again, so the description shows the 09:00 that went in. With two different shifts the shown
    // hour would move.
    constexpr int shift = DeliveryDate::chelyabinskHoursFromMoscow;
    const QString local = QDate::currentDate().addDays(2).toString(Qt::ISODate) + QStringLiteral(" 09:00");
    // Goes through the normalizer instead of being set to "RUB" directly, so the offer takes the
    // same path as a live answer. The cart-delivery-date scene needs the result to match the other
    // offers' currency to get one total.
    offer.currency = Currency::normalized(QStringLiteral("руб."));
    offer.deliveryDate = DeliveryDate::instant(local, shift);
    offer.deliveryDescription = DeliveryDate::description(offer.deliveryDate.value_or(0), shift);
    return offer;
}

// Keys and positions are both relied on elsewhere: scenes name offers by key, as in
// "autoeuro|ae-1", while freshnessCalls changes offers[0] and answer changes offers[1] of
// Autopiter. Reordering or shortening a list therefore changes what those places touch. "OC 90"
// and "OC90" are both used for the same article on purpose of the data, so keep the two spellings.
QList<SupplierOffer> cannedOffers(SupplierKind kind)
{
    const QString oilFilter = QStringLiteral("Фильтр масляный");
    switch (kind) {
    case SupplierKind::autoEuro:
        return {
            cannedOffer(kind, QStringLiteral("ae-1"), QStringLiteral("MAHLE"), QStringLiteral("OC 90"),
                        oilFilter, 612, 1, 0.4, 14),
            withDeliveryAtChelyabinsk(cannedOffer(kind, QStringLiteral("ae-2"), QStringLiteral("MAHLE"),
                                                  QStringLiteral("OC 90"), oilFilter, 574, 3, 0.8, 6)),
            cannedOffer(kind, QStringLiteral("ae-3"), QStringLiteral("MAHLE"), QStringLiteral("OC 90"),
                        oilFilter, 559, 6, 2.5, 40),
            cannedOffer(kind, QStringLiteral("ae-4"), QStringLiteral("MANN-FILTER"),
                        QStringLiteral("W 712/75"), oilFilter + QStringLiteral(" с обратным клапаном"), 689,
                        2, std::nullopt, 3),
            cannedOffer(kind, QStringLiteral("ae-5"), QStringLiteral("KNECHT"), QStringLiteral("OC90"),
                        oilFilter, 530, 4, 1.0, 9),
        };
    case SupplierKind::autopiter:
        return {
            cannedOffer(kind, QStringLiteral("ap-1"), QStringLiteral("MAHLE"), QStringLiteral("OC90"),
                        oilFilter, 598, 2, 0.3, 22),
            cannedOffer(kind, QStringLiteral("ap-2"), QStringLiteral("BOSCH"),
                        QStringLiteral("0 451 103 316"), oilFilter, 455, 5, 0.9, 12),
            cannedOffer(kind, QStringLiteral("ap-3"), QStringLiteral("FILTRON"), QStringLiteral("OP 526"),
                        oilFilter, 389, 7, 3.2, 30),
        };
    case SupplierKind::autoliga: {
        QList<SupplierOffer> offers{
            cannedOffer(kind, QStringLiteral("al-1"), QStringLiteral("MAHLE"), QStringLiteral("OC90"),
                        oilFilter, 585, 1, std::nullopt, 8),
            cannedOffer(kind, QStringLiteral("al-2"), QStringLiteral("MAHLE"), QStringLiteral("OC90"),
                        oilFilter, 541, 2, std::nullopt, 4),
            cannedOffer(kind, QStringLiteral("al-3"), QStringLiteral("SAKURA"), QStringLiteral("C-1110"),
                        oilFilter, 420, 3, std::nullopt, 16),
        };
        // The colours are set by position after the list is built, because cannedOffer has no
        // parameter for them. A row added in front would shift the colours to other offers.
        offers[0].rowHighlightColor = QStringLiteral("#F1DD18");
        offers[1].rowHighlightColor = QStringLiteral("#CCFF99");
        offers[2].rowHighlightColor = QStringLiteral("#CCFFFF");
        return offers;
    }
    }
    // Reached for a value outside the listed kinds. The switch has no default, so a compiler that
    // checks enum switches can point out a new supplier without a catalog.
    return {};
}

// Types the article and searches, as the user does, and waits until the search has ended.
// The screen belongs to the screenshot run, which awaits every scene before the next.
QCoro::Task<> searchFor(ContentView& view, QString article)
{
    // The article is taken by value because the coroutine is suspended while the search runs, and
    // a reference could dangle by then. The suppliers sleep before they answer, which leaves time
    // to start waiting for searchFinished after runSearch. Do not use this with Answers::never or
    // Answers::portalLate: that search does not end, and neither would the scene.
    view.field()->setQuery(article);
    view.field()->runSearch();
    co_await qCoro(view.search(), &SearchViewModel::searchFinished);
}

// Sets the answers outright, so a scene that has chosen another kind must call searchFor itself or
// its choice is overwritten here.
QCoro::Task<> showResults(ContentView& view, CannedSuppliers& suppliers)
{
    suppliers.answers = Answers::catalog;
    co_await searchFor(view, QStringLiteral("OC90"));
}

// One offer of each supplier into the cart from the results, then the cart sheet open.
QCoro::Task<> fillCart(ContentView& view, CannedSuppliers& suppliers)
{
    // The search comes first because the cart is filled by key from its results. The part of a key
    // after the bar is the offer key given in cannedOffers. The three items are chosen to get
    // different results from the freshness calls.
    co_await showResults(view, suppliers);
    view.toggleCart(QStringLiteral("autoeuro|ae-1"));
    view.toggleCart(QStringLiteral("autopiter|ap-1"));
    view.toggleCart(QStringLiteral("autoliga|al-2"));
    view.cart()->setCartQuantity(QStringLiteral("autoeuro|ae-1"), 2);
    view.setPanel(ContentView::AppPanel::Cart);
}

// A search of OC90 kept from today at 15:32, read as at the next start.
void keepEarlierSearch(SavedResults& saved)
{
    // Offers of all suppliers go into one list, as a single saved search holds them together.
    QList<SupplierOffer> offers;
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        offers.append(cannedOffers(supplier.kind));
    const QDateTime time(QDate::currentDate(), QTime(15, 32));
    // A save that fails ends the program with its message: a picture drawn without the saved
    // search would look valid but show the wrong state.
    if (const auto failure =
            LastSearchStore::save(saved.path(), SavedSearch{QStringLiteral("OC90"), time, offers}))
        qFatal("%s", qPrintable(*failure));
    // Reads back the file just written, so the view gets the search through its normal loading
    // path and not straight from memory.
    saved.load();
}

// The settings sheet open, its statuses read.
QCoro::Task<> openSettings(ContentView& view)
{
    // The sheet is opened before the statuses are read, and the scene goes on only when they have
    // been, so that the picture does not catch them half filled.
    view.setPanel(ContentView::AppPanel::Settings);
    co_await view.settings()->refreshStatuses();
}

} // namespace

// A refusal is thrown, while an account that was never saved gives an empty optional, so the
// caller can tell a locked store from a missing value. The refuse flag is looked at after the
// sleep, so a change made during those 10 ms still counts.
QCoro::Task<std::optional<QString>> CannedCredentials::readString(QString account)
{
    co_await QCoro::sleepFor(10ms);
    if (refuse)
        throw KeychainStore::KeychainError(5, QStringLiteral("No keychain service available"));
    // Tests for the key and not for an empty value: a string that was saved empty comes back as an
    // empty string, not as missing.
    if (!m_values.contains(account))
        co_return std::nullopt;
    co_return m_values.value(account);
}

// The refusal comes before the insert, so a refused save leaves the earlier value in place. A
// second save for the same account replaces the first. Both strings are taken by value because
// they are used after the suspension.
QCoro::Task<void> CannedCredentials::save(QString value, QString account)
{
    co_await QCoro::sleepFor(10ms);
    if (refuse)
        throw KeychainStore::KeychainError(5, QStringLiteral("No keychain service available"));
    m_values.insert(account, value);
}

// The common gate of the freshness answers. With Answers::never the call waits for a signal that
// is not emitted and so stays open; other values let it through after the sleep. The flag is read
// once on entry, so changing it later does not free a call that is already waiting.
QCoro::Task<> CannedSuppliers::freshnessTurn()
{
    if (freshness == Answers::never)
        co_await qCoro(this, &CannedSuppliers::released);
    co_await QCoro::sleepFor(20ms);
}

// Wires the real freshness checks to canned requests, so the verdicts are worked out by the same
// code as in use and only the network is replaced. The request lambdas hold a bare this, so the
// returned suppliers must not be called after this object is gone.
CartCheckSuppliers CannedSuppliers::freshnessCalls()
{
    AutoEuroFreshness::Requests autoEuro;
    autoEuro.delivery = [this]() -> QCoro::Task<AutoEuroDelivery> {
        co_await freshnessTurn();
        co_return AutoEuroDelivery{QStringLiteral("CHL02"), QStringLiteral("г. Челябинск"), std::nullopt};
    };
    // The arguments are ignored and the ae-1 row is always returned. Its price of 612 and amount
    // of 14 repeat the entry in cannedOffers; if one is changed without the other, the check no
    // longer finds the item unchanged.
    autoEuro.items = [this](QString, QString, QString) -> QCoro::Task<QList<AutoEuroOffer>> {
        co_await freshnessTurn();
        // The first AutoEuro offer, unchanged.
        co_return QList<AutoEuroOffer>{
            AutoEuroOffer::fromJson(QJsonObject{{QStringLiteral("offer_key"), QStringLiteral("ae-1")},
                                                {QStringLiteral("brand"), QStringLiteral("MAHLE")},
                                                {QStringLiteral("code"), QStringLiteral("OC 90")},
                                                {QStringLiteral("price"), 612},
                                                {QStringLiteral("currency"), QStringLiteral("RUB")},
                                                {QStringLiteral("amount"), 14},
                                                {QStringLiteral("delivery_time"), QStringLiteral("1 дн.")}})};
    };
    const AutopiterFreshness::Search autopiter = [this](QString) -> QCoro::Task<QList<SupplierOffer>> {
        co_await freshnessTurn();
        // The Autopiter offer has gone up in price since the search.
        QList<SupplierOffer> offers = cannedOffers(SupplierKind::autopiter);
        // offers[0] is ap-1, the offer fillCart puts in the cart: it was added at 598 and the
        // check now sees 640. The copy is local, so the catalog used by searches keeps its price.
        offers[0].price = Decimal::fromInteger(640);
        co_return offers;
    };
    AutoligaFreshness::Requests portal;
    portal.search = [this](QString, QString) -> QCoro::Task<QList<SupplierOffer>> {
        co_await freshnessTurn();
        co_return cannedOffers(SupplierKind::autoliga);
    };
    // Gives no origin for any row. The portal search above still returns the catalog as it was,
    // with al-2 at 541, so the outcome for the portal does not come from a changed price.
    portal.origin = [](QString) { return std::optional<AutoligaPortalSearchContext::Origin>(); };

    SupplierList suppliers;
    // These entries get an empty search function and a check, the opposite of the ones made in
    // calls(). They serve the cart check and must not be used for searching. The requests are
    // captured by value, since the locals here are gone when a check runs.
    suppliers.add(std::make_shared<SupplierFromCalls>(
        SupplierKind::autoEuro, SupplierFromCalls::Search(),
        [autoEuro](SupplierOffer row, Supplier::CartQuantity quantity) {
            return AutoEuroFreshness::check(autoEuro, std::move(row), std::move(quantity));
        }));
    suppliers.add(std::make_shared<SupplierFromCalls>(
        SupplierKind::autopiter, SupplierFromCalls::Search(),
        [autopiter](SupplierOffer row, Supplier::CartQuantity quantity) {
            return AutopiterFreshness::check(autopiter, std::move(row), std::move(quantity));
        }));
    suppliers.add(std::make_shared<SupplierFromCalls>(
        SupplierKind::autoliga, SupplierFromCalls::Search(),
        [portal](SupplierOffer row, Supplier::CartQuantity quantity) {
            return AutoligaFreshness::check(portal, std::move(row), std::move(quantity));
        }));
    return CartCheckSuppliers{suppliers, {}};
}

// The article and the future passed to the search are ignored, so any query brings the same
// catalog. That lets a scene search for several articles without a catalog for each.
SupplierList CannedSuppliers::calls()
{
    SupplierList suppliers;
    for (const SupplierTableEntry& supplier : SupplierTable::all()) {
        // The kind is copied because the lambda outlives the loop; its captured this means the
        // list must not outlive the object either.
        const SupplierKind kind = supplier.kind;
        suppliers.add(std::make_shared<SupplierFromCalls>(
            kind, [this, kind](QString, QFuture<QString>) { return answer(kind); }));
    }
    return suppliers;
}

QCoro::Task<QList<SupplierOffer>> CannedSuppliers::answer(SupplierKind kind)
{
    // Fixed at the start of the call, so all the tests below use one value even if the scene sets
    // another kind of answer while this call sleeps. The new value applies from the next call.
    const Answers given = answers;
    // Answers::never holds back each supplier, portalLate holds back Autoliga alone, so the other
    // two still report after their 20 ms.
    if (given == Answers::never || (given == Answers::portalLate && kind == SupplierKind::autoliga))
        co_await qCoro(this, &CannedSuppliers::released);
    co_await QCoro::sleepFor(20ms);
    if (given == Answers::failure)
        throw TransportError(QNetworkReply::TimeoutError, QStringLiteral("Operation timed out"));
    if (given == Answers::portalRefused && kind == SupplierKind::autoliga)
        throw KorvalaError(QStringLiteral("Портал Автолиги: HTTP 401. Проверьте учётные данные портала."));
    // An empty list is a successful search with nothing found, unlike the exceptions above, which
    // are failures.
    if (given == Answers::firstSupplierOnly && kind != SupplierKind::autoEuro)
        co_return QList<SupplierOffer>{};
    QList<SupplierOffer> offers = cannedOffers(kind);
    // The rows travel inside the exception, so the five AutoEuro offers can still be shown next to
    // the message about the brand that was not answered.
    if (given == Answers::firstSupplierInPart && kind == SupplierKind::autoEuro) {
        throw PartialOffersError(offers, QStringLiteral("не получены предложения по 1 из 2 брендов"),
                                 QStringLiteral("Превышен лимит запросов"));
    }
    // offers[1] is ap-2, the BOSCH offer: 455 roubles become 5.4 euros. The price is read from
    // text because 5.4 has no exact binary form. Price and currency have to change together.
    if (given == Answers::twoCurrencies && kind == SupplierKind::autopiter) {
        offers[1].price = *Decimal::fromString(u"5.4");
        offers[1].currency = QStringLiteral("EUR");
    }
    co_return offers;
}

// Built on the first call and kept for the whole run. The scene lambdas capture nothing, so their
// coroutines depend on the two references passed in and not on the lambda object.
const QList<Scene>& all()
{
    static const QList<Scene> scenes{
        {QStringLiteral("ready"), [](ContentView&, CannedSuppliers&) -> QCoro::Task<> { co_return; }},
        {QStringLiteral("loading"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // One phrase for every picture, so that they can be compared.
             view.field()->mood()->setRandomSource([](int) { return 10; });
             // An interval of an hour is far longer than a picture takes, so the phrase picked by
             // the fixed source is not replaced meanwhile.
             view.field()->mood()->setInterval(1h);
             suppliers.answers = Answers::never;
             view.field()->setQuery(QStringLiteral("OC90"));
             view.field()->runSearch();
             // Waits for the loading flag and not for searchFinished, which would not come while
             // the suppliers hold back their answers.
             co_await qCoro(view.search(), &SearchViewModel::isLoadingChanged);
         }},
        {QStringLiteral("results"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             co_await showResults(view, suppliers);
             view.toggleCart(QStringLiteral("autoeuro|ae-1"));
             view.toggleCart(QStringLiteral("autoliga|al-2"));
             view.cart()->setCartQuantity(QStringLiteral("autoeuro|ae-1"), 2);
             view.results()->toggleExpanded(QStringLiteral("autoeuro|ae-1"));
         }},
        {QStringLiteral("results-portal-pending"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // The first two suppliers' rows while the portal is still asked.
             suppliers.answers = Answers::portalLate;
             // The steps of searchFor are repeated here without its wait, because the search
             // cannot finish while the portal is silent.
             view.field()->setQuery(QStringLiteral("OC90"));
             view.field()->runSearch();
             // Polled: QCoro 0.8's signal awaiter, resumed in a loop like this, outlives its own frame.
             // Until a report has both first suppliers: when they answer together, the report of the first
             // can be overtaken by the second's and dropped.
             const auto bothAnswered = [&view] {
                 const auto& records = view.search()->progressRecords();
                 // The empty test must come first, as last() needs at least one record. Two
                 // answers are enough, since the third supplier is the one held back.
                 return !records.isEmpty() && records.last().answered.size() >= 2;
             };
             while (!bothAnswered())
                 co_await QCoro::sleepFor(10ms);
         }},
        {QStringLiteral("all-offers-sorted"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             co_await showResults(view, suppliers);
             // This toggle, like the sort toggles below, depends on the state it finds, so the
             // scene needs a fresh screen. The high-risk filter is set outright and ends up off
             // whatever it was before.
             view.filters()->toggleShowAllOffers();
             view.filters()->setHideHighRisk(false);
             view.filters()->toggleSortRuleForTitle(QStringLiteral("Цена"));
             // The second press on the same title acts on the rule made by the first, so the two
             // calls are not a duplicate. The risk rule comes after the price rule.
             view.filters()->toggleSortRuleForTitle(QStringLiteral("Цена"));
             view.filters()->toggleRiskSortRule();
         }},
        {QStringLiteral("autoeuro-by-delivery"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // The offer delivered at a date and time sorts by its day among those in days.
             co_await showResults(view, suppliers);
             // Leaves only AutoEuro's offers: ae-2 has a date two days ahead, and the others are
             // given as 1, 2, 4 and 6 days, so the sort has to compare both forms.
             view.filters()->chooseSupplier(QStringLiteral("AutoEuro"));
             view.filters()->toggleSortRuleForTitle(QStringLiteral("Срок"));
             view.results()->toggleExpanded(QStringLiteral("autoeuro|ae-2"));
         }},
        {QStringLiteral("supplier-menu"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             co_await showResults(view, suppliers);
             view.filters()->setSupplierMenuPresented(true);
         }},
        {QStringLiteral("empty-filter"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             suppliers.answers = Answers::firstSupplierOnly;
             co_await searchFor(view, QStringLiteral("OC90"));
             // Autoliga answered with an empty list and AutoEuro with five offers, so the search
             // has results but this filter leaves none of them.
             view.filters()->chooseSupplier(QStringLiteral("Автолига"));
         }},
        {QStringLiteral("error"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // All three suppliers throw, and the search must still report its end for the scene
             // to go on.
             suppliers.answers = Answers::failure;
             co_await searchFor(view, QStringLiteral("OC90"));
         }},
        {QStringLiteral("sheet-feedback"),
         [](ContentView& view, CannedSuppliers&) -> QCoro::Task<> {
             view.setPanel(ContentView::AppPanel::Feedback);
             co_return;
         }},
        {QStringLiteral("cart-empty"),
         [](ContentView& view, CannedSuppliers&) -> QCoro::Task<> {
             view.setPanel(ContentView::AppPanel::Cart);
             co_return;
         }},
        {QStringLiteral("cart-currencies"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // Two of ae-1 at 612 make 1224 roubles and three of ap-2 at 5.4 make 16.2 euros, so
             // the cart holds amounts that cannot be added into one sum.
             suppliers.answers = Answers::twoCurrencies;
             co_await searchFor(view, QStringLiteral("OC90"));
             view.toggleCart(QStringLiteral("autoeuro|ae-1"));
             view.toggleCart(QStringLiteral("autopiter|ap-2"));
             view.toggleCart(QStringLiteral("autoliga|al-2"));
             view.cart()->setCartQuantity(QStringLiteral("autoeuro|ae-1"), 2);
             view.cart()->setCartQuantity(QStringLiteral("autopiter|ap-2"), 3);
             view.setPanel(ContentView::AppPanel::Cart);
         }},
        {QStringLiteral("cart-delivery-date"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // AutoEuro's offer with a date and time beside Autopiter's in days: one rouble total.
             co_await showResults(view, suppliers);
             // At one piece each this is 574 + 598 = 1172 roubles.
             view.toggleCart(QStringLiteral("autoeuro|ae-2"));
             view.toggleCart(QStringLiteral("autopiter|ap-1"));
             view.setPanel(ContentView::AppPanel::Cart);
         }},
        {QStringLiteral("cart-damaged-settings"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // The settings file lost the cart value's opening quote: the items are recovered from
             // the damaged line, and the panel says what was damaged and where the file's copy is.
             co_await showResults(view, suppliers);
             view.toggleCart(QStringLiteral("autoeuro|ae-1"));
             view.toggleCart(QStringLiteral("autopiter|ap-1"));
             QSettings& settings = view.settings()->preferences()->settings();
             // Works on the file behind the settings object, so the cart has to be on disk by now.
             // If the file cannot be opened for reading, nothing is damaged and the scene goes on
             // with the intact cart.
             QFile file(settings.fileName());
             if (file.open(QIODevice::ReadOnly)) {
                 QByteArray bytes = file.readAll();
                 file.close();
                 // Only the opening quote is cut and the closing one stays, so the value itself is
                 // still in the line. If the key with its quote is not found, the bytes stay as
                 // they were.
                 bytes.replace(QByteArray(CartStore::cartStorageKey) + "=\"",
                               QByteArray(CartStore::cartStorageKey) + '=');
                 if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                     file.write(bytes);
                 file.close();
             }
             // The settings are reloaded before the cart, so that the cart is read from the
             // damaged file and not from values still held in memory.
             view.settings()->preferences()->reload();
             view.cart()->reloadCart();
             view.setPanel(ContentView::AppPanel::Cart);
         }},
        {QStringLiteral("cart-unreadable-settings"),
         [](ContentView& view, CannedSuppliers&) -> QCoro::Task<> {
             // The settings file is no settings file any more: the panel says so instead of an empty cart.
             QSettings& settings = view.settings()->preferences()->settings();
             QFile file(settings.fileName());
             if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                 QByteArray noise(4096, '\0');
                 // The bytes follow from their position and not from chance, so each run writes
                 // the same file: it starts 13, 151, 38, stays within 0 to 250 and repeats after
                 // 251 bytes.
                 for (qsizetype i = 0; i < noise.size(); ++i)
                     noise[i] = char((i * 7919 + 13) % 251);
                 file.write(noise);
             }
             // Closing writes out what is still buffered, so it has to come before the reload that
             // reads the file again.
             file.close();
             view.settings()->preferences()->reload();
             view.cart()->reloadCart();
             view.setPanel(ContentView::AppPanel::Cart);
             co_return;
         }},
        {QStringLiteral("cart-checked"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             co_await fillCart(view, suppliers);
             view.cartPanel()->startCartCheck();
             // The signal tells that the flag changed, not to what, so the flag is tested again
             // after each wake. If the check is already over, the loop is skipped and there is no
             // wait for a signal that has passed.
             while (view.cart()->isCheckingCart())
                 co_await qCoro(view.cart(), &CartStore::isCheckingCartChanged);
         }},
        {QStringLiteral("cart-status-open"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // A changed item's verdict tapped: its findings, old and new, under it.
             co_await fillCart(view, suppliers);
             view.cartPanel()->startCartCheck();
             while (view.cart()->isCheckingCart())
                 co_await qCoro(view.cart(), &CartStore::isCheckingCartChanged);
             // Opened after the check has ended, when the price change from 598 to 640 has been
             // found and there is something to show under the item.
             view.cartPanel()->items()->toggleDetail(QStringLiteral("autopiter|ap-1"));
         }},
        {QStringLiteral("cart-status-after-start"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // Verdicts are not kept across a start: the open text says why the item is unconfirmed.
             co_await fillCart(view, suppliers);
             // No check is started in this scene; the cart filled above is simply loaded again, as
             // at a start.
             view.cart()->loadCart();
             view.cartPanel()->items()->toggleDetail(QStringLiteral("autopiter|ap-1"));
         }},
        {QStringLiteral("cart-undo"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // "Убрать из корзины" tapped on a checked item: the snackbar that puts it back.
             co_await fillCart(view, suppliers);
             view.cartPanel()->startCartCheck();
             while (view.cart()->isCheckingCart())
                 co_await qCoro(view.cart(), &CartStore::isCheckingCartChanged);
             // The key was added in fillCart, so this second toggle removes it. It comes after the
             // check, so the removed item already had its verdict.
             view.toggleCart(QStringLiteral("autoliga|al-2"));
         }},
        {QStringLiteral("results-undo"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // The row's "✓ В корзине" tapped: removed at once, the snackbar over the table.
             co_await showResults(view, suppliers);
             view.toggleCart(QStringLiteral("autoeuro|ae-1"));
             view.cart()->setCartQuantity(QStringLiteral("autoeuro|ae-1"), 2);
             view.results()->toggleExpanded(QStringLiteral("autoeuro|ae-1"));
             // The same key as three lines up: the first toggle added the offer and this one takes
             // it out, with its quantity of 2 and its row open.
             view.toggleCart(QStringLiteral("autoeuro|ae-1"));
         }},
        {QStringLiteral("cart-over-stock"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // A quantity typed above the offer's stock: said beside it, not refused.
             co_await showResults(view, suppliers);
             view.toggleCart(QStringLiteral("autopiter|ap-1"));
             const std::optional<SupplierOffer> item =
                 view.cart()->snapshot(QStringLiteral("autopiter|ap-1"));
             // Taken from the cart's own copy of the offer, so the entry stays above the stock if
             // the catalog changes: ap-1 has 22, so 25 is typed. An item without a known stock
             // counts as 1. The number is passed as text because it goes in the way a typed
             // quantity does.
             const qint64 stock = item && item->availableQuantity ? *item->availableQuantity : 1;
             view.cartPanel()->items()->enterQuantity(QStringLiteral("autopiter|ap-1"),
                                                      QString::number(stock + 3));
             view.setPanel(ContentView::AppPanel::Cart);
         }},
        {QStringLiteral("cart-checking"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // One item, so that the button's text shows in landscape too.
             suppliers.freshness = Answers::never;
             co_await showResults(view, suppliers);
             view.toggleCart(QStringLiteral("autoeuro|ae-1"));
             view.setPanel(ContentView::AppPanel::Cart);
             // Not awaited, as the check stays open while freshness is never. The search above is
             // not affected, because it goes by answers and not by freshness.
             view.cartPanel()->startCartCheck();
         }},
        {QStringLiteral("supplier-outcomes"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             suppliers.answers = Answers::portalRefused;
             co_await searchFor(view, QStringLiteral("OC90"));
         }},
        {QStringLiteral("supplier-outcome-sheet"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             suppliers.answers = Answers::portalRefused;
             co_await searchFor(view, QStringLiteral("OC90"));
             // Outcomes are opened by position, 2 for the portal here and 0 for AutoEuro in the
             // next scene, and only after the search has ended, when they are known.
             view.field()->outcomes()->open(2);
             view.setPanel(ContentView::AppPanel::SupplierOutcome);
         }},
        {QStringLiteral("supplier-outcome-in-part"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             suppliers.answers = Answers::firstSupplierInPart;
             co_await searchFor(view, QStringLiteral("OC90"));
             view.field()->outcomes()->open(0);
             view.setPanel(ContentView::AppPanel::SupplierOutcome);
         }},
        {QStringLiteral("recent-searches"),
         [](ContentView& view, CannedSuppliers&) -> QCoro::Task<> {
             co_await searchFor(view, QStringLiteral("W712/75"));
             co_await searchFor(view, QStringLiteral("LX1566"));
             co_await searchFor(view, QStringLiteral("OC90"));
             // The three searches are awaited one after another, so they are remembered in this
             // order. The field is then emptied and focused to bring up the list of them.
             view.field()->setQuery(QString());
             view.field()->setFocused(true);
         }},
        {QStringLiteral("saved-offer"),
         [](ContentView& view, CannedSuppliers&) -> QCoro::Task<> {
             keepEarlierSearch(*view.savedResults());
             co_return;
         }},
        {QStringLiteral("saved-results"),
         [](ContentView& view, CannedSuppliers&) -> QCoro::Task<> {
             keepEarlierSearch(*view.savedResults());
             view.savedResults()->show();
             co_return;
         }},
        {QStringLiteral("settings-first"),
         [](ContentView& view, CannedSuppliers&) -> QCoro::Task<> {
             // As after installing: every supplier off, nothing stored.
             for (const SupplierTableEntry& supplier : SupplierTable::all())
                 (void)view.settings()->preferences()->setEnabled(supplier.kind, false);
             // The suppliers are switched off first, so that the statuses read here already
             // reflect it.
             co_await openSettings(view);
         }},
        {QStringLiteral("settings-saved"),
         [](ContentView& view, CannedSuppliers&) -> QCoro::Task<> {
             co_await openSettings(view);
             SupplierSettings& settings = *view.settings();
             settings.setInput(CredentialAccounts::autoEuroAPIKey(), QStringLiteral("3f9c1e7a-demo"));
             // The typed values must be in place before save is called. Each save is awaited
             // before the next supplier is filled in, and Autopiter needs two accounts where
             // AutoEuro needs one.
             co_await settings.save(SupplierKind::autoEuro);
             settings.setInput(CredentialAccounts::autopiterUserID(), QStringLiteral("104211"));
             settings.setInput(CredentialAccounts::autopiterPassword(), QStringLiteral("demo-password"));
             co_await settings.save(SupplierKind::autopiter);
         }},
        {QStringLiteral("settings-failed"),
         [](ContentView& view, CannedSuppliers& suppliers) -> QCoro::Task<> {
             // Set before the sheet opens, so that reading the statuses is refused as well as the
             // save. Nothing sets it back, so a later scene needs its own suppliers object.
             suppliers.credentials.refuse = true;
             co_await openSettings(view);
             SupplierSettings& settings = *view.settings();
             settings.setInput(CredentialAccounts::autopiterUserID(), QStringLiteral("104211"));
             settings.setInput(CredentialAccounts::autopiterPassword(), QStringLiteral("demo-password"));
             co_await settings.save(SupplierKind::autopiter);
         }},
    };
    return scenes;
}

} // namespace ScreenshotScenes
