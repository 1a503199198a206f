#pragma once

#include <QList>
#include <QString>

// The two appearances the screen is drawn in; the system picks one (the appearance portal on Linux).
enum class Appearance { light, dark };

// Every colour the screens use by name, in both appearances: Theme reads them from here, and so does the
// test that holds each text colour to a readable contrast on the backgrounds it is drawn on. Colours are
// "#rrggbb" or, when translucent, "#aarrggbb", as QML reads them.
namespace Palette {

struct Colour {
    const char* name;
    QString light;
    QString dark;

    [[nodiscard]] const QString& in(Appearance appearance) const
    {
        return appearance == Appearance::dark ? dark : light;
    }
};

[[nodiscard]] const QList<Colour>& colours();
// The named colour in the appearance; an empty text for a name that is not in the palette.
[[nodiscard]] QString colour(const char* name, Appearance appearance);

// Text of one colour drawn on a background; a translucent background lies over the base.
struct TextOnBackground {
    const char* text;
    const char* background;
    const char* base = nullptr;
};

// Where the screens draw text of a palette colour. The suppliers' colours and the rows' are RowStyle's.
[[nodiscard]] const QList<TextOnBackground>& textPairs();

} // namespace Palette
