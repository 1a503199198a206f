import QtQuick
import QtQuick.Controls
import Korvala

// The wide table: every column and a cart button on each row. The rows scroll both ways under a header
// that stays in place.
Item {
    id: table

    required property ContentView view
    property real tableWidth: width - 2 * Theme.screenMargin
    // Eight gaps between the nine columns.
    readonly property real cellsWidth: tableWidth - 8 * Theme.wideColumnSpacing
    readonly property var widths: Theme.wideColumnShares.map(share => share * cellsWidth)
                                  .concat([Math.max(Theme.minimumTapSize,
                                                    Theme.wideCartColumnShare * cellsWidth + Theme.wideCartColumnExtra)])
    readonly property real rowWidth: Math.max(tableWidth, widths.reduce((sum, width) => sum + width, 0)
                                              + Theme.wideColumnSpacing * (widths.length - 1)) + 2 * Theme.screenMargin
    // Titles that sort; the others take no taps.
    readonly property var tappable: [true, true, true, true, true, true, true, false, false]

    // The row under the finger while one is pressed (the reference clears itself if the row goes).
    property Item pressedRow: null

    function rowPressed(row, pressed) {
        if (pressed)
            pressedRow = row
        else if (pressedRow === row)
            pressedRow = null
    }

    TapHandler {
        onTapped: table.view.field.focused = false
    }

    // The table's width counts its side margins: the cells start 12 points in from the screen's edge and the
    // row backgrounds run from edge to edge.
    Item {
        id: frame

        anchors.fill: parent
        clip: true

        Row {
            id: header

            x: Theme.screenMargin
            height: Theme.wideHeaderHeight
            spacing: Theme.wideColumnSpacing

            Repeater {
                model: table.view.filters.wideTitles.concat([""])

                AbstractButton {
                    id: headerCell

                    readonly property bool isCart: index === table.widths.length - 1

                    width: table.widths[index]
                    height: header.height
                    enabled: table.tappable[index]
                    Accessible.role: Accessible.ColumnHeader
                    Accessible.name: isCart ? "Корзина" : table.view.filters.wideHeader[index]
                    onClicked: {
                        table.view.field.focused = false
                        table.view.filters.toggleSortRuleForTitle(modelData)
                    }
                    contentItem: Item {
                        Text {
                            visible: !headerCell.isCart
                            anchors.fill: parent
                            text: headerCell.isCart ? "" : table.view.filters.wideHeader[index]
                            color: Theme.label
                            font.pixelSize: Theme.caption2
                            font.weight: Theme.medium
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: Math.round(Theme.caption2 * Theme.tableTextMinimumScale)
                            verticalAlignment: Text.AlignVCenter
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            opacity: headerCell.down ? Theme.pressedPlateOpacity : 1
                        }
                        SymbolIcon {
                            visible: headerCell.isCart
                            anchors.centerIn: parent
                            symbol: "cart"
                            size: Theme.tableCartHeaderSymbol
                            color: Theme.label
                        }
                    }
                    background: Item {}
                }
            }
        }

        ListView {
            id: list

            objectName: "results-list"
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            flickableDirection: Flickable.HorizontalAndVerticalFlick
            contentWidth: table.rowWidth
            boundsBehavior: Flickable.StopAtBounds
            model: table.view.results.rows
            onMovementStarted: table.view.field.focused = false
            ScrollIndicator.vertical: ScrollIndicator {}

            KeepsTopRowInPlace {
                list: list
            }

            // A finger on the list or on one of its rows holds the rows where they are; what came meanwhile
            // is shown when it lets go.
            Binding {
                target: table.view.results.rows
                property: "held"
                value: table.pressedRow !== null || list.dragging || list.flicking || list.moving
            }
            ScrollIndicator.horizontal: ScrollIndicator {}

            delegate: Rectangle {
                id: row

                required property int index
                required property string offerId
                required property string manufacturer
                required property string article
                required property string name
                required property string priceText
                required property string quantityText
                required property string deliveryText
                required property string riskText
                required property string supplier
                required property string supplierColor
                required property string supplierColorDark
                required property bool supplierItalic
                required property string background
                required property string backgroundDark
                required property string textColor
                required property string textColorDark
                // The models give each colour for both appearances.
                readonly property color rowText: Theme.pick(textColor, textColorDark)
                readonly property color supplierText: Theme.pick(supplierColor, supplierColorDark)
                required property bool inCart
                required property bool arrived
                required property string cartAccessibleName
                required property string copyLine

                width: Math.max(ListView.view.width, table.rowWidth)
                height: Theme.wideRowHeight
                color: Theme.pick(background, backgroundDark)
                objectName: "wide-row-" + row.offerId

                // A long press, or the context button of a mouse, offers to copy the article or the line.
                TapHandler {
                    id: rowTap

                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onLongPressed: rowTap.offerCopy(rowTap.point.position)
                    onPressedChanged: table.rowPressed(row, pressed)
                    onTapped: (eventPoint, button) => {
                        if (button === Qt.RightButton)
                            rowTap.offerCopy(eventPoint.position)
                    }

                    function offerCopy(position) {
                        copyMenu.openFor(row, position.x, position.y, row.article, row.copyLine)
                    }
                }

                // Over the background and under the cells, the size of the row: a row that joined the table
                // a moment ago glows and fades, and nothing moves for it.
                Rectangle {
                    objectName: "arrival-" + row.offerId
                    anchors.fill: parent
                    color: Theme.arrivalGlow
                    opacity: row.arrived ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity {
                        NumberAnimation {
                            duration: Theme.arrivalFadeDuration
                        }
                    }
                }

                Row {
                    x: Theme.screenMargin
                    height: parent.height
                    spacing: Theme.wideColumnSpacing

                    Repeater {
                        model: [row.manufacturer, row.article, row.name, row.priceText, row.quantityText,
                            row.deliveryText, row.riskText, row.supplier]
                        Text {
                            readonly property bool isSupplier: index === 7

                            width: table.widths[index]
                            height: row.height
                            text: modelData
                            color: isSupplier ? row.supplierText : row.rowText
                            font.pixelSize: Theme.caption
                            font.italic: isSupplier && row.supplierItalic
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: Math.round(Theme.caption * Theme.tableTextMinimumScale)
                            verticalAlignment: Text.AlignVCenter
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                    Item {
                        width: table.widths[8]
                        height: row.height

                        IconButton {
                            anchors.centerIn: parent
                            width: Theme.wideCartButtonSize
                            height: Theme.wideCartButtonSize
                            symbol: row.inCart ? "checkmark.circle.fill" : "cart.badge.plus"
                            symbolSize: Theme.tableCartSymbol
                            text: row.cartAccessibleName
                            onClicked: {
                                table.view.field.focused = false
                                table.view.toggleCart(row.offerId)
                            }
                            onPressedChanged: table.rowPressed(row, pressed)
                        }
                    }
                }
            }
        }
    }

    RowCopyMenu {
        id: copyMenu

        onCopyRequested: text => copyToast.copy(text)
    }

    CopyToast {
        id: copyToast
    }
}
