import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// A supplier's save button: a check mark and the title in the section's accent on a faint rounded plate
// with an accent hairline. Pressed it dims and shrinks a little; while its save runs it is off.
AbstractButton {
    id: button

    property color accent: Theme.accent
    property bool italic: false
    property string hint

    leftPadding: Theme.saveButtonHorizontalPadding
    rightPadding: Theme.saveButtonHorizontalPadding
    topPadding: Theme.saveButtonVerticalPadding
    bottomPadding: Theme.saveButtonVerticalPadding
    opacity: !enabled ? Theme.saveButtonDisabledOpacity : (down ? Theme.saveButtonPressedOpacity : 1)
    scale: down ? Theme.saveButtonPressedScale : 1
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: hint
    containmentMask: reach

    TapReach {
        id: reach
    }

    Behavior on opacity {
        NumberAnimation {
            duration: Theme.pressDuration
            easing.type: Easing.OutQuad
        }
    }
    Behavior on scale {
        NumberAnimation {
            duration: Theme.pressDuration
            easing.type: Easing.OutQuad
        }
    }

    contentItem: RowLayout {
        spacing: Theme.saveButtonSpacing

        SymbolIcon {
            Layout.alignment: Qt.AlignVCenter
            symbol: "checkmark"
            size: Theme.caption
            color: button.accent
            font.weight: Theme.semibold
        }
        Text {
            Layout.alignment: Qt.AlignVCenter
            text: button.text
            color: button.accent
            font.pixelSize: Theme.subheadline
            font.weight: Theme.medium
            font.italic: button.italic
        }
    }
    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.saveButtonFill

        // The hairline is drawn inside the plate's edge.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.clear
            border.width: Theme.saveButtonBorderWidth
            border.color: Theme.withAlpha(button.accent, Theme.saveButtonBorderOpacity)
        }
    }
}
