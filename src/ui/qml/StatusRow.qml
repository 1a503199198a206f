import QtQuick
import QtQuick.Layouts
import Korvala

// A section's status line: its symbol and text, coloured by what the text says; read as one element.
RowLayout {
    id: row

    required property SupplierSettings settings
    property string status

    readonly property int tone: settings.statusTone(status)
    readonly property color toneColor: tone === SupplierSettings.Failure ? Theme.red
                                     : tone === SupplierSettings.Success ? Theme.green
                                     : Theme.secondaryLabel

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: status

    SymbolIcon {
        Layout.alignment: Qt.AlignTop
        // Sits on the text's first line.
        Layout.topMargin: (statusText.font.pixelSize * 1.2 - size) / 2
        symbol: row.settings.statusSymbol(row.status)
        size: Theme.footnote + 1
        color: row.toneColor
    }
    Text {
        id: statusText

        Layout.fillWidth: true
        text: row.status
        color: row.toneColor
        font.pixelSize: Theme.footnote
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
