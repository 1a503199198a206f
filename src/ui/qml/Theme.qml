pragma Singleton
import QtQuick
import Korvala

// The one place where the platform's look is spelled out: sizes are points (device-independent
// pixels), colours those of the light or the dark appearance, as the system prefers. Screens use only
// these names. The suppliers' own
// colours are not here: they are in the supplier table, which rows, the filter menu, the cart and the
// settings sheet read through their models and the screen's supplierColor.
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

    // How far table cells may shrink their text to fit the column.
    readonly property real tableTextMinimumScale: 0.7
    readonly property real portraitCellMinimumScale: 0.8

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
    // The window as it first opens: a phone held upright.
    readonly property int windowWidth: 390
    readonly property int windowHeight: 844

    // Gaps between neighbours, from the closest to the loosest.
    readonly property int gapTight: 2 // lines of one block: the status line over the counters
    // A symbol and its text in a button, buttons of one group, the two filter lines, the counters, under the
    // empty state's symbol.
    readonly property int gapSmall: 4
    readonly property int gap: 8 // controls side by side, items of a column
    readonly property int gapWide: 12 // a row's label and its control

    // Corner radii.
    readonly property int fieldRadius: 5 // the article field
    readonly property int tintedButtonRadius: 7 // tinted plates: filter and sort buttons, a row's cart button
    readonly property int filledButtonRadius: 8 // "Найти"
    readonly property int cardRadius: 10 // a grouped section, a sheet's top corners, the save plate inside a section
    readonly property int popoverRadius: 13

    // Outlines.
    readonly property int outlineWidth: 1 // the article field, the popover
    readonly property real knobBorderWidth: 0.5 // slider thumb and switch knob
    readonly property real saveButtonBorderWidth: 0.8

    // The top of the main screen: bar, search line, status, filters, each with the gap under it.
    readonly property int topBarHeight: 48
    readonly property int topBarTrailingMargin: 5 // less than the leading one: the icon buttons' squares leave room
    readonly property int iconButtonSize: 44 // its square: no smaller, so a finger hits it surely
    // The least width and height of what takes a tap. A control drawn smaller reaches past its look.
    readonly property int minimumTapSize: 44
    readonly property int badgePadding: 4 // around the cart count, which grows into a pill
    readonly property int searchBarBottomGap: 6
    readonly property int searchFieldPadding: 7 // around the field's text, and above and below "Найти" to match
    readonly property int findButtonHorizontalPadding: 14
    readonly property int findButtonHeight: 34
    readonly property int statusBottomGap: 4
    readonly property int statusSymbolSpacing: 5 // the info symbol and the status text
    readonly property int textButtonVerticalPadding: 2 // the useful/all switch inside the counters line
    readonly property int filtersBottomGap: 8 // portrait, under the second line
    readonly property int wideFiltersBottomGap: 7 // landscape, under the one line

    // Filter and sort controls.
    readonly property int tintedButtonHorizontalPadding: 8
    readonly property int tintedButtonVerticalPadding: 5
    readonly property int riskSwitchVerticalPadding: 4
    readonly property int riskSwitchSpacing: 3 // the box and "Риск"
    readonly property int sliderTrackHeight: 4
    readonly property int sliderKnob: 22 // the thumb's diameter
    readonly property int thresholdMinimumWidth: 42 // so the slider keeps its length as the number changes
    readonly property int supplierButtonMaximumWidth: 170 // portrait
    readonly property int wideSupplierButtonWidth: 145
    readonly property int wideSortControlsWidth: 140
    readonly property int wideSliderWidth: 150

    // The supplier popover under the filter button.
    readonly property int popoverGap: 4 // between the button and the popover
    readonly property int supplierMenuWidth: 255
    readonly property int supplierMenuVerticalPadding: 8
    readonly property int supplierMenuRowPadding: 9 // above and below each supplier

    // The wide table. A column's width is its share of the cells' width; the cart column has a few points
    // more for its button.
    readonly property var wideColumnShares: [0.14, 0.12, 0.22, 0.13, 0.07, 0.10, 0.08, 0.10]
    readonly property real wideCartColumnShare: 0.04
    readonly property int wideCartColumnExtra: 10
    readonly property int wideColumnSpacing: 6
    // Header cells and rows take taps, so neither is lower than a fingertip.
    readonly property int wideHeaderHeight: 44
    readonly property int wideRowHeight: 44
    readonly property int wideCartButtonSize: 44

    // The narrow table and the details of an opened row.
    readonly property var portraitColumnShares: [0.28, 0.22, 0.28, 0.16]
    readonly property int portraitColumnSpacing: 5
    readonly property int portraitHeaderHeight: 44
    readonly property int portraitRowHeight: 44 // the least; a row grows with its text
    readonly property int detailHorizontalInset: 7
    readonly property int detailVerticalPadding: 12
    readonly property int detailSupplierTuck: 4 // pulls the supplier's name up to "Поставщик: ", whose space parts them
    readonly property int cartButtonHorizontalPadding: 10 // "В корзину" in an opened row
    readonly property int cartButtonVerticalPadding: 6

    // The "Скопировано" toast over a table.
    readonly property int toastBottomMargin: 24
    readonly property int toastHorizontalPadding: 16
    readonly property int toastVerticalPadding: 8

    // A centred message in place of the table: the empty state, the search's spinner.
    readonly property int messageSideInset: 24
    readonly property int messageMaximumWidth: 360
    readonly property int emptyStateVerticalInset: 16 // kept above and below when the description scrolls
    readonly property int busyIndicatorSize: 36
    readonly property int progressSpacing: 10 // the spinner and its phrase

    // Sheets and the grouped list inside them.
    readonly property int sheetTopGap: 10 // the dimmed strip left above an open sheet
    readonly property int sheetBarHeight: 52
    readonly property int sheetBarButtonMargin: 8 // "Закрыть" from the edge, outside its padding
    readonly property int sheetBarButtonPadding: 8
    readonly property int sheetDismissDistance: 80 // a pull down this far closes the sheet even if short of a quarter
    readonly property int groupedListMargin: 16 // the sections from the sheet's sides
    readonly property int groupedListTopInset: 20 // above the first section, and as much under the last
    readonly property int groupedSectionSpacing: 24
    readonly property int sectionHeaderSpacing: 7 // a section's title and its card
    // A row's content from its card's edge, a section's title in line with it, the supplier popover's rows.
    readonly property int listRowInset: 16
    readonly property int listRowVerticalPadding: 11
    readonly property int listRowMinimumHeight: 44
    readonly property int formLabelWidth: 96 // a credential input's label, so that the inputs of a section line up

    // The cart sheet.
    readonly property int cartBlockSpacing: 16 // its messages, and the empty row under them
    readonly property int cartEmptyTextSpacing: 6 // "Корзина пока пуста." and the hint under it
    readonly property int cartEntryLineSpacing: 5 // the lines of one entry
    readonly property int cartStepperSpacing: 14 // minus, the quantity and plus
    readonly property int cartStepperButtonSize: 28 // the square of minus and plus
    readonly property int cartFooterVerticalPadding: 12 // above and below the totals and the share button
    readonly property int shareButtonHorizontalPadding: 14
    readonly property int shareButtonVerticalPadding: 8
    readonly property int toastBottomGap: 12 // the copy toast above the footer or the sheet's edge
    readonly property int undoBarBottomMargin: 24 // the removal's snackbar above the window's edge
    readonly property int undoBarOverCartMargin: 84 // above the cart sheet's footer
    readonly property int undoBarRadius: 10
    readonly property int undoBarMaximumWidth: 560
    readonly property int minimumTouchTarget: 44
    readonly property int cartQuantityFieldWidth: 64 // the typed quantity: three digits and room to tap
    readonly property int saveButtonHorizontalPadding: 15
    readonly property int saveButtonVerticalPadding: 10
    readonly property int saveButtonSpacing: 7 // the check mark and the title
    readonly property int statusRowSpacing: 6 // a section's status symbol and text
    readonly property int statusRowSymbolGrowth: 1 // the status symbol over its text size
    // A line's height over its font size, close enough to centre a symbol on a text's first line.
    readonly property real lineHeightRatio: 1.2
    readonly property int switchWidth: 51
    readonly property int switchHeight: 31
    readonly property int switchKnob: 27 // the knob's diameter
    readonly property int switchKnobInset: 2 // from the track's end

    readonly property int regular: Font.Normal
    readonly property int medium: Font.Medium
    readonly property int semibold: Font.DemiBold
    readonly property int bold: Font.Bold

    // Colours come from the palette of the appearance in use (ScreenAppearance, in C++), where a test holds
    // every text colour to a readable contrast on its backgrounds.
    readonly property bool dark: ScreenAppearance.dark
    readonly property var colours: ScreenAppearance.colors

    readonly property color background: colours.background
    readonly property color groupedBackground: colours.groupedBackground
    readonly property color label: colours.label
    readonly property color secondaryLabel: colours.secondaryLabel
    readonly property color tertiaryLabel: colours.tertiaryLabel
    readonly property color placeholderText: colours.placeholderText
    readonly property color separator: colours.separator
    // Fills of shapes that sit on the background: slider track, switch off, disabled button.
    readonly property color fill: colours.fill
    readonly property color secondaryFill: colours.secondaryFill
    readonly property color tertiaryFill: colours.tertiaryFill
    readonly property color red: colours.red
    readonly property color green: colours.green
    readonly property color blue: colours.blue
    readonly property color orange: colours.orange
    readonly property color clear: "transparent"

    readonly property color accent: colours.accent
    readonly property color accentTint: colours.accentTint // a tinted plate's fill under accent text
    // Filled shapes under white text: "Найти", the outcome panel's buttons, "Поделиться списком", the badge.
    readonly property color accentFill: colours.accentFill
    readonly property color accentFillPressed: Qt.darker(accentFill, 1.2)
    readonly property color accentPressed: Qt.darker(accent, 1.2)
    readonly property color redFill: colours.redFill
    readonly property color textSelection: withAlpha(accent, 0.3)
    readonly property color textOnFill: colours.textOnFill // text on a filled accent or red shape
    readonly property color pressedOverlay: colours.pressedOverlay
    readonly property color dimming: colours.dimming // behind an open sheet
    readonly property color toastFill: colours.toastFill
    // The snackbar is dark in either appearance, its action a light tint that reads on it.
    readonly property color undoBarFill: Qt.rgba(0.17, 0.17, 0.18, 0.96)
    readonly property color undoBarAction: "#64d2ff"
    readonly property color arrivalGlow: withAlpha(accent, 0.16) // over a row that joined the table a moment ago

    // Opacities of pressed and disabled controls.
    readonly property real pressedTextOpacity: 0.4 // borderless text and icon buttons
    readonly property real pressedPlateOpacity: 0.5 // tinted plates, header cells, the supplier popover's rows
    readonly property real disabledIconOpacity: 0.3
    readonly property real saveButtonPressedOpacity: 0.65
    readonly property real saveButtonDisabledOpacity: 0.45
    readonly property real saveButtonPressedScale: 0.985
    readonly property real pressedFillOpacity: 0.7 // filled buttons: the cart's "Поделиться списком"

    // Motion, in milliseconds.
    readonly property int pressDuration: 120 // a save button dimming and shrinking under the finger
    readonly property int switchDuration: 150 // a switch's knob and colour
    readonly property int sheetOpenDuration: 250
    readonly property int sheetCloseDuration: 200
    readonly property int toastDuration: 1800 // how long "Скопировано" stays
    readonly property int arrivalFadeDuration: 600 // a row that joined the table losing its glow

    // Controls.
    readonly property real tintedFillOpacity: 0.12 // a tinted button's fill, of its tint
    readonly property color fieldBorder: colours.fieldBorder
    readonly property color knob: colours.knob // slider thumb and switch knob
    readonly property color sliderKnobBorder: colours.sliderKnobBorder
    readonly property color switchKnobBorder: colours.switchKnobBorder
    readonly property color saveButtonFill: colours.saveButtonFill
    readonly property real saveButtonBorderOpacity: 0.24 // of the section's accent
    readonly property color popoverBorder: colours.popoverBorder
    readonly property color supplierMenuTop: colours.supplierMenuTop
    readonly property color supplierMenuBottom: colours.supplierMenuBottom

    // A colour of the supplier table or the rows, which the models give for each appearance.
    function pick(lightColour, darkColour) {
        return dark ? darkColour : lightColour
    }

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
