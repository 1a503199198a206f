pragma Singleton
import QtQuick

// The one place where the platform's look is spelled out: sizes are points (device-independent
// pixels), colours those of the light appearance. Screens use only these names. The suppliers' own
// colours are not here: rows, the filter menu, the cart and the settings take them from the screen's
// supplierColor, so the core and the screens share one table.
QtObject {
    readonly property string fontFamily: Qt.application.font.family

    // Text styles: size in points.
    readonly property int largeTitle: 34
    readonly property int title: 28
    readonly property int title2: 22
    readonly property int title3: 20
    readonly property int headline: 17 // semibold
    readonly property int body: 17
    readonly property int callout: 16
    readonly property int subheadline: 15
    readonly property int footnote: 13
    readonly property int caption: 12
    readonly property int caption2: 11

    // Text sizes of single places that follow none of the styles above.
    readonly property int appTitle: 19 // "Korvala" in the top bar, bold
    readonly property int badge: 10 // the cart count on the top bar's cart symbol, bold
    readonly property int portraitHeader: 10 // column titles of the portrait table, semibold
    readonly property int detailTitle: 14 // the part name in an opened portrait row, medium

    // How far table cells may shrink their text to fit the column, and the counters line its content.
    readonly property real tableTextMinimumScale: 0.7
    readonly property real portraitCellMinimumScale: 0.8
    readonly property real countersMinimumScale: 0.72

    // Symbol sizes in points; a symbol next to text takes the text's size unless named here.
    readonly property int symbol: 17 // a symbol with no size of its own
    readonly property int iconButtonSymbol: 18 // borderless icon buttons, top bar
    readonly property int emptyStateSymbol: 48
    readonly property int cartStepperSymbol: 22 // minus and plus beside a cart quantity
    readonly property int checkboxSymbol: 15 // the high-risk switch's box
    readonly property int tableCartHeaderSymbol: 13 // the cart column's title in landscape
    readonly property int tableCartSymbol: 17 // the cart button on a landscape row
    readonly property int cartButtonSymbol: 15 // "В корзину" in an opened portrait row
    readonly property int tintedButtonSymbolGrowth: 2 // a tinted button's symbol over its text size

    // Layout: the screen's side margin, and the narrowest each table form gets before it scrolls sideways.
    readonly property int screenMargin: 12
    readonly property int portraitTableMinimumWidth: 300
    readonly property int wideTableMinimumWidth: 650

    readonly property int regular: Font.Normal
    readonly property int medium: Font.Medium
    readonly property int semibold: Font.DemiBold
    readonly property int bold: Font.Bold

    readonly property color background: "#ffffff"
    readonly property color groupedBackground: "#f2f2f7"
    readonly property color label: "#000000"
    readonly property color secondaryLabel: Qt.rgba(60 / 255, 60 / 255, 67 / 255, 0.60)
    readonly property color tertiaryLabel: Qt.rgba(60 / 255, 60 / 255, 67 / 255, 0.30)
    readonly property color placeholderText: Qt.rgba(60 / 255, 60 / 255, 67 / 255, 0.30)
    readonly property color separator: Qt.rgba(60 / 255, 60 / 255, 67 / 255, 0.29)
    // Fills of shapes that sit on the background: slider track, switch off, disabled button.
    readonly property color fill: Qt.rgba(120 / 255, 120 / 255, 128 / 255, 0.20)
    readonly property color secondaryFill: Qt.rgba(120 / 255, 120 / 255, 128 / 255, 0.16)
    readonly property color tertiaryFill: Qt.rgba(120 / 255, 120 / 255, 128 / 255, 0.12)
    readonly property color red: "#ff3b30"
    readonly property color green: "#34c759"
    readonly property color blue: "#007aff"
    readonly property color orange: "#ff9500"
    readonly property color clear: "transparent"

    readonly property color accent: Qt.rgba(0.02, 0.45, 0.60, 1)
    readonly property color accentPressed: Qt.darker(accent, 1.2)
    readonly property color textSelection: withAlpha(accent, 0.3)
    readonly property color textOnFill: "#ffffff" // text on a filled accent or red shape
    readonly property color pressedOverlay: Qt.rgba(0, 0, 0, 0.06)
    readonly property color dimming: Qt.rgba(0, 0, 0, 0.3) // behind an open sheet

    // Controls.
    readonly property real tintedFillOpacity: 0.12 // a tinted button's fill, of its tint
    readonly property color fieldBorder: Qt.rgba(0, 0, 0, 0.15)
    readonly property color knob: "#ffffff" // slider thumb and switch knob
    readonly property color sliderKnobBorder: Qt.rgba(0, 0, 0, 0.12)
    readonly property color switchKnobBorder: Qt.rgba(0, 0, 0, 0.04)
    readonly property color saveButtonFill: Qt.rgba(0, 0, 0, 0.055)
    readonly property real saveButtonBorderOpacity: 0.24 // of the section's accent
    readonly property color popoverBorder: Qt.rgba(0, 0, 0, 0.12)
    readonly property color supplierMenuTop: Qt.rgba(0.97, 0.99, 1.0, 1)
    readonly property color supplierMenuBottom: Qt.rgba(0.78, 0.99, 0.99, 1)

    // A colour with its opacity replaced, for fills and borders tinted by a control's colour.
    function withAlpha(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, alpha)
    }

    // A separator's thickness: half a point where the screen has the pixels for it, never less than one
    // device pixel (a half-pixel line vanishes on a screen at scale 1).
    function hairline(devicePixelRatio) {
        return Math.max(0.5, 1 / Math.max(1, devicePixelRatio))
    }
}
