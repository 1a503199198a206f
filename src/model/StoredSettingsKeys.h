#pragma once

#include <QString>
#include <QStringList>

// What the settings file holds, key by key, and how the user knows each thing. Code that keeps something
// in the file takes its key from here, so a damaged file can be described by what was in it.
namespace StoredSettingsKeys {

inline constexpr const char* cart = "KorvalaIOS.savedCart.v1";
inline constexpr const char* recentArticles = "search/recentArticles";
inline constexpr const char* portalOfferOrigins = "Korvala.Autoliga.PortalOfferOrigins.v1";

// Every key the app keeps in the file, the suppliers' switches included.
[[nodiscard]] QStringList all();

// "корзина", "переключатели поставщиков", "недавние поиски", …; "другие настройки" for a key of no one.
[[nodiscard]] QString userName(const QString& key);

} // namespace StoredSettingsKeys
