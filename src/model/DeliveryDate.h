#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Delivery given as a date and time of day at the delivery point, as the JSON API gives it: "2026-01-05
// 09:00" in the point's local time, the point saying how many hours it is ahead of Moscow ("2" for
// Chelyabinsk). Moscow keeps UTC+3 all year, so an instant follows from the two without a time-zone database.
namespace DeliveryDate {

// Seconds Moscow is ahead of UTC.
inline constexpr int moscowOffsetSeconds = 3 * 3600;
// The Chelyabinsk delivery point, the one every search of the JSON API asks, is two hours ahead of Moscow.
inline constexpr int chelyabinskHoursFromMoscow = 2;

// The point's shift from Moscow in whole hours, from its text ("0", "2", " -1 "); none when the text is
// missing or not a whole number of hours within a day.
[[nodiscard]] std::optional<int> hoursFromMoscow(QStringView text);

// The instant (seconds since 2001-01-01 UTC) of a local "YYYY-MM-DD HH:MM" (seconds ":SS" allowed) at a
// point so many hours from Moscow; none when the text is not such a date-time or not a real one.
[[nodiscard]] std::optional<double> instant(QStringView localDateTime, int hoursFromMoscow);

// The instant as the buyer reads it at the point: "5 янв., 09:00".
[[nodiscard]] QString description(double instant, int hoursFromMoscow);

} // namespace DeliveryDate
