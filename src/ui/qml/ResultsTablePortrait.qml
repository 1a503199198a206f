import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// The narrow table: four columns under a fixed header; a tap on a row opens its details with the
// cart button.
Item {
    id: table

    required property ContentView view
    property real tableWidth: width - 2 * Theme.screenMargin
    readonly property var widths: Theme.portraitColumnShares.map(share => share * tableWidth)
    readonly property real rowWidth: tableWidth + 2 * Theme.screenMargin

    // The row under the finger while one is pressed (the reference clears itself if the row goes).
    property Item pressedRow: null
    // The row the user has just opened: once its details are made, the list scrolls them into view.
    property string revealedId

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

        Row {
            id: header

            x: Theme.screenMargin
            height: Theme.portraitHeaderHeight
            spacing: Theme.portraitColumnSpacing

            Repeater {
                model: table.view.filters.portraitTitles

                AbstractButton {
                    id: headerCell

                    objectName: "header-" + modelData
                    width: table.widths[index]
                    height: header.height
                    Accessible.role: Accessible.ColumnHeader
                    Accessible.name: table.view.filters.portraitHeader[index]
                    Accessible.description: "Нажмите для приоритета, повторно для смены направления"
                    onClicked: {
                        table.view.field.focused = false
                        table.view.filters.toggleSortRuleForTitle(modelData)
                    }
                    contentItem: Text {
                        objectName: "header-text-" + modelData
                        text: table.view.filters.portraitHeader[index]
                        color: Theme.secondaryLabel
                        font.pixelSize: Theme.portraitHeader
                        font.weight: Theme.semibold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Math.round(Theme.portraitHeader * Theme.tableTextMinimumScale)
                        verticalAlignment: Text.AlignVCenter
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        opacity: headerCell.down ? Theme.pressedPlateOpacity : 1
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
            spacing: 0
            flickableDirection: table.rowWidth > width ? Flickable.HorizontalAndVerticalFlick
                                                      : Flickable.VerticalFlick
            contentWidth: Math.max(width, table.rowWidth)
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
                required property string deliveryDayText
                required property string deliveryDetail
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
                required property bool expanded
                required property bool inCart
                required property bool arrived
                required property string copyLine

                // While just opened: the details' layout settles over a frame or two, and the list follows it.
                property bool revealing: false

                function reveal() {
                    if (revealing)
                        list.positionViewAtIndex(index, ListView.Contain)
                }

                width: Math.max(ListView.view.width, table.rowWidth)
                height: rowColumn.implicitHeight
                color: Theme.pick(background, backgroundDark)
                onHeightChanged: reveal()

                Timer {
                    id: revealEnd

                    interval: 250
                    onTriggered: row.revealing = false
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

                Column {
                    id: rowColumn

                    x: Theme.screenMargin
                    width: table.tableWidth

                    AbstractButton {
                        id: summary

                        objectName: "summary-" + row.offerId
                        width: parent.width
                        implicitHeight: Math.max(Theme.portraitRowHeight, cells.implicitHeight)
                        Accessible.role: Accessible.Button
                        Accessible.name: [row.manufacturer, row.article, row.priceText, row.deliveryText].join(", ")
                        Accessible.description: "Показать или скрыть детали предложения"
                        onClicked: {
                            table.view.field.focused = false
                            table.revealedId = row.expanded ? "" : row.offerId
                            table.view.results.toggleExpanded(row.offerId)
                        }
                        // A long press offers to copy instead of opening the row.
                        onPressAndHold: copyMenu.openFor(summary, pressX, pressY, row.article, row.copyLine)
                        onPressedChanged: table.rowPressed(row, pressed)
                        background: Rectangle {
                            color: summary.down ? Theme.pressedOverlay : Theme.clear
                        }
                        // An offer in the cart says so while its row is closed too, at the end of the last cell.
                        SymbolIcon {
                            objectName: "in-cart-" + row.offerId
                            visible: row.inCart
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "cart"
                            size: Theme.caption2
                            color: Theme.accent
                        }
                        contentItem: Row {
                            id: cells

                            spacing: Theme.portraitColumnSpacing
                            Repeater {
                                model: [row.manufacturer, row.article, row.priceText, row.deliveryDayText]
                                Text {
                                    // The last cell leaves room at its end for the in-cart mark.
                                    readonly property bool marked: index === 3 && row.inCart

                                    width: table.widths[index]
                                    height: summary.height
                                    rightPadding: marked ? Theme.caption2 + Theme.gapSmall : 0
                                    text: modelData
                                    color: row.rowText
                                    font.pixelSize: Theme.caption
                                    font.weight: index === 2 ? Theme.semibold : Theme.regular
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: Math.round(Theme.caption * Theme.portraitCellMinimumScale)
                                    verticalAlignment: Text.AlignVCenter
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                    Accessible.ignored: true

                                }
                            }
                        }
                    }

                    Loader {
                        width: parent.width
                        active: row.expanded
                        visible: active
                        sourceComponent: details
                        // Opened near the bottom, the row moves up until its details are in view; a row that
                        // comes back into view already open leaves the list where it is.
                        onLoaded: {
                            if (table.revealedId !== row.offerId)
                                return
                            table.revealedId = ""
                            row.revealing = true
                            revealEnd.restart()
                            Qt.callLater(row.reveal)
                        }
                    }
                }

                Component {
                    id: details

                    Item {
                        implicitHeight: detailColumn.implicitHeight + 2 * Theme.detailVerticalPadding

                        Rectangle {
                            width: parent.width
                            height: Theme.hairline(Screen.devicePixelRatio)
                            color: Theme.separator
                        }

                        ColumnLayout {
                            id: detailColumn

                            x: Theme.detailHorizontalInset
                            y: Theme.detailVerticalPadding
                            width: parent.width - 2 * Theme.detailHorizontalInset
                            spacing: Theme.gap

                            Text {
                                Layout.fillWidth: true
                                text: row.name
                                color: row.rowText
                                font.pixelSize: Theme.detailTitle
                                font.weight: Theme.medium
                                wrapMode: Text.Wrap
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Text {
                                    text: "В наличии: " + row.quantityText
                                    color: row.rowText
                                    font.pixelSize: Theme.caption
                                }
                                Item {
                                    Layout.fillWidth: true
                                }
                                Text {
                                    text: "Риск отказа: " + row.riskText
                                    color: row.rowText
                                    font.pixelSize: Theme.caption
                                }
                            }
                            Text {
                                objectName: "detail-delivery-" + row.offerId
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: row.deliveryDetail
                                color: row.rowText
                                font.pixelSize: Theme.caption
                                wrapMode: Text.Wrap
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Text {
                                    text: "Поставщик: "
                                    color: row.rowText
                                    font.pixelSize: Theme.caption
                                    font.weight: Theme.medium
                                }
                                Text {
                                    Layout.leftMargin: -Theme.detailSupplierTuck
                                    text: row.supplier
                                    color: row.supplierText
                                    font.pixelSize: Theme.caption
                                    font.weight: Theme.medium
                                    font.italic: row.supplierItalic
                                }
                                Item {
                                    Layout.fillWidth: true
                                }
                                AbstractButton {
                                    id: cartButton

                                    objectName: "cart-" + row.offerId
                                    text: row.inCart ? "В корзине" : "В корзину"
                                    leftPadding: Theme.cartButtonHorizontalPadding
                                    rightPadding: Theme.cartButtonHorizontalPadding
                                    topPadding: Theme.cartButtonVerticalPadding
                                    bottomPadding: Theme.cartButtonVerticalPadding
                                    Accessible.role: Accessible.Button
                                    Accessible.name: text
                                    containmentMask: cartReach
                                    TapReach {
                                        id: cartReach
                                    }
                                    onClicked: {
                                        table.view.field.focused = false
                                        table.view.toggleCart(row.offerId)
                                    }
                                    onPressedChanged: table.rowPressed(row, pressed)
                                    contentItem: RowLayout {
                                        spacing: Theme.gapSmall
                                        opacity: cartButton.down ? Theme.pressedPlateOpacity : 1
                                        SymbolIcon {
                                            symbol: row.inCart ? "checkmark" : "cart.badge.plus"
                                            size: Theme.cartButtonSymbol
                                            color: Theme.accent
                                        }
                                        Text {
                                            text: cartButton.text
                                            color: Theme.accent
                                            font.pixelSize: Theme.footnote
                                            font.weight: Theme.medium
                                            Accessible.ignored: true
                                        }
                                    }
                                    background: Rectangle {
                                        radius: Theme.tintedButtonRadius
                                        color: Theme.accentTint
                                    }
                                }
                            }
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
