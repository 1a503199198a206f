import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// The snackbar after a removal from the cart: what was taken out and "Отменить", over the screen and over
// an open cart sheet alike. It shows while the screen offers the removal back; the offer ends by itself.
Popup {
    id: bar

    required property ContentView view
    readonly property CartRemovalUndo undo: view.cartUndo

    objectName: "cart-undo-bar"
    parent: Overlay.overlay
    // Above the sheets, which are modal: a tap on it must reach it, not close the sheet under it.
    z: 100
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    visible: undo.isOffered
    // A phone's width at most: on a wide window a bar across it would be read as a banner.
    width: parent ? Math.min(parent.width - 2 * Theme.screenMargin, Theme.undoBarMaximumWidth) : 0
    x: parent ? (parent.width - width) / 2 : 0
    // Over the cart sheet it clears the totals and "Поделиться списком" below the entries.
    y: parent ? parent.height - height - (view.panel === ContentView.Cart ? Theme.undoBarOverCartMargin
                                                                          : Theme.undoBarBottomMargin) : 0
    padding: 0

    background: Rectangle {
        radius: Theme.undoBarRadius
        color: Theme.undoBarFill
    }

    contentItem: RowLayout {
        spacing: Theme.gapWide
        Accessible.role: Accessible.AlertMessage
        Accessible.name: label.text

        Text {
            id: label

            objectName: "cart-undo-text"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.toastHorizontalPadding
            text: bar.undo.text
            color: Theme.textOnFill
            font.pixelSize: Theme.footnote
            elide: Text.ElideRight
        }
        AbstractButton {
            id: undoButton

            objectName: "cart-undo"
            text: "Отменить"
            implicitHeight: Theme.minimumTouchTarget
            leftPadding: Theme.toastHorizontalPadding
            rightPadding: Theme.toastHorizontalPadding
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: bar.undo.undo()
            contentItem: Text {
                text: undoButton.text
                color: Theme.undoBarAction
                opacity: undoButton.down ? Theme.pressedTextOpacity : 1
                font.pixelSize: Theme.footnote
                font.weight: Theme.semibold
                verticalAlignment: Text.AlignVCenter
            }
            background: Item {}
        }
    }
}
