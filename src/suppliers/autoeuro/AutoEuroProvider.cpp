#include "suppliers/autoeuro/AutoEuroProvider.h"

#include "model/Decimal.h"
#include "model/KorvalaError.h"
#include "model/OfferDeduplication.h"
#include "model/PerformanceLog.h"
#include "model/TextNormalization.h"
#include "suppliers/CancellationToken.h"
#include "suppliers/autoeuro/AutoEuroClient.h"

#include <exception>
#include <memory>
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

    // Each child appends its brand's outcome to a list it shares, when it ends, so the lists stand in the
    // order the brands' answers finished; nothing of a child points into this frame.
    auto outcomes = std::make_shared<QList<BrandOutcome>>();
    std::vector<QCoro::Task<>> children;
    children.reserve(std::size_t(brands.size()));
    for (const AutoEuroBrand& brand : brands)
        children.push_back(brandOffers(&m_client, m_clock, brand, delivery.deliveryKey, outcomes));
    for (QCoro::Task<>& child : children)
        co_await child;

    QList<SupplierOffer> finished;
    std::exception_ptr firstFailure;
    qsizetype failures = 0;
    for (BrandOutcome& outcome : *outcomes) {
        if (outcome.failure) {
            ++failures;
            if (!firstFailure)
                firstFailure = outcome.failure;
            PerformanceLog::append(QStringLiteral("⚠️ ") + SupplierDescriptor::autoEuro().displayName +
                                   QStringLiteral(" · бренд ") + outcome.brand + QStringLiteral(": ") +
                                   describeFailure(outcome.failure));
            continue;
        }
        finished.append(std::move(outcome.offers));
    }
    if (failures == outcomes->size())
        std::rethrow_exception(firstFailure);
    co_return OfferDeduplication::deduplicated(std::move(finished));
}

QCoro::Task<> AutoEuroProvider::brandOffers(AutoEuroClient* client, Clock clock, AutoEuroBrand brand,
                                            QString deliveryKey,
                                            std::shared_ptr<QList<BrandOutcome>> outcomes)
{
    BrandOutcome outcome;
    outcome.brand = brand.brand;
    try {
        const QList<AutoEuroOffer> offers =
            co_await client->searchItems(brand.brand, brand.code, deliveryKey);
        const QString supplierName = SupplierDescriptor::autoEuro().displayName;
        outcome.offers.reserve(offers.size());
        for (const AutoEuroOffer& offer : offers) {
            if (auto supplierOffer = makeOffer(offer, supplierName, clock()))
                outcome.offers.append(std::move(*supplierOffer));
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    outcomes->append(std::move(outcome));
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
