/*
 * Turns the fields of an offer into the texts the results table shows. The functions keep no
 * state, and wideCells() and copyLine() build on the same formatters, so a copied line agrees with
 * the cells.
 */
#include "ui/ResultsTable.h"

namespace ResultsTable {

namespace {

const QString missing = QStringLiteral("—");

} // namespace

const QStringList& wideTitles()
{
    static const QStringList titles{
        QStringLiteral("Производитель"), QStringLiteral("Артикул"),   QStringLiteral("Наименование"),
        QStringLiteral("Цена"),          QStringLiteral("Кол-во"),    QStringLiteral("Доставка"),
        QStringLiteral("Риск"),          QStringLiteral("Поставщик"),
    };
    return titles;
}

QString formatPrice(double price)
{
    // Fixed notation with the C locale's point, then the comma: no group separators in any locale.
    return QString::number(price, 'f', 2).replace(u'.', u',') + QStringLiteral(" руб.");
}

QString formatDelivery(const PartOffer& row)
{
    return row.deliveryText().value_or(missing);
}

QString formatDeliveryDay(const PartOffer& row)
{
    // The day is what the buyer compares rows by; the time stays in the row's details.
    const qsizetype time = row.deliveryMoment.indexOf(u',');
    // No comma gives -1 and a leading one 0; neither leaves a day to cut out.
    if (time <= 0)
        return formatDelivery(row);
    return row.deliveryMoment.first(time).trimmed();
}

QString deliveryDetail(const PartOffer& row)
{
    // Equal texts mean the narrow cell left nothing out.
    if (formatDeliveryDay(row) == formatDelivery(row))
        return {};
    return QStringLiteral("Доставка: ") + formatDelivery(row);
}

QString formatRisk(std::optional<double> percent)
{
    // A risk of 0 is a known value and reads "0.00%"; the point stays, unlike in prices.
    return percent ? QString::number(*percent, 'f', 2) + u'%' : missing;
}

QStringList wideCells(const PartOffer& row)
{
    // Matched to wideTitles() by position, so both lists must change together.
    return {row.manufacturer,
            row.article,
            row.name,
            formatPrice(row.price),
            QString::number(row.quantity),
            formatDelivery(row),
            formatRisk(row.riskPercent),
            row.supplier};
}

QString copyLine(const PartOffer& row)
{
    QStringList parts{(row.manufacturer + u' ' + row.article).trimmed(), row.name.trimmed(), formatPrice(row.price),
                      formatDelivery(row), row.supplier};
    // Drops empty parts, which trimming also makes of blank names.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

} // namespace ResultsTable
