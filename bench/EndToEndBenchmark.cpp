// korvala-e2e-bench: one search through the real screen state (ContentView and its SearchViewModel, the real
// supplier clients) against supplier-sim in another process, which answers every request a fixed latency
// after it arrived. For each answer size it prints, from the same run:
//  - the wall time of the search, from search() until the display snapshot is ready;
//  - two critical-path bounds the protocols allow at that latency: the rounds of requests that must follow
//    one another, with at most six requests on the wire per origin. The 7-round bound has the portal's
//    warm-up, login and search after both other suppliers; the 5-round bound lets the portal's warm-up and
//    login run beside them, so only its search follows;
//  - the wall time's ratio to each; the verdict is on the 5-round bound (target: at most 1.10; 1.25 at
//    50,000 offers, 1.5 at 20 ms per request), since the portal's session opens while the other suppliers
//    search; the 7-round ratio is shown for comparison;
//  - the time the pipeline itself spends on the main thread, as its CPU time during the search (merge,
//    deduplication, guard, row conversion, snapshot; the answers are read and converted on workers;
//    target: at most 25 ms at 5,000 offers), and the CPU time of the whole process (every thread:
//    reading workers, Qt's network thread);
//  - the longest stall of the main thread: the worst lateness of a 4 ms heartbeat timer on it, from
//    search() until the snapshot is ready (target: at most 16 ms at 5,000 offers, 50 ms at 50,000). CPU
//    time says how much work there was; this says whether it came in one lump that a user would see as a
//    frozen screen;
//  - measured on the offers of one more search, deduplication with the guard and the snapshot alone.
// The first search of each size is reported separately: it also logs in to Autopiter.
//
// Usage: korvala-e2e-bench [--latency MS] [--offers N,N...] [--runs N] [--trace] [--autoeuro-documented]
//                          [--sim-ports P,P,P] [--via-https-ports P,P,P]
// AutoEuro answers in the live service's shapes (date-time terms, string prices, nulls), as the simulator
// does by default; --autoeuro-documented has it answer in its documentation's shapes instead.
// --sim-ports fixes the simulator's AutoEuro, Autopiter and portal ports; --via-https-ports sends the
// clients to https://localhost on these ports instead (a TLS front for each origin, as bench/e2e-tls.sh
// starts), trusting the certificate in the file KORVALA_BENCH_CA_FILE names, in this process only.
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
#include "ui/OfferResults.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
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
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

constexpr int connectionsPerHost = 6;
constexpr int heartbeatMs = 4;
// --trace: supplier-sim writes each request and answer to standard error, to see where a search waits.
bool traceSimulator = false;
bool documentedAutoEuro = false;
constexpr int autoEuroBrands = 12;
constexpr int autopiterArticles = 6;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// CPU time of every thread of the process.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The calling thread's voluntary and involuntary context switches so far.
std::pair<long, long> threadSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

// A timer on the main thread that should fire every few milliseconds: how late it fires is how long the
// thread was busy with something else in one go.
class Heartbeat {
public:
    struct Stall {
        double lateMs = 0;
        // What the thread did in it: its own CPU time (work on the main thread), the times it waited of
        // its own accord (a blocking call) and the times it was preempted (on a loaded machine a stall is
        // also time the thread was ready but another process ran).
        double cpuMs = 0;
        long waits = 0;
        long preemptions = 0;
    };

    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(heartbeatMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_worst = {};
        m_clock.start();
        m_last = 0;
        m_lastCpuMs = threadCpuMs();
        m_lastSwitches = threadSwitches();
        m_timer.start();
    }
    // The worst stall so far, counting the beat that is overdue now.
    Stall stop()
    {
        beat();
        m_timer.stop();
        return m_worst;
    }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const double cpuMs = threadCpuMs();
        const auto switches = threadSwitches();
        const double lateMs = double(now - m_last) / 1e6 - heartbeatMs;
        if (lateMs > m_worst.lateMs) {
            m_worst = {lateMs, cpuMs - m_lastCpuMs, switches.first - m_lastSwitches.first,
                       switches.second - m_lastSwitches.second};
        }
        m_last = now;
        m_lastCpuMs = cpuMs;
        m_lastSwitches = switches;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_lastCpuMs = 0;
    std::pair<long, long> m_lastSwitches;
    Stall m_worst;
};

int roundsFor(int requests)
{
    return (requests + connectionsPerHost - 1) / connectionsPerHost;
}

// Request rounds that must follow one another, from the protocols:
//  AutoEuro: brands and delivery points together, then one item request per brand;
//  Autopiter: an authorization check (with a login and a second check when the session is not
//  authorized), the catalog lookup, then per chosen article a check followed by its price request;
//  the portal: warm-up, login, search. All three after both other suppliers (the 7-round bound at
//  warm Autopiter sessions), or only the search after them and the warm-up and login beside them (the
//  5-round bound).
struct Rounds {
    int autoEuro = 0;
    int autopiter = 0;
    int portalSession = 2;
    int portalSearch = 1;
    [[nodiscard]] int total() const { return std::max(autoEuro, autopiter) + portalSession + portalSearch; }
    [[nodiscard]] int overlapped() const
    {
        return std::max({autoEuro, autopiter, portalSession}) + portalSearch;
    }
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
    // Whether to keep the offers themselves. A kept list is shared with the one the pipeline receives, so
    // the pipeline's merge copies every offer instead of moving the list: only a search that is not
    // measured keeps them.
    bool keepOffers = false;
    std::array<QList<SupplierOffer>, 3> offers;
    std::array<qsizetype, 3> counts{};
    std::array<double, 3> finishedMs{};

    void reset(bool keep)
    {
        keepOffers = keep;
        offers = {};
        counts = {};
        finishedMs = {};
    }
    QList<SupplierOffer> record(int slot, QList<SupplierOffer> received)
    {
        finishedMs[slot] = double(clock.nsecsElapsed()) / 1e6;
        counts[slot] = received.size();
        if (keepOffers)
            offers[slot] = received;
        return received;
    }
};

QCoro::Task<QList<SupplierOffer>> captured(std::shared_ptr<Supplier> inner, QString article,
                                           QFuture<QString> brandHint, std::shared_ptr<Capture> capture,
                                           int slot)
{
    co_return capture->record(slot, co_await inner->search(std::move(article), std::move(brandHint)));
}

// The real suppliers, with the offers and finishing time of each kept for the report, in table order.
SupplierList observed(const std::shared_ptr<Capture>& capture)
{
    const SupplierList real = SupplierWiring::realSuppliers();
    SupplierList suppliers;
    int slot = 0;
    for (const SupplierTableEntry& entry : SupplierTable::all()) {
        std::shared_ptr<Supplier> inner = real.find(entry.kind);
        suppliers.add(std::make_shared<SupplierFromCalls>(
            entry.kind, [inner, capture, slot](QString article, QFuture<QString> brandHint) {
                return captured(inner, std::move(article), std::move(brandHint), capture, slot);
            }));
        ++slot;
    }
    return suppliers;
}

struct Measured {
    double wallMs = 0;
    double cpuMs = 0;
    double processCpuMs = 0;
    double stallMs = 0;
    Heartbeat::Stall stall;
    std::optional<double> dedupGuardMs;
    std::optional<double> snapshotMs;
    qsizetype supplierOffers = 0;
    qsizetype published = 0;
    qsizetype displayed = 0;
    std::array<double, 3> finishedMs{};
    // From search() until the first rows the table can draw: the first supplier's, published while the
    // others are asked.
    double firstRowsMs = 0;
    // Results published before the final one.
    qsizetype reports = 0;
    QString status;
    // Through the TLS front only.
    int replies = 0;
    int http2 = 0;
    int handshakes = 0;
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

// The screen and the capture belong to the benchmark run, which awaits every search it starts. With
// keepOffers the search is not one to measure: it keeps the suppliers' offers and times the parts of the
// pipeline that do not wait on them again.
QCoro::Task<Measured> searchOnce(ContentView& view, Capture& capture, QString article,
                                 bool keepOffers = false)
{
    Measured result;
    capture.reset(keepOffers);
    view.search()->setArticle(article);
    Heartbeat heartbeat;
    const double cpuStart = threadCpuMs();
    const double processCpuStart = processCpuMs();
    capture.clock.start();
    heartbeat.start();
    const QMetaObject::Connection firstRows = QObject::connect(
        view.search(), &SearchViewModel::offersChanged, view.search(), [&view, &capture, &result] {
            if (result.firstRowsMs > 0 || view.search()->offers().isEmpty())
                return;
            (void)view.results()->snapshot(); // what the table reads to draw them
            result.firstRowsMs = double(capture.clock.nsecsElapsed()) / 1e6;
        });
    if (!view.search()->search()) {
        QObject::disconnect(firstRows);
        co_return result;
    }
    co_await qCoro(view.search(), &SearchViewModel::searchFinished);
    QObject::disconnect(firstRows);
    result.reports = view.search()->progressRecords().size();
    const OfferDisplaySnapshot& snapshot = view.results()->snapshot();
    result.wallMs = double(capture.clock.nsecsElapsed()) / 1e6;
    const Heartbeat::Stall stall = heartbeat.stop();
    result.stallMs = stall.lateMs;
    result.stall = stall;
    result.cpuMs = threadCpuMs() - cpuStart;
    result.processCpuMs = processCpuMs() - processCpuStart;
    result.finishedMs = capture.finishedMs;
    result.supplierOffers = capture.counts[0] + capture.counts[1] + capture.counts[2];
    result.published = view.search()->offers().size();
    result.displayed = snapshot.displayed.size();
    result.status =
        view.search()->statusMessage().value_or(view.search()->errorMessage().value_or(QString()));
    if (!keepOffers)
        co_return result;

    QList<SupplierOffer> merged;
    for (const auto& offers : capture.offers)
        merged += offers;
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
    if (documentedAutoEuro)
        arguments.append(QStringLiteral("--autoeuro-documented"));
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

// With --via-https-ports: every reply of the process, seen as its manager takes it as a child, to count
// the TLS handshakes and the replies that went over HTTP/2. The filter sees every event of the main thread,
// so it is installed only for those runs.
class ReplyWatcher : public QObject {
public:
    struct Counts {
        int replies = 0;
        int http2 = 0;
        int handshakes = 0;
    };
    Counts counts;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && qobject_cast<QNetworkAccessManager*>(watched)) {
            // The child is still being constructed: look at it once the event loop runs again.
            const QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            QMetaObject::invokeMethod(
                this, [this, child] { watch(qobject_cast<QNetworkReply*>(child)); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void watch(QNetworkReply* reply)
    {
        if (!reply)
            return;
        connect(reply, &QNetworkReply::encrypted, this, [this] { ++counts.handshakes; });
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            ++counts.replies;
            if (reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool())
                ++counts.http2;
        });
    }
};

ReplyWatcher* replyWatcher = nullptr;

template<typename T> T medianOf(QList<Measured> measured, T Measured::*field)
{
    std::sort(measured.begin(), measured.end(),
              [field](const Measured& a, const Measured& b) { return a.*field < b.*field; });
    return measured[measured.size() / 2].*field;
}

// Each figure's own median over the runs.
Measured medianRun(const QList<Measured>& measured)
{
    Measured median = measured.front();
    median.wallMs = medianOf(measured, &Measured::wallMs);
    median.cpuMs = medianOf(measured, &Measured::cpuMs);
    median.processCpuMs = medianOf(measured, &Measured::processCpuMs);
    // The stall of the run with the median stall, with that run's CPU time in it.
    QList<Measured> byStall = measured;
    std::sort(byStall.begin(), byStall.end(),
              [](const Measured& a, const Measured& b) { return a.stallMs < b.stallMs; });
    median.stallMs = byStall[byStall.size() / 2].stallMs;
    median.stall = byStall[byStall.size() / 2].stall;
    median.published = medianOf(measured, &Measured::published);
    median.displayed = medianOf(measured, &Measured::displayed);
    median.supplierOffers = medianOf(measured, &Measured::supplierOffers);
    for (std::size_t i = 0; i < median.finishedMs.size(); ++i) {
        QList<double> finished;
        for (const Measured& m : measured)
            finished.append(m.finishedMs[i]);
        std::sort(finished.begin(), finished.end());
        median.finishedMs[i] = finished[finished.size() / 2];
    }
    median.handshakes = medianOf(measured, &Measured::handshakes);
    median.firstRowsMs = medianOf(measured, &Measured::firstRowsMs);
    median.reports = medianOf(measured, &Measured::reports);
    median.replies = medianOf(measured, &Measured::replies);
    median.http2 = medianOf(measured, &Measured::http2);
    return median;
}

// One search, with the replies and TLS handshakes it caused when the replies are watched.
QCoro::Task<Measured> countedSearch(ContentView& view, Capture& capture, QString article, bool keepOffers)
{
    const ReplyWatcher::Counts before = replyWatcher ? replyWatcher->counts : ReplyWatcher::Counts{};
    Measured m = co_await searchOnce(view, capture, std::move(article), keepOffers);
    if (replyWatcher) {
        // Every reply of a search finishes before the search does.
        m.replies = replyWatcher->counts.replies - before.replies;
        m.http2 = replyWatcher->counts.http2 - before.http2;
        m.handshakes = replyWatcher->counts.handshakes - before.handshakes;
    }
    co_return m;
}

// The wall time allowed over the 5-round bound: what a search adds to the rounds (reading, merging,
// handing over between threads) weighs more at a short latency and grows with the answers' size.
double wallTarget(int offers, int latencyMs)
{
    if (latencyMs <= 20)
        return 1.5;
    return offers >= 50000 ? 1.25 : 1.10;
}

const char* verdict(double ratio, double target)
{
    return ratio <= target ? "met   " : "MISSED";
}

// The longest stall allowed at an answer size, when there is a target for it.
std::optional<double> stallTarget(int offers)
{
    if (offers == 5000)
        return 16.0;
    if (offers == 50000)
        return 50.0;
    return std::nullopt;
}

void printRow(const char* label, int offers, int latencyMs, const Measured& m, const Rounds& rounds,
              double worstStallMs)
{
    const double bound7 = double(rounds.total() * latencyMs);
    const double bound5 = double(rounds.overlapped() * latencyMs);
    const auto optional = [](const std::optional<double>& value) {
        return value ? QString::number(*value, 'f', 2) : QStringLiteral("-");
    };
    const std::optional<double> stallLimit = stallTarget(offers);
    std::printf(
        "%-7s %6d %6lld %6lld %6lld  %8.1f  %5.0f (%d×%d) %5.3f %s  %5.0f (%d×%d) %5.3f %s  %7.1f %s "
        "%7.1f  %6.1f %s (%5.1f %2ld/%-2ld) %6.1f  %7s %7s   %5.0f/%d %5.0f/%d %5.0f/%d",
        label, offers, qlonglong(m.supplierOffers), qlonglong(m.published), qlonglong(m.displayed), m.wallMs,
        bound7, rounds.total(), latencyMs, m.wallMs / bound7, "      ", bound5, rounds.overlapped(),
        latencyMs, m.wallMs / bound5, verdict(m.wallMs / bound5, wallTarget(offers, latencyMs)), m.cpuMs,
        offers != 5000    ? "      "
        : m.cpuMs <= 25.0 ? "met   "
                          : "MISSED",
        m.processCpuMs, m.stallMs,
        !stallLimit                ? "      "
        : m.stallMs <= *stallLimit ? "met   "
                                   : "MISSED",
        m.stall.cpuMs, m.stall.waits, m.stall.preemptions, worstStallMs, qPrintable(optional(m.dedupGuardMs)),
        qPrintable(optional(m.snapshotMs)), m.finishedMs[0], rounds.autoEuro * latencyMs, m.finishedMs[1],
        rounds.autopiter * latencyMs, m.finishedMs[2], rounds.total() * latencyMs);
    const double firstBound = double(rounds.autoEuro * latencyMs);
    std::printf("   %5.0f/%d %5.3f %s %lld", m.firstRowsMs, int(firstBound), m.firstRowsMs / firstBound,
                latencyMs >= 100 && offers == 5000 ? verdict(m.firstRowsMs / firstBound, 1.10) : "      ",
                qlonglong(m.reports));
    if (replyWatcher)
        std::printf("   %3d/%-3d %3d", m.http2, m.replies, m.handshakes);
    std::printf("\n");
}

QStringList simulatorPorts(const QList<int>& ports)
{
    if (ports.size() != 3)
        return {};
    return {QStringLiteral("--port"),  QString::number(ports[0]),         QStringLiteral("--autopiter-port"),
            QString::number(ports[1]), QStringLiteral("--autoliga-port"), QString::number(ports[2])};
}

struct Options {
    int latencyMs = 100;
    QList<int> sizes{5000, 50000};
    int runs = 7;
    QList<int> simPorts;
    QList<int> httpsPorts;
};

// The address the clients use for one of the simulator's origins: its own, or the TLS front's.
QByteArray clientUrl(const QString& simulatorUrl, const Options& options, int origin)
{
    QUrl url(simulatorUrl);
    if (options.httpsPorts.size() == 3) {
        url.setScheme(QStringLiteral("https"));
        url.setPort(options.httpsPorts[origin]);
    }
    return url.toEncoded();
}

QCoro::Task<int> run(Options options)
{
    const int latencyMs = options.latencyMs;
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
        "brands, Autopiter %d catalog articles, AutoEuro in its %s shapes; %d measured runs per size%s.\n",
        latencyMs, autoEuroBrands, autopiterArticles, documentedAutoEuro ? "documented" : "live service's",
        options.runs, options.httpsPorts.isEmpty() ? "" : "; through a TLS front per origin");
    std::printf(
        "Targets: wall / 5-round bound <= 1.10 at 100 ms per request, 1.25 at 50,000 offers, 1.5 at 20 ms "
        "per request (the 7-round ratio for comparison only); pipeline "
        "(main-thread CPU) <= 25 ms at 5,000 offers; longest stall <= 16 ms at 5,000 offers, <= 50 ms "
        "at 50,000; first rows <= 1.10 x AutoEuro's rounds at 100 ms per request and 5,000 offers.\n\n");
    std::printf(
        "search  offers answer publ.  shown   wall ms  7-round bound   ratio          5-round bound   "
        "ratio          UI CPU ms      all CPU  stall ms        (CPU wait/pre.) worst  dedup+g snapshot  "
        "finished "
        "ms/bound: AutoEuro Autopiter portal   first rows ms/bound ratio    reports%s\n",
        replyWatcher ? "   h2/replies TLS-handshakes" : "");
    QStringList ports = simulatorPorts(options.simPorts);
    int failures = 0;
    for (const int offers : options.sizes) {
        auto sim = co_await startSimulator(offers, latencyMs, ports);
        if (!sim) {
            std::fprintf(stderr, "korvala-e2e-bench: supplier-sim did not start\n");
            co_return 2;
        }
        if (!view) {
            // The clients are made on first use, from these settings; later sizes reuse the same ports.
            int origin = 0;
            for (const char* name : {"KORVALA_AUTOEURO_URL", "KORVALA_AUTOPITER_URL", "KORVALA_AUTOLIGA_URL"})
                qputenv(name, clientUrl(sim->values.value(QString::fromLatin1(name)), options, origin++));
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
        const Measured first = co_await countedSearch(*view, *capture, article, false);
        printRow("first", offers, latencyMs, first, criticalPath(false), first.stallMs);
        std::printf("        %s\n", qPrintable(first.status));
        QList<Measured> measured;
        double worstStallMs = 0;
        for (int i = 0; i < options.runs; ++i) {
            measured.append(co_await countedSearch(*view, *capture, article, false));
            worstStallMs = std::max(worstStallMs, measured.back().stallMs);
        }
        Measured median = medianRun(measured);
        const Measured kept = co_await countedSearch(*view, *capture, article, true);
        median.dedupGuardMs = kept.dedupGuardMs;
        median.snapshotMs = kept.snapshotMs;
        printRow("median", offers, latencyMs, median, criticalPath(true), worstStallMs);
        // The heartbeat is the bench's, not the app's: what it costs the main thread on its own over as long
        // a span is part of "UI CPU" above.
        {
            Heartbeat alone;
            const double cpuStart = threadCpuMs();
            alone.start();
            co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(median.wallMs)));
            (void)alone.stop();
            std::printf(
                "        of the UI CPU, the heartbeat's own: %.1f ms (measured alone, idle, as long)\n",
                threadCpuMs() - cpuStart);
        }
        if (median.published == 0) {
            std::fprintf(stderr, "korvala-e2e-bench: the search found nothing: %s\n",
                         qPrintable(median.status));
            ++failures;
        }
        sim->process->terminate();
        co_await qCoro(sim->process.get()).waitForFinished(5s);
    }
    std::printf(
        "\nwall: search() until the snapshot is ready; UI CPU: main-thread CPU time in that span; all "
        "CPU: the whole process's; stall: the worst lateness of a %d ms timer on the main thread in that "
        "span: the run with the median stall, with the main thread's CPU time, blocking waits and "
        "preemptions within it, then the worst run's; dedup+guard and snapshot: the offers of one more "
        "search, best of 3.\n",
        heartbeatMs);
    co_return failures == 0 ? 0 : 1;
}

QList<int> intList(const QString& text)
{
    QList<int> values;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts))
        values.append(item.toInt());
    return values;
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

    Options options;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--trace")) {
            traceSimulator = true;
            --i;
        } else if (arguments[i] == QLatin1String("--autoeuro-documented")) {
            documentedAutoEuro = true;
            --i;
        } else if (i + 1 >= arguments.size())
            break;
        else if (arguments[i] == QLatin1String("--latency"))
            options.latencyMs = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--runs"))
            options.runs = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--offers"))
            options.sizes = intList(arguments[i + 1]);
        else if (arguments[i] == QLatin1String("--sim-ports"))
            options.simPorts = intList(arguments[i + 1]);
        else if (arguments[i] == QLatin1String("--via-https-ports"))
            options.httpsPorts = intList(arguments[i + 1]);
    }
    if ((!options.simPorts.isEmpty() && options.simPorts.size() != 3) ||
        (!options.httpsPorts.isEmpty() && options.httpsPorts.size() != 3)) {
        std::fprintf(stderr, "korvala-e2e-bench: --sim-ports and --via-https-ports take three ports each\n");
        return 2;
    }
    // The TLS front's certificate is trusted here and nowhere else: the default configuration every
    // request of this process starts from gets it as one more authority.
    if (const QString caFile = qEnvironmentVariable("KORVALA_BENCH_CA_FILE"); !caFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile);
        if (authorities.isEmpty()) {
            std::fprintf(stderr, "korvala-e2e-bench: no certificate in %s\n", qPrintable(caFile));
            return 2;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(authorities);
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    ReplyWatcher watcher;
    if (!options.httpsPorts.isEmpty()) {
        replyWatcher = &watcher;
        app.installEventFilter(&watcher);
    }

    int exitCode = 2;
    QTimer::singleShot(0, &app, [&] {
        [](Options options, int& exitCode) -> QCoro::Task<void> {
            exitCode = co_await run(std::move(options));
            QCoreApplication::quit();
        }(options, exitCode);
    });
    QCoreApplication::exec();
    return exitCode;
}
