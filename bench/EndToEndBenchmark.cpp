// korvala-e2e-bench: one search through the real screen state (ContentView and its SearchViewModel, the real
// supplier clients) against supplier-sim in another process, which answers every request a fixed latency
// after it arrived. For each answer size it prints, from the same run:
//  - the wall time of the search, from search() until the display snapshot is ready;
//  - the critical-path bound the protocols allow at that latency: the rounds of requests that must follow
//    one another, with at most six connections per host (HTTP/1.1 in Qt's network access);
//  - their ratio (target: at most 1.10);
//  - the time the pipeline itself spends, as the main thread's CPU time during the search (parsing,
//    conversion, merge, deduplication, guard, row conversion, snapshot; target: at most 50 ms at 5,000
//    offers), and, measured again on the same offers, deduplication with the guard and the snapshot alone.
// The first search of each size is reported separately: it also logs in to Autopiter.
//
// Usage: korvala-e2e-bench [--latency MS] [--offers N,N...] [--runs N] [--trace]
// It needs a Secret Service for the credentials: run it through bench/e2e.sh.

#include "assembly/SupplierWiring.h"
#include "model/OfferDeduplication.h"
#include "model/OfferSemanticGuard.h"
#include "model/PartOffer.h"
#include "model/SupplierTable.h"
#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/SupplierPreferences.h"
#include "ui/ContentView.h"
#include "ui/OfferDisplaySnapshot.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr int connectionsPerHost = 6;
// --trace: supplier-sim writes each request and answer to standard error, to see where a search waits.
bool traceSimulator = false;
constexpr int autoEuroBrands = 12;
constexpr int autopiterArticles = 6;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

int roundsFor(int requests)
{
    return (requests + connectionsPerHost - 1) / connectionsPerHost;
}

// Request rounds that must follow one another, from the protocols:
//  AutoEuro: brands and delivery points together, then one item request per brand;
//  Autopiter: an authorization check (with a login and a second check when the session is not
//  authorized), the catalog lookup, then per chosen article a check followed by its price request;
//  the portal, after both: warm-up, login, search.
struct Rounds {
    int autoEuro = 0;
    int autopiter = 0;
    int portal = 3;
    [[nodiscard]] int total() const { return std::max(autoEuro, autopiter) + portal; }
};

Rounds criticalPath(bool autopiterAuthorized)
{
    Rounds rounds;
    rounds.autoEuro = 1 + roundsFor(autoEuroBrands);
    const int pricePairs = std::max(2, roundsFor(2 * autopiterArticles));
    rounds.autopiter = (autopiterAuthorized ? 1 : 3) + 1 + pricePairs;
    return rounds;
}

struct Capture {
    QElapsedTimer clock;
    std::array<QList<SupplierOffer>, 3> offers;
    std::array<double, 3> finishedMs{};
};

QCoro::Task<QList<SupplierOffer>> captured(SupplierSearchCalls::ArticleSearch inner, QString article,
                                           std::shared_ptr<Capture> capture, int slot)
{
    QList<SupplierOffer> offers = co_await inner(std::move(article));
    capture->offers[slot] = offers;
    capture->finishedMs[slot] = double(capture->clock.nsecsElapsed()) / 1e6;
    co_return offers;
}

QCoro::Task<QList<SupplierOffer>> capturedPortal(SupplierSearchCalls::PortalSearch inner, QString article,
                                                 QFuture<QString> brand, std::shared_ptr<Capture> capture)
{
    QList<SupplierOffer> offers = co_await inner(std::move(article), std::move(brand));
    capture->offers[2] = offers;
    capture->finishedMs[2] = double(capture->clock.nsecsElapsed()) / 1e6;
    co_return offers;
}

// The real suppliers, with the offers and finishing time of each kept for the report.
SupplierSearchCalls observed(const std::shared_ptr<Capture>& capture)
{
    const SupplierSearchCalls real = SupplierWiring::realSuppliers();
    SupplierSearchCalls calls;
    calls.autoEuro = [inner = real.autoEuro, capture](QString article) {
        return captured(inner, std::move(article), capture, 0);
    };
    calls.autopiter = [inner = real.autopiter, capture](QString article) {
        return captured(inner, std::move(article), capture, 1);
    };
    calls.autoliga = [inner = real.autoliga, capture](QString article, QFuture<QString> brand) {
        return capturedPortal(inner, std::move(article), std::move(brand), capture);
    };
    return calls;
}

struct Measured {
    double wallMs = 0;
    double cpuMs = 0;
    double dedupGuardMs = 0;
    double snapshotMs = 0;
    qsizetype supplierOffers = 0;
    qsizetype published = 0;
    qsizetype displayed = 0;
    std::array<double, 3> finishedMs{};
    QString status;
};

template<typename F> double bestOf(int times, F&& work)
{
    double best = 1e300;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The screen and the capture belong to the benchmark run, which awaits every search it starts.
QCoro::Task<Measured> searchOnce(ContentView& view, Capture& capture, QString article)
{
    Measured result;
    capture.offers = {};
    capture.finishedMs = {};
    view.search()->setArticle(article);
    const double cpuStart = threadCpuMs();
    capture.clock.start();
    if (!view.search()->search())
        co_return result;
    co_await qCoro(view.search(), &SearchViewModel::searchFinished);
    const OfferDisplaySnapshot& snapshot = view.snapshot();
    result.wallMs = double(capture.clock.nsecsElapsed()) / 1e6;
    result.cpuMs = threadCpuMs() - cpuStart;
    result.finishedMs = capture.finishedMs;
    result.published = view.search()->offers().size();
    result.displayed = snapshot.displayed.size();
    result.status =
        view.search()->statusMessage().value_or(view.search()->errorMessage().value_or(QString()));

    // The same offers again, outside the search, for the parts of the pipeline that do not wait.
    QList<SupplierOffer> merged;
    for (const auto& offers : capture.offers)
        merged += offers;
    result.supplierOffers = merged.size();
    const QString normalized = article.trimmed().toUpper();
    result.dedupGuardMs = bestOf(3, [&] {
        const auto kept = OfferSemanticGuard::apply(OfferDeduplication::deduplicated(merged), normalized);
        Q_UNUSED(kept);
    });
    ResultsState state;
    state.allRealOffers.reserve(view.search()->offers().size());
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (const SupplierOffer& offer : view.search()->offers())
        state.allRealOffers.append(PartOffer::fromSupplierOffer(offer, now, zone));
    result.snapshotMs = bestOf(3, [&] {
        const auto computed = makeDisplaySnapshot(state);
        Q_UNUSED(computed);
    });
    co_return result;
}

struct Simulator {
    std::unique_ptr<QProcess> process;
    QHash<QString, QString> values;
};

QCoro::Task<std::optional<Simulator>> startSimulator(int offers, int latencyMs, QStringList ports)
{
    Simulator sim;
    sim.process = std::make_unique<QProcess>();
    sim.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const int portalRows = std::max(1, offers * 3 / 50); // 300 at 5,000
    QStringList arguments{
        QStringLiteral("--latency"), QString::number(latencyMs),           QStringLiteral("--bulk"),
        QString::number(offers),     QStringLiteral("--bulk-portal-rows"), QString::number(portalRows)};
    arguments += ports;
    if (traceSimulator)
        arguments.append(QStringLiteral("--trace"));
    sim.process->start(QStringLiteral(KORVALA_SUPPLIER_SIM), arguments);
    auto process = qCoro(sim.process.get());
    if (!co_await process.waitForStarted(5s))
        co_return std::nullopt;
    QByteArray output;
    while (!output.contains("PRICES=")) {
        if (!co_await process.waitForReadyRead(10s))
            co_return std::nullopt;
        output += sim.process->readAllStandardOutput();
    }
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            sim.values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    co_return std::optional<Simulator>(std::move(sim));
}

QStringList portsOf(const Simulator& sim)
{
    const auto port = [&](const char* name) {
        return QString::number(QUrl(sim.values.value(QString::fromLatin1(name))).port());
    };
    return {QStringLiteral("--port"),           port("KORVALA_AUTOEURO_URL"),
            QStringLiteral("--autopiter-port"), port("KORVALA_AUTOPITER_URL"),
            QStringLiteral("--autoliga-port"),  port("KORVALA_AUTOLIGA_URL")};
}

void printRow(const char* label, int offers, int latencyMs, const Measured& m, const Rounds& rounds)
{
    const double bound = double(rounds.total() * latencyMs);
    std::printf("%-7s %6d %6lld %6lld %6lld  %8.1f %6.0f (%d×%d) %6.3f %s  %8.1f %s  %7.2f %7.2f   %5.0f/%d "
                "%5.0f/%d %5.0f/%d\n",
                label, offers, qlonglong(m.supplierOffers), qlonglong(m.published), qlonglong(m.displayed),
                m.wallMs, bound, rounds.total(), latencyMs, m.wallMs / bound,
                m.wallMs / bound <= 1.10 ? "met   " : "MISSED", m.cpuMs,
                offers > 5000     ? "      "
                : m.cpuMs <= 50.0 ? "met   "
                                  : "MISSED",
                m.dedupGuardMs, m.snapshotMs, m.finishedMs[0], rounds.autoEuro * latencyMs, m.finishedMs[1],
                rounds.autopiter * latencyMs, m.finishedMs[2], rounds.total() * latencyMs);
}

QCoro::Task<int> run(int latencyMs, QList<int> sizes, int runs)
{
    // A profile of its own: settings, cookie jar, origins and the performance log stay out of the user's.
    QSettings settings(QDir::temp().filePath(QStringLiteral("korvala-e2e-bench.ini")), QSettings::IniFormat);
    settings.clear();
    SupplierPreferences preferences(settings);
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        (void)preferences.setEnabled(supplier.kind, true);
    const auto capture = std::make_shared<Capture>();
    std::unique_ptr<ContentView> view;

    std::printf(
        "End-to-end search: supplier-sim answers each request %d ms after it arrived; AutoEuro knows %d "
        "brands, Autopiter %d catalog articles.\n",
        latencyMs, autoEuroBrands, autopiterArticles);
    std::printf("Targets: wall/bound <= 1.10; pipeline (main-thread CPU) <= 50 ms at 5,000 offers.\n\n");
    std::printf("search  offers answer publ.  shown   wall ms  bound (rounds×L)  ratio         pipeline ms  "
                "dedup+guard snapshot  finished ms/bound: AutoEuro Autopiter portal\n");
    QStringList ports;
    int failures = 0;
    for (const int offers : sizes) {
        auto sim = co_await startSimulator(offers, latencyMs, ports);
        if (!sim) {
            std::fprintf(stderr, "korvala-e2e-bench: supplier-sim did not start\n");
            co_return 2;
        }
        if (!view) {
            // The clients are made on first use, from these settings; later sizes reuse the same ports.
            for (const char* name : {"KORVALA_AUTOEURO_URL", "KORVALA_AUTOPITER_URL", "KORVALA_AUTOLIGA_URL"})
                qputenv(name, sim->values.value(QString::fromLatin1(name)).toUtf8());
            KeychainStore& store = KeychainStore::shared();
            co_await store.save(sim->values.value(QStringLiteral("AUTOEURO_KEY")),
                                QStringLiteral("autoeuro-api-key"));
            co_await store.save(sim->values.value(QStringLiteral("AUTOPITER_USER_ID")),
                                QStringLiteral("autopiter-user-id"));
            co_await store.save(sim->values.value(QStringLiteral("AUTOPITER_PASSWORD")),
                                QStringLiteral("autopiter-password"));
            co_await store.save(sim->values.value(QStringLiteral("AUTOLIGA_LOGIN")),
                                QStringLiteral("autoliga-login"));
            co_await store.save(sim->values.value(QStringLiteral("AUTOLIGA_PASSWORD")),
                                QStringLiteral("autoliga-password"));
            view = std::make_unique<ContentView>(preferences, observed(capture));
            ports = portsOf(*sim);
        }
        const QString article = QStringLiteral("OC90");
        const Measured first = co_await searchOnce(*view, *capture, article);
        printRow("first", offers, latencyMs, first, criticalPath(false));
        QList<Measured> measured;
        for (int i = 0; i < runs; ++i)
            measured.append(co_await searchOnce(*view, *capture, article));
        std::sort(measured.begin(), measured.end(),
                  [](const Measured& a, const Measured& b) { return a.wallMs < b.wallMs; });
        const Measured& median = measured[measured.size() / 2];
        printRow("median", offers, latencyMs, median, criticalPath(true));
        if (median.published == 0) {
            std::fprintf(stderr, "korvala-e2e-bench: the search found nothing: %s\n",
                         qPrintable(median.status));
            ++failures;
        }
        sim->process->terminate();
        co_await qCoro(sim->process.get()).waitForFinished(5s);
    }
    std::printf("\nwall: search() until the snapshot is ready; pipeline: main-thread CPU time in that span; "
                "dedup+guard and snapshot: the same offers again, best of 3.\n");
    co_return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Everything the app would keep goes to a throw-away profile, before Qt reads any location.
    QTemporaryDir profile;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (profile.path() + u'/' + QString::fromLatin1(name)).toUtf8());
    QCoreApplication app(argc, argv);
    BuildSettings::applyApplicationIdentity();

    int latencyMs = 100;
    QList<int> sizes{5000, 50000};
    int runs = 5;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--trace")) {
            traceSimulator = true;
            --i;
        } else if (i + 1 >= arguments.size())
            break;
        else if (arguments[i] == QLatin1String("--latency"))
            latencyMs = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--runs"))
            runs = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--offers")) {
            sizes.clear();
            for (const QString& size : arguments[i + 1].split(u','))
                sizes.append(size.toInt());
        }
    }

    int exitCode = 2;
    QTimer::singleShot(0, &app, [&] {
        [](int latency, QList<int> sizes, int runs, int& exitCode) -> QCoro::Task<void> {
            exitCode = co_await run(latency, std::move(sizes), runs);
            QCoreApplication::quit();
        }(latencyMs, sizes, runs, exitCode);
    });
    QCoreApplication::exec();
    return exitCode;
}
