import QtQuick
import QtQuick.Controls
import Korvala

// The application's one window; its content is the main screen.
ApplicationWindow {
    id: window

    required property ContentView view

    width: Theme.windowWidth
    height: Theme.windowHeight
    visible: true
    title: "Korvala"
    color: Theme.background
    font.family: Theme.fontFamily

    MainScreen {
        anchors.fill: parent
        view: window.view
    }

    Component.onCompleted: {
        view.ensureCartLoaded()
        view.savedResults.loadInBackground()
    }
}
