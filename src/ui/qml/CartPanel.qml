import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// The cart sheet: one entry per item (or the empty text with how to add one), the freshness check button
// and its notice, as one grouped list; below it, while the cart holds something, the totals per currency
// and the button that copies the order list. Every text and state comes from the screen's cart panel
// state; taps go back to it.
Item {
    id: panel

    required property ContentView view
    readonly property CartPanelState state: view.cartPanel
    readonly property bool showsEmptyText: state.isEmpty && view.cart.readError === ""
    // A stretch of the grouped list's card: some of its rows, one under the other. The list makes the
    // card's rows only while they are in view, so the card's white ground is drawn apart from them.
    component CardPiece: ColumnLayout {
        spacing: 0
    }

    ListView {
        id: list

        objectName: "cart-list"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.visible ? footer.top : parent.bottom
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}
        // Entries are made as they scroll into view, so a cart of thousands costs a screenful of them.
        model: panel.state.items

        // The card under the rows, from the header's end of it to the footer's; the footer follows the
        // last row once that is made, and lies beyond the view until then.
        Rectangle {
            parent: list.contentItem
            z: -1
            x: Theme.groupedListMargin
            y: list.headerItem ? list.headerItem.y + list.headerItem.cardTop : 0
            width: list.width - 2 * Theme.groupedListMargin
            height: list.footerItem ? list.footerItem.y + list.footerItem.cardBottom - y : 0
            radius: Theme.cardRadius
            color: Theme.background
        }

        header: Item {
            // Where the card begins: at the empty row while the cart is empty, below the header otherwise.
            readonly property real cardTop: panel.showsEmptyText ? headerColumn.y + emptyRow.y : height

            width: list.width
            // The card follows the messages at a gap; while the cart is empty it begins with the empty row.
            height: headerColumn.y + headerColumn.height + (messages.count > 0 && !panel.showsEmptyText ? headerColumn.spacing : 0)

            Column {
                id: headerColumn

                x: Theme.groupedListMargin
                y: Theme.groupedListTopInset
                width: parent.width - 2 * Theme.groupedListMargin
                spacing: Theme.cartBlockSpacing

                // What the cart or the settings file under it could not read or store: shown until the next
                // change succeeds.
                Repeater {
                    id: messages

                    model: [panel.view.cart.readError, panel.view.settings.preferences.readWarning,
                            panel.view.cart.storageWarning, panel.view.cart.saveError].filter(text => text !== "")

                    Text {
                        required property string modelData

                        objectName: "cart-storage-message"
                        width: headerColumn.width
                        text: modelData
                        color: Theme.red
                        font.pixelSize: Theme.footnote
                        wrapMode: Text.Wrap
                    }
                }

                // A cart that could not be read is not called empty.
                CardPiece {
                    id: emptyRow

                    width: parent.width
                    visible: panel.showsEmptyText

                    FormRow {
                        ColumnLayout {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            spacing: Theme.cartEmptyTextSpacing

                            Text {
                                objectName: "cart-empty"
                                Layout.fillWidth: true
                                text: "Корзина пока пуста."
                                color: Theme.label
                                font.pixelSize: Theme.body
                                wrapMode: Text.Wrap
                            }
                            // The symbol of the results table's cart button, so the hint points at what to tap.
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Theme.gap

                                SymbolIcon {
                                    Layout.alignment: Qt.AlignTop
                                    symbol: "cart.badge.plus"
                                    size: Theme.subheadline
                                    color: Theme.accent
                                    Accessible.ignored: true
                                }
                                Text {
                                    objectName: "cart-empty-hint"
                                    Layout.fillWidth: true
                                    text: panel.state.emptyHint(panel.Window.width > panel.Window.height)
                                    color: Theme.secondaryLabel
                                    font.pixelSize: Theme.footnote
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
        }

        delegate: Item {
            id: entry

            required property int index
            required property string offerId
            required property string headline
            required property string priceText
            required property string supplier
            required property string supplierColor
            required property string supplierColorDark
            required property bool supplierItalic
            required property int quantity
            required property string quantityText
            required property bool canDecrease
            required property bool canIncrease
            required property string sumText
            required property string deliveryText
            required property bool hasVerdict
            required property string verdictText
            required property int verdictTone
            required property string statusDetail
            required property string stockWarning
            required property bool detailShown

            objectName: "cart-entry-" + offerId
            width: list.width
            height: entryPiece.height

            CardPiece {
                id: entryPiece

                x: Theme.groupedListMargin
                width: parent.width - 2 * Theme.groupedListMargin

                FormRow {
                    ColumnLayout {
                        width: parent.width
                        spacing: Theme.cartEntryLineSpacing

                        Text {
                            Layout.fillWidth: true
                            text: entry.headline
                            color: Theme.label
                            font.pixelSize: Theme.headline
                            font.weight: Theme.semibold
                            wrapMode: Text.Wrap
                            Accessible.name: text
                        }
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.StyledText
                            // The price in the label colour, the supplier in its own colour and type.
                            text: entry.priceText + " · " + "<font color=\"" + Theme.pick(entry.supplierColor, entry.supplierColorDark) + "\">"
                                  + (entry.supplierItalic ? "<i>" : "")
                                  + entry.supplier.replace(/&/g, "&amp;").replace(/</g, "&lt;")
                                  + (entry.supplierItalic ? "</i>" : "") + "</font>"
                            color: Theme.label
                            font.pixelSize: Theme.body
                            wrapMode: Text.Wrap
                            Accessible.name: entry.priceText + " · " + entry.supplier
                        }
                        RowLayout {
                            spacing: Theme.cartStepperSpacing

                            IconButton {
                                objectName: "cart-minus-" + entry.offerId
                                implicitWidth: Theme.cartStepperButtonSize
                                implicitHeight: Theme.cartStepperButtonSize
                                symbol: "minus.circle"
                                symbolSize: Theme.cartStepperSymbol
                                text: "Меньше"
                                enabled: entry.canDecrease
                                onClicked: panel.state.items.decrease(entry.offerId)
                            }
                            // The quantity: a tap lets the user type it, for more than a few taps of plus.
                            AbstractButton {
                                id: quantityButton

                                objectName: "cart-quantity-button-" + entry.offerId
                                visible: !quantityField.visible
                                implicitHeight: Theme.minimumTouchTarget
                                text: entry.quantityText
                                Accessible.role: Accessible.Button
                                Accessible.name: "Количество в корзине"
                                Accessible.description: text
                                onClicked: {
                                    quantityField.text = String(entry.quantity)
                                    quantityField.visible = true
                                    quantityField.forceActiveFocus()
                                    quantityField.selectAll()
                                }
                                contentItem: Text {
                                    objectName: "cart-quantity-" + entry.offerId
                                    text: quantityButton.text
                                    color: Theme.label
                                    opacity: quantityButton.down ? Theme.pressedTextOpacity : 1
                                    font.pixelSize: Theme.subheadline
                                    verticalAlignment: Text.AlignVCenter
                                }
                                background: Item {}
                            }
                            TextField {
                                id: quantityField

                                objectName: "cart-quantity-field-" + entry.offerId
                                visible: false
                                implicitWidth: Theme.cartQuantityFieldWidth
                                implicitHeight: Theme.minimumTouchTarget
                                inputMethodHints: Qt.ImhDigitsOnly
                                horizontalAlignment: TextInput.AlignHCenter
                                font.pixelSize: Theme.subheadline
                                Accessible.name: "Количество в корзине"
                                // Typed and confirmed, or left: either way the number is taken as it stands.
                                onAccepted: focus = false
                                onActiveFocusChanged: {
                                    if (!activeFocus && visible) {
                                        panel.state.items.enterQuantity(entry.offerId, text)
                                        visible = false
                                    }
                                }
                            }
                            IconButton {
                                objectName: "cart-plus-" + entry.offerId
                                implicitWidth: Theme.cartStepperButtonSize
                                implicitHeight: Theme.cartStepperButtonSize
                                symbol: "plus.circle"
                                symbolSize: Theme.cartStepperSymbol
                                text: "Больше"
                                enabled: entry.canIncrease
                                onClicked: panel.state.items.increase(entry.offerId)
                            }
                        }
                        Text {
                            objectName: "cart-stock-warning-" + entry.offerId
                            visible: text.length > 0
                            text: entry.stockWarning
                            color: Theme.orange
                            font.pixelSize: Theme.caption
                            Accessible.name: text
                        }
                        Text {
                            text: entry.sumText
                            color: Theme.label
                            font.pixelSize: Theme.caption
                            Accessible.name: text
                        }
                        Text {
                            objectName: "cart-delivery-" + entry.offerId
                            visible: text.length > 0
                            text: entry.deliveryText
                            color: Theme.label
                            font.pixelSize: Theme.caption
                            Accessible.name: text
                        }
                        // The short verdict; a tap opens what the check found, and closes it again.
                        AbstractButton {
                            id: verdictButton

                            objectName: "cart-verdict-button-" + entry.offerId
                            visible: entry.hasVerdict
                            Layout.fillWidth: true
                            implicitHeight: Math.max(Theme.minimumTouchTarget, implicitContentHeight)
                            text: entry.verdictText
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            Accessible.description: entry.statusDetail
                            onClicked: panel.state.items.toggleDetail(entry.offerId)
                            contentItem: RowLayout {
                                spacing: Theme.gapSmall

                                Text {
                                    objectName: "cart-verdict-" + entry.offerId
                                    text: verdictButton.text
                                    color: entry.verdictTone === CartItemsModel.Current ? Theme.green
                                         : entry.verdictTone === CartItemsModel.NotCurrent ? Theme.red
                                         : Theme.secondaryLabel
                                    opacity: verdictButton.down ? Theme.pressedTextOpacity : 1
                                    font.pixelSize: Theme.caption
                                    font.weight: Theme.semibold
                                }
                                SymbolIcon {
                                    symbol: "info.circle"
                                    size: Theme.caption
                                    color: Theme.secondaryLabel
                                    Accessible.ignored: true
                                }
                                Item {
                                    Layout.fillWidth: true
                                }
                            }
                            background: Item {}
                        }
                        Text {
                            objectName: "cart-status-detail-" + entry.offerId
                            Layout.fillWidth: true
                            visible: entry.hasVerdict && entry.detailShown
                            text: entry.statusDetail
                            color: Theme.label
                            font.pixelSize: Theme.caption
                            wrapMode: Text.Wrap
                            Accessible.name: text
                        }
                        AbstractButton {
                            id: removeButton

                            objectName: "cart-remove-" + entry.offerId
                            text: "Убрать из корзины"
                            topPadding: Theme.textButtonVerticalPadding
                            bottomPadding: Theme.textButtonVerticalPadding
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            onClicked: panel.view.toggleCart(entry.offerId)
                            contentItem: Text {
                                text: removeButton.text
                                color: Theme.accent
                                opacity: removeButton.down ? Theme.pressedTextOpacity : 1
                                font.pixelSize: Theme.caption
                            }
                            background: Item {}
                        }
                    }
                }
            }
        }

        footer: Item {
            readonly property real cardBottom: bottom.height

            width: list.width
            height: bottom.height + Theme.groupedListTopInset

            CardPiece {
                id: bottom

                x: Theme.groupedListMargin
                width: parent.width - 2 * Theme.groupedListMargin

                FormRow {
                    id: checkRow

                    AbstractButton {
                        id: checkButton

                        objectName: "cart-check"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        text: panel.state.checkButtonText
                        enabled: panel.state.canCheck
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        onClicked: panel.state.startCartCheck()
                        contentItem: RowLayout {
                            spacing: Theme.gap
                            SymbolIcon {
                                symbol: "arrow.clockwise"
                                size: Theme.body
                                color: checkButton.enabled ? Theme.accent : Theme.secondaryLabel
                            }
                            Text {
                                Layout.fillWidth: true
                                text: checkButton.text
                                color: checkButton.enabled ? Theme.accent : Theme.secondaryLabel
                                font.pixelSize: Theme.body
                                wrapMode: Text.Wrap
                            }
                        }
                        background: Rectangle {
                            x: -Theme.listRowInset
                            y: -Theme.listRowVerticalPadding
                            width: checkRow.width
                            height: checkRow.height
                            color: checkButton.down ? Theme.pressedOverlay : Theme.clear
                        }
                    }
                }

                FormRow {
                    separator: false
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        text: "Данные проверяются у поставщика перед заказом. Если проверка не удалась, это не означает отсутствие товара."
                        color: Theme.secondaryLabel
                        font.pixelSize: Theme.caption
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    // The totals and the list to share stay in sight below the scrolling entries, however long the cart.
    Rectangle {
        id: footer

        objectName: "cart-footer"
        visible: !panel.state.isEmpty
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: footerRow.implicitHeight + 2 * Theme.cartFooterVerticalPadding
        color: Theme.background

        Rectangle {
            width: parent.width
            height: Theme.hairline(Screen.devicePixelRatio)
            color: Theme.separator
        }
        RowLayout {
            id: footerRow

            x: Theme.groupedListMargin
            y: Theme.cartFooterVerticalPadding
            width: parent.width - 2 * Theme.groupedListMargin
            spacing: Theme.gapWide

            // One line per currency: quantity × price over all entries, each entry's sum stays with it.
            Column {
                objectName: "cart-totals"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: Theme.gapTight

                Repeater {
                    model: panel.state.totalTexts

                    Text {
                        required property int index
                        required property string modelData

                        objectName: "cart-total-" + index
                        width: parent.width
                        text: modelData
                        color: Theme.label
                        font.pixelSize: Theme.subheadline
                        font.weight: Theme.semibold
                        wrapMode: Text.Wrap
                    }
                }
            }
            Button {
                id: shareButton

                objectName: "cart-share"
                Layout.alignment: Qt.AlignVCenter
                text: "Поделиться списком"
                enabled: !panel.state.isEmpty
                leftPadding: Theme.shareButtonHorizontalPadding
                rightPadding: Theme.shareButtonHorizontalPadding
                topPadding: Theme.shareButtonVerticalPadding
                bottomPadding: Theme.shareButtonVerticalPadding
                Accessible.role: Accessible.Button
                Accessible.name: text
                // The clipboard on every platform: from there the list goes into any messenger or mail.
                onClicked: {
                    toast.copy(panel.state.orderText())
                    // The toast would repeat the whole list; it names what was copied instead.
                    toast.text = "Список скопирован"
                }
                contentItem: Text {
                    text: shareButton.text
                    color: Theme.textOnFill
                    font.pixelSize: Theme.subheadline
                    font.weight: Theme.semibold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: Theme.filledButtonRadius
                    color: Theme.accentFill
                    opacity: shareButton.down ? Theme.pressedFillOpacity : 1
                }
            }
        }
    }

    CopyToast {
        id: toast

        anchors.bottom: footer.visible ? footer.top : panel.bottom
        anchors.bottomMargin: Theme.toastBottomGap
    }
}
