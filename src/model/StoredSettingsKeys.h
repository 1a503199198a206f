#pragma once

#include <QString>

// What the settings file holds, key by key, and how the user knows each thing. Code that keeps something
// in the file takes its key from here, so a damaged file can be described by what was in it.
namespace StoredSettingsKeys {

inline constexpr const char* cart = "KorvalaIOS.savedCart.v1";
inline constexpr const char* recentArticles = "search/recentArticles";
inline constexpr const char* portalOfferOrigins = "Korvala.Autoliga.PortalOfferOrigins.v1";

// "корзина", "переключатели поставщиков", "недавние поиски", …; "другие настройки" for a key of no one.
[[nodiscard]] QString userName(const QString& key);

} // namespace StoredSettingsKeys
