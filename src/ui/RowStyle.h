#pragma once

#include "model/PartOffer.h"

#include <QString>

// How result rows and supplier names are marked, shared by the table, the filter menu and the cart.
// Colours are "#rrggbb" texts, which QML reads as colours and the core can produce without Qt Gui.
namespace RowStyle {

// A supplier of the table (by id or display name) has its own colour; names of other suppliers get one of
// six system colours by a hash, so a name always gets the same one.
[[nodiscard]] QString supplierColor(const QString& supplierName);
// Whether the supplier table sets the name in italics.
[[nodiscard]] bool supplierItalic(const QString& supplierName);

// Highlighted rows keep the supplier's colour; plain rows alternate by their position in the table.
[[nodiscard]] QString rowBackground(PartOffer::ColorGroup group, qsizetype position);
// Black on the light highlight colours, the label colour on plain rows.
[[nodiscard]] QString rowTextColor(PartOffer::ColorGroup group);

} // namespace RowStyle
