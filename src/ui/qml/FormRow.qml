import QtQuick
import QtQuick.Layouts
import Korvala

// A row of a grouped list: its content with the list's margins, and a separator under it (inset like the
// text) unless it is the last row of its section.
Item {
    id: row

    property bool separator: true
    property real verticalPadding: Theme.listRowVerticalPadding
    default property alias content: box.data

    Layout.fillWidth: true
    // Sized by its one content item, whose own height never depends on the row's.
    implicitHeight: Math.max(Theme.listRowMinimumHeight, (box.children.length > 0 ? box.children[0].implicitHeight : 0) + 2 * verticalPadding)

    Item {
        id: box

        x: Theme.listRowInset
        y: row.verticalPadding
        width: row.width - 2 * Theme.listRowInset
        height: row.height - 2 * row.verticalPadding
    }
    Rectangle {
        visible: row.separator
        x: Theme.listRowInset
        anchors.bottom: parent.bottom
        width: row.width - Theme.listRowInset
        height: Theme.hairline(Screen.devicePixelRatio)
        color: Theme.separator
    }
}
