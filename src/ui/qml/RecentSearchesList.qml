import QtQuick
import QtQuick.Layouts
import Korvala

// The last articles searched, offered under the search field while it has focus and is empty. A tap on
// one searches it again; "Очистить" forgets them. Taps here never take the focus from the field, so the
// list stays until the field loses it or a search starts.
Rectangle {
    id: list

    required property ContentView view
    readonly property var articles: view.field.recent.articles
    // As many as fit over the screen; a low landscape window shows the newest only.
    property int maximumRows: 10

    visible: view.field.focused && view.field.query.length === 0 && articles.length > 0
    height: column.implicitHeight
    color: Theme.background

    // Taps on the list stop here instead of reaching the screen under it.
    MouseArea {
        anchors.fill: parent
        z: -1
    }

    ColumnLayout {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.listRowInset
            Layout.rightMargin: Theme.listRowInset
            Layout.topMargin: Theme.gapSmall
            Layout.bottomMargin: Theme.gapTight

            Text {
                Layout.fillWidth: true
                text: "Недавние запросы"
                color: Theme.secondaryLabel
                font.pixelSize: Theme.footnote
            }
            Text {
                objectName: "recent-clear"
                text: "Очистить"
                color: Theme.accent
                font.pixelSize: Theme.footnote
                font.weight: Theme.semibold
                Accessible.role: Accessible.Button
                Accessible.name: "Очистить недавние запросы"
                Accessible.onPressAction: list.view.field.recent.clear()
                TapHandler {
                    // A fingertip's reach around the short word.
                    margin: Math.max(0, (Theme.minimumTapSize - Math.min(parent.width, parent.height)) / 2)
                    onTapped: list.view.field.recent.clear()
                }
            }
        }
        Repeater {
            model: list.articles.slice(0, Math.max(1, list.maximumRows))

            Rectangle {
                id: entry

                required property string modelData

                objectName: "recent-" + modelData
                Layout.fillWidth: true
                implicitHeight: Theme.listRowMinimumHeight
                color: tap.pressed ? Theme.pressedOverlay : Theme.clear
                Accessible.role: Accessible.Button
                Accessible.name: "Искать " + modelData
                Accessible.onPressAction: list.view.field.searchAgain(modelData)

                SymbolIcon {
                    id: clock

                    anchors.left: parent.left
                    anchors.leftMargin: Theme.listRowInset
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "arrow.counterclockwise"
                    size: Theme.subheadline
                    color: Theme.secondaryLabel
                }
                Text {
                    anchors.left: clock.right
                    anchors.leftMargin: Theme.gap
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData
                    color: Theme.label
                    font.pixelSize: Theme.body
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Rectangle {
                    anchors.left: clock.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: Theme.hairline(Screen.devicePixelRatio)
                    color: Theme.separator
                }
                TapHandler {
                    id: tap

                    onTapped: list.view.field.searchAgain(entry.modelData)
                }
            }
        }
        Text {
            objectName: "recent-error"
            Layout.fillWidth: true
            Layout.margins: Theme.listRowInset
            visible: text.length > 0
            text: list.view.field.recent.writeError
            color: Theme.red
            font.pixelSize: Theme.footnote
            wrapMode: Text.Wrap
        }
    }
    // Where the list ends over the screen.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.bottom
        height: Theme.hairline(Screen.devicePixelRatio)
        color: Theme.separator
    }
}
