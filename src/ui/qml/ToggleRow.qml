import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// A labelled switch in the section's accent. It shows the bound value and reports each flip; it keeps no
// state of its own.
RowLayout {
    id: row

    property string label
    property bool italic: false
    property bool checked
    property color accent: Theme.accent
    signal toggled(bool checked)

    spacing: 12

    Text {
        Layout.fillWidth: true
        text: row.label
        color: Theme.label
        font.pixelSize: Theme.body
        font.italic: row.italic
        wrapMode: Text.Wrap
    }
    Switch {
        id: control

        objectName: row.objectName + "-switch"
        checked: row.checked
        padding: 0
        // The style sizes a switch by its label, which this one has outside.
        implicitWidth: 51
        implicitHeight: 31
        Accessible.name: row.label
        onToggled: {
            row.toggled(checked);
            // A flip the store refused shows the stored state again, not the tap.
            checked = Qt.binding(() => row.checked);
        }

        indicator: Rectangle {
            implicitWidth: 51
            implicitHeight: 31
            radius: height / 2
            color: control.checked ? row.accent : Theme.secondaryFill

            Behavior on color {
                ColorAnimation {
                    duration: 150
                }
            }
            Rectangle {
                x: control.checked ? parent.width - width - 2 : 2
                anchors.verticalCenter: parent.verticalCenter
                width: 27
                height: 27
                radius: height / 2
                color: Theme.knob
                border.width: 0.5
                border.color: Theme.switchKnobBorder

                Behavior on x {
                    NumberAnimation {
                        duration: 150
                        easing.type: Easing.OutQuad
                    }
                }
            }
        }
        contentItem: Item {}
    }
}
