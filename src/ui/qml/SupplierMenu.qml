import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// The supplier choices, as a popover under the filter button.
Popup {
    id: menu

    required property ContentView view
    // The filter button is laid out twice (portrait and landscape); only the shown one opens its menu.
    property bool anchorShown: true

    visible: view.filters.supplierMenuPresented && anchorShown
    width: Theme.supplierMenuWidth
    padding: 0
    topPadding: Theme.supplierMenuVerticalPadding
    bottomPadding: Theme.supplierMenuVerticalPadding
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: {
        if (anchorShown)
            view.filters.supplierMenuPresented = false
    }

    background: Rectangle {
        radius: Theme.popoverRadius
        border.width: Theme.outlineWidth
        border.color: Theme.popoverBorder
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.supplierMenuTop
            }
            GradientStop {
                position: 1
                color: Theme.supplierMenuBottom
            }
        }
    }

    contentItem: Column {
        Repeater {
            model: menu.view.filters.suppliers

            AbstractButton {
                id: entry

                width: menu.width
                implicitHeight: Math.max(Theme.minimumTapSize, implicitContentHeight + topPadding + bottomPadding)
                text: modelData
                leftPadding: Theme.listRowInset
                rightPadding: Theme.listRowInset
                topPadding: Theme.supplierMenuRowPadding
                bottomPadding: Theme.supplierMenuRowPadding
                Accessible.role: Accessible.Button
                Accessible.name: modelData
                onClicked: menu.view.filters.chooseSupplier(modelData)

                Accessible.checkable: true
                Accessible.checked: entry.chosen

                readonly property bool chosen: menu.view.filters.selectedSupplier === modelData

                contentItem: RowLayout {
                    spacing: Theme.gap
                    opacity: entry.down ? Theme.pressedPlateOpacity : 1

                    Text {
                        Layout.fillWidth: true
                        text: entry.text
                        color: index === 0 ? Theme.label : menu.view.supplierColor(entry.text, Theme.dark)
                        font.pixelSize: Theme.body
                        font.italic: menu.view.supplierItalic(entry.text)
                        horizontalAlignment: Text.AlignLeft
                    }
                    SymbolIcon {
                        symbol: "checkmark"
                        size: Theme.checkboxSymbol
                        color: Theme.accent
                        visible: entry.chosen
                    }
                }
                background: Item {}
            }
        }
    }
}
