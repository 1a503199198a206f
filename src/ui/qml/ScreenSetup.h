#pragma once

class ContentView;
class QQmlApplicationEngine;
class QString;

namespace ScreenSetup {

// Registers the bundled text and symbol fonts and makes the text font the application's own, so the
// screen does not depend on the fonts of the machine. Returns the text font's family.
QString loadBundledFonts();

// The look every control starts from; call before the first window.
void useControlsStyle();

// Opens the main screen's window for the screen state, which must outlive the engine's objects.
// False when the QML could not be loaded.
[[nodiscard]] bool loadMainScreen(QQmlApplicationEngine& engine, ContentView* view);

} // namespace ScreenSetup
