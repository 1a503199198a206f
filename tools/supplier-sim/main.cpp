// supplier-sim: the supplier simulators on 127.0.0.1 for the demo and manual runs. Prints the base URL
// and the accepted credentials of each, one "NAME=value" line apiece, then serves until it is stopped.
#include "supplier-sim/AutoEuroSimulator.h"
#include "supplier-sim/AutoligaSimulator.h"
#include "supplier-sim/AutopiterSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <optional>
#include <utility>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("supplier-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback simulators of the Korvala suppliers."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("AutoEuro port (0: a free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption keyOption(QStringLiteral("autoeuro-key"),
                                       QStringLiteral("The AutoEuro key to accept."), QStringLiteral("key"),
                                       AutoEuroSimulator::demoKey);
    const QCommandLineOption failOption(
        QStringLiteral("autoeuro-fail"),
        QStringLiteral(
            "Make an AutoEuro endpoint fail, e.g. search_brands/=500, get_deliveries/=malformed, "
            "search_items/=client-state:TEXT, search_brands/=huge (20 MiB), search_brands/=huge:BYTES or search_brands/=stall. Repeatable."),
        QStringLiteral("endpoint=failure"));
    parser.addOption(portOption);
    parser.addOption(keyOption);
    parser.addOption(failOption);
    parser.process(app);

    QList<std::pair<QString, SimulatedAnswer>> failures;
    for (const QString& failure : parser.values(failOption)) {
        const QString endpoint = failure.section(u'=', 0, 0);
        const QString kind = failure.section(u'=', 1);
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
        if (!answer || !endpoints.contains(endpoint)) {
            std::fprintf(stderr, "supplier-sim: not a failure: %s\n", qPrintable(failure));
            return 2;
        }
        failures.append({endpoint, *answer});
    }

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "supplier-sim: not a port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    AutoEuroSimulator autoEuro;
    autoEuro.setAcceptedKey(parser.value(keyOption));
    for (const auto& [endpoint, answer] : failures)
        autoEuro.setAnswer(endpoint, answer);
    if (!autoEuro.listen(quint16(port))) {
        std::fprintf(stderr, "supplier-sim: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    AutopiterSimulator autopiter;
    AutoligaSimulator autoliga;
    if (!autopiter.listen() || !autoliga.listen()) {
        std::fprintf(stderr, "supplier-sim: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("KORVALA_AUTOEURO_URL=%s\n", qPrintable(autoEuro.baseUrl().toString()));
    std::printf("AUTOEURO_KEY=%s\n", qPrintable(autoEuro.acceptedKey()));
    std::printf("KORVALA_AUTOPITER_URL=%s\n", qPrintable(autopiter.endpointUrl().toString()));
    std::printf("AUTOPITER_USER_ID=%s\n", qPrintable(AutopiterSimulator::demoUserID));
    std::printf("AUTOPITER_PASSWORD=%s\n", qPrintable(AutopiterSimulator::demoPassword));
    std::printf("KORVALA_AUTOLIGA_URL=%s\n", qPrintable(autoliga.baseUrl().toString()));
    std::printf("AUTOLIGA_LOGIN=%s\n", qPrintable(autoliga.acceptedLogin()));
    std::printf("AUTOLIGA_PASSWORD=%s\n", qPrintable(autoliga.acceptedPassword()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
