#pragma once

#include "model/PartOffer.h"

#include <QString>
#include <QStringList>
#include <optional>

// Cell texts of the results table.
namespace ResultsTable {

// Header titles of the wide table, left to right; the cart column has a symbol instead of a title.
[[nodiscard]] const QStringList& wideTitles();

// 12.5 → "12,50 руб."
[[nodiscard]] QString formatPrice(double price);
// "3 дн.", "5 янв., 09:00" (PartOffer::deliveryText); none → "—"
[[nodiscard]] QString formatDelivery(const PartOffer& row);
// The narrow table's delivery cell, too narrow for a time of day: "5 янв., 09:00" → "5 янв.", else as
// formatDelivery.
[[nodiscard]] QString formatDeliveryDay(const PartOffer& row);
// "Доставка: 5 янв., 09:00" for the details under a narrow row, when its cell leaves the time out; else
// empty.
[[nodiscard]] QString deliveryDetail(const PartOffer& row);
// 2.5 → "2.50%"; none → "—"
[[nodiscard]] QString formatRisk(std::optional<double> percent);

// The row's cell texts in the order of wideTitles.
[[nodiscard]] QStringList wideCells(const PartOffer& row);

// The row as one line to paste into a message: brand and article, name, price, delivery and the supplier's
// display name, "MANN W712 · Фильтр масляный · 300,00 руб. · 2 дн. · <поставщик>"; an empty name is left
// out rather than leaving two dots side by side.
[[nodiscard]] QString copyLine(const PartOffer& row);

} // namespace ResultsTable
