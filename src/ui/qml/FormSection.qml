import QtQuick
import QtQuick.Layouts
import Korvala

// One section of a grouped list: an optional header over a rounded white card whose rows are the
// section's content, in order.
ColumnLayout {
    id: section

    property string header
    property color headerColor: Theme.secondaryLabel
    property bool headerItalic: false
    default property alias rows: card.data

    spacing: Theme.sectionHeaderSpacing

    Text {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.listRowInset
        visible: section.header.length > 0
        text: section.header
        color: section.headerColor
        font.pixelSize: Theme.footnote
        font.weight: Theme.semibold
        font.italic: section.headerItalic
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight
        radius: Theme.cardRadius
        color: Theme.background
        clip: true

        ColumnLayout {
            id: card

            width: parent.width
            spacing: 0
        }
    }
}
