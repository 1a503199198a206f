#include "cart/FreshnessDetail.h"

#include "model/Currency.h"

#include <QRegularExpression>
#include <optional>

namespace {

const QString arrow = QStringLiteral(" → ");
const QString outOfStock = QStringLiteral("Нет в наличии");

// The rules write numbers with a point ("615.0", "664.20"); the cart shows them as the table does.
std::optional<QString> money(const QString& number)
{
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return QString::number(value, 'f', 2).replace(u'.', u',');
}

bool isRouble(const QString& currency)
{
    return Currency::normalized(currency) == Currency::rouble;
}

// "Цена: 615.0 → 664.2 RUB" (the API suppliers) or "Цена: 615.00 RUB → 664.20 RUB" (the portal), in
// roubles. Another currency stays as written: the API suppliers' text does not say which currency the
// old price was in. So does a change below a kopeck, which two decimals would show as none.
std::optional<QString> priceLine(const QString& finding)
{
    static const QRegularExpression pattern(QStringLiteral("^Цена: (\\S+)(?: (\\S+))? → (\\S+) (\\S+)$"));
    const QRegularExpressionMatch match = pattern.match(finding);
    if (!match.hasMatch() || !isRouble(match.captured(4)) ||
        (match.hasCaptured(2) && !isRouble(match.captured(2))))
        return std::nullopt;
    const auto old = money(match.captured(1));
    const auto now = money(match.captured(3));
    if (!old || !now || (*old == *now && match.captured(1).toDouble() != match.captured(3).toDouble()))
        return std::nullopt;
    return QStringLiteral("Цена: ") + *old + arrow + *now + QStringLiteral(" руб.");
}

// "Срок доставки: 2 дн. → 3 дн."; a delivery given as a date stays as written.
std::optional<QString> deliveryLine(const QString& finding)
{
    static const QRegularExpression pattern(QStringLiteral("^Срок доставки: (\\d+) дн\\. → (\\d+) дн\\.$"));
    const QRegularExpressionMatch match = pattern.match(finding);
    if (!match.hasMatch())
        return std::nullopt;
    return QStringLiteral("Срок: ") + match.captured(1) + arrow + match.captured(2) + QStringLiteral(" дн.");
}

// "Остаток: 9 → 0", "Доступно 0 шт., в корзине 2 шт.", "Позиция сейчас недоступна".
bool saysOutOfStock(const QString& finding)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:Остаток: \\S+ → (-?\\d+)(?: шт\\.)?|Доступно (-?\\d+) шт\\., в корзине \\d+ шт\\.)$"));
    if (finding == QStringLiteral("Позиция сейчас недоступна"))
        return true;
    const QRegularExpressionMatch match = pattern.match(finding);
    if (!match.hasMatch())
        return false;
    const QString left = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    return left.toLongLong() < 1;
}

QString findingLine(const QString& finding)
{
    if (saysOutOfStock(finding))
        return outOfStock;
    if (const auto price = priceLine(finding))
        return *price;
    if (const auto delivery = deliveryLine(finding))
        return *delivery;
    return finding;
}

} // namespace

QStringList freshnessDetail(const QString& status)
{
    const QString text = status.trimmed();
    // The conclusion and its findings, "Изменилось по <поставщик> API — Цена: …; Остаток: …".
    static const QString dash = QStringLiteral(" — ");
    const qsizetype split = text.indexOf(dash);
    if (split < 0)
        return {text};
    QStringList lines{text.left(split)};
    const QStringList findings =
        text.mid(split + dash.size()).split(QStringLiteral("; "), Qt::SkipEmptyParts);
    for (const QString& finding : findings) {
        const QString line = findingLine(finding.trimmed());
        // The portal says "none left" twice, as the stock and as the position.
        if (!lines.contains(line))
            lines.append(line);
    }
    return lines;
}
