/*
 * Copies the cart into a list of order lines and turns that copy into sums and plain text. Items,
 * quantities and last checks are read from the store once, in of(); totals() and text() work from
 * the lines alone, so a later change of the cart does not reach an order already made. Both print
 * amounts through money(), which keeps the entries and the totals in one format.
 */
#include "cart/CartOrder.h"

#include "cart/FreshnessBadge.h"
#include "model/PartOffer.h"

#include <QLocale>
#include <QMap>
#include <QStringList>

namespace {

const QString indent = QStringLiteral("   ");

// Supplier texts may carry line breaks and runs of spaces; the list keeps one entry field per line.
QString oneLine(const QString& text)
{
    // Also trims both ends: " Brake\n  pad " becomes "Brake pad".
    return text.simplified();
}

QString checkLine(const CartStore::CheckResult& check)
{
    // The verdict the panel shows, then the full text behind it: the recipient has no panel to ask.
    return QStringLiteral("Проверено ") +
           check.checkedAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) + QStringLiteral(": ") +
           freshnessBadge(check.status).text + QStringLiteral(". ") + oneLine(check.status);
}

} // namespace

std::optional<QString> CartOrder::deliveryLine(const SupplierOffer& offer)
{
    // Worded as the results table words it, so that the list says what the buyer chose by.
    const std::optional<QString> delivery = PartOffer::fromSupplierOffer(offer).deliveryText();
    if (!delivery)
        return std::nullopt;
    return QStringLiteral("Доставка: ") + oneLine(*delivery);
}

CartOrder CartOrder::of(const CartStore& cart)
{
    CartOrder order;
    for (const SupplierOffer& offer : cart.cartItems())
        order.lines.append(Line{offer, cart.quantity(offer.id()), cart.lastCheck(offer.id())});
    return order;
}

QList<CartOrder::CurrencyTotal> CartOrder::totals() const
{
    // The map yields its keys in ascending order, and a currency met for the first time starts at
    // 0. Two pieces at 100.50 RUB and one at 50.00 RUB give 251.00 under RUB.
    QMap<QString, double> sums;
    for (const Line& line : lines)
        sums[line.offer.currency] += line.offer.price.toDouble() * line.quantity;
    QList<CurrencyTotal> result;
    result.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        result.append(CurrencyTotal{it.key(), it.value()});
    return result;
}

QStringList CartOrder::totalTexts() const
{
    QStringList texts;
    for (const CurrencyTotal& total : totals())
        texts.append(QStringLiteral("Итого: ") + money(total.amount, total.currency));
    return texts;
}

QString CartOrder::text() const
{
    if (lines.isEmpty())
        return QStringLiteral("Корзина пока пуста.\n");
    QString text = QStringLiteral("Список заказа\n");
    int number = 0;
    for (const Line& line : lines) {
        const SupplierOffer& offer = line.offer;
        text += QString::number(++number) + QStringLiteral(". ") + oneLine(offer.brand) +
                QStringLiteral(" · ") + oneLine(offer.article);
        if (const QString name = oneLine(offer.name); !name.isEmpty())
            text += QStringLiteral(" — ") + name;
        text += u'\n';
        const double price = offer.price.toDouble();
        // The sum is taken from the unrounded price: 3 × 0.333 shows a price of 0.33 and a sum of
        // 1.00.
        text += indent + QString::number(line.quantity) + QStringLiteral(" шт. × ") +
                money(price, offer.currency) + QStringLiteral(" = ") +
                money(price * line.quantity, offer.currency) + u'\n';
        text += indent + QStringLiteral("Поставщик: ") + oneLine(offer.supplierName) + u'\n';
        if (const std::optional<QString> delivery = deliveryLine(offer))
            text += indent + *delivery + u'\n';
        if (line.lastCheck)
            text += indent + checkLine(*line.lastCheck) + u'\n';
    }
    text += u'\n';
    for (const QString& total : totalTexts())
        text += total + u'\n';
    return text;
}

QString CartOrder::money(double amount, const QString& currency)
{
    // The C locale puts no separator between thousands: 1234.5 becomes "1234.50".
    return QLocale::c().toString(amount, 'f', 2) + u' ' + currency;
}
