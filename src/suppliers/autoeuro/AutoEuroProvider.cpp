/*
 * Finds the offers for one article: the brand list and the delivery point are requested side by
 * side, then one request per brand goes through a fan-out, and the joined result is freed of
 * repeats. A converter built from plain values turns a brand's answer into SupplierOffer records,
 * with one clock reading and one cache of delivery dates per answer. Offers without a usable key
 * or price are counted and logged, while failed brands turn the result into a PartialOffersError
 * that carries the rest.
 */
#include "suppliers/autoeuro/AutoEuroProvider.h"

#include "model/Currency.h"
#include "model/Decimal.h"
#include "model/OfferDeduplication.h"
#include "model/PartialOffersError.h"
#include "model/PerformanceLog.h"
#include "model/SupplierTable.h"
#include "model/TextNormalization.h"
#include "suppliers/CancellationToken.h"
#include "suppliers/FanOut.h"
#include "suppliers/ReadOffThread.h"
#include "suppliers/autoeuro/AutoEuroClient.h"

#include <exception>

AutoEuroProvider::AutoEuroProvider(AutoEuroClient& client, Clock clock)
    : m_client(client)
    , m_clock(std::move(clock))
{}

QCoro::Task<QList<SupplierOffer>> AutoEuroProvider::search(QString article)
{
    // A blank article ends with an empty list before a request is made.
    const QString code = TextNormalization::trimmedUpper(article);
    if (code.isEmpty())
        co_return {};
    // Taken before the first suspension: nothing below touches the provider or its client again.
    const AutoEuroClient::RequestContext context = m_client.requestContext();
    const Clock clock = m_clock;

    // Both requests are under way once these lines have run.
    CancellationToken deliveryCancellation;
    QCoro::Task<QList<AutoEuroBrand>> brandsRequest = AutoEuroClient::searchBrands(context, code);
    // The request holds the address of the local token, so the token is declared first, and both
    // the failing and the normal path below wait for the request before they leave.
    QCoro::Task<AutoEuroDelivery> deliveryRequest =
        AutoEuroClient::chelyabinskDelivery(context, &deliveryCancellation);

    QList<AutoEuroBrand> brands;
    // C++ forbids co_await inside a catch block, so the failure is kept here and the waiting is
    // done after the handler.
    std::exception_ptr brandsFailure;
    try {
        brands = co_await brandsRequest;
    } catch (...) {
        brandsFailure = std::current_exception();
    }
    if (brandsFailure) {
        // Nothing of ours may outlive the search: the delivery request is stopped and waited for.
        deliveryCancellation.cancel();
        // The cancelled request may well end by throwing; swallowing that keeps the brand list's
        // failure as the one the caller sees.
        try {
            co_await deliveryRequest;
        } catch (...) { // its outcome no longer matters
        }
        std::rethrow_exception(brandsFailure);
    }
    // Awaited before the empty-list check, so a failed delivery point fails the search even when
    // no brand carries the article.
    const AutoEuroDelivery delivery = co_await deliveryRequest;
    if (brands.isEmpty())
        co_return {};

    // The captures are copied into the parameters of a static coroutine, so a brand's request
    // depends neither on this lambda nor on the provider.
    const auto offersOfBrand = [context, clock, delivery](AutoEuroBrand brand) {
        return brandOffers(context, clock, std::move(brand), delivery);
    };
    const auto brandLabel = [](const AutoEuroBrand& brand) {
        return supplierName() + QStringLiteral(" · бренд ") + brand.brand;
    };
    QCoro::Task<FanOut::Joined<QList<SupplierOffer>>> fanOut = FanOut::all(brands, offersOfBrand, brandLabel);
    FanOut::Joined<QList<SupplierOffer>> joined = co_await fanOut;

    // Joined and deduplicated on a worker: thousands of offers, and nothing of this thread is needed.
    QList<SupplierOffer> offers =
        co_await readOffThread(OfferDeduplication::joinedWithoutRepeats, std::move(joined.values));
    // Checked after the join, so the partial list is free of repeats too. With 1 failure among 2
    // brands the exception carries the other brand's offers and the text for 1 of 2.
    if (joined.failures > 0) {
        throw PartialOffersError(std::move(offers), missingBrandsText(joined.failures, joined.items),
                                 describeFailure(joined.firstFailure));
    }
    co_return offers;
}

QString AutoEuroProvider::missingBrandsText(qsizetype failed, qsizetype asked)
{
    return PartialOffersError::lostText(QStringLiteral("предложения"), failed, asked,
                                        QStringLiteral("бренда"), QStringLiteral("брендов"));
}

// Parameters are taken by value because the coroutine still uses them after it suspends, when a
// caller's temporaries may be gone.
QCoro::Task<QList<SupplierOffer>> AutoEuroProvider::brandOffers(AutoEuroClient::RequestContext context,
                                                                Clock clock, AutoEuroBrand brand,
                                                                AutoEuroDelivery delivery)
{
    // Made on the worker that reads the answer, from values only; the clock is read there too, once per
    // answer, as the answer is in.
    const QString name = supplierName();
    const int hoursFromMoscow = delivery.hoursFromMoscow().value_or(DeliveryDate::chelyabinskHoursFromMoscow);
    const auto convert = [name, clock = std::move(clock), hoursFromMoscow](QList<AutoEuroOffer> offers) {
        const double updatedAt = clock();
        // Made inside the call, so the cache belongs to a single answer and is not shared between
        // workers converting different brands.
        DeliveryReadings deliveries(hoursFromMoscow);
        AutoEuroClient::ConvertedOffers converted;
        converted.offers.reserve(offers.size());
        for (const AutoEuroOffer& offer : std::as_const(offers)) {
            if (auto supplierOffer = makeOffer(offer, name, updatedAt, deliveries))
                converted.offers.append(std::move(*supplierOffer));
            else
                ++converted.dropped;
        }
        return converted;
    };
    // The brand's texts are not moved out here, as the log line after the wait names the brand
    // again.
    AutoEuroClient::ConvertedOffers converted = co_await AutoEuroClient::searchOffers(
        std::move(context), brand.brand, brand.code, delivery.deliveryKey, convert);
    // Dropped offers are no failure: the brand still returns what could be converted, and one line
    // gives their number.
    if (converted.dropped > 0) {
        PerformanceLog::append(QStringLiteral("⚠️ ") + name + QStringLiteral(" · бренд ") + brand.brand +
                               QStringLiteral(": пропущено предложений без ключа или цены: ") +
                               QString::number(converted.dropped));
    }
    co_return std::move(converted.offers);
}

QString AutoEuroProvider::supplierName()
{
    return SupplierTable::entry(SupplierKind::autoEuro).displayName;
}

AutoEuroProvider::Delivery AutoEuroProvider::delivery(const AutoEuroOffer& offer, int hoursFromMoscow)
{
    if (!offer.deliveryTime)
        return {};
    // The same shift is used to read the text and to spell it, so the point's own clock time is
    // kept: "2027-01-05 09:00" becomes "5 янв., 09:00" plus its instant. Text that is no date-time
    // passes through unchanged, without a date.
    if (const std::optional<double> date = DeliveryDate::instant(offer.deliveryTime->value, hoursFromMoscow))
        return {DeliveryDate::description(*date, hoursFromMoscow), date};
    return {offer.deliveryTime->value, std::nullopt};
}

AutoEuroProvider::Delivery AutoEuroProvider::DeliveryReadings::of(const AutoEuroOffer& offer)
{
    if (!offer.deliveryTime)
        return {};
    const QString& text = offer.deliveryTime->value;
    // The raw text alone is enough as the key because the shift is fixed for the life of the
    // object. Texts that gave no date are stored as well, so they are not parsed again either.
    if (const auto read = m_read.constFind(text); read != m_read.cend())
        return *read;
    // The function needs its qualified name, since the local being declared already hides it in
    // its own initialiser.
    Delivery delivery = AutoEuroProvider::delivery(offer, m_hoursFromMoscow);
    m_read.insert(text, delivery);
    return delivery;
}

std::optional<SupplierOffer> AutoEuroProvider::makeOffer(const AutoEuroOffer& offer,
                                                         const QString& supplierName, double updatedAt,
                                                         int hoursFromMoscow)
{
    // The cache lasts for this one offer; converting a whole answer goes through the other
    // overload, which shares it between offers.
    DeliveryReadings deliveries(hoursFromMoscow);
    return makeOffer(offer, supplierName, updatedAt, deliveries);
}

std::optional<SupplierOffer> AutoEuroProvider::makeOffer(const AutoEuroOffer& offer,
                                                         const QString& supplierName, double updatedAt,
                                                         DeliveryReadings& deliveries)
{
    if (!offer.offerKey || !offer.price)
        return std::nullopt;
    const QString key = offer.offerKey->trimmed();
    // A price that Decimal cannot take drops the offer just as a missing one does.
    const std::optional<Decimal> price = Decimal::fromDouble(offer.price->value);
    if (key.isEmpty() || !price)
        return std::nullopt;

    SupplierOffer result;
    result.supplierID = SupplierTable::entry(SupplierKind::autoEuro).id;
    result.supplierName = supplierName;
    result.supplierOfferKey = key;
    // A missing brand, code or name does not drop the offer; it becomes an empty text.
    result.brand = offer.brand.value_or(QString());
    result.article = offer.code.value_or(QString());
    result.name = offer.name.value_or(QString());
    result.price = *price;
    // An answer that names no currency is taken to be in roubles.
    result.currency = offer.currency ? Currency::normalized(*offer.currency) : QString(Currency::rouble);
    // This and the other optional fields are written when the service stated a value; otherwise
    // the default of SupplierOffer stands, and no 0 is made up.
    if (offer.amount)
        result.availableQuantity = offer.amount->value;
    if (offer.packing)
        result.packageQuantity = offer.packing->value;
    result.warehouse = offer.warehouseName;
    Delivery delivery = deliveries.of(offer);
    result.deliveryDescription = std::move(delivery.description);
    result.deliveryDate = delivery.date;
    if (offer.rejects)
        result.rejectRate = Decimal::fromDouble(offer.rejects->value);
    // Any non-zero flag means returnable: 1 gives true, 0 gives false, and a missing flag leaves
    // the field as it was.
    if (offer.returnFlag)
        result.isReturnable = offer.returnFlag->value != 0;
    result.updatedAt = updatedAt;
    return result;
}
