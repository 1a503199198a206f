#pragma once

#include "model/SupplierTable.h"

#include <QString>
#include <QStringList>

// What the settings file holds, key by key, and how the user knows each thing. Code that keeps something
// in the file takes its key from here or, for what a supplier keeps for itself, from its table row, so a
// damaged file can be described by what was in it.
namespace StoredSettingsKeys {

inline constexpr const char* cart = "KorvalaIOS.savedCart.v1";
inline constexpr const char* recentArticles = "search/recentArticles";
// Named here for the code that still takes it from here; the table row owns it.
inline constexpr const char* portalOfferOrigins = SupplierStoredKeys::portalOfferOrigins;

// Every key the app keeps in the file: its own, the suppliers' own, and the suppliers' switches.
[[nodiscard]] QStringList all();

// "корзина", "переключатели поставщиков", "недавние поиски", …; "другие настройки" for a key of no one.
[[nodiscard]] QString userName(const QString& key);

} // namespace StoredSettingsKeys
