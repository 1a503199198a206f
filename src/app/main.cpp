#include "ScreenSetup.h"
#include "assembly/SupplierWiring.h"
#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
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
    // The Wayland app id, which the shell matches to the installed desktop entry (named after the id).
    QGuiApplication::setDesktopFileName(BuildSettings::bundleId());
    ScreenSetup::loadBundledFonts();
    ScreenSetup::useControlsStyle();

    // The screen lives as long as the application; the window only draws it. It shares every store with
    // the command line: the switches, the cart and the credentials.
    SheetDependencies sheets;
    sheets.freshness = SupplierWiring::realFreshnessCalls();
    sheets.credentials = &KeychainStore::shared();
    // Clients keep a key once read or a session: new credentials must reach the next request.
    sheets.credentialsSaved = SupplierWiring::credentialsSaved;
    ContentView view(SupplierPreferences::shared(), SupplierWiring::realSuppliers(), std::move(sheets));
    QQmlApplicationEngine engine;
    if (!ScreenSetup::loadMainScreen(engine, &view))
        return 1;
    return QGuiApplication::exec();
}
