import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// A large symbol, a title and a description, centred: what the screen shows when there is no table.
// A long description (several suppliers' errors in a low landscape window) scrolls instead of being cut.
Flickable {
    id: emptyState

    property string symbol
    property string title
    property string description
    // A button under the description, shown when it has a text.
    property string actionText

    signal actionTriggered

    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 2 * Theme.emptyStateVerticalInset)
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ColumnLayout {
        id: column

        anchors.centerIn: parent
        width: Math.min(emptyState.width - 2 * Theme.messageSideInset, Theme.messageMaximumWidth)
        spacing: Theme.gap
        Accessible.role: Accessible.StaticText
        Accessible.name: emptyState.title + ". " + emptyState.description

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Theme.gapSmall
            symbol: emptyState.symbol
            size: Theme.emptyStateSymbol
            color: Theme.secondaryLabel
        }
        Text {
            Layout.fillWidth: true
            text: emptyState.title
            color: Theme.label
            font.pixelSize: Theme.title3
            font.weight: Theme.semibold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        Text {
            Layout.fillWidth: true
            visible: text.length > 0
            text: emptyState.description
            color: Theme.secondaryLabel
            font.pixelSize: Theme.subheadline
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        Button {
            id: action

            objectName: "empty-state-action"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.gap
            visible: emptyState.actionText.length > 0
            text: emptyState.actionText
            flat: true
            font.pixelSize: Theme.subheadline
            font.weight: Theme.semibold
            Accessible.name: text
            onClicked: emptyState.actionTriggered()

            contentItem: Text {
                text: action.text
                font: action.font
                color: Theme.accent
                opacity: action.down ? Theme.pressedTextOpacity : 1
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
        }
    }
}
