import QtQuick
import QtQuick.Controls
import Korvala

// A panel that slides up over the screen with its own bar: the title and "Закрыть". It is open while the
// screen's panel is this one; closing it in any way sets the screen's panel back to none.
Popup {
    id: sheet

    required property ContentView view
    required property int panel
    property string title
    // Panels that hold a list sit on the grouped background.
    property bool grouped: false
    default property alias content: body.data

    objectName: "sheet-" + panel
    parent: Overlay.overlay
    x: 0
    readonly property real topGap: Theme.sheetTopGap

    y: topGap
    width: parent ? parent.width : 0
    height: parent ? parent.height - y : 0
    padding: 0
    modal: true
    focus: true
    // As on a phone: Escape, a tap on the dimmed strip above it, or a swipe down on its bar.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: view.panel === panel

    onClosed: {
        if (view.panel === panel)
            view.closePanel()
    }

    Overlay.modal: Rectangle {
        color: Theme.dimming
    }

    enter: Transition {
        NumberAnimation {
            property: "y"
            from: sheet.parent ? sheet.parent.height : 0
            to: sheet.topGap
            duration: Theme.sheetOpenDuration
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "y"
            to: sheet.parent ? sheet.parent.height : 0
            duration: Theme.sheetCloseDuration
            easing.type: Easing.InCubic
        }
    }

    // Rounded at the top only: the sheet runs off the bottom edge.
    background: Rectangle {
        radius: Theme.cardRadius
        color: sheet.grouped ? Theme.groupedBackground : Theme.background

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: Item {
        Item {
            id: bar

            objectName: "sheet-bar-" + sheet.panel
            width: parent.width
            height: Theme.sheetBarHeight

            // The sheet follows the finger down; let go past a quarter of the way (or after a quick
            // flick of 80 points) and it closes, otherwise it springs back.
            DragHandler {
                id: swipe

                target: null
                xAxis.enabled: false
                onTranslationChanged: {
                    if (active)
                        sheet.y = sheet.topGap + Math.max(0, translation.y)
                }
                onActiveChanged: {
                    if (active)
                        return
                    if (translation.y > Math.min(Theme.sheetDismissDistance, sheet.height / 4))
                        sheet.view.closePanel()
                    else
                        sheet.y = sheet.topGap
                }
            }

            Text {
                anchors.centerIn: parent
                text: sheet.title
                color: Theme.label
                font.pixelSize: Theme.headline
                font.weight: Theme.semibold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AbstractButton {
                id: closeButton

                objectName: "close-" + sheet.panel
                anchors.right: parent.right
                anchors.rightMargin: Theme.sheetBarButtonMargin
                anchors.verticalCenter: parent.verticalCenter
                text: "Закрыть"
                padding: Theme.sheetBarButtonPadding
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: sheet.view.closePanel()
                containmentMask: closeReach
                TapReach {
                    id: closeReach
                }
                contentItem: Text {
                    text: closeButton.text
                    color: Theme.accent
                    opacity: closeButton.down ? Theme.pressedTextOpacity : 1
                    font.pixelSize: Theme.body
                }
                background: Item {}
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: Theme.hairline(Screen.devicePixelRatio)
                color: Theme.separator
            }
        }
        Item {
            id: body

            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
        }
    }
}
