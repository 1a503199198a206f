import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// A supplier's full text from the last search, to read, select and copy, with the two ways on: search
// again, or check the supplier's settings.
Flickable {
    id: panel

    required property ContentView view
    readonly property SupplierOutcomes outcomes: view.field.outcomes

    contentWidth: width
    contentHeight: column.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ColumnLayout {
        id: column

        x: 16
        y: 16
        width: panel.width - 32
        spacing: 12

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
        Button {
            objectName: "outcome-copy"
            text: "Скопировать текст"
            flat: true
            font.pixelSize: Theme.body
            palette.buttonText: Theme.accent
            focusPolicy: Qt.NoFocus
            onClicked: Clipboard.copy(panel.outcomes.openedText)
        }
        Button {
            objectName: "outcome-retry"
            Layout.fillWidth: true
            text: "Повторить поиск"
            highlighted: true
            font.pixelSize: Theme.body
            font.weight: Theme.semibold
            palette.button: Theme.accent
            palette.buttonText: Theme.textOnFill
            onClicked: {
                panel.view.closePanel()
                panel.view.field.runSearch()
            }
        }
        Button {
            objectName: "outcome-settings"
            Layout.fillWidth: true
            text: "Открыть настройки"
            font.pixelSize: Theme.body
            palette.buttonText: Theme.accent
            onClicked: panel.view.panel = ContentView.Settings
        }
    }
}
