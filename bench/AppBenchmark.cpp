// korvala-app-bench: the app's start and memory, offscreen.
//  1. Start to first frame: starts the real korvala executable (offscreen, in a throw-away profile) several
//     times and takes the time from starting the process to the scene graph's first "Frame rendered"
//     line, which Qt writes when its render-loop timing category is on. Target: at most 0.5 s.
//  2. Peak memory: in this process, the main screen as the app builds it (same QML module, fonts and
//     style), a search whose suppliers answer 10,000 offers, every row shown, the table scrolled from top
//     to bottom; the peak resident set size (VmHWM) before and after the scroll. Target: under 150 MB.
//
// Usage: QT_QPA_PLATFORM=offscreen korvala-app-bench [--rows N] [--starts N]

#include "ScreenSetup.h"
#include "model/Decimal.h"
#include "model/SupplierOffer.h"
#include "model/SupplierTable.h"
#include "suppliers/SupplierPreferences.h"
#include "ui/ContentView.h"
#include "ui/OfferResults.h"
#include "ui/ResultFilters.h"
#include "ui/SearchField.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <chrono>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(KorvalaPlugin)

using namespace std::chrono_literals;

namespace {

// The kB value of a line of /proc/self/status ("VmHWM", "VmRSS").
long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').constFirst().toLong();
    return -1;
}

// Milliseconds from starting the app to its first rendered frame, or a negative value.
double firstFrameMs(const QString& profile)
{
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(name), profile + u'/' + QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.scenegraph.time.renderloop=true"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    app.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    app.start(QStringLiteral(KORVALA_APP), {});
    QByteArray output;
    double result = -1;
    while (clock.elapsed() < 20000 && app.state() != QProcess::NotRunning) {
        app.waitForReadyRead(50);
        output += app.readAllStandardError();
        if (output.contains("Frame rendered")) {
            result = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    app.kill();
    app.waitForFinished(5000);
    return result;
}

QCoro::Task<QList<SupplierOffer>> answer(QList<SupplierOffer> offers)
{
    co_return offers;
}

// Offers shaped like a supplier's: one oil filter under many brands, warehouses, prices and terms.
QList<SupplierOffer> offers(int count)
{
    static const char* const brands[] = {"KNECHT", "MAHLE",  "MANN-FILTER", "BOSCH", "FILTRON",  "UFI",
                                         "SAKURA", "HENGST", "PURFLUX",     "FRAM",  "CHAMPION", "DELPHI"};
    static const char* const warehouses[] = {"Челябинск",       "Екатеринбург (партнёр)", "Москва (ЦС)",
                                             "Пермь (партнёр)", "Новосибирск (партнёр)",  "Уфа"};
    QList<SupplierOffer> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        SupplierOffer offer;
        offer.supplierID = QStringLiteral("autoeuro");
        offer.supplierName = QStringLiteral("AutoEuro");
        offer.supplierOfferKey = QStringLiteral("bench-%1").arg(i);
        offer.brand = QString::fromLatin1(brands[i % std::size(brands)]);
        offer.article =
            i % 4 == 0 ? QStringLiteral("OC90") : QStringLiteral("W%1/%2").arg(700 + i % 90).arg(i % 97);
        offer.name = QStringLiteral("Фильтр масляный");
        offer.price = Decimal::fromDouble(350.0 + (i * 37) % 900 + (i % 100) / 100.0).value_or(Decimal());
        offer.currency = QStringLiteral("RUB");
        offer.availableQuantity = (i * 7) % 60;
        offer.warehouse = QString::fromUtf8(warehouses[i % std::size(warehouses)]);
        offer.deliveryDescription = QString::number(i % 9) + QStringLiteral(" дн.");
        offer.rejectRate = Decimal::fromDouble(((i * 13) % 100) / 10.0);
        offer.isReturnable = i % 5 != 0;
        list.append(offer);
    }
    return list;
}

// The visible list views under the item, through the visual tree (QML items need not be QObject children).
void collectListViews(QQuickItem* item, QList<QQuickItem*>& views)
{
    if (item->inherits("QQuickListView") && item->isVisible())
        views.append(item);
    for (QQuickItem* child : item->childItems())
        collectListViews(child, views);
}

QList<QQuickItem*> listViews(QQuickItem* root)
{
    QList<QQuickItem*> views;
    collectListViews(root, views);
    return views;
}

QCoro::Task<int> measureMemory(int rows)
{
    QTemporaryDir profile;
    QSettings settings(profile.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    SupplierPreferences preferences(settings);
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        (void)preferences.setEnabled(supplier.kind, supplier.kind == SupplierTable::all().front().kind);
    SupplierList suppliers;
    suppliers.add(std::make_shared<SupplierFromCalls>(
        SupplierTable::all().front().kind,
        SupplierFromCalls::byArticle([canned = offers(rows)](QString) { return answer(canned); })));
    ContentView view(preferences, std::move(suppliers));
    QQmlApplicationEngine engine;
    if (!ScreenSetup::loadMainScreen(engine, &view)) {
        std::fprintf(stderr, "korvala-app-bench: the screen did not load\n");
        co_return 2;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    window->resize(844, 390); // landscape: the widest table, every column
    co_await QCoro::sleepFor(300ms);
    const long idleKb = statusKb("VmRSS");

    view.field()->setQuery(QStringLiteral("OC90"));
    view.field()->runSearch();
    co_await qCoro(view.search(), &SearchViewModel::searchFinished);
    view.filters()->setHideHighRisk(false);
    view.filters()->setShowAllOffers(true);
    co_await QCoro::sleepFor(300ms);
    const long loadedKb = statusKb("VmRSS");
    const int shown = view.results()->displayedCount();

    QList<QQuickItem*> views = listViews(window->contentItem());
    QQuickItem* table = nullptr;
    for (QQuickItem* candidate : views)
        if (!table || candidate->property("count").toInt() > table->property("count").toInt())
            table = candidate;
    if (!table || table->property("count").toInt() < shown) {
        std::fprintf(stderr, "korvala-app-bench: no table with %d rows on the screen (%lld lists; %s)\n",
                     shown, qlonglong(views.size()), qPrintable(view.field()->statusText()));
        co_return 2;
    }
    // A page at a time from the top to the bottom, each page drawn.
    int pages = 0;
    const double page = std::max(1.0, table->height());
    double bottom = table->property("contentHeight").toDouble() - table->height();
    for (double y = 0; y <= bottom + page; y += page) {
        table->setProperty("contentY", std::min(y, std::max(0.0, bottom)));
        window->update();
        co_await qCoro(window, &QQuickWindow::frameSwapped, 1s);
        // Delegates of unknown height change the content height as they come into view.
        bottom = table->property("contentHeight").toDouble() - table->height();
        ++pages;
    }
    const long peakKb = statusKb("VmHWM");
    const long afterKb = statusKb("VmRSS");
    std::printf("Memory, offscreen, %d rows shown in the landscape table (%d supplier offers):\n", shown,
                rows);
    std::printf("  resident before the search   %7.1f MB\n", idleKb / 1024.0);
    std::printf("  resident with the rows       %7.1f MB\n", loadedKb / 1024.0);
    std::printf("  resident after the scroll    %7.1f MB (%d pages to row %d)\n", afterKb / 1024.0, pages,
                table->property("count").toInt());
    std::printf("  peak (VmHWM)                 %7.1f MB   target < 150 MB: %s\n", peakKb / 1024.0,
                peakKb < 150 * 1024 ? "met" : "MISSED");
    co_return peakKb < 150 * 1024 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    int rows = 10000;
    int starts = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--rows") == 0)
            rows = std::max(1, atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--starts") == 0)
            starts = std::max(1, atoi(argv[i + 1]));
    }
    // Measured before this process builds any window, so both share the machine only with each other.
    QTemporaryDir profile;
    QList<double> times;
    for (int i = 0; i < starts; ++i)
        times.append(firstFrameMs(profile.path()));
    std::sort(times.begin(), times.end());
    std::printf("Start of korvala to its first frame, offscreen, %d starts: ", starts);
    for (double time : times)
        std::printf("%.0f ", time);
    const double median = times[times.size() / 2];
    std::printf("ms; median %.0f ms   target <= 500 ms: %s\n", median,
                median >= 0 && median <= 500 ? "met" : "MISSED");

    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (profile.path() + QStringLiteral("/bench-") + QString::fromLatin1(name)).toUtf8());
    QGuiApplication app(argc, argv);
    ScreenSetup::loadBundledFonts();
    ScreenSetup::useControlsStyle();
    int exitCode = 2;
    QTimer::singleShot(0, &app, [&] {
        [](int rows, int& exitCode) -> QCoro::Task<void> {
            exitCode = co_await measureMemory(rows);
            QCoreApplication::quit();
        }(rows, exitCode);
    });
    QGuiApplication::exec();
    return median >= 0 && median <= 500 ? exitCode : 1;
}
