#include "ui/RowStyle.h"

#include "model/SupplierTable.h"

#include <array>

namespace RowStyle {

namespace {

QString rgb(int red, int green, int blue)
{
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'));
}

QString rgbF(double red, double green, double blue)
{
    return rgb(qRound(red * 255), qRound(green * 255), qRound(blue * 255));
}

QString normalizedName(const QString& name)
{
    return name.trimmed().toLower();
}

const QString systemBackground = QStringLiteral("#ffffff");
const QString secondaryBackground = QStringLiteral("#f2f2f7");
const QString labelColor = QStringLiteral("#000000");

} // namespace

QString supplierColor(const QString& supplierName)
{
    if (const SupplierTableEntry* supplier = SupplierTable::entryForName(supplierName))
        return supplier->nameColor;
    const QString name = normalizedName(supplierName);
    // Indigo, purple, teal, brown, orange, mint of the light appearance.
    static const std::array<QString, 6> others{rgb(88, 86, 214),  rgb(175, 82, 222), rgb(48, 176, 199),
                                               rgb(162, 132, 94), rgb(255, 149, 0),  rgb(0, 199, 190)};
    // FNV-1a over the UTF-8 bytes, from a basis of our own so the pick does not follow other FNV users.
    quint64 hash = 0x14650fb0739d0383ULL;
    for (const char byte : name.toUtf8()) {
        hash ^= quint64(quint8(byte));
        hash *= 0x100000001b3ULL;
    }
    return others[std::size_t(hash % others.size())];
}

bool supplierItalic(const QString& supplierName)
{
    const SupplierTableEntry* supplier = SupplierTable::entryForName(supplierName);
    return supplier && supplier->italicName;
}

QString rowBackground(PartOffer::ColorGroup group, qsizetype position)
{
    switch (group) {
    case PartOffer::ColorGroup::yellow:
        return rgbF(1.0, 0.9, 0.08);
    case PartOffer::ColorGroup::green:
        return rgbF(0.77, 1.0, 0.64);
    case PartOffer::ColorGroup::cyan:
        return rgbF(0.79, 0.99, 0.99);
    case PartOffer::ColorGroup::none:
        break;
    }
    return position % 2 == 1 ? secondaryBackground : systemBackground;
}

QString rowTextColor(PartOffer::ColorGroup group)
{
    // Both are black in the light appearance; kept apart because they differ in a dark one.
    return group == PartOffer::ColorGroup::none ? labelColor : QStringLiteral("#000000");
}

} // namespace RowStyle
