#pragma once

#include "cart/CartStore.h"
#include "model/SupplierOffer.h"

#include <QList>
#include <QString>
#include <optional>

// The cart as an order: its items with quantities and last checks, the sums per currency, and the plain
// text the user shares or the CLI prints. One text for both, so what is sent is what the panel shows.
struct CartOrder {
    struct Line {
        SupplierOffer offer;
        int quantity = CartStore::minimumQuantity;
        std::optional<CartStore::CheckResult> lastCheck;
    };

    struct CurrencyTotal {
        QString currency;
        double amount = 0;

        friend bool operator==(const CurrencyTotal&, const CurrencyTotal&) = default;
    };

    // In the cart's order (ascending id).
    QList<Line> lines;

    [[nodiscard]] static CartOrder of(const CartStore& cart);

    // Quantity × price summed per currency, ascending by currency code. Prices are added as reals, as the
    // entries' sums are computed, so a total is the sum of what the entries show for whole-kopeck prices.
    [[nodiscard]] QList<CurrencyTotal> totals() const;
    // "Итого: 251.00 RUB", one per currency, in the order of totals().
    [[nodiscard]] QStringList totalTexts() const;

    // Numbered entries (brand, article, name; quantity, price and sum; supplier; delivery when the offer
    // states one; the last check's verdict and its local time when there was one), then the totals. Every
    // line ends with a line break.
    [[nodiscard]] QString text() const;

    // "Доставка: 5 янв., 09:00" or "Доставка: 3 дн.", as the results table words the delivery; none when
    // the offer states no delivery time.
    [[nodiscard]] static std::optional<QString> deliveryLine(const SupplierOffer& offer);

    // The cart's one money format: two decimals, a decimal point, a space and the currency code
    // ("251.00 RUB"), in every locale.
    [[nodiscard]] static QString money(double amount, const QString& currency);
};
