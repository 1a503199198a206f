import QtQuick
import QtQuick.Controls
import Korvala

// Under the status line after a search: each switched-on supplier's name in its colour with the number
// of offers it gave, or a warning mark. Tapping a supplier with a warning opens its full text.
Flow {
    id: row

    required property ContentView view
    readonly property var entries: view.field.outcomes.entries

    visible: entries.length > 0 && !view.search.isLoading
    spacing: Theme.gapWide

    Repeater {
        model: row.entries

        AbstractButton {
            id: outcome

            required property var modelData
            required property int index

            objectName: "outcome-" + index
            enabled: modelData.warning
            topPadding: Theme.textButtonVerticalPadding
            bottomPadding: Theme.textButtonVerticalPadding
            Accessible.role: modelData.warning ? Accessible.Button : Accessible.StaticText
            Accessible.name: modelData.warning ? modelData.name + ": " + modelData.text : modelData.summary
            onClicked: {
                row.view.field.focused = false
                row.view.field.outcomes.open(index)
                row.view.panel = ContentView.SupplierOutcome
            }

            contentItem: Row {
                spacing: Theme.gapSmall
                opacity: outcome.down ? 0.4 : 1

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: outcome.modelData.name
                    color: outcome.modelData.color
                    font.pixelSize: Theme.caption
                    font.weight: Theme.semibold
                    font.italic: outcome.modelData.italic
                    Accessible.ignored: true
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !outcome.modelData.failed
                    text: outcome.modelData.offerCount
                    color: Theme.secondaryLabel
                    font.pixelSize: Theme.caption
                    Accessible.ignored: true
                }
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: outcome.modelData.warning
                    symbol: "exclamationmark.triangle"
                    size: Theme.caption
                    color: outcome.modelData.failed ? Theme.red : Theme.orange
                }
            }
            background: Item {}
        }
    }
}
