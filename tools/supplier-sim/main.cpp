// supplier-sim: the supplier simulators on 127.0.0.1 for the demo and manual runs. Prints the base URL
// and the accepted key of each, one "NAME=value" line apiece, then serves until it is stopped.
#include "supplier-sim/AutoEuroSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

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
    parser.addOption(portOption);
    parser.addOption(keyOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "supplier-sim: not a port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    AutoEuroSimulator autoEuro;
    autoEuro.setAcceptedKey(parser.value(keyOption));
    if (!autoEuro.listen(quint16(port))) {
        std::fprintf(stderr, "supplier-sim: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("KORVALA_AUTOEURO_URL=%s\n", qPrintable(autoEuro.baseUrl().toString()));
    std::printf("AUTOEURO_KEY=%s\n", qPrintable(autoEuro.acceptedKey()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
