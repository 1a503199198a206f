#pragma once

#include "model/PartOffer.h"
#include "ui/Palette.h"

#include <QList>
#include <QString>

// How result rows and supplier names are marked, shared by the table, the filter menu and the cart.
// Colours are "#rrggbb" texts, which QML reads as colours and the core can produce without Qt Gui.
namespace RowStyle {

// A supplier of the table (by id or display name) has its own colour; names of other suppliers get one of
// six system colours by a hash, so a name always gets the same one.
[[nodiscard]] QString supplierColor(const QString& supplierName, Appearance appearance);
// Whether the supplier table sets the name in italics.
[[nodiscard]] bool supplierItalic(const QString& supplierName);
// Every colour supplierColor can give in the appearance.
[[nodiscard]] QList<QString> supplierColors(Appearance appearance);

// Highlighted rows keep the supplier's colour; plain rows alternate by their position in the table.
[[nodiscard]] QString rowBackground(PartOffer::ColorGroup group, qsizetype position, Appearance appearance);
// The label colour of the appearance on plain rows; on the highlights, the colour that reads on them.
[[nodiscard]] QString rowTextColor(PartOffer::ColorGroup group, Appearance appearance);

} // namespace RowStyle
