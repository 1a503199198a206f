import QtQuick
import QtTest
import Korvala
import KorvalaTest

Item {
    id: root

    width: 390
    height: 844

    Loader {
        id: loader

        anchors.fill: parent
        active: false
        sourceComponent: MainScreen {
            view: Fixture.view
        }
    }

    TestCase {
        name: "MainScreen"
        when: windowShown

        function init() {
            Fixture.reset()
            loader.active = true
            waitForRendering(loader.item)
        }

        function cleanup() {
            loader.active = false
        }

        function test_headerTapSortsAndShowsRank() {
            const price = findChild(loader.item, "header-Цена")
            verify(price, "price header")
            mouseClick(price)
            compare(Fixture.view.portraitHeader[2], "Цена 1↑")
            tryCompare(findChild(price, "header-text-Цена"), "text", "Цена 1↑")
            // Cheapest first now: BOSCH, KNECHT, MANN.
            const first = findChild(loader.item, "summary-autoeuro|b")
            const last = findChild(loader.item, "summary-autoeuro|a")
            verify(first.mapToItem(root, 0, 0).y < last.mapToItem(root, 0, 0).y)
            mouseClick(price)
            compare(Fixture.view.portraitHeader[2], "Цена 1↓")
        }

        function test_rowTapOpensAndClosesDetails() {
            const summary = findChild(loader.item, "summary-autoeuro|c")
            verify(summary, "row summary")
            mouseClick(summary)
            verify(Fixture.view.isExpanded("autoeuro|c"))
            const cartButton = findChild(loader.item, "cart-autoeuro|c")
            verify(cartButton, "details with a cart button")
            compare(cartButton.text, "В корзину")
            mouseClick(summary)
            verify(!Fixture.view.isExpanded("autoeuro|c"))
            tryVerify(() => findChild(loader.item, "cart-autoeuro|c") === null)
        }

        function test_sheetClosesWithItsButton() {
            mouseClick(findChild(loader.item, "open-settings"))
            compare(Fixture.view.panel, ContentView.Settings)
            const close = findChild(loader.item, "close-" + ContentView.Settings)
            tryVerify(() => close.visible && close.width > 0)
            waitForRendering(loader.item)
            mouseClick(close)
            compare(Fixture.view.panel, ContentView.None)
        }
    }
}
