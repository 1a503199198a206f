import QtQuick
import QtQuick.Layouts
import Korvala

// The title and the buttons that open the panels; the cart's carries the number of pieces in the cart.
Item {
    id: bar

    required property ContentView view

    implicitHeight: Theme.topBarHeight

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.screenMargin
        anchors.rightMargin: Theme.topBarTrailingMargin
        spacing: 0

        Text {
            text: "Korvala"
            color: Theme.label
            font.pixelSize: Theme.appTitle
            font.weight: Theme.bold
        }
        Item {
            Layout.fillWidth: true
        }
        IconButton {
            symbol: "bubble.left"
            text: "Обратная связь"
            onClicked: bar.view.panel = ContentView.Feedback
        }
        IconButton {
            objectName: "open-settings"
            symbol: "gearshape"
            text: "Настройки"
            onClicked: bar.view.panel = ContentView.Settings
        }
        IconButton {
            id: cartButton

            symbol: "cart"
            text: "Корзина"
            onClicked: bar.view.panel = ContentView.Cart

            Rectangle {
                objectName: "cart-badge"

                readonly property real iconRight: (cartButton.width + cartButton.symbolSize) / 2
                readonly property real iconTop: (cartButton.height - cartButton.symbolSize) / 2

                visible: bar.view.cartBadge > 0
                x: iconRight - width / 2
                y: iconTop - height / 2
                height: badgeText.implicitHeight + 2 * Theme.badgePadding
                width: Math.max(height, badgeText.implicitWidth + 2 * Theme.badgePadding)
                radius: height / 2
                color: Theme.redFill

                Text {
                    id: badgeText

                    anchors.centerIn: parent
                    text: bar.view.cartBadge
                    color: Theme.textOnFill
                    font.pixelSize: Theme.badge
                    font.weight: Theme.bold
                }
            }
        }
    }
}
