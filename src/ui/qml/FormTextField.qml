import QtQuick
import QtQuick.Controls
import Korvala

// A borderless input of a grouped list. No capitals or corrections are offered; a masked one also keeps
// its text out of suggestions and shows only dots.
TextField {
    property bool masked: false

    echoMode: masked ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                      | (masked ? (Qt.ImhSensitiveData | Qt.ImhHiddenText) : 0)
    color: Theme.label
    placeholderTextColor: Theme.placeholderText
    font.pixelSize: Theme.body
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    selectByMouse: true
    Accessible.name: placeholderText
    background: Item {}
}
