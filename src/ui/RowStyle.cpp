#include "ui/RowStyle.h"

#include "model/SupplierTable.h"

#include <array>

namespace RowStyle {

namespace {

QString normalizedName(const QString& name)
{
    return name.trimmed().toLower();
}

// Indigo, purple, teal, brown, orange, mint: light ones darkened so that they read on every row colour.
const std::array<QString, 6>& otherSupplierColors(Appearance appearance)
{
    static const std::array<QString, 6> light{QStringLiteral("#5553d5"), QStringLiteral("#9928d3"),
                                              QStringLiteral("#1e6e7c"), QStringLiteral("#786145"),
                                              QStringLiteral("#945600"), QStringLiteral("#00716c")};
    static const std::array<QString, 6> dark{QStringLiteral("#a8a7f2"), QStringLiteral("#d695f7"),
                                             QStringLiteral("#40c8e0"), QStringLiteral("#c1ab8e"),
                                             QStringLiteral("#ff9f0a"), QStringLiteral("#63e6e2")};
    return appearance == Appearance::dark ? dark : light;
}

} // namespace

QString supplierColor(const QString& supplierName, Appearance appearance)
{
    if (const SupplierTableEntry* supplier = SupplierTable::entryForName(supplierName))
        return appearance == Appearance::dark ? supplier->darkNameColor : supplier->nameColor;
    const QString name = normalizedName(supplierName);
    const std::array<QString, 6>& others = otherSupplierColors(appearance);
    // FNV-1a over the UTF-8 bytes, from a basis of our own so the pick does not follow other FNV users.
    quint64 hash = 0x14650fb0739d0383ULL;
    for (const char byte : name.toUtf8()) {
        hash ^= quint64(quint8(byte));
        hash *= 0x100000001b3ULL;
    }
    return others[std::size_t(hash % others.size())];
}

QList<QString> supplierColors(Appearance appearance)
{
    QList<QString> colors;
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        colors.append(appearance == Appearance::dark ? supplier.darkNameColor : supplier.nameColor);
    const std::array<QString, 6>& others = otherSupplierColors(appearance);
    colors.append(QList<QString>(others.begin(), others.end()));
    return colors;
}

bool supplierItalic(const QString& supplierName)
{
    const SupplierTableEntry* supplier = SupplierTable::entryForName(supplierName);
    return supplier && supplier->italicName;
}

QString rowBackground(PartOffer::ColorGroup group, qsizetype position, Appearance appearance)
{
    // The highlights of the dark appearance are the same hues, dimmed under white text.
    const bool dark = appearance == Appearance::dark;
    switch (group) {
    case PartOffer::ColorGroup::yellow:
        return dark ? QStringLiteral("#4a4100") : QStringLiteral("#ffe614");
    case PartOffer::ColorGroup::green:
        return dark ? QStringLiteral("#24441a") : QStringLiteral("#c4ffa3");
    case PartOffer::ColorGroup::cyan:
        return dark ? QStringLiteral("#1a4242") : QStringLiteral("#c9fcfc");
    case PartOffer::ColorGroup::none:
        break;
    }
    return Palette::colour(position % 2 == 1 ? "groupedBackground" : "background", appearance);
}

QString rowTextColor(PartOffer::ColorGroup group, Appearance appearance)
{
    // Black on the light highlights; the label colour on plain rows and on the dimmed dark highlights.
    if (group != PartOffer::ColorGroup::none && appearance == Appearance::light)
        return QStringLiteral("#000000");
    return Palette::colour("label", appearance);
}

} // namespace RowStyle
