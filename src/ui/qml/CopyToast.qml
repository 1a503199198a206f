import QtQuick
import Korvala

// A short confirmation at the bottom of the table: what was just copied.
Rectangle {
    id: toast

    property alias text: label.text

    // Copies the text and says so for a moment.
    function copy(copied) {
        Clipboard.copy(copied)
        label.text = "Скопировано: " + copied
        visible = true
        hideTimer.restart()
    }

    objectName: "copy-toast"
    visible: false
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: Theme.toastBottomMargin
    width: Math.min(label.implicitWidth + 2 * Theme.toastHorizontalPadding, parent.width - 2 * Theme.screenMargin)
    height: label.implicitHeight + 2 * Theme.toastVerticalPadding
    radius: height / 2
    color: Theme.toastFill
    z: 10
    Accessible.role: Accessible.AlertMessage
    Accessible.name: label.text

    Text {
        id: label

        anchors.centerIn: parent
        width: parent.width - 2 * Theme.toastHorizontalPadding
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideMiddle
        color: Theme.textOnFill
        font.pixelSize: Theme.footnote
    }
    Timer {
        id: hideTimer

        interval: Theme.toastDuration
        onTriggered: toast.visible = false
    }
}
