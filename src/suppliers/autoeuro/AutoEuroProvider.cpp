/*
 * Finds an article's offers across AutoEuro's brands and maps them to SupplierOffer. search()
 * looks up the brands and the delivery point side by side, runs brandOffers() for the brands with
 * that point's key, then joins the lists. brandOffers() gives the client a conversion that applies
 * makeOffer() to the records on the worker that read them.
 */
#include "suppliers/autoeuro/AutoEuroProvider.h"

#include "model/Decimal.h"
#include "model/OfferDeduplication.h"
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
    // An article that normalizes to nothing returns an empty list before any request is made or
    // the key is needed.
    const QString code = TextNormalization::trimmedUpper(article);
    if (code.isEmpty())
        co_return {};
    // Taken before the first suspension: nothing below touches the provider or its client again.
    const AutoEuroClient::Call call = m_client.call();
    const Clock clock = m_clock;

    // Both requests are under way once these lines have run.
    CancellationToken deliveryCancellation;
    // QCoro tasks start when they are called, not when they are awaited, so the two lookups
    // overlap and the co_awaits below collect their results.
    QCoro::Task<QList<AutoEuroBrand>> brandsRequest = AutoEuroClient::searchBrands(call, code);
    QCoro::Task<AutoEuroDelivery> deliveryRequest =
        AutoEuroClient::chelyabinskDelivery(call, &deliveryCancellation);

    QList<AutoEuroBrand> brands;
    // Holds the failure until the handler is left, because C++ does not allow co_await inside a
    // catch block and the delivery request has yet to be awaited.
    std::exception_ptr brandsFailure;
    try {
        brands = co_await brandsRequest;
    } catch (...) {
        brandsFailure = std::current_exception();
    }
    if (brandsFailure) {
        // Nothing of ours may outlive the search: the delivery request is stopped and waited for.
        deliveryCancellation.cancel();
        try {
            co_await deliveryRequest;
        } catch (...) { // its outcome no longer matters
        }
        std::rethrow_exception(brandsFailure);
    }
    // Awaited before the empty-list check, so the request has ended before the search returns. It
    // also means that a failed delivery lookup fails the search even when no brand was found.
    const AutoEuroDelivery delivery = co_await deliveryRequest;
    if (brands.isEmpty())
        co_return {};

    const QString deliveryKey = delivery.deliveryKey;
    const auto offersOfBrand = [call, clock, deliveryKey](AutoEuroBrand brand) {
        // The lambda is not a coroutine: brandOffers copies the arguments into its own frame, so
        // the request does not depend on the lambda's captures once this returns.
        return brandOffers(call, clock, std::move(brand), deliveryKey);
    };
    const auto brandLabel = [](const AutoEuroBrand& brand) {
        return supplierName() + QStringLiteral(" · бренд ") + brand.brand;
    };
    QCoro::Task<FanOut::Joined<QList<SupplierOffer>>> fanOut = FanOut::all(brands, offersOfBrand, brandLabel);
    FanOut::Joined<QList<SupplierOffer>> joined = co_await fanOut;

    // Joined and deduplicated on a worker: thousands of offers, and nothing of this thread is needed.
    co_return co_await readOffThread(OfferDeduplication::joinedWithoutRepeats, std::move(joined.values));
}

QCoro::Task<QList<SupplierOffer>> AutoEuroProvider::brandOffers(AutoEuroClient::Call call, Clock clock,
                                                                AutoEuroBrand brand, QString deliveryKey)
{
    // Made on the worker that reads the answer, from values only; the clock is read there too, once per
    // answer, as the answer is in.
    const QString name = supplierName();
    const auto convert = [name, clock = std::move(clock)](QList<AutoEuroOffer> offers) {
        const double updatedAt = clock();
        QList<SupplierOffer> converted;
        converted.reserve(offers.size());
        // A record that makeOffer turns down is left out without an error: ten records, two of
        // them without a price, give eight offers. as_const keeps the loop from detaching the
        // list.
        for (const AutoEuroOffer& offer : std::as_const(offers)) {
            if (auto supplierOffer = makeOffer(offer, name, updatedAt))
                converted.append(std::move(*supplierOffer));
        }
        return converted;
    };
    // The code sent is the one in the brand's record, not the article text that was searched for.
    co_return co_await AutoEuroClient::searchOffers(std::move(call), brand.brand, brand.code, deliveryKey,
                                                    convert);
}

QString AutoEuroProvider::supplierName()
{
    return SupplierTable::entry(SupplierKind::autoEuro).displayName;
}

QCoro::Task<void> AutoEuroProvider::checkConnection()
{
    // The delivery point is discarded; returning without an exception is the positive result.
    co_await m_client.chelyabinskDelivery();
}

std::optional<SupplierOffer> AutoEuroProvider::makeOffer(const AutoEuroOffer& offer,
                                                         const QString& supplierName, double updatedAt)
{
    if (!offer.offerKey || !offer.price)
        return std::nullopt;
    const QString key = offer.offerKey->trimmed();
    // The conversion can fail, and a price that has no Decimal form drops the offer just as a
    // missing one does.
    const std::optional<Decimal> price = Decimal::fromDouble(offer.price->value);
    if (key.isEmpty() || !price)
        return std::nullopt;

    SupplierOffer result;
    result.supplierID = SupplierTable::entry(SupplierKind::autoEuro).id;
    result.supplierName = supplierName;
    result.supplierOfferKey = key;
    result.brand = offer.brand.value_or(QString());
    result.article = offer.code.value_or(QString());
    result.name = offer.name.value_or(QString());
    result.price = *price;
    // RUB stands in for an absent currency; an empty string from the API is kept as it is.
    result.currency = offer.currency.value_or(QStringLiteral("RUB"));
    // From here on, an absent value leaves the field at its default, so an unknown quantity is not
    // written as 0.
    if (offer.amount)
        result.availableQuantity = offer.amount->value;
    if (offer.packing)
        result.packageQuantity = offer.packing->value;
    result.warehouse = offer.warehouseName;
    if (offer.deliveryTime)
        result.deliveryDescription = offer.deliveryTime->value;
    // Unlike the price, a rate that cannot be converted leaves this field empty and the offer
    // stays.
    if (offer.rejects)
        result.rejectRate = Decimal::fromDouble(offer.rejects->value);
    // 0 means not returnable and any other number returnable; without the flag the field is not
    // set.
    if (offer.returnFlag)
        result.isReturnable = offer.returnFlag->value != 0;
    result.updatedAt = updatedAt;
    return result;
}
