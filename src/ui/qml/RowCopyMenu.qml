import QtQuick
import QtQuick.Controls
import Korvala

// What a long press on a result row offers to copy: the article alone, as a buyer pastes it into another
// search, or the whole line, as one quotes it in a message. The menu opens at the finger.
Menu {
    id: menu

    property string article
    property string line

    signal copyRequested(string text)

    // Opens over `row` at the point pressed, for that row's article and line.
    function openFor(row, x, y, rowArticle, rowLine) {
        article = rowArticle
        line = rowLine
        popup(row, x, y)
    }

    objectName: "row-copy-menu"
    modal: true
    dim: false

    component Entry: MenuItem {
        id: entry

        implicitHeight: Theme.minimumTapSize
        font.pixelSize: Theme.body
        contentItem: Text {
            leftPadding: Theme.listRowInset - entry.leftPadding
            text: entry.text
            font: entry.font
            color: Theme.label
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    Entry {
        objectName: "copy-article"
        text: "Скопировать артикул"
        onTriggered: menu.copyRequested(menu.article)
    }
    Entry {
        objectName: "copy-line"
        text: "Скопировать строку"
        onTriggered: menu.copyRequested(menu.line)
    }
}
