import QtQuick
import QtQuick.Controls
import Korvala

// Under the status line once a supplier has answered: each switched-on supplier's name in its colour with
// the number of offers it gave, a warning mark, or how long it has been asked while it still is. Tapping a
// supplier with a warning opens its full text; tapping one still asked offers to stop waiting for it.
Flow {
    id: row

    required property ContentView view
    readonly property SupplierOutcomes outcomes: view.field.outcomes

    visible: outcomes.count > 0
    spacing: Theme.gapWide

    Repeater {
        model: row.outcomes

        AbstractButton {
            id: outcome

            required property int index
            required property string name
            required property color color
            required property color colorDark
            required property bool italic
            required property int offerCount
            required property bool failed
            required property bool warning
            required property string fullText
            required property string summary
            required property bool pending
            required property string waited

            objectName: "outcome-" + index
            enabled: warning || pending
            topPadding: Theme.textButtonVerticalPadding
            bottomPadding: Theme.textButtonVerticalPadding
            Accessible.role: enabled ? Accessible.Button : Accessible.StaticText
            Accessible.name: warning || pending ? fullText : summary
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
                    color: Theme.pick(outcome.color, outcome.colorDark)
                    font.pixelSize: Theme.caption
                    font.weight: Theme.semibold
                    font.italic: outcome.italic
                    Accessible.ignored: true
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !outcome.failed
                    text: outcome.pending ? outcome.waited : outcome.offerCount
                    color: Theme.secondaryLabel
                    font.pixelSize: Theme.caption
                    Accessible.ignored: true
                }
                SymbolIcon {
                    id: waiting

                    anchors.verticalCenter: parent.verticalCenter
                    visible: outcome.pending
                    symbol: "arrow.clockwise"
                    size: Theme.caption
                    color: Theme.secondaryLabel

                    RotationAnimation on rotation {
                        running: waiting.visible
                        from: 0
                        to: 360
                        duration: 1200
                        loops: Animation.Infinite
                    }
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
