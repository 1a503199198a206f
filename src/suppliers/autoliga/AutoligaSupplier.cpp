/*
 * Passes searches straight to the provider, and for a freshness check assembles the two callbacks
 * it works with, a repeated search and an origin lookup.
 */
#include "suppliers/autoliga/AutoligaSupplier.h"

#include "suppliers/autoliga/AutoligaFreshness.h"
#include "suppliers/autoliga/AutoligaProvider.h"

AutoligaSupplier::AutoligaSupplier(const AutoligaProvider& provider, const AutoligaPortalSearchContext* origins)
    : m_provider(provider)
    , m_origins(origins)
{}

QCoro::Task<QList<SupplierOffer>> AutoligaSupplier::search(QString article, QFuture<QString> brandHint)
{
    return m_provider.search(std::move(article), std::move(brandHint));
}

QCoro::Task<std::optional<QString>> AutoligaSupplier::checkFreshness(SupplierOffer row, CartQuantity quantity)
{
    // The lambda captures a copy of this pointer rather than the supplier itself, so the callback
    // needs the provider alive but not this object.
    const AutoligaProvider* const provider = &m_provider;
    AutoligaFreshness::Requests requests;
    requests.search = [provider](QString article, QString brand) {
        return provider->search(std::move(article), std::move(brand));
    };
    // Without origins the callback is still set, and answers nothing for any argument.
    if (m_origins)
        requests.origin = AutoligaFreshness::originsFrom(*m_origins);
    else
        requests.origin = [](QString) { return std::optional<AutoligaPortalSearchContext::Origin>(); };
    return AutoligaFreshness::check(std::move(requests), std::move(row), std::move(quantity));
}
