/*
 * Hands searches to the provider and session calls to the client, holding no state besides those
 * two. A freshness check gets the provider's search as a callback, so it decides itself when to
 * ask again.
 */
#include "suppliers/autopiter/AutopiterSupplier.h"

#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterFreshness.h"
#include "suppliers/autopiter/AutopiterProvider.h"

AutopiterSupplier::AutopiterSupplier(AutopiterProvider& provider, AutopiterClient* client)
    : m_provider(provider)
    , m_client(client)
{}

QCoro::Task<QList<SupplierOffer>> AutopiterSupplier::search(QString article, QFuture<QString>)
{
    return m_provider.search(std::move(article));
}

QCoro::Task<std::optional<QString>> AutopiterSupplier::checkFreshness(SupplierOffer row, CartQuantity quantity)
{
    // The lambda captures the provider's address instead of this, so its searches need only the
    // provider to be alive.
    AutopiterProvider* const provider = &m_provider;
    return AutopiterFreshness::check([provider](QString article) { return provider->search(std::move(article)); },
                                     std::move(row), std::move(quantity));
}

void AutopiterSupplier::preconnect()
{
    if (m_client)
        m_client->preconnect();
}

void AutopiterSupplier::credentialsSaved()
{
    if (m_client)
        m_client->forgetSession();
}
