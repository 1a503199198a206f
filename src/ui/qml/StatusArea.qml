import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// The status line, each supplier's outcome of the last search, the mark of saved rows and, once a search
// has rows, the counters line with the useful/all switch.
Item {
    id: area

    required property ContentView view

    implicitHeight: column.implicitHeight + Theme.statusBottomGap

    TapHandler {
        onTapped: area.view.field.focused = false
    }

    ColumnLayout {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Theme.screenMargin
        anchors.rightMargin: Theme.screenMargin
        spacing: Theme.gapTight

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.statusSymbolSpacing
            Accessible.role: Accessible.StaticText
            Accessible.name: area.view.field.statusText

            SymbolIcon {
                symbol: "info.circle"
                size: Theme.caption2
                color: Theme.secondaryLabel
            }
            Text {
                Layout.fillWidth: true
                text: area.view.field.statusText
                color: Theme.secondaryLabel
                font.pixelSize: Theme.caption2
                maximumLineCount: 1
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }

        SupplierOutcomesRow {
            Layout.fillWidth: true
            view: area.view
        }

        // Rows brought back from the last search, not asked of the suppliers now.
        RowLayout {
            objectName: "saved-results-label"
            Layout.fillWidth: true
            visible: area.view.savedResults.showing
            spacing: Theme.statusSymbolSpacing
            Accessible.role: Accessible.StaticText
            Accessible.name: area.view.savedResults.label

            SymbolIcon {
                symbol: "arrow.counterclockwise"
                size: Theme.caption
                color: Theme.orange
            }
            Text {
                Layout.fillWidth: true
                text: area.view.savedResults.label
                color: Theme.orange
                font.pixelSize: Theme.caption
                font.weight: Theme.semibold
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }

        // Wraps onto a second line on a narrow screen rather than shrink its text.
        Flow {
            id: counters

            objectName: "counters"
            visible: area.view.results.countersVisible
            Layout.fillWidth: true
            spacing: Theme.gapSmall
            Accessible.role: Accessible.StaticText
            Accessible.name: area.view.results.countersParts.join(" ")

            Repeater {
                model: area.view.results.countersParts
                Text {
                    // As tall as the switch beside it, so that the line's texts share its middle.
                    height: allOffers.implicitHeight
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    color: Theme.secondaryLabel
                    font.pixelSize: Theme.caption2
                    Accessible.ignored: true
                }
            }
            AbstractButton {
                id: allOffers

                text: area.view.filters.allOffersButtonText
                topPadding: Theme.textButtonVerticalPadding
                bottomPadding: Theme.textButtonVerticalPadding
                Accessible.role: Accessible.Button
                Accessible.name: area.view.filters.allOffersButtonAccessibleName
                onClicked: {
                    area.view.field.focused = false
                    area.view.filters.toggleShowAllOffers()
                }
                contentItem: Text {
                    text: allOffers.text
                    color: Theme.accent
                    opacity: allOffers.down ? Theme.pressedTextOpacity : 1
                    font.pixelSize: Theme.footnote
                    font.weight: Theme.semibold
                }
            }
        }
    }
}
