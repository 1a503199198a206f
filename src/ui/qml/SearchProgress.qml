import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// The waiting view while a search has no rows yet: a spinner and the phrase of the moment.
Item {
    id: progress

    property string phrase

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.messageSideInset
        spacing: Theme.progressSpacing

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: true
            implicitWidth: Theme.busyIndicatorSize
            implicitHeight: Theme.busyIndicatorSize
            palette.dark: Theme.secondaryLabel
            Accessible.name: progress.phrase
        }
        Text {
            Layout.fillWidth: true
            text: progress.phrase
            color: Theme.secondaryLabel
            font.pixelSize: Theme.subheadline
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
