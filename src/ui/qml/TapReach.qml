import QtQuick
import Korvala

// Where a control drawn smaller than a fingertip takes a tap: at least minimumTapSize square around its
// middle, reaching past its look. A child of the control, set as the control's containmentMask; the
// control's neighbours within the reach take no taps of their own.
Item {
    readonly property Item control: parent

    x: Math.min(0, (control.width - Theme.minimumTapSize) / 2)
    y: Math.min(0, (control.height - Theme.minimumTapSize) / 2)
    width: Math.max(control.width, Theme.minimumTapSize)
    height: Math.max(control.height, Theme.minimumTapSize)
}
