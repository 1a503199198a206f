import QtQuick
import Korvala

// A short confirmation at the bottom of the table: what was just copied.
Rectangle {
    id: toast

    property alias text: label.text
    // The scrolling content the toast sits over, if any; when not given, the scrolling sibling under the
    // toast. While the toast shows, the content's end can scroll clear of it, so that the last lines (the
    // cart's note under its entries) stay readable; a list whose end is in view, or would be behind the toast, moves up until it is clear.
    property Flickable keepsClear: null
    property Flickable roomIn: null
    property real room: 0
    // Where the toast moved the list from and to; it goes back if nobody scrolled it meanwhile.
    property real movedFrom: NaN
    property real movedTo: NaN

    // Copies the text and says so for a moment.
    function copy(copied) {
        Clipboard.copy(copied)
        label.text = "Скопировано: " + copied
        visible = true
        hideTimer.restart()
        Qt.callLater(makeRoom)
    }

    function scrollerUnder() {
        if (keepsClear)
            return keepsClear
        const siblings = parent ? parent.children : []
        for (let i = 0; i < siblings.length; ++i) {
            const item = siblings[i]
            if (item !== toast && item.visible && item.bottomMargin !== undefined && item.atYEnd !== undefined
                && item.y < toast.y + toast.height && item.y + item.height > toast.y)
                return item
        }
        return null
    }

    function makeRoom() {
        const list = roomIn ?? scrollerUnder()
        if (!visible || !list)
            return
        // From the toast's top, with the gap the toast keeps to what is under it, to the content's lower edge.
        const needed = Math.max(0, list.mapToItem(toast.parent, 0, list.height).y - toast.y + Theme.toastBottomGap)
        // The content ends on screen or close enough under its edge to come up behind the toast.
        const atEnd = list.originY + list.contentHeight - (list.contentY + list.height) <= needed
        list.bottomMargin += needed - room
        roomIn = list
        room = needed
        const clear = list.originY + list.contentHeight + list.bottomMargin - list.height
        if (atEnd && clear > list.contentY) {
            if (isNaN(movedFrom))
                movedFrom = list.contentY
            list.contentY = clear
            movedTo = clear
        }
    }

    // A list's content height is an estimate until its rows under the toast are made: it is cleared again
    // as the estimate changes, so a slow device ends as clear as a fast one.
    Connections {
        target: toast.roomIn
        function onContentHeightChanged() {
            if (toast.visible)
                toast.makeRoom()
        }
    }

    function releaseRoom() {
        if (!roomIn)
            return
        const untouched = !isNaN(movedFrom) && roomIn.contentY === movedTo && !roomIn.moving
        roomIn.bottomMargin -= room
        if (untouched)
            roomIn.contentY = movedFrom
        else
            roomIn.returnToBounds()
        roomIn = null
        room = 0
        movedFrom = NaN
        movedTo = NaN
    }

    objectName: "copy-toast"
    visible: false
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: Theme.toastBottomMargin
    width: Math.min(label.implicitWidth + 2 * Theme.toastHorizontalPadding, parent.width - 2 * Theme.screenMargin)
    height: label.implicitHeight + 2 * Theme.toastVerticalPadding
    radius: height / 2
    color: Theme.toastFill
    z: 10
    Accessible.role: Accessible.AlertMessage
    Accessible.name: label.text

    Text {
        id: label

        anchors.centerIn: parent
        width: parent.width - 2 * Theme.toastHorizontalPadding
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideMiddle
        color: Theme.textOnFill
        font.pixelSize: Theme.footnote
    }
    Timer {
        id: hideTimer

        interval: Theme.toastDuration
        onTriggered: {
            toast.visible = false
            toast.releaseRoom()
        }
    }
    Component.onDestruction: releaseRoom()
}
