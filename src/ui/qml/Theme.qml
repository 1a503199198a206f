pragma Singleton
import QtQuick

// The one place where the platform's look is spelled out: sizes are points (device-independent
// pixels), colours those of the light appearance. Screens use only these names.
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

    readonly property int regular: Font.Normal
    readonly property int medium: Font.Medium
    readonly property int semibold: Font.DemiBold
    readonly property int bold: Font.Bold

    readonly property color background: "#ffffff"
    readonly property color groupedBackground: "#f2f2f7"
    readonly property color label: "#000000"
    readonly property color secondaryLabel: Qt.rgba(60 / 255, 60 / 255, 67 / 255, 0.60)
    readonly property color separator: Qt.rgba(60 / 255, 60 / 255, 67 / 255, 0.29)
    readonly property color red: "#ff3b30"
    readonly property color green: "#34c759"
    readonly property color blue: "#007aff"
    readonly property color orange: "#ff9500"
    readonly property color accent: Qt.rgba(0.02, 0.45, 0.60, 1)
    readonly property color pressedOverlay: Qt.rgba(0, 0, 0, 0.06)
}
