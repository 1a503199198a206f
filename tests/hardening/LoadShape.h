#pragma once

#include "supplier-sim/AutoEuroCatalog.h"
#include "supplier-sim/AutoligaCatalog.h"
#include "supplier-sim/DemoCatalog.h"

#include <QString>
#include <QStringList>

// The largest answers the app is built to take: AutoEuro knowing the article under thousands of brands
// (one items request each), and the portal answering tens of thousands of rows in one body. The first
// brand has a few more offers than the others, so that it is the brand the portal is asked about and the
// portal's answer holds every row of its catalog. Shared by the hardening test and the endurance bench.
namespace LoadShape {

inline const QString article = QStringLiteral("OC90");
inline const QString hintedBrand = QStringLiteral("KNECHT"); // DemoCatalog's first bulk brand

inline QString brandName(int index)
{
    return index == 0 ? hintedBrand : QStringLiteral("LOAD%1").arg(index, 5, 10, QLatin1Char('0'));
}

inline QStringList brandNames(int brands)
{
    QStringList names;
    for (int b = 0; b < brands; ++b)
        names.append(brandName(b));
    return names;
}

inline AutoEuroCatalog autoEuro(int brands)
{
    QList<AutoEuroCatalog::Part> parts;
    QList<AutoEuroCatalog::Offer> offers;
    for (int b = 0; b < brands; ++b) {
        // A group of its own: no brand's answer repeats another's offers as crosses.
        parts.append({brandName(b), article, QStringLiteral("Фильтр масляный"), b + 1});
        for (int i = 0; i < (b == 0 ? 3 : 1); ++i) {
            const QString key = QStringLiteral("load-%1-%2").arg(b).arg(i);
            offers.append({b, AutoEuroCatalog::offerFields(key, 400.0 + (b * 7 + i) % 500, 5,
                                                           QStringLiteral("2 дн."), QStringLiteral("Челябинск"),
                                                           1.5, 1)});
        }
    }
    return {parts, offers};
}

inline AutoligaCatalog portal(int rows)
{
    DemoCatalog::Bulk bulk;
    bulk.article = article;
    bulk.autoEuroBrands = 1;
    bulk.portalRows = rows;
    return DemoCatalog::autoliga(bulk);
}

} // namespace LoadShape
