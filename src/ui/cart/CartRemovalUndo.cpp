#include "ui/cart/CartRemovalUndo.h"

#include <utility>

CartRemovalUndo::CartRemovalUndo(CartStore* cart, QObject* parent)
    : QObject(parent)
    , m_cart(cart)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultDurationMs);
    connect(&m_timer, &QTimer::timeout, this, &CartRemovalUndo::dismiss);
}

QString CartRemovalUndo::text() const
{
    if (!m_removed)
        return {};
    // Named as the cart's entry was: brand and article.
    return QStringLiteral("Убрано из корзины: ") + m_removed->snapshot.brand + QStringLiteral(" · ") +
           m_removed->snapshot.article;
}

bool CartRemovalUndo::remove(const QString& id, const QList<SupplierOffer>& currentOffers)
{
    std::optional<CartStore::RemovedItem> removed = m_cart->removable(id);
    if (!removed)
        return true;
    const bool stored = m_cart->toggleCart(id, currentOffers);
    // Only a removal that was stored is offered back: after a refused write the cart shows what the store
    // holds, and a restore would meet the same refusal.
    if (!stored || m_cart->contains(id))
        return stored;
    m_removed = std::move(removed);
    m_timer.start();
    Q_EMIT changed();
    return stored;
}

bool CartRemovalUndo::undo()
{
    if (!m_removed)
        return false;
    const CartStore::RemovedItem item = *std::exchange(m_removed, std::nullopt);
    m_timer.stop();
    Q_EMIT changed();
    return m_cart->restore(item);
}

void CartRemovalUndo::dismiss()
{
    m_timer.stop();
    if (!m_removed)
        return;
    m_removed.reset();
    Q_EMIT changed();
}
