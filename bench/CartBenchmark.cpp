// korvala-cart-bench: what a large cart costs.
//  1. The app's start with a 2,000-item cart against its start with an empty one: the real korvala,
//     offscreen, each start in a throw-away profile, the two kinds of start taking turns. For every start,
//     the process's peak resident set (VmHWM) and its CPU time (user + system), both read from /proc one
//     second after its first rendered frame. Target: the cart's medians at most 1.2 × the empty cart's,
//     for memory and for CPU time. The cart is stored as the app stores it; it is loaded at start (the
//     badge counts it) while the cart sheet stays closed.
//  2. 2,000 adds from the command line: korvala-cli search ARTICLE --add ID ... with 2,000 ids, against
//     supplier-sim's bulk answer (AutoEuro only), into an empty cart each run; the whole command's wall
//     time, and the same search without --add beside it. Target: at most 2 s for the command with the
//     adds. The key AutoEuro asks for lives in the credential store: run it through bench/cart.sh, which
//     gives it a private Secret Service.
//
// Usage: QT_QPA_PLATFORM=offscreen korvala-cart-bench [--items N] [--starts N] [--runs N] [--no-cli]
//                                                    [--korvala PATH] [--cli PATH]
// --korvala and --cli measure other builds of the two programs (an earlier commit's, say) with this one.

#include "BenchmarkData.h"
#include "cart/CartStore.h"
#include "cart/StoredCart.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

constexpr double startRatioTarget = 1.2;
constexpr double addsTargetSeconds = 2.0;

QString korvalaPath = QStringLiteral(KORVALA_APP);
QString cliPath = QStringLiteral(KORVALA_CLI);

// A profile of its own for every process: home, settings and data in a temporary folder.
QProcessEnvironment profileEnvironment(const QString& profile, const QHash<QString, QString>& extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), profile);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), profile + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), profile + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), profile + QStringLiteral("/cache"));
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

// The settings file the app and the CLI share, as QSettings names it for "Korvala"/"Korvala".
QString settingsPath(const QString& profile)
{
    return profile + QStringLiteral("/config/Korvala/Korvala.conf");
}

void storeCart(const QString& profile, int items)
{
    StoredCart cart;
    cart.offers = BenchmarkData::offers(items);
    for (const SupplierOffer& offer : std::as_const(cart.offers))
        cart.quantities.insert(offer.id(), 1 + int(offer.supplierOfferKey.toInt() % 3));
    QSettings settings(settingsPath(profile), QSettings::IniFormat);
    settings.setValue(QLatin1String(CartStore::cartStorageKey), *cart.encode());
    settings.sync();
}

struct StartFigures {
    double peakMb = -1;
    double cpuSeconds = -1;
};

// The kB value of a line of /proc/PID/status.
long statusKb(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').constFirst().toLong();
    return -1;
}

// User plus system time of the process so far, from /proc/PID/stat (fields 14 and 15, in clock ticks).
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces; the fields after it are counted from its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

std::optional<StartFigures> measureStart(const QString& korvala, int cartItems)
{
    QTemporaryDir profile;
    if (cartItems > 0)
        storeCart(profile.path(), cartItems);
    QProcessEnvironment environment = profileEnvironment(profile.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.scenegraph.time.renderloop=true"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(korvala, {});
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    while (!output.contains("Frame rendered") && clock.elapsed() < 30000 &&
           app.state() != QProcess::NotRunning) {
        app.waitForReadyRead(50);
        output += app.readAllStandardError();
    }
    std::optional<StartFigures> figures;
    if (output.contains("Frame rendered")) {
        // Whatever the start leaves for later (a deferred load, the next frames) counts as well.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000 && app.state() != QProcess::NotRunning) {
            app.waitForReadyRead(50);
            app.readAllStandardError();
        }
        const long peakKb = statusKb(app.processId(), "VmHWM");
        const double cpu = cpuSeconds(app.processId());
        if (peakKb > 0 && cpu >= 0)
            figures = StartFigures{peakKb / 1024.0, cpu};
    }
    app.kill();
    app.waitForFinished(5000);
    return figures;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

QString figuresText(const QList<double>& values, const char* format)
{
    QStringList texts;
    for (double value : values)
        texts.append(QString::asprintf(format, value));
    return texts.join(u' ');
}

bool benchStart(int items, int starts)
{
    QList<double> emptyMb, emptyCpu, cartMb, cartCpu;
    for (int i = 0; i < starts; ++i) {
        const std::optional<StartFigures> empty = measureStart(korvalaPath, 0);
        const std::optional<StartFigures> cart = measureStart(korvalaPath, items);
        if (!empty || !cart) {
            std::fprintf(stderr, "korvala-cart-bench: korvala did not render a frame\n");
            return false;
        }
        emptyMb.append(empty->peakMb);
        emptyCpu.append(empty->cpuSeconds);
        cartMb.append(cart->peakMb);
        cartCpu.append(cart->cpuSeconds);
    }
    const double memoryRatio = median(cartMb) / median(emptyMb);
    const double cpuRatio = median(cartCpu) / median(emptyCpu);
    const bool met = memoryRatio <= startRatioTarget && cpuRatio <= startRatioTarget;
    std::printf("Start of korvala, offscreen, cart sheet closed, %d starts each, figures 1 s after the first "
                "frame:\n",
                starts);
    std::printf("  peak memory (VmHWM), empty cart        %s MB; median %.1f MB\n",
                qPrintable(figuresText(emptyMb, "%.1f")), median(emptyMb));
    std::printf("  peak memory (VmHWM), %d-item cart    %s MB; median %.1f MB\n", items,
                qPrintable(figuresText(cartMb, "%.1f")), median(cartMb));
    std::printf("  CPU time (user+system), empty cart     %s s; median %.2f s\n",
                qPrintable(figuresText(emptyCpu, "%.2f")), median(emptyCpu));
    std::printf("  CPU time (user+system), %d-item cart %s s; median %.2f s\n", items,
                qPrintable(figuresText(cartCpu, "%.2f")), median(cartCpu));
    std::printf("  cart / empty: memory %.2f, CPU %.2f   target <= %.1f each: %s\n", memoryRatio, cpuRatio,
                startRatioTarget, met ? "met" : "MISSED");
    return met;
}

struct Command {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    double seconds = -1;
};

Command run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(600000))
        process.kill();
    Command result;
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void emptyTheCart(const QString& profile)
{
    QSettings settings(settingsPath(profile), QSettings::IniFormat);
    settings.remove(QLatin1String(CartStore::cartStorageKey));
    settings.sync();
}

int storedItems(const QString& profile)
{
    QSettings settings(settingsPath(profile), QSettings::IniFormat);
    return int(StoredCart::read(settings.value(QLatin1String(CartStore::cartStorageKey)).toByteArray())
                   .cart.offers.size());
}

// Nothing when the benchmark could not run; otherwise whether the target was met.
std::optional<bool> benchAdds(int items, int runs)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "korvala-cart-bench: the adds need a Secret Service: run bench/cart.sh\n");
        return std::nullopt;
    }
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // AutoEuro's share of the bulk answer is well above the adds.
    sim.start(QStringLiteral(KORVALA_SUPPLIER_SIM),
              {QStringLiteral("--bulk"), QString::number(items * 3), QStringLiteral("--bulk-article"),
               QStringLiteral("OC90")});
    QByteArray banner;
    while (!banner.contains("PRICES=") && sim.waitForReadyRead(10000))
        banner += sim.readAllStandardOutput();
    QHash<QString, QString> values;
    for (const QByteArray& line : banner.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    const auto stop = [&sim] {
        sim.kill();
        sim.waitForFinished(5000);
    };
    if (!values.contains(QStringLiteral("KORVALA_AUTOEURO_URL"))) {
        std::fprintf(stderr, "korvala-cart-bench: supplier-sim did not start\n");
        stop();
        return std::nullopt;
    }

    QTemporaryDir profile;
    const QProcessEnvironment environment = profileEnvironment(
        profile.path(),
        {{QStringLiteral("KORVALA_AUTOEURO_URL"), values.value(QStringLiteral("KORVALA_AUTOEURO_URL"))},
         {QStringLiteral("KORVALA_BUNDLE_ID"),
          QStringLiteral("ru.korvala.bench.") + QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    const QString& cli = cliPath;
    const bool ready =
        run(cli,
            {QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoeuro"),
             QStringLiteral("--disable"), QStringLiteral("autopiter"), QStringLiteral("--disable"),
             QStringLiteral("autoliga")},
            environment)
                .exitCode == 0 &&
        run(cli, {QStringLiteral("credentials"), QStringLiteral("set"), QStringLiteral("autoeuro-api-key")},
            environment, values.value(QStringLiteral("AUTOEURO_KEY")).toUtf8() + '\n')
                .exitCode == 0;
    const Command listing =
        run(cli, {QStringLiteral("search"), QStringLiteral("OC90"), QStringLiteral("--json")}, environment);
    QStringList ids;
    for (const QJsonValue& value :
         QJsonDocument::fromJson(listing.out).object().value(QLatin1String("offers")).toArray()) {
        const QJsonObject offer = value.toObject();
        const QString id = offer.value(QLatin1String("supplierID")).toString() + u'|' +
                           offer.value(QLatin1String("supplierOfferKey")).toString();
        if (!ids.contains(id))
            ids.append(id);
        if (ids.size() == items)
            break;
    }
    if (!ready || ids.size() < items) {
        std::fprintf(stderr, "korvala-cart-bench: the search found %lld offers to add, not %d\n%s",
                     qlonglong(ids.size()), items, listing.err.constData());
        stop();
        return std::nullopt;
    }

    QStringList addArguments{QStringLiteral("search"), QStringLiteral("OC90")};
    for (const QString& id : std::as_const(ids))
        addArguments << QStringLiteral("--add") << id;
    QList<double> searchSeconds, addSeconds;
    for (int i = 0; i < runs; ++i) {
        searchSeconds.append(
            run(cli, {QStringLiteral("search"), QStringLiteral("OC90")}, environment).seconds);
        emptyTheCart(profile.path());
        const Command adds = run(cli, addArguments, environment);
        const int stored = storedItems(profile.path());
        if (adds.exitCode != 0 || stored != items) {
            std::fprintf(stderr, "korvala-cart-bench: the adds ended with %d and stored %d items\n%s",
                         adds.exitCode, stored, adds.err.constData());
            stop();
            return std::nullopt;
        }
        addSeconds.append(adds.seconds);
    }
    stop();
    const bool met = median(addSeconds) <= addsTargetSeconds;
    std::printf(
        "korvala-cli search OC90 against supplier-sim (AutoEuro, %d offers found), %d runs, wall time:\n",
        int(QJsonDocument::fromJson(listing.out).object().value(QLatin1String("offers")).toArray().size()),
        runs);
    std::printf("  without --add                  %s s; median %.2f s\n",
                qPrintable(figuresText(searchSeconds, "%.2f")), median(searchSeconds));
    std::printf("  with %d --add, empty cart   %s s; median %.2f s   target <= %.1f s: %s\n", items,
                qPrintable(figuresText(addSeconds, "%.2f")), median(addSeconds), addsTargetSeconds,
                met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int items = 2000;
    int starts = 5;
    int runs = 3;
    bool withCli = true;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (qstrcmp(argv[i], "--no-cli") == 0)
            withCli = false;
        else if (hasValue && qstrcmp(argv[i], "--items") == 0)
            items = std::max(1, atoi(argv[++i]));
        else if (hasValue && qstrcmp(argv[i], "--starts") == 0)
            starts = std::max(1, atoi(argv[++i]));
        else if (hasValue && qstrcmp(argv[i], "--runs") == 0)
            runs = std::max(1, atoi(argv[++i]));
        else if (hasValue && qstrcmp(argv[i], "--korvala") == 0)
            korvalaPath = QString::fromLocal8Bit(argv[++i]);
        else if (hasValue && qstrcmp(argv[i], "--cli") == 0)
            cliPath = QString::fromLocal8Bit(argv[++i]);
    }
    bool met = benchStart(items, starts);
    std::fflush(stdout);
    if (withCli) {
        const std::optional<bool> addsMet = benchAdds(items, runs);
        if (!addsMet)
            return 2;
        met = met && *addsMet;
    }
    return met ? 0 : 1;
}
