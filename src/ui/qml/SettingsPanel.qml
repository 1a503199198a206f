import QtQuick
import Korvala

// The settings sheet's content: the supplier switches and credential inputs go here.
Item {
    required property ContentView view
}
