#include "model/StoredSettingsKeys.h"

#include "model/SupplierTable.h"

namespace StoredSettingsKeys {

QStringList all()
{
    QStringList keys{QLatin1String(cart), QLatin1String(recentArticles), QLatin1String(portalOfferOrigins)};
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        keys.append(supplier.preferenceKey);
    return keys;
}

QString userName(const QString& key)
{
    if (key == QLatin1String(cart))
        return QStringLiteral("корзина");
    if (key == QLatin1String(recentArticles))
        return QStringLiteral("недавние поиски");
    if (key == QLatin1String(portalOfferOrigins))
        return QStringLiteral("сведения для проверки предложений портала");
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        if (key == supplier.preferenceKey)
            return QStringLiteral("переключатели поставщиков");
    return QStringLiteral("другие настройки");
}

} // namespace StoredSettingsKeys
