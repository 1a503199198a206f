/*
 * Adapts the common supplier interface to one AutoEuro client held by reference: searches run
 * through a provider made for each call, while freshness checks, preconnecting and dropping the
 * cached API key work on the client directly.
 */
#include "suppliers/autoeuro/AutoEuroSupplier.h"

#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroFreshness.h"
#include "suppliers/autoeuro/AutoEuroProvider.h"

namespace {

// The provider lives in this frame for as long as its search runs; the client outlives it.
QCoro::Task<QList<SupplierOffer>> searchWith(AutoEuroClient* client, QString article)
{
    AutoEuroProvider provider(*client);
    // Awaiting here keeps the provider alive until the search ends; returning its task directly
    // would destroy the provider first.
    co_return co_await provider.search(std::move(article));
}

} // namespace

AutoEuroSupplier::AutoEuroSupplier(AutoEuroClient& client)
    : m_client(client)
{}

QCoro::Task<QList<SupplierOffer>> AutoEuroSupplier::search(QString article, QFuture<QString>)
{
    return searchWith(&m_client, std::move(article));
}

QCoro::Task<std::optional<QString>> AutoEuroSupplier::checkFreshness(SupplierOffer row, CartQuantity quantity)
{
    return AutoEuroFreshness::check(AutoEuroFreshness::over(m_client), std::move(row), std::move(quantity));
}

void AutoEuroSupplier::preconnect()
{
    m_client.preconnect();
}

void AutoEuroSupplier::credentialsSaved()
{
    m_client.resetCachedAPIKey();
}
