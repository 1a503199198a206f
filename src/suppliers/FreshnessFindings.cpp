/*
 * Turns the differences between a saved cart row and a supplier's fresh values into Russian text.
 * compareStock() and compareDelivery() add to the same Findings and may set its incomplete flag
 * but never clear it, so one unconfirmed value decides the verdict whichever step runs first.
 * apiVerdict() comes last and joins the texts in the order they were added.
 */
#include "suppliers/FreshnessFindings.h"

#include <array>
#include <charconv>
#include <cmath>

namespace FreshnessFindings {

QString failed(const QString& description)
{
    return QStringLiteral("Не удалось подтвердить: ") + description;
}

QString priceText(double value)
{
    // The largest double takes 309 digits in fixed notation and the tiniest ones under 350
    // characters, so 400 is enough.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    QString text = error == std::errc() ? QString::fromLatin1(buffer.data(), end - buffer.data())
                                        : QString::number(value, 'f', 1);
    // A whole number arrives without a point: 125 becomes 125.0. Infinity and NaN stay as they
    // are.
    if (std::isfinite(value) && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

bool equalIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Findings::joined() const
{
    return texts.join(QStringLiteral("; "));
}

void compareStock(const SupplierOffer& row, std::optional<qint64> fresh, int quantity, Findings& findings)
{
    if (!fresh) {
        findings.add(QStringLiteral("Остаток не подтверждён"));
        findings.incomplete = true;
        return;
    }
    const qint64 n = *fresh;
    if (n >= quantity) {
        // An unknown old count differs from every number, so it is reported with the dash; an
        // equal count adds nothing.
        if (row.availableQuantity != n)
            findings.add(QStringLiteral("Остаток: ") +
                         (row.availableQuantity ? QString::number(*row.availableQuantity) : missingOld) + arrow +
                         QString::number(n));
        return;
    }
    findings.add(QStringLiteral("Доступно ") + QString::number(n) + QStringLiteral(" шт., в корзине ") +
                 QString::number(quantity) + QStringLiteral(" шт."));
    // A known but too small count, such as 3 for a cart of 5, also leaves the row unconfirmed.
    findings.incomplete = true;
}

void compareDelivery(const SupplierOffer& row, const QString& freshText, Findings& findings)
{
    const QString old = row.deliveryDescription.value_or(QString()).trimmed();
    const QString fresh = freshText.trimmed();
    if (fresh.isEmpty()) {
        findings.add(QStringLiteral("Срок доставки не подтверждён"));
        findings.incomplete = true;
        return;
    }
    if (fresh != old)
        findings.add(QStringLiteral("Срок доставки: ") + (old.isEmpty() ? missingOld : old) + arrow + fresh);
}

QString apiVerdict(const Findings& findings, const QString& supplierName)
{
    // Checked first, so changes found beside an unconfirmed value are listed under this heading.
    if (findings.incomplete)
        return QStringLiteral("Не подтверждено полностью — ") + findings.joined();
    if (!findings.texts.isEmpty())
        return QStringLiteral("Изменилось по ") + supplierName + QStringLiteral(" API — ") + findings.joined();
    return QStringLiteral("Совпадает по ") + supplierName + QStringLiteral(" API (не гарантия заказа)");
}

} // namespace FreshnessFindings
