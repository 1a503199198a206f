#pragma once

#include "cart/CartFreshnessCheck.h"

#include <QObject>
#include <QString>
#include <QStringList>

class CartItemsModel;
class CartStore;
Q_MOC_INCLUDE("ui/cart/CartItemsModel.h")

// The cart sheet's state beyond its entries: the check button's text and whether it can be pressed, and
// the start of a freshness check with the supplier calls the screen was given. A check belongs to the
// cart, not to the sheet: closing the sheet leaves it running.
class CartPanelState : public QObject {
    Q_OBJECT
    Q_PROPERTY(CartItemsModel* items READ items CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY changed)
    Q_PROPERTY(QString checkButtonText READ checkButtonText NOTIFY changed)
    // "Итого: 251.00 RUB", one per currency of the cart; none while it is empty.
    Q_PROPERTY(QStringList totalTexts READ totalTexts NOTIFY changed)

public:
    // The cart must outlive this object or be its parent; so must whatever the calls capture.
    CartPanelState(CartStore* cart, CartCheckSuppliers calls, QObject* parent = nullptr);

    // Made on first use: a sheet that was never opened keeps no entries of a long cart.
    [[nodiscard]] CartItemsModel* items() const;
    [[nodiscard]] bool isEmpty() const;
    // Off while the cart is empty or a check runs.
    [[nodiscard]] bool canCheck() const;
    [[nodiscard]] QString checkButtonText() const;
    [[nodiscard]] QStringList totalTexts() const;

    // How to fill the empty cart, worded after the results table's cart button: "В корзину" under an
    // opened row in portrait, a cart symbol at the end of every row in landscape.
    [[nodiscard]] Q_INVOKABLE static QString emptyHint(bool landscape);

    // The order list as plain text, for "Поделиться списком": what korvala-cli cart --text prints.
    [[nodiscard]] Q_INVOKABLE QString orderText() const;

    // The check button. False when a check is already running (nothing starts then). The check runs on
    // its own; its end shows as the cart's checking flag going down.
    Q_INVOKABLE bool startCartCheck();

Q_SIGNALS:
    void changed();

private:
    CartStore* m_cart;
    CartCheckSuppliers m_calls;
    mutable CartItemsModel* m_items = nullptr;
};
