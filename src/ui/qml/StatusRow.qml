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

    spacing: Theme.statusRowSpacing
    Accessible.role: Accessible.StaticText
    Accessible.name: status

    SymbolIcon {
        Layout.alignment: Qt.AlignTop
        // Sits on the text's first line.
        Layout.topMargin: (statusText.font.pixelSize * Theme.lineHeightRatio - size) / 2
        symbol: row.settings.statusSymbol(row.status)
        size: Theme.footnote + Theme.statusRowSymbolGrowth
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
