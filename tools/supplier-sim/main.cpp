// supplier-sim: the three supplier simulators on 127.0.0.1 for the demo, manual runs and the end-to-end
// benchmark, all answering from one demo catalog. Prints the base URL and the accepted credentials of each,
// one "NAME=value" line apiece, then serves until it is stopped. SIGUSR1 switches between the usual and
// the changed prices and stock, so that a cart's freshness check finds changes.
#include "supplier-sim/AutoEuroSimulator.h"
#include "supplier-sim/AutoligaSimulator.h"
#include "supplier-sim/AutopiterSimulator.h"
#include "supplier-sim/DemoCatalog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// The two ends of the price switch: onSignal writes a byte to end 0, and the notifier in main
// watches end 1 and does the real work in the event loop. Both stay -1 until main makes the socket
// pair. The handler is installed only after that, so it does not run with an unset descriptor.
int signalPipe[2] = {-1, -1};

// Can interrupt the process at any point, even inside an allocation or a Qt call, so it must not
// touch the simulators, print or allocate.
void onSignal(int /*signal*/)
{
    // The value carries no meaning: the reader discards it, and only the arrival of a byte counts.
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

// Turns the failures that every supplier shares into an answer. The caller passes the malformed
// body because each supplier's broken answer has to be cut off in its own format. An unknown kind
// gives nullopt, and so do "login", "key" and "limit", which the callers handle themselves.
std::optional<SimulatedAnswer> failureAnswer(const QString& kind, const QByteArray& malformedBody)
{
    // "500" parses and lies in the range, so it becomes a status. "5xx" does not parse and "700"
    // is out of range; both fall through the word checks below and end as nullopt.
    bool isStatus = false;
    const int status = kind.toInt(&isStatus);
    if (isStatus && status >= 100 && status <= 599)
        return SimulatedAnswer::httpStatus(status);
    if (kind == QLatin1String("malformed"))
        return SimulatedAnswer::withBody(malformedBody);
    if (kind == QLatin1String("stall"))
        return SimulatedAnswer::stalled();
    return std::nullopt;
}

// The failures AutoEuro states itself: "key" (a refused key, HTTP 401) and "limit" (too many requests).
std::optional<AutoEuroSimulator::ServiceFailure> autoEuroServiceFailure(const QString& kind)
{
    if (kind == QLatin1String("key"))
        return AutoEuroSimulator::ServiceFailure::wrongKey;
    if (kind == QLatin1String("limit"))
        return AutoEuroSimulator::ServiceFailure::requestLimit;
    // Nullopt only says that the kind is none of AutoEuro's own failures; it may still be a
    // status, a stall or a malformed body, which callers check separately.
    return std::nullopt;
}

// Keeps the three suppliers in step: each serve overload replaces all three catalogs in one call
// on the event loop's thread. Main's signal lambda holds a reference to this object, so it has to
// outlive the event loop.
struct Simulators {
    AutoEuroSimulator autoEuro;
    AutopiterSimulator autopiter;
    AutoligaSimulator autoliga;

    // Called once at start-up and again at each switch while the servers are already listening, so
    // it hands over catalogs and changes no credentials, failures or latency itself.
    void serve(DemoCatalog::Prices prices)
    {
        autoEuro.setCatalog(DemoCatalog::autoEuro(prices));
        autopiter.setCatalog(DemoCatalog::autopiter(prices));
        autoliga.setCatalog(DemoCatalog::autoliga(prices));
    }

    // Used at start-up only: with bulk answers main installs no price switch, so nothing replaces
    // these catalogs later.
    void serve(const DemoCatalog::Bulk& bulk)
    {
        autoEuro.setCatalog(DemoCatalog::autoEuro(bulk));
        autopiter.setCatalog(DemoCatalog::autopiter(bulk));
        autoliga.setCatalog(DemoCatalog::autoliga(bulk));
    }

    // A supplier-wide failure at the supplier's first business request, or a refused login.
    bool fail(const QString& supplier, const QString& kind)
    {
        // A refused login is not a prepared answer. It is produced by changing what the simulator
        // accepts, so fail must run after main has set the accepted credentials, or main would
        // overwrite the change.
        const bool login = kind == QLatin1String("login");
        if (supplier == QLatin1String("autoeuro")) {
            if (login) {
                // Main still prints the key from the command line, so a client that uses the
                // printed AUTOEURO_KEY presents one that no longer matches.
                autoEuro.setAcceptedKey(QStringLiteral("not-the-demo-key"));
                return true;
            }
            // Not const, because a failure that the service states itself may replace it just
            // below. For "key" and "limit" this first call gives nullopt.
            auto answer = failureAnswer(kind, SimulatedAnswer::malformed().body.value_or(QByteArray()));
            // The simulator writes this answer in its current shape, so the shape must be chosen
            // before fail is called.
            if (const auto failure = autoEuroServiceFailure(kind))
                answer = autoEuro.failureAnswer(*failure);
            // An unknown kind sets nothing and returns false, which main turns into an error
            // message and exit code 2.
            if (answer)
                autoEuro.setAnswer(AutoEuroSimulator::brandsEndpoint, *answer);
            return answer.has_value();
        }
        if (supplier == QLatin1String("autopiter")) {
            if (login) {
                // Keeps the accepted user ID and changes only the password. The ID is read back
                // from the simulator, so the one given on the command line has to be set by then.
                autopiter.setAcceptedCredentials(autopiter.acceptedUserID(),
                                                 QStringLiteral("not-the-demo-password"));
                return true;
            }
            // Autopiter speaks SOAP, so its malformed body is XML that breaks off inside a tag
            // name.
            const auto answer =
                failureAnswer(kind, QByteArrayLiteral("<soap:Envelope><soap:Body><FindCatalogResp"));
            if (answer)
                autopiter.setAnswer(AutopiterSimulator::findCatalogAction, *answer);
            return answer.has_value();
        }
        if (supplier == QLatin1String("autoliga")) {
            if (login) {
                // As for Autopiter, the login stays as configured and only the password stops
                // matching.
                autoliga.setAcceptedCredentials(autoliga.acceptedLogin(),
                                                QStringLiteral("not-the-demo-password"));
                return true;
            }
            // JSON that starts as a success and ends where the value of "rows" should begin, so a
            // parser fails only at the end of the body.
            const auto answer =
                failureAnswer(kind, QByteArrayLiteral("{\"success\": true, \"data\": {\"rows\": "));
            if (answer)
                autoliga.setAnswer(AutoligaSimulator::searchEndpoint, *answer);
            return answer.has_value();
        }
        // Supplier names are compared in lower case, and the caller lowers them first. The kind is
        // compared as typed, so "AutoEuro=stall" works and "autoeuro=STALL" is refused.
        return false;
    }
};

// Writes to port only on success. Text that is empty, negative or not a number fails in toUInt.
// The upper limit matters because the cast would wrap: 65536 would become 0 and silently ask for a
// free port.
bool readPort(const QString& text, quint16& port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535) {
        std::fprintf(stderr, "supplier-sim: not a port: %s\n", qPrintable(text));
        return false;
    }
    port = quint16(value);
    return true;
}

} // namespace

// Checks the options, configures the simulators, listens, installs the price switch and only then
// prints the URLs, so whoever reads them can connect at once. Returns 2 for an option value it
// cannot use and 1 when a port cannot be had.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("supplier-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Loopback simulators of the Korvala suppliers, answering from the demo catalog.\n"
                       "SIGUSR1 switches between the usual and the changed prices and stock."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("AutoEuro port (0: a free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption autopiterPortOption(QStringLiteral("autopiter-port"),
                                                 QStringLiteral("Autopiter port (0: a free one)."),
                                                 QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption autoligaPortOption(QStringLiteral("autoliga-port"),
                                                QStringLiteral("Autoliga portal port (0: a free one)."),
                                                QStringLiteral("port"), QStringLiteral("0"));
    // The credential options default to the simulators' demo values, so parser.value gives
    // something to accept and to print even when the option is absent.
    const QCommandLineOption keyOption(QStringLiteral("autoeuro-key"),
                                       QStringLiteral("The AutoEuro key to accept."), QStringLiteral("key"),
                                       AutoEuroSimulator::demoKey);
    const QCommandLineOption userOption(QStringLiteral("autopiter-user-id"),
                                        QStringLiteral("The Autopiter user ID to accept."),
                                        QStringLiteral("id"), AutopiterSimulator::demoUserID);
    const QCommandLineOption passwordOption(QStringLiteral("autopiter-password"),
                                            QStringLiteral("The Autopiter password to accept."),
                                            QStringLiteral("password"), AutopiterSimulator::demoPassword);
    const QCommandLineOption loginOption(QStringLiteral("autoliga-login"),
                                         QStringLiteral("The portal login to accept."),
                                         QStringLiteral("login"), AutoligaSimulator::demoLogin);
    const QCommandLineOption portalPasswordOption(
        QStringLiteral("autoliga-password"), QStringLiteral("The portal password to accept."),
        QStringLiteral("password"), AutoligaSimulator::demoPassword);
    const QCommandLineOption latencyOption(
        QStringLiteral("latency"),
        QStringLiteral("Answer every request this many milliseconds after it arrived, as over a network."),
        QStringLiteral("ms"), QStringLiteral("0"));
    // Works on a whole supplier through Simulators::fail, while the next option picks one of three
    // AutoEuro endpoints and knows more kinds of failure, such as an oversized body.
    const QCommandLineOption supplierFailOption(
        QStringLiteral("fail"),
        QStringLiteral("Make a supplier fail: autoeuro, autopiter or autoliga, then =STATUS (e.g. 500), "
                       "=malformed, =stall or =login (the demo credentials are refused); for autoeuro also "
                       "=key or =limit (see --autoeuro-fail). Repeatable."),
        QStringLiteral("supplier=failure"));
    const QCommandLineOption failOption(
        QStringLiteral("autoeuro-fail"),
        QStringLiteral("Make an AutoEuro endpoint fail, e.g. search_brands/=500, get_deliveries/=malformed, "
                       "search_items/=client-state:TEXT, search_brands/=huge (20 MiB), "
                       "search_brands/=huge:BYTES, search_brands/=stall, search_items/=key (HTTP 401 with "
                       "the service's ERROR for a wrong key) or search_items/=limit (HTTP 200 with its ERROR "
                       "for too many requests). Repeatable."),
        QStringLiteral("endpoint=failure"));
    const QCommandLineOption documentedOption(
        QStringLiteral("autoeuro-documented"),
        QStringLiteral("AutoEuro answers in the shapes of its documentation (terms in days, numbers, RUB, "
                       "failures as client_state) instead of the live service's (date-times at the "
                       "delivery point, prices as strings, руб., nulls, ERROR objects)."));
    const QCommandLineOption changedOption(QStringLiteral("changed"),
                                           QStringLiteral("Start with the changed prices and stock."));
    // Has no default value, because its mere presence decides between the demo catalog and the
    // bulk answers.
    const QCommandLineOption bulkOption(
        QStringLiteral("bulk"),
        QStringLiteral(
            "Instead of the demo catalog, answer the bulk article with this many offers in all "
            "(AutoEuro 12 brands, Autopiter 6 catalog articles, the portal --bulk-portal-rows rows)."),
        QStringLiteral("offers"));
    const QCommandLineOption bulkArticleOption(QStringLiteral("bulk-article"),
                                               QStringLiteral("The article of the bulk answers."),
                                               QStringLiteral("article"), QStringLiteral("OC90"));
    const QCommandLineOption bulkPortalOption(QStringLiteral("bulk-portal-rows"),
                                              QStringLiteral("Rows of the portal's bulk answer."),
                                              QStringLiteral("rows"), QStringLiteral("300"));
    const QCommandLineOption singleSessionOption(
        QStringLiteral("autopiter-single-session"),
        QStringLiteral("Autopiter also ends the account's one session after every FindCatalog, as the live "
                       "service may."));
    const QCommandLineOption manySessionsOption(
        QStringLiteral("autopiter-many-sessions"),
        QStringLiteral("Autopiter keeps every session it issued, instead of the live service's one per "
                       "account (where a login ends the session of the login before it)."));
    const QCommandLineOption traceOption(
        QStringLiteral("trace"),
        QStringLiteral("Write a line to standard error per request received and per answer sent."));
    // An option that is missing from this list is unknown to the parser, and process would refuse
    // it on the command line.
    parser.addOptions({traceOption, portOption, autopiterPortOption, autoligaPortOption, keyOption,
                       userOption, passwordOption, loginOption, portalPasswordOption, latencyOption,
                       supplierFailOption, failOption, documentedOption, changedOption, bulkOption,
                       bulkArticleOption, bulkPortalOption, singleSessionOption, manySessionsOption});
    // Ends the process itself for --help and for unknown options, so the code below sees only
    // options that parsed.
    parser.process(app);

    // Made once the simulator knows its shape: a failure the service states is written in that shape.
    struct EndpointFailure {
        // Must equal one of the simulator's endpoint constants, including any slash; the loop
        // below checks this before it stores the entry.
        QString endpoint;
        // Set for kinds whose body does not depend on the shape. At least one of this and stated
        // is set in a stored entry.
        std::optional<SimulatedAnswer> answer;
        // Kept as a kind rather than an answer, because no simulator exists yet to write it. It
        // takes precedence when both are looked at later.
        std::optional<AutoEuroSimulator::ServiceFailure> stated;
    };
    QList<EndpointFailure> failures;
    // Repeated options arrive in command-line order, and the first one that makes no sense stops
    // the program before anything listens.
    for (const QString& failure : parser.values(failOption)) {
        const QString endpoint = failure.section(u'=', 0, 0);
        // Takes everything after the first "=", so text that contains one survives:
        // "search_items/=client-state:a=b" gives the endpoint "search_items/" and the kind
        // "client-state:a=b".
        const QString kind = failure.section(u'=', 1);
        const std::optional<AutoEuroSimulator::ServiceFailure> stated = autoEuroServiceFailure(kind);
        // Stays empty for kinds that match no branch. "huge:1048576" asks for that many bytes,
        // while "huge:0" and "huge:abc" both convert to 0 and are refused. The text of
        // "client-state:" may hold further colons, since section runs to the end.
        std::optional<SimulatedAnswer> answer;
        bool isStatus = false;
        const int status = kind.toInt(&isStatus);
        if (isStatus && status >= 100 && status <= 599)
            answer = SimulatedAnswer::httpStatus(status);
        else if (kind == QLatin1String("malformed"))
            answer = SimulatedAnswer::malformed();
        else if (kind == QLatin1String("huge"))
            answer = SimulatedAnswer::huge(20 * 1024 * 1024);
        else if (kind.startsWith(QLatin1String("huge:")) && kind.section(u':', 1).toLongLong() > 0)
            answer = SimulatedAnswer::huge(kind.section(u':', 1).toLongLong());
        else if (kind == QLatin1String("stall"))
            answer = SimulatedAnswer::stalled();
        else if (kind.startsWith(QLatin1String("client-state:")))
            answer = SimulatedAnswer::withBody(AutoEuroSimulator::envelope({}, kind.section(u':', 1)));
        const QStringList endpoints{AutoEuroSimulator::deliveriesEndpoint, AutoEuroSimulator::brandsEndpoint,
                                    AutoEuroSimulator::itemsEndpoint};
        // Every stored entry has passed this check, which is what allows the later loop to
        // dereference answer whenever stated is empty.
        if ((!answer && !stated) || !endpoints.contains(endpoint)) {
            std::fprintf(stderr, "supplier-sim: not a failure: %s\n", qPrintable(failure));
            return 2;
        }
        failures.append({endpoint, answer, stated});
    }

    quint16 autoEuroPort = 0;
    quint16 autopiterPort = 0;
    quint16 autoligaPort = 0;
    if (!readPort(parser.value(portOption), autoEuroPort) ||
        !readPort(parser.value(autopiterPortOption), autopiterPort) ||
        !readPort(parser.value(autoligaPortOption), autoligaPort))
        return 2;
    bool latencyOk = false;
    // The flag is needed because a failed conversion also returns 0, which is a valid latency.
    const int latency = parser.value(latencyOption).toInt(&latencyOk);
    if (!latencyOk || latency < 0) {
        std::fprintf(stderr, "supplier-sim: not a latency: %s\n", qPrintable(parser.value(latencyOption)));
        return 2;
    }

    // Static and shared by every server of the process, so one call covers all three simulators.
    SimulatorServer::setTracing(parser.isSet(traceOption));
    Simulators simulators;
    // Comes before any failure is set, since the failures that AutoEuro states are written in the
    // shape the simulator has at that moment.
    if (parser.isSet(documentedOption))
        simulators.autoEuro.setShape(AutoEuroCatalog::Shape::documented);
    // Also the state of the running switch: the signal lambda flips this variable. After a start
    // with --changed, the first SIGUSR1 therefore goes back to the usual prices.
    DemoCatalog::Prices prices =
        parser.isSet(changedOption) ? DemoCatalog::Prices::changed : DemoCatalog::Prices::usual;
    const bool bulk = parser.isSet(bulkOption);
    if (bulk) {
        // The numbers of AutoEuro brands and Autopiter articles keep their defaults, 12 and 6;
        // only the offers, the portal rows and the article come from the command line.
        DemoCatalog::Bulk shape;
        bool offersOk = false;
        bool rowsOk = false;
        shape.offers = parser.value(bulkOption).toInt(&offersOk);
        shape.portalRows = parser.value(bulkPortalOption).toInt(&rowsOk);
        // Normalised before the length check, so " oc90 " is served as "OC90" and spaces do not
        // count towards the three characters required.
        shape.article = parser.value(bulkArticleOption).trimmed().toUpper();
        // Zero portal rows are allowed, for a portal that finds nothing, but zero offers are not.
        if (!offersOk || !rowsOk || shape.offers <= 0 || shape.portalRows < 0 || shape.article.size() < 3) {
            std::fprintf(stderr, "supplier-sim: not a bulk answer: %s offers, %s portal rows, article %s\n",
                         qPrintable(parser.value(bulkOption)), qPrintable(parser.value(bulkPortalOption)),
                         qPrintable(parser.value(bulkArticleOption)));
            return 2;
        }
        simulators.serve(shape);
    } else {
        simulators.serve(prices);
    }
    // The credentials go in before the supplier failures below, because a "login" failure replaces
    // part of them.
    simulators.autoEuro.setAcceptedKey(parser.value(keyOption));
    simulators.autopiter.setAcceptedCredentials(parser.value(userOption), parser.value(passwordOption));
    // The option is the exception, so its sense is inverted: without it a new login ends the
    // account's earlier session.
    simulators.autopiter.setOneSessionPerAccount(!parser.isSet(manySessionsOption));
    simulators.autopiter.setSingleSessionExpiring(parser.isSet(singleSessionOption));
    simulators.autoliga.setAcceptedCredentials(parser.value(loginOption), parser.value(portalPasswordOption));
    // Runs after setShape, so that stated failures get the right form. The catalogs were handed
    // over above, and these answers stand in for the normal ones at their endpoints.
    for (const EndpointFailure& failure : failures)
        simulators.autoEuro.setAnswer(failure.endpoint,
                                      failure.stated ? simulators.autoEuro.failureAnswer(*failure.stated)
                                                     : *failure.answer);
    // Applied after the endpoint failures, so for AutoEuro's brands endpoint this is the later
    // call to setAnswer.
    for (const QString& failure : parser.values(supplierFailOption)) {
        if (!simulators.fail(failure.section(u'=', 0, 0).toLower(), failure.section(u'=', 1))) {
            std::fprintf(stderr, "supplier-sim: not a supplier failure: %s\n", qPrintable(failure));
            return 2;
        }
    }
    const std::chrono::milliseconds perRequest(latency);
    simulators.autoEuro.setLatency(perRequest);
    simulators.autopiter.setLatency(perRequest);
    simulators.autoliga.setLatency(perRequest);

    // Listening comes after all configuration, so even the first request meets the chosen
    // credentials, failures and latency. The checks stop at the first port that fails, and the
    // message shows the ports asked for, where 0 means a free one.
    if (!simulators.autoEuro.listen(autoEuroPort) || !simulators.autopiter.listen(autopiterPort) ||
        !simulators.autoliga.listen(autoligaPort)) {
        std::fprintf(stderr, "supplier-sim: cannot listen on 127.0.0.1 (ports %u, %u, %u)\n", autoEuroPort,
                     autopiterPort, autoligaPort);
        return 1;
    }

    // Declared outside the block so that the notifier lives until main returns. It stays null with
    // bulk answers or when no socket pair can be made; then no handler is installed and SIGUSR1
    // keeps its default action, which ends the process.
    std::unique_ptr<QSocketNotifier> switchPrices;
    if (!bulk && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        switchPrices = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
        // Runs in the event loop, where replacing catalogs and printing are allowed. The captured
        // references stay valid because exec runs inside main, while these locals exist.
        QObject::connect(switchPrices.get(), &QSocketNotifier::activated, &app, [&simulators, &prices] {
            char byte = 0;
            // Takes the byte out, or the notifier would keep firing. One byte is one switch: if
            // two are waiting, the notifier fires again and the prices end where they began.
            [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
            prices = prices == DemoCatalog::Prices::usual ? DemoCatalog::Prices::changed
                                                          : DemoCatalog::Prices::usual;
            // The catalogs change before the line is printed, so a script that waits for
            // "PRICES=changed" can rely on the new prices from then on.
            simulators.serve(prices);
            std::printf("PRICES=%s\n", prices == DemoCatalog::Prices::usual ? "usual" : "changed");
            std::fflush(stdout);
        });
        struct sigaction action {};
        action.sa_handler = onSignal;
        // System calls that the signal interrupts are restarted where the system supports it,
        // instead of failing with EINTR in code that does not expect it.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        // Installed last, once the socket pair and its reader exist.
        sigaction(SIGUSR1, &action, nullptr);
    }

    // The URLs can be printed only after listening, because a port given as 0 gets its real number
    // there.
    std::printf("KORVALA_AUTOEURO_URL=%s\n", qPrintable(simulators.autoEuro.baseUrl().toString()));
    // Credentials are printed from the options, not read from the simulators, so with a "login"
    // failure these are deliberately the ones that get refused.
    std::printf("AUTOEURO_KEY=%s\n", qPrintable(parser.value(keyOption)));
    std::printf("KORVALA_AUTOPITER_URL=%s\n", qPrintable(simulators.autopiter.endpointUrl().toString()));
    std::printf("AUTOPITER_USER_ID=%s\n", qPrintable(parser.value(userOption)));
    std::printf("AUTOPITER_PASSWORD=%s\n", qPrintable(parser.value(passwordOption)));
    std::printf("KORVALA_AUTOLIGA_URL=%s\n", qPrintable(simulators.autoliga.baseUrl().toString()));
    std::printf("AUTOLIGA_LOGIN=%s\n", qPrintable(parser.value(loginOption)));
    std::printf("AUTOLIGA_PASSWORD=%s\n", qPrintable(parser.value(portalPasswordOption)));
    std::printf("AUTOEURO_SHAPE=%s\n",
                simulators.autoEuro.shape() == AutoEuroCatalog::Shape::real ? "real" : "documented");
    // Bulk is tested first: --changed has no effect on bulk answers, so naming either price set
    // would mislead.
    std::printf("PRICES=%s\n", bulk ? "bulk" : prices == DemoCatalog::Prices::usual ? "usual" : "changed");
    // Output to a pipe or file is buffered in blocks, and exec does not return while the
    // simulators serve, so without this a waiting script would not see the lines.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
