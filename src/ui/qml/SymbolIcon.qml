import QtQuick
import Korvala

// A symbol by its name, at a size in points. Decorative: the control that holds it is what is spoken.
Text {
    property string symbol
    property real size: Theme.symbol

    text: Symbols.glyph(symbol)
    font.family: Symbols.fontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
