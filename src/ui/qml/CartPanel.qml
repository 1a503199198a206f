import QtQuick
import Korvala

// The cart sheet's content: the entries, the freshness check and its notice go here.
Item {
    required property ContentView view
}
