import QtQuick
import QtQuick.Controls
import Korvala

// Under the status line after a search: each switched-on supplier's name in its colour with the number
// of offers it gave, or a warning mark. Tapping a supplier with a warning opens its full text.
Flow {
    id: row

    required property ContentView view
    readonly property SupplierOutcomes outcomes: view.field.outcomes

    visible: outcomes.count > 0 && !view.search.isLoading
    spacing: Theme.gapWide

    Repeater {
        model: row.outcomes

        AbstractButton {
            id: outcome

            required property int index
            required property string name
            required property color color
            required property bool italic
            required property int offerCount
            required property bool failed
            required property bool warning
            required property string fullText
            required property string summary

            objectName: "outcome-" + index
            enabled: warning
            topPadding: Theme.textButtonVerticalPadding
            bottomPadding: Theme.textButtonVerticalPadding
            Accessible.role: warning ? Accessible.Button : Accessible.StaticText
            Accessible.name: warning ? name + ": " + fullText : summary
            onClicked: {
                row.view.field.focused = false
                row.outcomes.open(index)
                row.view.panel = ContentView.SupplierOutcome
            }

            contentItem: Row {
                spacing: Theme.gapSmall
                opacity: outcome.down ? Theme.pressedTextOpacity : 1

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: outcome.name
                    color: outcome.color
                    font.pixelSize: Theme.caption
                    font.weight: Theme.semibold
                    font.italic: outcome.italic
                    Accessible.ignored: true
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !outcome.failed
                    text: outcome.offerCount
                    color: Theme.secondaryLabel
                    font.pixelSize: Theme.caption
                    Accessible.ignored: true
                }
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: outcome.warning
                    symbol: "exclamationmark.triangle"
                    size: Theme.caption
                    color: outcome.failed ? Theme.red : Theme.orange
                }
            }
            background: Item {}
        }
    }
}
