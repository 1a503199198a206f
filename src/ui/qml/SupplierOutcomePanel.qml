import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// A supplier's full text from the last search, to read, select and copy, with the two ways on: search
// again, or check the supplier's settings. For a supplier still being asked: how long, and a way to stop
// waiting for it.
Flickable {
    id: panel

    required property ContentView view
    readonly property SupplierOutcomes outcomes: view.field.outcomes

    contentWidth: width
    contentHeight: column.implicitHeight + 2 * Theme.groupedListMargin
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ColumnLayout {
        id: column

        x: Theme.groupedListMargin
        y: Theme.groupedListMargin
        width: panel.width - 2 * Theme.groupedListMargin
        spacing: Theme.gapWide

        TextEdit {
            objectName: "outcome-text"
            Layout.fillWidth: true
            text: panel.outcomes.openedText
            readOnly: true
            selectByMouse: true
            selectionColor: Theme.textSelection
            wrapMode: TextEdit.Wrap
            color: Theme.label
            font.pixelSize: Theme.body
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AbstractButton {
            id: copy

            objectName: "outcome-copy"
            text: "Скопировать текст"
            focusPolicy: Qt.NoFocus
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: Clipboard.copy(panel.outcomes.openedText)
            containmentMask: copyReach

            TapReach {
                id: copyReach
            }
            contentItem: Text {
                text: copy.text
                color: Theme.accent
                opacity: copy.down ? Theme.pressedTextOpacity : 1
                font.pixelSize: Theme.body
            }
            background: Item {}
        }
        AbstractButton {
            id: stopWaiting

            objectName: "outcome-stop-waiting"
            visible: panel.outcomes.openedPending
            Layout.fillWidth: true
            text: "Не ждать"
            topPadding: Theme.listRowVerticalPadding
            bottomPadding: Theme.listRowVerticalPadding
            implicitHeight: Math.max(Theme.minimumTapSize, implicitContentHeight + topPadding + bottomPadding)
            Accessible.role: Accessible.Button
            Accessible.name: "Не ждать ответа: " + panel.outcomes.openedName
            onClicked: {
                panel.outcomes.stopWaitingForOpened()
                panel.view.closePanel()
            }
            contentItem: Text {
                text: stopWaiting.text
                color: Theme.textOnFill
                font.pixelSize: Theme.body
                font.weight: Theme.semibold
                horizontalAlignment: Text.AlignHCenter
            }
            background: Rectangle {
                radius: Theme.filledButtonRadius
                color: stopWaiting.down ? Theme.accentFillPressed : Theme.accentFill
            }
        }
        AbstractButton {
            id: retry

            objectName: "outcome-retry"
            visible: !panel.outcomes.openedPending
            Layout.fillWidth: true
            text: "Повторить поиск"
            topPadding: Theme.listRowVerticalPadding
            bottomPadding: Theme.listRowVerticalPadding
            implicitHeight: Math.max(Theme.minimumTapSize, implicitContentHeight + topPadding + bottomPadding)
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: {
                panel.view.closePanel()
                panel.view.field.runSearch()
            }
            contentItem: Text {
                text: retry.text
                color: Theme.textOnFill
                font.pixelSize: Theme.body
                font.weight: Theme.semibold
                horizontalAlignment: Text.AlignHCenter
            }
            background: Rectangle {
                radius: Theme.filledButtonRadius
                color: retry.down ? Theme.accentFillPressed : Theme.accentFill
            }
        }
        AbstractButton {
            id: settings

            objectName: "outcome-settings"
            visible: !panel.outcomes.openedPending
            Layout.fillWidth: true
            text: "Открыть настройки"
            topPadding: Theme.listRowVerticalPadding
            bottomPadding: Theme.listRowVerticalPadding
            implicitHeight: Math.max(Theme.minimumTapSize, implicitContentHeight + topPadding + bottomPadding)
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: panel.view.panel = ContentView.Settings
            contentItem: Text {
                text: settings.text
                color: Theme.accent
                opacity: settings.down ? Theme.pressedTextOpacity : 1
                font.pixelSize: Theme.body
                font.weight: Theme.semibold
                horizontalAlignment: Text.AlignHCenter
            }
            background: Rectangle {
                radius: Theme.filledButtonRadius
                color: Theme.accentTint
            }
        }
    }
}
