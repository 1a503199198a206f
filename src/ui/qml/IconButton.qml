import QtQuick
import QtQuick.Controls
import Korvala

// A borderless button showing one symbol centred in its square.
AbstractButton {
    id: button

    property string symbol
    property real symbolSize: Theme.iconButtonSymbol
    property color tint: Theme.accent

    implicitWidth: Theme.iconButtonSize
    implicitHeight: Theme.iconButtonSize
    Accessible.role: Accessible.Button
    Accessible.name: text
    containmentMask: reach

    TapReach {
        id: reach
    }

    contentItem: SymbolIcon {
        symbol: button.symbol
        size: button.symbolSize
        color: button.tint
        opacity: button.enabled ? (button.down ? Theme.pressedTextOpacity : 1) : Theme.disabledIconOpacity
    }
    background: Item {}
}
