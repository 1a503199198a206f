#include "ui/Palette.h"

#include <cstring>

namespace Palette {

const QList<Colour>& colours()
{
    // Light: the system colours, darkened where text of theirs would fall under 4.5:1 on white or the
    // grouped grey. Dark: the dark appearance's system colours, the accent lifted likewise.
    static const QList<Colour> table{
        {"background", QStringLiteral("#ffffff"), QStringLiteral("#000000")},
        {"groupedBackground", QStringLiteral("#f2f2f7"), QStringLiteral("#1c1c1e")},
        {"label", QStringLiteral("#000000"), QStringLiteral("#ffffff")},
        {"secondaryLabel", QStringLiteral("#bf3c3c43"), QStringLiteral("#99ebebf5")},
        // Disabled text and the risk box's outline: not meant to be read.
        {"tertiaryLabel", QStringLiteral("#4d3c3c43"), QStringLiteral("#4debebf5")},
        {"placeholderText", QStringLiteral("#bf3c3c43"), QStringLiteral("#99ebebf5")},
        {"separator", QStringLiteral("#4a3c3c43"), QStringLiteral("#38383a")},
        // Fills of shapes that sit on the background: slider track, switch off, disabled button.
        {"fill", QStringLiteral("#33787880"), QStringLiteral("#5c787880")},
        {"secondaryFill", QStringLiteral("#29787880"), QStringLiteral("#52787880")},
        {"tertiaryFill", QStringLiteral("#1f787880"), QStringLiteral("#3d767680")},
        {"red", QStringLiteral("#d40b00"), QStringLiteral("#ff453a")},
        {"green", QStringLiteral("#1f7836"), QStringLiteral("#30d158")},
        {"blue", QStringLiteral("#0065d3"), QStringLiteral("#0a84ff")},
        {"orange", QStringLiteral("#9a5a00"), QStringLiteral("#ff9f0a")},
        // The app's tint as text and symbols; a tinted plate's fill is the same at 12 %.
        {"accent", QStringLiteral("#057399"), QStringLiteral("#0797c9")},
        {"accentTint", QStringLiteral("#1f057399"), QStringLiteral("#1f0797c9")},
        // Filled shapes under white text: the lifted accent and the dark red are too light for it.
        {"accentFill", QStringLiteral("#057399"), QStringLiteral("#057399")},
        {"redFill", QStringLiteral("#d40b00"), QStringLiteral("#d70015")},
        {"textOnFill", QStringLiteral("#ffffff"), QStringLiteral("#ffffff")},
        {"toastFill", QStringLiteral("#cc000000"), QStringLiteral("#f23a3a3c")},
        {"pressedOverlay", QStringLiteral("#0f000000"), QStringLiteral("#1fffffff")},
        {"dimming", QStringLiteral("#4d000000"), QStringLiteral("#80000000")},
        {"knob", QStringLiteral("#ffffff"), QStringLiteral("#ffffff")},
        {"fieldBorder", QStringLiteral("#26000000"), QStringLiteral("#33ffffff")},
        {"sliderKnobBorder", QStringLiteral("#1f000000"), QStringLiteral("#1f000000")},
        {"switchKnobBorder", QStringLiteral("#0a000000"), QStringLiteral("#0a000000")},
        {"saveButtonFill", QStringLiteral("#0e000000"), QStringLiteral("#1affffff")},
        {"popoverBorder", QStringLiteral("#1f000000"), QStringLiteral("#33ffffff")},
        // The supplier popover's gradient, top to bottom.
        {"supplierMenuTop", QStringLiteral("#f7fcff"), QStringLiteral("#1c1c1e")},
        {"supplierMenuBottom", QStringLiteral("#c7fcfc"), QStringLiteral("#0d2626")},
    };
    return table;
}

QString colour(const char* name, Appearance appearance)
{
    for (const Colour& entry : colours()) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.in(appearance);
    }
    return {};
}

const QList<TextOnBackground>& textPairs()
{
    static const QList<TextOnBackground> pairs{
        {"label", "background"},
        {"label", "groupedBackground"},
        {"label", "supplierMenuTop"},
        {"label", "supplierMenuBottom"},
        {"secondaryLabel", "background"},
        {"secondaryLabel", "groupedBackground"},
        {"placeholderText", "background"},
        {"red", "background"},
        {"red", "groupedBackground"},
        {"green", "background"},
        {"green", "groupedBackground"},
        {"orange", "background"},
        {"orange", "groupedBackground"},
        {"blue", "background"},
        {"accent", "background"},
        {"accent", "groupedBackground"},
        {"accent", "supplierMenuTop"},
        {"accent", "supplierMenuBottom"},
        {"accent", "accentTint", "background"},
        {"textOnFill", "accentFill"},
        {"textOnFill", "redFill"},
        {"textOnFill", "toastFill", "background"},
    };
    return pairs;
}

} // namespace Palette
