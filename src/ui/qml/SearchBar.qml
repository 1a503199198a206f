import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// The article field and "Найти". The field's focus is the screen's: the screen takes it away, the
// field reports when it has it.
Item {
    id: searchBar

    required property ContentView view

    // The field reaches into the gap under its box, so the gap is that much smaller.
    implicitHeight: row.implicitHeight + Math.max(0, Theme.searchBarBottomGap - field.reachY)

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Theme.screenMargin
        anchors.rightMargin: Theme.screenMargin
        spacing: Theme.gap

        TextField {
            id: field

            objectName: "search-field"
            Layout.fillWidth: true
            placeholderText: "OEM / артикул"
            placeholderTextColor: Theme.secondaryLabel
            color: Theme.label
            font.pixelSize: Theme.body
            // The box is drawn at its own height inside a fingertip's.
            readonly property real reachY: Math.max(0, (Theme.minimumTapSize - Theme.findButtonHeight) / 2)

            leftPadding: Theme.searchFieldPadding
            rightPadding: Theme.searchFieldPadding
            topPadding: Theme.searchFieldPadding + reachY
            bottomPadding: Theme.searchFieldPadding + reachY
            topInset: reachY
            bottomInset: reachY
            implicitHeight: Theme.findButtonHeight + 2 * reachY
            verticalAlignment: TextInput.AlignVCenter
            inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
                              | Qt.ImhNoAutoUppercase
            EnterKey.type: Qt.EnterKeySearch
            Accessible.name: "Артикул для поиска"
            selectionColor: Theme.textSelection
            selectedTextColor: Theme.label
            background: Rectangle {
                radius: Theme.fieldRadius
                color: Theme.background
                border.width: Theme.outlineWidth
                border.color: Theme.fieldBorder
            }

            // Part numbers are upper-case; a hardware keyboard ignores the hints above, so the text is
            // upper-cased as it is typed, with the cursor kept where it was.
            onTextEdited: {
                const upper = text.toUpperCase()
                if (upper !== text) {
                    const cursor = cursorPosition + upper.length - text.length
                    text = upper
                    cursorPosition = Math.max(0, Math.min(cursor, upper.length))
                }
                searchBar.view.field.query = text
            }
            onAccepted: searchBar.view.field.runSearch()
            onActiveFocusChanged: searchBar.view.field.focused = activeFocus

            // The field follows the query (no binding: upper-casing assigns the text while typing, which
            // would end a binding).
            Component.onCompleted: text = searchBar.view.field.query
            Connections {
                target: searchBar.view.field
                function onQueryChanged() {
                    if (field.text !== searchBar.view.field.query)
                        field.text = searchBar.view.field.query
                }
                function onFocusedChanged() {
                    if (searchBar.view.field.focused)
                        field.forceActiveFocus()
                    else
                        field.focus = false
                }
            }
        }

        Button {
            id: findButton

            objectName: "find-button"
            // While a search runs for the article in the field, the button stops it; an edited article
            // is searched at once, in place of the running one.
            text: searchBar.view.field.offersCancel ? "Отменить" : "Найти"
            enabled: searchBar.view.field.canSearch
            font.pixelSize: Theme.body
            font.weight: Theme.semibold
            leftPadding: Theme.findButtonHorizontalPadding
            rightPadding: Theme.findButtonHorizontalPadding
            topPadding: Theme.searchFieldPadding + field.reachY
            bottomPadding: Theme.searchFieldPadding + field.reachY
            topInset: field.reachY
            bottomInset: field.reachY
            implicitHeight: Theme.findButtonHeight + 2 * field.reachY
            Accessible.name: text
            // As wide as its wider text, so that the field does not move when the text changes.
            Layout.preferredWidth: Math.ceil(widestText.advanceWidth) + leftPadding + rightPadding
            TextMetrics {
                id: widestText

                font: findButton.font
                text: "Отменить"
            }
            onClicked: {
                if (searchBar.view.field.offersCancel)
                    searchBar.view.field.cancelSearch()
                else
                    searchBar.view.field.runSearch()
            }

            contentItem: Text {
                text: findButton.text
                font: findButton.font
                color: !findButton.enabled ? Theme.tertiaryLabel
                       : searchBar.view.field.offersCancel ? Theme.accent : Theme.textOnFill
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: Theme.findButtonHeight
                radius: Theme.filledButtonRadius
                // "Отменить" is the lesser action: tinted, as the filter buttons, not filled.
                color: !findButton.enabled ? Theme.tertiaryFill
                       : searchBar.view.field.offersCancel
                         ? Theme.withAlpha(findButton.down ? Theme.accentPressed : Theme.accent, Theme.tintedFillOpacity)
                         : (findButton.down ? Theme.accentFillPressed : Theme.accentFill)
            }
        }
    }
}
