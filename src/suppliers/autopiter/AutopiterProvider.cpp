#include "suppliers/autopiter/AutopiterProvider.h"

#include "model/Currency.h"
#include "model/Decimal.h"
#include "model/OfferDeduplication.h"
#include "model/PartialOffersError.h"
#include "model/TextNormalization.h"
#include "suppliers/FanOut.h"
#include "suppliers/ReadOffThread.h"
#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterReader.h"

AutopiterProvider::AutopiterProvider(AutopiterClient& client, Clock clock)
    : m_client(client)
    , m_clock(std::move(clock))
{}

QCoro::Task<QList<SupplierOffer>> AutopiterProvider::search(QString article)
{
    const QString number = TextNormalization::trimmedUpper(article);
    if (number.isEmpty())
        co_return {};
    // Taken before the first suspension: nothing below touches the provider or its client again.
    const AutopiterClient::RequestContext context = m_client.requestContext();
    const Clock clock = m_clock;

    const QList<AutopiterCatalogItem> catalog = co_await AutopiterClient::findCatalogItems(context, number);
    if (catalog.isEmpty())
        co_return {};
    const QList<AutopiterCatalogItem> chosen = chooseArticles(catalog, number);

    QList<qint64> articleIDs;
    articleIDs.reserve(chosen.size());
    for (const AutopiterCatalogItem& item : chosen)
        articleIDs.append(item.articleID);
    const auto pricesOfArticle = [context, clock](qint64 articleID) {
        return articlePrices(context, clock, articleID);
    };
    const auto articleLabel = [](qint64 articleID) {
        return supplier().displayName + QStringLiteral(" · ArticleId ") + QString::number(articleID);
    };
    QCoro::Task<FanOut::Joined<QList<SupplierOffer>>> fanOut =
        FanOut::all(articleIDs, pricesOfArticle, articleLabel);
    FanOut::Joined<QList<SupplierOffer>> joined = co_await fanOut;

    // Cross-references make the price lists of related articles overlap: the first copy wins. Done on a
    // worker: thousands of offers, and nothing of this thread is needed.
    QList<SupplierOffer> offers =
        co_await readOffThread(OfferDeduplication::joinedWithoutRepeats, std::move(joined.values));
    if (joined.failures > 0) {
        // The first lost article's failure, with its own words, for the supplier's full error.
        QString firstFailure = describeFailure(joined.firstFailure);
        if (const QString detail = failureDetail(joined.firstFailure); !detail.isEmpty())
            firstFailure += QStringLiteral(" — ") + detail;
        throw PartialOffersError(std::move(offers), missingPricesText(joined.failures, joined.items),
                                 std::move(firstFailure));
    }
    co_return offers;
}

QString AutopiterProvider::missingPricesText(qsizetype failed, qsizetype chosen)
{
    return PartialOffersError::lostText(QStringLiteral("цены"), failed, chosen, QStringLiteral("артикула"),
                                        QStringLiteral("артикулов"));
}

QCoro::Task<QList<SupplierOffer>> AutopiterProvider::articlePrices(AutopiterClient::RequestContext context,
                                                                   Clock clock, qint64 articleID)
{
    // Made on the worker that reads the answer, from values only; the clock is read there too, once per
    // answer, as the answer is in.
    const auto convert = [clock = std::move(clock)](QList<AutopiterPriceItem> items) {
        const double updatedAt = clock();
        QList<SupplierOffer> offers;
        offers.reserve(items.size());
        for (const AutopiterPriceItem& item : std::as_const(items)) {
            // The cart stores a price as a JSON number: one that a double does not hold exactly would come
            // back as another price, and one beyond a double's range would leave a cart that cannot be
            // saved.
            if (item.salePrice.survivesDouble())
                offers.append(makeOffer(item, updatedAt));
        }
        return offers;
    };
    co_return co_await AutopiterClient::getPriceOffers(std::move(context), articleID, searchCross, convert);
}

QList<AutopiterCatalogItem> AutopiterProvider::chooseArticles(const QList<AutopiterCatalogItem>& catalog,
                                                              const QString& article)
{
    const QString key = TextNormalization::articleKey(article);
    QList<AutopiterCatalogItem> matching;
    for (const AutopiterCatalogItem& item : catalog) {
        if (TextNormalization::articleKey(item.number) == key)
            matching.append(item);
    }
    // The service found these for the number, even if it writes none of them the same way.
    return matching.isEmpty() ? catalog : matching;
}

SupplierOffer AutopiterProvider::makeOffer(const AutopiterPriceItem& item, double updatedAt)
{
    const SupplierTableEntry& identity = supplier();
    SupplierOffer offer;
    offer.supplierID = identity.id;
    offer.supplierName = identity.displayName;
    offer.supplierOfferKey = item.detailUID;
    offer.brand = item.catalogName;
    offer.article = item.number;
    offer.name = item.name;
    offer.price = item.salePrice;
    offer.currency = Currency::normalized(item.currency);
    offer.availableQuantity = item.availableQuantity;
    offer.minimumQuantity = item.minimumQuantity;
    offer.warehouse = item.region;
    if (item.daysSupply)
        offer.deliveryDescription = QString::number(*item.daysSupply) + QStringLiteral(" дн.");
    offer.deliveryDate = item.deliveryDate;
    // A share of successful orders outside 0…100 is no share at all: better no risk than a made-up one.
    const Decimal hundred = Decimal::fromInteger(100);
    if (item.successfulOrdersPercent && !item.successfulOrdersPercent->isNegative() &&
        *item.successfulOrdersPercent <= hundred)
        offer.rejectRate = hundred - *item.successfulOrdersPercent;
    offer.updatedAt = updatedAt;
    return offer;
}

const SupplierTableEntry& AutopiterProvider::supplier()
{
    return SupplierTable::entry(SupplierKind::autopiter);
}
