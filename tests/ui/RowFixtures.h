#pragma once

#include "model/PartOffer.h"

#include <QStringList>
#include <optional>

// A result row for tests; the id is "supplier|key" and callers change the fields their case is about.
inline PartOffer makeRow(const QString& key, const QString& supplier = QStringLiteral("AutoEuro"),
                         const QString& manufacturer = QStringLiteral("MANN"),
                         const QString& article = QStringLiteral("W712"), double price = 100,
                         std::optional<qint64> deliveryDays = 1,
                         std::optional<double> riskPercent = std::nullopt)
{
    PartOffer row;
    row.id = supplier.toLower() + u'|' + key;
    row.manufacturer = manufacturer;
    row.article = article;
    row.name = QStringLiteral("Фильтр масляный");
    row.price = price;
    row.quantity = 1;
    row.deliveryDays = deliveryDays;
    row.riskPercent = riskPercent;
    row.supplier = supplier;
    return row;
}

// The keys of the rows' ids ("autoeuro|a1" gives "a1"), in order.
template<typename Rows> QStringList keysOf(const Rows& rows)
{
    QStringList keys;
    for (const PartOffer& row : rows)
        keys.append(row.id.section(u'|', 1));
    return keys;
}
