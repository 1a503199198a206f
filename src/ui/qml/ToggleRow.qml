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

    spacing: Theme.gapWide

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
        implicitWidth: Theme.switchWidth
        implicitHeight: Theme.switchHeight
        Accessible.name: row.label
        containmentMask: reach

        TapReach {
            id: reach
        }
        onToggled: {
            row.toggled(checked);
            // A flip the store refused shows the stored state again, not the tap.
            checked = Qt.binding(() => row.checked);
        }

        indicator: Rectangle {
            implicitWidth: Theme.switchWidth
            implicitHeight: Theme.switchHeight
            radius: height / 2
            color: control.checked ? row.accent : Theme.secondaryFill

            Behavior on color {
                ColorAnimation {
                    duration: Theme.switchDuration
                }
            }
            Rectangle {
                x: control.checked ? parent.width - width - Theme.switchKnobInset : Theme.switchKnobInset
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.switchKnob
                height: Theme.switchKnob
                radius: height / 2
                color: Theme.knob
                border.width: Theme.knobBorderWidth
                border.color: Theme.switchKnobBorder

                Behavior on x {
                    NumberAnimation {
                        duration: Theme.switchDuration
                        easing.type: Easing.OutQuad
                    }
                }
            }
        }
        contentItem: Item {}
    }
}
