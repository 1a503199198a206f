/*
 * Answers the cart sheet's questions from the cart at the moment of each call; only the entries
 * model is kept here. Both cart signals go out again as the one changed signal, on which QML reads
 * the bound properties anew. The supplier calls are held from construction until a check is
 * started with them.
 */
#include "ui/cart/CartPanelState.h"

#include "cart/CartOrder.h"
#include "cart/CartStore.h"
#include "ui/cart/CartItemsModel.h"

CartPanelState::CartPanelState(CartStore* cart, CartCheckSuppliers calls, QObject* parent)
    : QObject(parent)
    , m_cart(cart)
    , m_calls(std::move(calls))
{
    connect(cart, &CartStore::cartChanged, this, &CartPanelState::changed);
    connect(cart, &CartStore::isCheckingCartChanged, this, &CartPanelState::changed);
}

CartItemsModel* CartPanelState::items() const
{
    // The getter is const, so the pointer is mutable and the const is cast away to make this
    // object the model's parent, which deletes it. Later calls return the same model, as a
    // CONSTANT property must.
    if (!m_items)
        m_items = new CartItemsModel(m_cart, const_cast<CartPanelState*>(this));
    return m_items;
}

bool CartPanelState::isEmpty() const
{
    return m_cart->isEmpty();
}

bool CartPanelState::canCheck() const
{
    return !m_cart->isEmpty() && !m_cart->isCheckingCart();
}

QString CartPanelState::checkButtonText() const
{
    return m_cart->isCheckingCart() ? QStringLiteral("Проверяем актуальность…")
                                    : QStringLiteral("Проверить актуальность");
}

QStringList CartPanelState::totalTexts() const
{
    return CartOrder::of(*m_cart).totalTexts();
}

QString CartPanelState::emptyHint(bool landscape)
{
    // A no-break space keeps the portrait button's name on one line.
    return landscape ? QStringLiteral("Нажмите значок корзины в конце строки результата, чтобы добавить "
                                      "предложение.")
                     : QStringLiteral("Откройте строку результата и нажмите «В\u00A0корзину», чтобы "
                                      "добавить предложение.");
}

QString CartPanelState::orderText() const
{
    return CartOrder::of(*m_cart).text();
}

bool CartPanelState::startCartCheck()
{
    // The returned task is let go: the check finishes by itself and stops if the cart goes away.
    return CartFreshnessCheck::startCartCheck(*m_cart, m_calls).has_value();
}
