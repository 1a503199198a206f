import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// The main screen from top to bottom: bar, search, status, filter and sort controls, separator and the
// content area; the panels open over it as sheets.
Item {
    id: screen

    required property ContentView view
    // Landscape when wider than high; the table then has all its columns.
    readonly property bool landscape: width > height
    readonly property real tableWidth: Math.max(width - 2 * Theme.screenMargin,
                                                landscape ? Theme.wideTableMinimumWidth
                                                          : Theme.portraitTableMinimumWidth)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopBar {
            Layout.fillWidth: true
            view: screen.view
        }
        SearchBar {
            id: searchBar

            Layout.fillWidth: true
            view: screen.view
        }
        StatusArea {
            Layout.fillWidth: true
            view: screen.view
        }
        FilterControls {
            Layout.fillWidth: true
            view: screen.view
            landscape: screen.landscape
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.hairline(Screen.devicePixelRatio)
            color: Theme.separator
        }
        Loader {
            id: content

            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (screen.view.results.contentCase) {
                case OfferResults.Progress:
                    return progress
                case OfferResults.Table:
                    return screen.landscape ? wideTable : portraitTable
                default:
                    return emptyState
                }
            }
        }
    }

    Component {
        id: progress
        SearchProgress {
            phrase: screen.view.field.moodPhrase
        }
    }
    Component {
        id: emptyState
        EmptyStateView {
            symbol: screen.view.results.emptyStateSymbol
            title: screen.view.results.emptyStateTitle
            description: screen.view.results.emptyStateDescription
            // At start, the last search's offers kept from before, one tap away.
            actionText: screen.view.results.contentCase === OfferResults.ReadyToSearch
                        && screen.view.savedResults.available ? screen.view.savedResults.offerText : ""
            onActionTriggered: screen.view.savedResults.show()
        }
    }
    Component {
        id: portraitTable
        ResultsTablePortrait {
            view: screen.view
            tableWidth: screen.tableWidth
        }
    }
    Component {
        id: wideTable
        ResultsTableLandscape {
            view: screen.view
            tableWidth: screen.tableWidth
        }
    }

    // Over the screen under the field, so that nothing moves under the finger when it comes or goes.
    RecentSearchesList {
        x: 0
        y: searchBar.y + searchBar.height
        width: screen.width
        maximumRows: Math.floor((screen.height - y) / Theme.listRowMinimumHeight) - 1
        view: screen.view
    }

    Sheet {
        view: screen.view
        panel: ContentView.Feedback
        title: "Обратная связь"
        FeedbackPanel {
            anchors.fill: parent
        }
    }
    Sheet {
        view: screen.view
        panel: ContentView.Settings
        title: "Настройки"
        grouped: true
        SettingsPanel {
            anchors.fill: parent
            view: screen.view
        }
    }
    Sheet {
        view: screen.view
        panel: ContentView.SupplierOutcome
        title: screen.view.field.outcomes.openedName
        SupplierOutcomePanel {
            anchors.fill: parent
            view: screen.view
        }
    }
    Sheet {
        id: cartSheet

        view: screen.view
        panel: ContentView.Cart
        title: "Корзина"
        grouped: true
        // Made while the sheet is up, sliding in and out included: a closed cart costs nothing on screen.
        Loader {
            objectName: "cart-panel-loader"
            anchors.fill: parent
            active: cartSheet.visible
            sourceComponent: CartPanel {
                view: screen.view
            }
        }
    }

    CartUndoBar {
        view: screen.view
    }
}
