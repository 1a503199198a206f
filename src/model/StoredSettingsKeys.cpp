/*
 * Lists the settings keys in use and turns a key into the words the user knows it by. Both
 * functions walk the same supplier table, so a supplier added there is covered here without a
 * change.
 */
#include "model/StoredSettingsKeys.h"

namespace StoredSettingsKeys {

QStringList all()
{
    QStringList keys{QLatin1String(cart), QLatin1String(recentArticles)};
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        for (const SupplierStoredKey& stored : supplier.storedKeys)
            keys.append(QLatin1String(stored.key));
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
    for (const SupplierTableEntry& supplier : SupplierTable::all()) {
        for (const SupplierStoredKey& stored : supplier.storedKeys)
            if (key == QLatin1String(stored.key))
                return stored.userName;
        if (key == supplier.preferenceKey)
            return QStringLiteral("переключатели поставщиков");
    }
    // A key that matches no row, such as one since dropped from the table, still gets a text.
    return QStringLiteral("другие настройки");
}

} // namespace StoredSettingsKeys
