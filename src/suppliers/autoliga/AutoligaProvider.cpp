#include "suppliers/autoliga/AutoligaProvider.h"

#include "model/ReferenceTime.h"
#include "suppliers/autoliga/AutoligaOfferConverter.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"

#include <QCoroFuture>

AutoligaProvider::AutoligaProvider(AutoligaClient& client, KVPortalIDStabilityTracker& tracker,
                                   AutoligaPortalSearchContext& searchContext)
    : m_client(client)
    , m_tracker(tracker)
    , m_searchContext(searchContext)
{}

AutoligaProvider::SearchDependencies AutoligaProvider::searchDependencies() const
{
    return {m_client.requestContext(), &m_tracker, &m_searchContext};
}

QCoro::Task<QList<SupplierOffer>> AutoligaProvider::search(QString article, QString brand) const
{
    return run(searchDependencies(), std::move(article), QtFuture::makeReadyFuture(std::move(brand)));
}

QCoro::Task<QList<SupplierOffer>> AutoligaProvider::search(QString article, QFuture<QString> brand) const
{
    return run(searchDependencies(), std::move(article), std::move(brand));
}

QCoro::Task<QList<SupplierOffer>> AutoligaProvider::run(SearchDependencies dependencies, QString article,
                                                        QFuture<QString> brandHint)
{
    const AutoligaClient::Session session = co_await AutoligaClient::openSession(dependencies.requestContext);
    // Awaited as a plain future: a cancelled one has no result to hand out.
    co_await QFuture<void>(brandHint);
    const QString brand = brandHint.resultCount() > 0 ? brandHint.result() : QString();

    // Converted on the worker that reads the answer, from values only; the time stamp is taken there too,
    // as the answer is in.
    const auto convert = [article, brand](QList<AutoligaPortalRow> rows) {
        QList<SupplierOffer> offers = AutoligaOfferConverter::makeOffers(rows, ReferenceTime::now());
        for (SupplierOffer& offer : offers) {
            offer.portalQueryArticle = article;
            offer.portalQueryBrand = brand;
        }
        return offers;
    };
    AutoligaClient::ConvertedAnswer answer = co_await AutoligaClient::searchOffers(
        dependencies.requestContext, session, article.trimmed(), brand, convert);
    QList<SupplierOffer> offers = std::move(answer.offers);
    // The tracker sees the answer before the context records its offers.
    dependencies.tracker->record(std::move(answer.identities), article + u'|' + brand);
    dependencies.origins->record(offers, article, brand);
    co_return offers;
}
