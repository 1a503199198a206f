#include "suppliers/autoeuro/AutoEuroProvider.h"

#include "model/Decimal.h"
#include "model/OfferDeduplication.h"
#include "model/TextNormalization.h"
#include "suppliers/CancellationToken.h"
#include "suppliers/autoeuro/AutoEuroClient.h"

#include <exception>
#include <vector>

AutoEuroProvider::AutoEuroProvider(AutoEuroClient& client, Clock clock)
    : m_client(client)
    , m_clock(std::move(clock))
{}

QCoro::Task<QList<SupplierOffer>> AutoEuroProvider::search(QString article)
{
    const QString code = TextNormalization::trimmedUpper(article);
    if (code.isEmpty())
        co_return {};

    // Both requests are under way once these lines have run.
    CancellationToken deliveryCancellation;
    QCoro::Task<QList<AutoEuroBrand>> brandsRequest = m_client.searchBrands(code);
    QCoro::Task<AutoEuroDelivery> deliveryRequest = m_client.chelyabinskDelivery(&deliveryCancellation);

    QList<AutoEuroBrand> brands;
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
    const AutoEuroDelivery delivery = co_await deliveryRequest;
    if (brands.isEmpty())
        co_return {};

    // Each child appends its whole list when it ends, so the lists stand in the order the brands' answers
    // finished; the children are joined afterwards in any order.
    QList<SupplierOffer> finished;
    std::vector<QCoro::Task<>> children;
    children.reserve(std::size_t(brands.size()));
    for (const AutoEuroBrand& brand : brands)
        children.push_back(collectBrandOffers(brand, delivery.deliveryKey, finished));
    for (QCoro::Task<>& child : children)
        co_await child;
    co_return OfferDeduplication::deduplicated(finished);
}

QCoro::Task<> AutoEuroProvider::collectBrandOffers(AutoEuroBrand brand, QString deliveryKey,
                                                   QList<SupplierOffer>& finished)
{
    QList<AutoEuroOffer> offers;
    try {
        offers = co_await m_client.searchItems(brand.brand, brand.code, deliveryKey);
    } catch (...) {
        co_return; // one brand's failure loses only that brand's offers
    }
    const QString supplierName = descriptor().displayName;
    QList<SupplierOffer> converted;
    converted.reserve(offers.size());
    for (const AutoEuroOffer& offer : offers) {
        if (auto supplierOffer = makeOffer(offer, supplierName, m_clock()))
            converted.append(std::move(*supplierOffer));
    }
    finished.append(std::move(converted));
}

QCoro::Task<void> AutoEuroProvider::checkConnection()
{
    co_await m_client.chelyabinskDelivery();
}

std::optional<SupplierOffer> AutoEuroProvider::makeOffer(const AutoEuroOffer& offer,
                                                         const QString& supplierName, double updatedAt)
{
    if (!offer.offerKey || !offer.price)
        return std::nullopt;
    const QString key = offer.offerKey->trimmed();
    const std::optional<Decimal> price = Decimal::fromDouble(offer.price->value);
    if (key.isEmpty() || !price)
        return std::nullopt;

    SupplierOffer result;
    result.supplierID = SupplierDescriptor::autoEuro().id;
    result.supplierName = supplierName;
    result.supplierOfferKey = key;
    result.brand = offer.brand.value_or(QString());
    result.article = offer.code.value_or(QString());
    result.name = offer.name.value_or(QString());
    result.price = *price;
    result.currency = offer.currency.value_or(QStringLiteral("RUB"));
    if (offer.amount)
        result.availableQuantity = offer.amount->value;
    if (offer.packing)
        result.packageQuantity = offer.packing->value;
    result.warehouse = offer.warehouseName;
    if (offer.deliveryTime)
        result.deliveryDescription = offer.deliveryTime->value;
    if (offer.rejects)
        result.rejectRate = Decimal::fromDouble(offer.rejects->value);
    if (offer.returnFlag)
        result.isReturnable = offer.returnFlag->value != 0;
    result.updatedAt = updatedAt;
    return result;
}
