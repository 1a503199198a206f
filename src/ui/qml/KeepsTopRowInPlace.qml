import QtQuick
import Korvala

// Keeps the row at the top of a list where it is on screen while rows are inserted and removed around it:
// a later supplier's offers join the table, and the row the user reads does not move. A ListView keeps
// its rows in place for insertions well above them, but not for one just above a row half scrolled off.
QtObject {
    id: keeper

    required property ListView list

    property string topId: ""
    property real topOffset: 0

    readonly property Connections rowsShifting: Connections {
        target: keeper.list.model

        function onRowsAboutToShift() {
            const top = keeper.list.itemAt(keeper.list.width / 2, keeper.list.contentY + 1)
            keeper.topId = top && top.offerId !== undefined ? top.offerId : ""
            keeper.topOffset = top ? top.y - keeper.list.contentY : 0
        }

        function onRowsShifted() {
            if (keeper.topId === "")
                return
            const index = keeper.list.model.rowOf(keeper.topId)
            keeper.topId = ""
            if (index < 0)
                return
            keeper.list.forceLayout()
            const top = keeper.list.itemAtIndex(index)
            if (top)
                keeper.list.contentY = top.y - keeper.topOffset
        }
    }
}
