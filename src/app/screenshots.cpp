// Draws every state of the main screen to PNG files, portrait 390×844 and landscape 844×390, in the light
// appearance and then in the dark one ("-dark" after the name), offscreen, from canned supplier answers:
// korvala-screenshots DIR [--scale N] [--light | --dark]. Nothing outside a temporary profile is read or
// written apart from DIR.

#include "ScreenAppearance.h"
#include "ScreenSetup.h"
#include "ScreenshotScenes.h"
#include "suppliers/SettingsFileFormat.h"
#include "suppliers/SupplierPreferences.h"
#include "ui/ContentView.h"

#include <QCoroTimer>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <chrono>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(KorvalaPlugin)

using namespace std::chrono_literals;

namespace {

struct Orientation {
    const char* name;
    QSize size;
};

const Orientation orientations[] = {{"portrait", {390, 844}}, {"landscape", {844, 390}}};

QCoro::Task<int> renderAll(QDir output, QString profile, QList<Appearance> appearances)
{
    int failures = 0;
    int file = 0;
    for (const Appearance appearance : appearances) {
        // Each screen's Theme takes the appearance as it is made.
        ScreenAppearance::fix(appearance);
        const QString suffix = appearance == Appearance::dark ? QStringLiteral("-dark") : QString();
        for (const ScreenshotScenes::Scene& scene : ScreenshotScenes::all()) {
            for (const Orientation& orientation : orientations) {
                // A fresh screen and store per picture, so no scene sees what another one did.
                const QString name = scene.name + u'-' + QLatin1String(orientation.name) + suffix;
                // Each in a folder of its own: the last search is kept beside the settings file.
                const QString folder = profile + u'/' + QString::number(++file);
                QDir().mkpath(folder);
                QSettings settings(folder + QStringLiteral("/Korvala.conf"), SettingsFileFormat::format());
                SupplierPreferences preferences(settings);
                for (const SupplierTableEntry& supplier : SupplierTable::all()) {
                    if (const std::optional<QString> failure = preferences.setEnabled(supplier.kind, true))
                        qFatal("%s", qPrintable(*failure));
                }
                // A search left waiting refers to its suppliers until the end of the program.
                auto* suppliers = new ScreenshotScenes::CannedSuppliers;
                suppliers->setParent(QCoreApplication::instance());
                SheetDependencies sheets;
                sheets.freshness = suppliers->freshnessCalls();
                sheets.credentials = &suppliers->credentials;
                ContentView view(preferences, suppliers->calls(), std::move(sheets));
                {
                    QQmlApplicationEngine engine;
                    if (!ScreenSetup::loadMainScreen(engine, &view)) {
                        std::fprintf(stderr, "korvala-screenshots: the screen did not load\n");
                        co_return 1;
                    }
                    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
                    window->resize(orientation.size);
                    co_await scene.enter(view, *suppliers);
                    // Let transitions end and a frame of the final state be drawn.
                    co_await QCoro::sleepFor(700ms);
                    const QImage image = window->grabWindow();
                    const QString path = output.filePath(name + QStringLiteral(".png"));
                    if (image.isNull() || !image.save(path)) {
                        std::fprintf(stderr, "korvala-screenshots: could not write %s\n", qPrintable(path));
                        ++failures;
                    } else {
                        std::printf("%s\n", qPrintable(path));
                    }
                }
            }
        }
    }
    co_return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QString outputPath;
    QByteArray scale = "2";
    QList<Appearance> appearances{Appearance::light, Appearance::dark};
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--scale" && i + 1 < argc)
            scale = argv[++i];
        else if (argument == "--light")
            appearances = {Appearance::light};
        else if (argument == "--dark")
            appearances = {Appearance::dark};
        else if (!argument.startsWith('-') && outputPath.isEmpty())
            outputPath = QString::fromLocal8Bit(argument);
        else
            outputPath.clear(), i = argc;
    }
    if (outputPath.isEmpty()) {
        std::fprintf(stderr, "usage: korvala-screenshots DIR [--scale N] [--light | --dark]\n");
        return 2;
    }

    // The performance log of the canned searches goes to the temporary profile.
    QTemporaryDir profile;
    qputenv("XDG_DATA_HOME", profile.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", profile.filePath(QStringLiteral("config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", scale);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QGuiApplication app(argc, argv);
    ScreenSetup::loadBundledFonts();
    ScreenSetup::useControlsStyle();

    QDir output(outputPath);
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "korvala-screenshots: cannot create %s\n", qPrintable(outputPath));
        return 1;
    }
    int result = 1;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(renderAll(output, profile.path(), appearances), &app, [&](int code) {
            result = code;
            QCoreApplication::exit(code);
        });
    });
    QGuiApplication::exec();
    return result;
}
