#include "ScreenSetup.h"

#include "ui/ContentView.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtGlobal>

namespace ScreenSetup {

QString loadBundledFonts()
{
    QString family;
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString& file : fonts.entryList(QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty() && !file.startsWith(u"MaterialIcons"))
            family = families.first();
    }
    if (!family.isEmpty()) {
        QFont font(family);
        font.setPixelSize(17);
        QGuiApplication::setFont(font);
    }
    return family;
}

void useControlsStyle()
{
    // Basic draws the same everywhere and takes the screen's own colours; a platform style would not.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

bool loadMainScreen(QQmlApplicationEngine& engine, ContentView* view)
{
    engine.setInitialProperties({{QStringLiteral("view"), QVariant::fromValue(view)}});
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    engine.loadFromModule("Korvala", "Main");
#else
    // Workaround for Qt 6.4, which has no loadFromModule (added in 6.5; this branch goes with the last 6.4
    // build): the module's files sit under its resource prefix.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Korvala/Main.qml")));
#endif
    return !engine.rootObjects().isEmpty();
}

} // namespace ScreenSetup
