// korvala-endurance-bench: the app's memory over a long session and under the largest answers, with the
// real screen state (ContentView, its SearchViewModel and cart) and the real supplier clients, against the
// three simulators in a child process (this program again, with --serve), so that only the app's own memory
// is measured.
//
//  1. Endurance: 200 searches through one screen at a time: successes, searches where every supplier fails,
//     a screen closed mid-search every tenth search (its search runs on, unobserved) and a second search
//     refused while one runs. Resident memory (VmRSS) after the 20th and after the 200th search; the bound:
//     the 200th at most 10 % above the 20th.
//  2. Load: one search where AutoEuro knows the article under 2,000 brands (2,000 item requests) and the
//     portal answers 20,000 rows. The bound: peak resident memory (VmHWM) of the whole run at most
//     --peak-limit MiB (default 256; about 100 MiB measured on Debian 12, x86-64).
//
// It prints the figures and exits 1 when a bound is broken or a search did not end as it should, 2 when the
// simulators did not start. No keyring is needed: credentials are kept in memory.
//
// Usage: korvala-endurance-bench [--searches N] [--brands N] [--rows N] [--peak-limit MIB]

#include "../tests/hardening/LoadShape.h"
#include "assembly/SupplierWiring.h"
#include "model/SupplierTable.h"
#include "search/SearchPipeline.h"
#include "supplier-sim/AutoEuroSimulator.h"
#include "supplier-sim/AutoligaSimulator.h"
#include "supplier-sim/AutopiterSimulator.h"
#include "supplier-sim/DemoCatalog.h"
#include "suppliers/BuildSettings.h"
#include "suppliers/CredentialStore.h"
#include "suppliers/HttpSession.h"
#include "suppliers/SupplierPreferences.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/AutoligaProvider.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"
#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterProvider.h"
#include "ui/ContentView.h"
#include "ui/OfferResults.h"
#include "ui/SearchField.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// --- The simulators' side (--serve) ---------------------------------------------------------------------

// Hosts the three simulators and obeys one command per line on standard input, answering "ok":
// "demo" (the demo stock), "load BRANDS ROWS" (the load shape), "fail" / "pass" (every supplier fails its
// first step, or answers normally).
int serve()
{
    AutoEuroSimulator autoEuro;
    AutopiterSimulator autopiter;
    AutoligaSimulator portal;
    autoEuro.setCatalog(DemoCatalog::autoEuro());
    autopiter.setCatalog(DemoCatalog::autopiter());
    portal.setCatalog(DemoCatalog::autoliga());
    // Every answer leaves 5 ms after its request arrived, as over a fast network: a search then takes
    // several such rounds, and a screen closed a few milliseconds after its search started closes mid-search.
    autoEuro.setLatency(5ms);
    autopiter.setLatency(5ms);
    portal.setLatency(5ms);
    if (!autoEuro.listen() || !autopiter.listen() || !portal.listen())
        return 2;
    std::printf("AUTOEURO=%s\nAUTOPITER=%s\nPORTAL=%s\nREADY\n", qPrintable(autoEuro.baseUrl().toString()),
                qPrintable(autopiter.endpointUrl().toString()), qPrintable(portal.baseUrl().toString()));
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, read);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> command = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (command[0] == "demo") {
                autoEuro.setCatalog(DemoCatalog::autoEuro());
                portal.setCatalog(DemoCatalog::autoliga());
            } else if (command[0] == "load" && command.size() == 3) {
                autoEuro.setCatalog(LoadShape::autoEuro(command[1].toInt()));
                portal.setCatalog(LoadShape::portal(command[2].toInt()));
            } else if (command[0] == "fail" || command[0] == "pass") {
                const bool failing = command[0] == "fail";
                autoEuro.setAnswer(AutoEuroSimulator::brandsEndpoint,
                                   failing ? SimulatedAnswer::httpStatus(500) : SimulatedAnswer());
                autopiter.setAnswer(AutopiterSimulator::findCatalogAction,
                                    failing ? SimulatedAnswer::malformed() : SimulatedAnswer());
                portal.setAnswer(AutoligaSimulator::loginEndpoint,
                                 failing ? SimulatedAnswer::httpStatus(401) : SimulatedAnswer());
            }
            std::printf("ok\n");
            std::fflush(stdout);
        }
    });
    return QCoreApplication::exec();
}

// --- The app's side -------------------------------------------------------------------------------------

class MemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> readString(QString account) override
    {
        if (!m_values.contains(account))
            co_return std::nullopt;
        co_return m_values.value(account);
    }
    QCoro::Task<void> save(QString value, QString account) override
    {
        m_values.insert(account, value);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

// Resident memory now and at its peak, from /proc/self/status, in MiB.
double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return -1;
}

struct Simulators {
    std::unique_ptr<QProcess> process;
    QHash<QByteArray, QByteArray> values;

    QCoro::Task<bool> command(QByteArray line)
    {
        process->write(line + '\n');
        QByteArray answer;
        while (!answer.contains('\n')) {
            if (!co_await qCoro(process.get()).waitForReadyRead(60s))
                co_return false;
            answer += process->readAllStandardOutput();
        }
        co_return answer.startsWith("ok");
    }
};

QCoro::Task<std::optional<Simulators>> startSimulators()
{
    Simulators sims;
    sims.process = std::make_unique<QProcess>();
    sims.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sims.process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!co_await qCoro(sims.process.get()).waitForStarted(5s))
        co_return std::nullopt;
    QByteArray output;
    while (!output.contains("READY\n")) {
        if (!co_await qCoro(sims.process.get()).waitForReadyRead(10s))
            co_return std::nullopt;
        output += sims.process->readAllStandardOutput();
    }
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            sims.values.insert(line.left(equals), line.mid(equals + 1));
    }
    co_return std::optional<Simulators>(std::move(sims));
}

// The clients as the app builds them, over the simulators' addresses.
struct Clients {
    MemoryCredentialStore credentials;
    KVPortalIDStabilityTracker tracker;
    std::unique_ptr<AutoligaPortalSearchContext> origins;
    std::unique_ptr<AutoEuroClient> autoEuro;
    std::unique_ptr<AutopiterClient> autopiter;
    std::unique_ptr<AutopiterProvider> autopiterProvider;
    std::unique_ptr<AutoligaClient> portalClient;
    std::unique_ptr<AutoligaProvider> portal;

    SupplierList calls()
    {
        return SupplierWiring::suppliersOver(*autoEuro, *autopiterProvider, *portal);
    }
};

struct Options {
    int searches = 200;
    int brands = 2000;
    int rows = 20000;
    double peakLimitMiB = 256;
};

// Lets closed screens' searches end and deleted objects go before memory is read.
QCoro::Task<> settle()
{
    co_await QCoro::sleepFor(300ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QCoro::Task<int> run(Options options)
{
    auto sims = co_await startSimulators();
    if (!sims) {
        std::fprintf(stderr, "korvala-endurance-bench: the simulators did not start\n");
        co_return 2;
    }
    QTemporaryDir profile;
    QSettings settings(profile.filePath(QStringLiteral("Korvala.conf")), QSettings::IniFormat);
    SupplierPreferences preferences(settings);
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        (void)preferences.setEnabled(supplier.kind, true);

    Clients clients;
    co_await clients.credentials.save(AutoEuroSimulator::demoKey, CredentialAccounts::autoEuroAPIKey());
    co_await clients.credentials.save(AutopiterSimulator::demoUserID, CredentialAccounts::autopiterUserID());
    co_await clients.credentials.save(AutopiterSimulator::demoPassword,
                                      CredentialAccounts::autopiterPassword());
    co_await clients.credentials.save(AutoligaSimulator::demoLogin, CredentialAccounts::autoligaLogin());
    co_await clients.credentials.save(AutoligaSimulator::demoPassword,
                                      CredentialAccounts::autoligaPassword());
    clients.origins = std::make_unique<AutoligaPortalSearchContext>(settings);
    clients.autoEuro = std::make_unique<AutoEuroClient>(
        std::make_unique<HttpSession>(), QUrl(QString::fromUtf8(sims->values.value("AUTOEURO"))),
        clients.credentials);
    clients.autopiter = std::make_unique<AutopiterClient>(
        std::make_unique<HttpSession>(), QUrl(QString::fromUtf8(sims->values.value("AUTOPITER"))),
        AutopiterSimulator::defaultNamespace, clients.credentials);
    clients.autopiterProvider = std::make_unique<AutopiterProvider>(*clients.autopiter);
    clients.portalClient = std::make_unique<AutoligaClient>(QUrl(QString::fromUtf8(sims->values.value("PORTAL"))),
                                                            clients.credentials);
    clients.portal = std::make_unique<AutoligaProvider>(*clients.portalClient, clients.tracker, *clients.origins);

    int faults = 0;
    const auto fault = [&faults](int search, const char* what) {
        std::fprintf(stderr, "korvala-endurance-bench: search %d %s\n", search, what);
        ++faults;
    };

    // 1. Endurance.
    auto view = std::make_unique<ContentView>(preferences, clients.calls());
    view->ensureCartLoaded();
    QRandomGenerator random(20240614);
    double rssAt20 = 0;
    double rssAtEnd = 0;
    int withOffers = 0, failed = 0, closed = 0, closedMidSearch = 0, refused = 0;
    bool failing = false;
    for (int search = 1; search <= options.searches; ++search) {
        const int turn = search % 10;
        const bool shouldFail = turn == 3 || turn == 7;
        if (shouldFail != failing) {
            if (!co_await sims->command(shouldFail ? "fail" : "pass"))
                co_return 2;
            failing = shouldFail;
        }
        view->field()->setQuery(search % 2 == 0 ? QStringLiteral("OC90") : QStringLiteral("W712/75"));
        view->field()->runSearch();
        if (turn == 9) {
            co_await qCoro(view->search(), &SearchViewModel::isLoadingChanged);
            view->field()->runSearch();
            if (view->search()->search())
                fault(search, "was not refused while another ran");
            ++refused;
        }
        if (turn == 5) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(random.bounded(0, 10)));
            closedMidSearch += view->search()->isLoading() ? 1 : 0;
            view = std::make_unique<ContentView>(preferences, clients.calls());
            view->ensureCartLoaded();
            ++closed;
        } else {
            if (view->search()->isLoading() || !view->search()->searchDurationDisplay())
                co_await qCoro(view->search(), &SearchViewModel::searchFinished);
            const bool found = !view->search()->offers().isEmpty();
            if (shouldFail == found)
                fault(search, shouldFail ? "found offers although every supplier failed" : "found nothing");
            ++(found ? withOffers : failed);
        }
        if (search == 20 || search == options.searches) {
            co_await settle();
            (search == 20 ? rssAt20 : rssAtEnd) = statusMiB("VmRSS:");
        }
    }
    view.reset();
    const double growth = rssAt20 > 0 ? (rssAtEnd / rssAt20 - 1.0) * 100.0 : 0;
    const bool enduranceMet = growth <= 10.0;
    std::printf(
        "Endurance: %d searches through the screen (%d with offers, %d where every supplier failed, %d "
        "screens closed, %d of them mid-search, %d second searches refused)\n",
        options.searches, withOffers, failed, closed, closedMidSearch, refused);
    std::printf(
        "  RSS after search 20: %.1f MiB; after search %d: %.1f MiB; growth %+.1f %% (bound +10 %%): %s\n",
        rssAt20, options.searches, rssAtEnd, growth, enduranceMet ? "met" : "BROKEN");

    // 2. Load.
    co_await settle();
    const double rssBeforeLoad = statusMiB("VmRSS:");
    if (!co_await sims->command("pass") ||
        !co_await sims->command("load " + QByteArray::number(options.brands) + ' ' +
                                QByteArray::number(options.rows)))
        co_return 2;
    view = std::make_unique<ContentView>(preferences, clients.calls());
    QElapsedTimer clock;
    clock.start();
    view->field()->setQuery(LoadShape::article);
    view->field()->runSearch();
    co_await qCoro(view->search(), &SearchViewModel::searchFinished);
    const double seconds = double(clock.elapsed()) / 1000.0;
    const auto published = view->search()->offers().size();
    const QString status =
        view->search()->statusMessage().value_or(view->search()->errorMessage().value_or(QString()));
    if (view->search()->errorMessage() || status.contains(QStringLiteral(". ")))
        fault(0, "of the load failed a supplier");
    // Reading the rows as the table does: the display snapshot of every offer.
    const int displayed = view->results()->displayedCount();
    const double peak = statusMiB("VmHWM:");
    const bool loadMet = peak <= options.peakLimitMiB;
    std::printf("Load: AutoEuro %d brands, portal %d rows: %.1f s, %lld offers published, %d rows shown\n",
                options.brands, options.rows, seconds, qlonglong(published), displayed);
    std::printf("  status: %s\n", qPrintable(status));
    std::printf(
        "  RSS before the load search: %.1f MiB; after: %.1f MiB; peak of the run: %.1f MiB (bound %.0f "
        "MiB): %s\n",
        rssBeforeLoad, statusMiB("VmRSS:"), peak, options.peakLimitMiB, loadMet ? "met" : "BROKEN");
    view.reset();

    sims->process->closeWriteChannel();
    co_await qCoro(sims->process.get()).waitForFinished(5s);
    co_return enduranceMet&& loadMet&& faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Whatever the app would keep (performance log, settings) goes to a throw-away profile.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home.path() + u'/' + QString::fromLatin1(name)).toUtf8());
    QCoreApplication app(argc, argv);
    BuildSettings::applyApplicationIdentity();
    // The portal client's diagnostics would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("korvala.*.info=false"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--serve")))
        return serve();

    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments[i];
        const QString& value = arguments[i + 1];
        if (name == QLatin1String("--searches"))
            options.searches = std::max(20, value.toInt());
        else if (name == QLatin1String("--brands"))
            options.brands = std::max(1, value.toInt());
        else if (name == QLatin1String("--rows"))
            options.rows = std::max(1, value.toInt());
        else if (name == QLatin1String("--peak-limit"))
            options.peakLimitMiB = value.toDouble();
    }
    int exitCode = 2;
    QTimer::singleShot(0, &app, [&] {
        [](Options options, int& exitCode) -> QCoro::Task<void> {
            exitCode = co_await run(options);
            QCoreApplication::quit();
        }(options, exitCode);
    });
    QCoreApplication::exec();
    return exitCode;
}
