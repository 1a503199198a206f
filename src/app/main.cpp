#include "ScreenSetup.h"
#include "search/SupplierWiring.h"
#include "suppliers/BuildSettings.h"
#include "suppliers/SupplierPreferences.h"
#include "ui/ContentView.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(KorvalaPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    BuildSettings::applyApplicationIdentity();
    ScreenSetup::loadBundledFonts();
    ScreenSetup::useControlsStyle();

    // The screen lives as long as the application; the window only draws it.
    ContentView view(SupplierPreferences::shared(), SupplierWiring::realSuppliers());
    QQmlApplicationEngine engine;
    if (!ScreenSetup::loadMainScreen(engine, &view))
        return 1;
    return QGuiApplication::exec();
}
