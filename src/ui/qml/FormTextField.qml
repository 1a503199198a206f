import QtQuick
import QtQuick.Controls
import Korvala

// A borderless input of a grouped list, its label at the row's start and the text after it. No capitals
// or corrections are offered; a masked one also keeps its text out of suggestions and shows only dots.
// The whole row takes the tap, label included.
TextField {
    id: field

    property bool masked: false
    property alias label: title.text

    echoMode: masked ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                      | (masked ? (Qt.ImhSensitiveData | Qt.ImhHiddenText) : 0)
    color: Theme.label
    placeholderTextColor: Theme.placeholderText
    font.pixelSize: Theme.body
    leftPadding: title.text.length > 0 ? Math.max(Theme.formLabelWidth, title.implicitWidth + Theme.gapWide) : 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    Accessible.name: title.text.length > 0 ? title.text : placeholderText
    Accessible.description: title.text.length > 0 ? placeholderText : ""
    background: Item {}

    Text {
        id: title

        objectName: field.objectName + "-label"
        visible: text.length > 0
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        color: Theme.label
        font.pixelSize: Theme.body
        Accessible.ignored: true
    }
}
