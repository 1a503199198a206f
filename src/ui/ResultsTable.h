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
// 3 → "3 дн."; none → "—"
[[nodiscard]] QString formatDelivery(std::optional<qint64> days);
// 2.5 → "2.50%"; none → "—"
[[nodiscard]] QString formatRisk(std::optional<double> percent);

// The row's cell texts in the order of wideTitles.
[[nodiscard]] QStringList wideCells(const PartOffer& row);

} // namespace ResultsTable
