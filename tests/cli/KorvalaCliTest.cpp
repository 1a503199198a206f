/*
 * Drives the korvala-cli program from outside, as a child process, and judges it by its exit code,
 * its two output streams, the files in its profile and the requests that reach simulated
 * suppliers. A test first fills m_environment, then calls cli() or cliAtOnce(), which build the
 * child's environment from it at each start, so a variable set later misses the runs before it.
 * State passes from one run to the next only through the profile folder and the credential store,
 * which is how the tests show that something was really saved. The simulators live in this process
 * and can answer only while its event loop turns, so a blocking wait for the child would deadlock
 * the search. The tests expect exit code 0 for a finished command, 1 for one that could not do all
 * it was asked, and 2 for input refused up front.
 */
#include "CliProfile.h"
#include "cart/CartStore.h"
#include "cart/StoredCart.h"
#include "supplier-sim/AutoEuroSimulator.h"
#include "supplier-sim/AutoligaSimulator.h"
#include "supplier-sim/AutopiterSimulator.h"
#include "support/FileReplacements.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>


// Runs the real korvala-cli in a fresh profile of its own.
class KorvalaCliTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_profile;

    using Run = CliRun;

    // Extra variables for the next runs (supplier URLs, the credential store's service).
    QHash<QString, QString> m_environment;

    // Waits in the event loop, so that a simulator in this process can answer the command.
    Run cli(const QStringList& arguments, const QByteArray& input = {})
    {
        QProcess process;
        // The environment is put together again for each run, so what a test inserted into
        // m_environment since the last one takes effect here.
        process.setProcessEnvironment(cliEnvironment(*m_profile, m_environment));
        // The spy is connected before the start, so even a command that ends at once cannot finish
        // unseen.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(KORVALA_CLI_PATH), arguments);
        // QProcess buffers what is written before the child is up and closes the channel only
        // after sending it. The close matters even with empty input: a command that reads standard
        // input would otherwise wait for more until the time limit.
        process.write(input);
        process.closeWriteChannel();
        // A run that does not finish within 30 seconds comes back as a default Run, with exit code
        // -1 and no output. No test expects -1, so a hang shows up as a failed comparison. Leaving
        // the function destroys the QProcess, which kills a child that still runs.
        if (!finished.wait(30000))
            return {};
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // Output that is not a JSON object gives an empty object here. Lookups in it then yield empty
    // strings and arrays, so a broken run looks like a search without offers, and callers have to
    // check for something that must be present.
    static QJsonObject searchJson(const Run& run) { return QJsonDocument::fromJson(run.out).object(); }

    // Several runs at once in the same profile, as the app and the command line, or two terminals.
    QList<Run> cliAtOnce(const QStringList& arguments, int count)
    {
        // Held by pointer because a QProcess can be neither copied nor moved, which a growing
        // vector of plain values would need.
        std::vector<std::unique_ptr<QProcess>> processes;
        // All processes are started before the first wait. Waiting inside this loop would run them
        // one after another, and they would never compete for the profile.
        for (int i = 0; i < count; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->setProcessEnvironment(cliEnvironment(*m_profile, m_environment));
            processes.back()->start(QStringLiteral(KORVALA_CLI_PATH), arguments);
            processes.back()->closeWriteChannel();
        }
        QList<Run> runs;
        for (const std::unique_ptr<QProcess>& process : processes) {
            // In the event loop, so that a simulator in this process answers them all meanwhile.
            if (process->state() != QProcess::NotRunning) {
                // Only a process that is still running gets a spy. One that ended during the wait
                // for an earlier process has already sent its signal, and a new spy would wait the
                // whole 30 seconds for nothing. The event loop does not turn between the state
                // check and this connection, so the signal cannot slip through in between.
                QSignalSpy finished(process.get(), &QProcess::finished);
                if (!finished.wait(30000)) {
                    // The placeholder keeps one entry per process, in start order, and the loop
                    // goes on to collect the others. The time limit applies to each wait, not to
                    // the whole group.
                    runs.append(Run());
                    continue;
                }
            }
            runs.append(
                {process->exitCode(), process->readAllStandardOutput(), process->readAllStandardError()});
        }
        return runs;
    }

    // Autopiter's outcome in a search's JSON.
    static QJsonObject autopiterOutcome(const Run& run)
    {
        // The suppliers are searched by name, so the result does not depend on their order in the
        // JSON. If Autopiter is missing, the empty object reads as not failed with 0 offers, which
        // is why callers must also compare the offer count.
        for (const QJsonValue& supplier : searchJson(run).value(QLatin1String("suppliers")).toArray()) {
            if (supplier.toObject().value(QLatin1String("supplier")).toString() == u"Autopiter")
                return supplier.toObject();
        }
        return {};
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and, for data-driven tests, before each row, so
    // every row starts with an empty profile and no switches or cart from the row before.
    void init()
    {
        // Assigning the new folder destroys the previous QTemporaryDir, which removes its folder
        // from disk.
        m_profile = std::make_unique<QTemporaryDir>();
        m_environment.clear();
    }

    void searchesAFreshProfileAsJson()
    {
        // The spaces and lower case are deliberate: the article must come back as OC90, so the
        // command trims and upper-cases what it is given.
        const Run run = cli({QStringLiteral("search"), QStringLiteral(" oc90 "), QStringLiteral("--json")});
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error{};
        const QJsonObject result = QJsonDocument::fromJson(run.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(result.value(QLatin1String("article")).toString(), QStringLiteral("OC90"));
        // No supplier is switched on in a fresh profile. That counts as a status to show and not
        // as an error, so the exit code above is still 0.
        QCOMPARE(result.value(QLatin1String("statusMessage")).toString(),
                 QStringLiteral("Включите хотя бы одного поставщика в настройках."));
        // A missing key reads as undefined, for which isNull() is false, so this also requires the
        // key to be written with an explicit null.
        QVERIFY(result.value(QLatin1String("errorMessage")).isNull());
        QCOMPARE(result.value(QLatin1String("searchDurationDisplay")).toString(),
                 QStringLiteral("Поиск: 0,0 с"));
        QCOMPARE(result.value(QLatin1String("offers")).toArray(), QJsonArray());

        // The path starts with data because cliEnvironment() points XDG_DATA_HOME there. The
        // newline count is exact: a search that logs one line more or less has to change the 6.
        QFile log(m_profile->filePath(QStringLiteral("data/Logs/Korvala/Korvala-PERFORMANCE.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count('\n'), 6);
    }

    void writesAndShowsTheSupplierSwitches()
    {
        // autoliga is named twice, first to be enabled and then to be disabled, and must end up
        // off.
        const Run run =
            cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autopiter"),
                 QStringLiteral("--enable"), QStringLiteral("autoliga"), QStringLiteral("--disable"),
                 QStringLiteral("autoliga")});
        QCOMPARE(run.exitCode, 0);
        // The names are padded to the longest one, autopiter with 9 letters, so the 8-letter names
        // are followed by two spaces.
        QCOMPARE(run.out, QByteArray("autoeuro  off\nautopiter on\nautoliga  off\n"));
        // The second call is a new process that can know the switches only from the profile, so
        // equal output proves that they were stored and not just printed.
        QCOMPARE(cli({QStringLiteral("suppliers")}).out, run.out);
    }

    // No credential store to reach: no libsecret, so qtkeychain has no Secret Service backend, and a bus
    // where nothing listens, or none at all. Saving and the status both say so in Russian, not with the
    // backend's English ("Unknown error", "The given address is empty").
    void saysTheCredentialStoreIsUnavailable_data()
    {
        QTest::addColumn<bool>("withoutLibsecret");
        QTest::addColumn<QString>("busAddress");
        // The %1 stands for the profile path, which is not known yet: Qt Test runs this data
        // function before init() creates the folder for the row. The test fills it in once the
        // profile exists.
        QTest::addRow("no libsecret, no bus listening") << true << QStringLiteral("unix:path=%1/no-bus");
        QTest::addRow("no libsecret, empty bus address") << true << QString();
        QTest::addRow("empty bus address") << false << QString();
    }
    void saysTheCredentialStoreIsUnavailable()
    {
        QFETCH(bool, withoutLibsecret);
        QFETCH(QString, busAddress);
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress.arg(m_profile->path()));
        if (withoutLibsecret) {
            // LD_PRELOAD is set only in the child's environment, so this test process keeps its
            // own libraries.
            m_environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KORVALA_HIDE_LIBSECRET_PATH));
            // Under AddressSanitizer its runtime must otherwise come first among the preloaded libraries.
            const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
            // ASAN_OPTIONS is a list separated by colons, and options already set for the test run
            // are kept. For example, detect_leaks=0 becomes
            // detect_leaks=0:verify_asan_link_order=0, while an unset variable becomes just the
            // new option, without a leading colon.
            m_environment.insert(QStringLiteral("ASAN_OPTIONS"),
                                 asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
        }
        const QByteArray unavailable = "Хранилище паролей недоступно — Secret Service не отвечает.";

        const Run saved = cli({QStringLiteral("credentials"), QStringLiteral("set"), QStringLiteral("autoeuro-api-key")},
                              "key\n");
        // 1 and not 2: the arguments and the value were fine, but the store could not take it. The
        // message is expected on standard output.
        QCOMPARE(saved.exitCode, 1);
        QCOMPARE(saved.out, "Не удалось сохранить autoeuro-api-key: " + unavailable + '\n');

        const Run status = cli({QStringLiteral("credentials"), QStringLiteral("status")});
        // Asking for the status succeeds even when the store cannot be reached; the trouble is
        // reported in each account's line.
        QCOMPARE(status.exitCode, 0);
        // Without trimmed() the final newline would make split() return a sixth, empty element.
        const QList<QByteArray> lines = status.out.trimmed().split('\n');
        // One line per account: the AutoEuro key and two credentials each for Autopiter and
        // Autoliga. Checking the count first also keeps an empty output from reaching the loop.
        QCOMPARE(lines.size(), 5);
        for (const QByteArray& line : lines)
            QVERIFY2(line.endsWith(": ошибка: " + unavailable), line.constData());
    }

    void rejectsUsageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("no command") << QStringList();
        QTest::addRow("unknown command") << QStringList{QStringLiteral("order")};
        // The option must not be mistaken for the article that is missing.
        QTest::addRow("missing article") << QStringList{QStringLiteral("search"), QStringLiteral("--json")};
        QTest::addRow("unknown supplier")
            << QStringList{QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("emex")};
        QTest::addRow("supplier name missing")
            << QStringList{QStringLiteral("suppliers"), QStringLiteral("--disable")};
        QTest::addRow("unknown account")
            << QStringList{QStringLiteral("credentials"), QStringLiteral("set"), QStringLiteral("root")};
        // Nothing on standard input would overwrite the saved key with an empty one.
        QTest::addRow("credential with no value") << QStringList{
            QStringLiteral("credentials"), QStringLiteral("set"), QStringLiteral("autoeuro-api-key")};
        // The counterpart of the search for " oc90 ": surrounding spaces are dropped, and an
        // article with nothing left after that is refused.
        QTest::addRow("article of spaces only")
            << QStringList{QStringLiteral("search"), QStringLiteral("  ")};
    }
    void rejectsUsageErrors()
    {
        QFETCH(QStringList, arguments);
        // Called without input, so the child finds its standard input already at its end. The row
        // for a credential with no value depends on that.
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        // Exactly one line of explanation, on standard error only, so that a script reading
        // standard output gets nothing it could take for a result.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.out.isEmpty());
    }

    // The whole road through the real credential store, the AutoEuro client and the simulator.
    void searchesAutoEuroThroughTheSimulator_data()
    {
        QTest::addColumn<QString>("endpoint"); // empty: the simulator answers normally
        QTest::addColumn<SimulatedAnswer>("answer");
        // The test compares only the beginning of the error message with this column, so a row may
        // leave out details that follow. An empty string marks the row that expects offers.
        QTest::addColumn<QString>("error");
        QTest::addRow("offers") << QString() << SimulatedAnswer() << QString();
        QTest::addRow("brands fail with 500")
            << AutoEuroSimulator::brandsEndpoint << SimulatedAnswer::httpStatus(500)
            << "AutoEuro: AutoEuro вернул HTTP 500.";
        // Here the brands request still succeeds, and the search breaks at a later step than in
        // the row above.
        QTest::addRow("deliveries malformed")
            << AutoEuroSimulator::deliveriesEndpoint << SimulatedAnswer::malformed()
            << "AutoEuro: ответ не удалось прочитать";
        QTest::addRow("client state") << AutoEuroSimulator::brandsEndpoint
                                      << SimulatedAnswer::withBody(AutoEuroSimulator::envelope(
                                             {}, QStringLiteral("Доступ приостановлен")))
                                      << "AutoEuro: Ошибка AutoEuro: Доступ приостановлен";
        // The live service's failures, in its own words: never "nothing found" or the delivery point.
        SimulatedAnswer wrongKey = SimulatedAnswer::withBody(
            R"({"META": {}, "ERROR": {"code": 401, "message": "Неверный API-ключ"}})");
        // The answer needs both a body of its own and an error status, so the status is set on top
        // of the finished body. The limit answer below keeps the status that withBody() gives it,
        // since its row is about an error reported at 200.
        wrongKey.status = 401;
        const SimulatedAnswer limit = SimulatedAnswer::withBody(
            R"({"META": {}, "ERROR": {"code": 429, "message": "Превышен лимит запросов"}, "DATA": []})");
        QTest::addRow("ERROR at 401 on deliveries")
            << AutoEuroSimulator::deliveriesEndpoint << wrongKey << "AutoEuro: Неверный API-ключ";
        QTest::addRow("ERROR at 401 on brands")
            << AutoEuroSimulator::brandsEndpoint << wrongKey << "AutoEuro: Неверный API-ключ";
        QTest::addRow("ERROR at 200 on every brand's items")
            << AutoEuroSimulator::itemsEndpoint << limit << "AutoEuro: Превышен лимит запросов";
    }
    void searchesAutoEuroThroughTheSimulator()
    {
        QFETCH(QString, endpoint);
        QFETCH(SimulatedAnswer, answer);
        QFETCH(QString, error);
        // Saving a key needs a running Secret Service, so without a session bus the row is skipped
        // and not failed.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a Secret Service on a D-Bus session: run the tests through scripts/test.sh");

        AutoEuroSimulator simulator;
        QVERIFY(simulator.listen());
        // Only the row's own endpoint is replaced; the others keep answering normally, so the
        // search gets as far as the step under test.
        if (!endpoint.isEmpty())
            simulator.setAnswer(endpoint, answer);
        m_environment.insert(QStringLiteral("KORVALA_AUTOEURO_URL"), simulator.baseUrl().toString());
        // The Secret Service keeps its entries outside the profile folder, so a fresh profile
        // alone would not hide keys from other runs. A random identifier gives each row its own
        // entries, and the search below really starts without a key.
        m_environment.insert(QStringLiteral("KORVALA_BUNDLE_ID"),
                             QStringLiteral("ru.korvala.tests.") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces));

        const auto search = [this] {
            return searchJson(
                cli({QStringLiteral("search"), QStringLiteral("oc90"), QStringLiteral("--json")}));
        };
        QCOMPARE(cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoeuro")})
                     .exitCode,
                 0);
        // This search has to come before the key is saved. It shows that a missing key is reported
        // by name and, with the next check, that no request is sent without one.
        QCOMPARE(search().value(QLatin1String("errorMessage")).toString(),
                 QStringLiteral("AutoEuro: API-key AutoEuro не настроен."));
        QVERIFY(simulator.requests().isEmpty());

        // The newline ends the line, as when a user types the key. It must not become part of the
        // stored key, or the comparison of the request headers further down would fail.
        const Run saved =
            cli({QStringLiteral("credentials"), QStringLiteral("set"), QStringLiteral("autoeuro-api-key")},
                AutoEuroSimulator::demoKey.toUtf8() + '\n');
        QCOMPARE(saved.exitCode, 0);
        QVERIFY(!saved.out.contains(AutoEuroSimulator::demoKey.toUtf8())); // never echoed
        // Read back by a separate process, so the answer comes from the credential store. It says
        // that a key is saved and does not show it.
        QVERIFY(cli({QStringLiteral("credentials"), QStringLiteral("status")})
                    .out.contains("autoeuro-api-key: сохранено\n"));

        const QJsonObject result = search();
        const QJsonArray offers = result.value(QLatin1String("offers")).toArray();
        if (error.isEmpty()) {
            QVERIFY(!offers.isEmpty());
            // The number in the status line must be the number of offers in the same JSON, so the
            // two cannot drift apart.
            QCOMPARE(result.value(QLatin1String("statusMessage")).toString(),
                     QStringLiteral("OC90 — найдено предложений: ") + QString::number(offers.size()));
            // The live service's shapes: "руб." read as RUB, date-times at the Chelyabinsk point read as
            // dates and said in Russian ("2 янв., 18:00").
            static const QRegularExpression russianDate(QStringLiteral("^\\d{1,2} \\S+, \\d{2}:\\d{2}$"));
            // In "2 янв., 18:00" the expression takes 2 as the day, "янв." as the run of non-space
            // characters, then the comma with its space, and 18:00 as the time. Both ends are
            // anchored, so extra text such as a year or seconds fails.
            for (const QJsonValue& value : offers) {
                const QJsonObject offer = value.toObject();
                QCOMPARE(offer.value(QLatin1String("supplierID")).toString(), QStringLiteral("autoeuro"));
                QCOMPARE(offer.value(QLatin1String("currency")).toString(), QStringLiteral("RUB"));
                // The date itself is a JSON number. A string or a missing date fails here, so each
                // offer must carry a date that was understood.
                QVERIFY(offer.value(QLatin1String("deliveryDate")).isDouble());
                QVERIFY2(russianDate.match(offer.value(QLatin1String("deliveryDescription")).toString())
                             .hasMatch(),
                         qPrintable(offer.value(QLatin1String("deliveryDescription")).toString()));
            }
            // Each step of this chain turns a missing level into an empty value, so the one check
            // for a non-empty list covers the whole path.
            const QJsonArray displayed = result.value(QLatin1String("snapshot"))
                                             .toObject()
                                             .value(QLatin1String("displayed"))
                                             .toArray();
            QVERIFY(!displayed.isEmpty());
        } else {
            // When the only enabled supplier fails, the result carries an error and no status
            // line, so a failure cannot read as a search that found nothing.
            QVERIFY(offers.isEmpty());
            QVERIFY(result.value(QLatin1String("statusMessage")).isNull());
            QVERIFY2(result.value(QLatin1String("errorMessage")).toString().startsWith(error),
                     qPrintable(result.value(QLatin1String("errorMessage")).toString()));
        }
        // The search without a key left no requests, so the ones recorded here were all sent after
        // it was saved. Each must carry the key, in the failing rows too.
        for (const RecordedRequest& request : simulator.requests())
            QCOMPARE(request.header("key"), AutoEuroSimulator::demoKey.toUtf8());
        // The performance log is a plain file in the profile, so the key must not appear there
        // whatever the outcome of the search was.
        QFile log(m_profile->filePath(QStringLiteral("data/Logs/Korvala/Korvala-PERFORMANCE.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(!log.readAll().contains(AutoEuroSimulator::demoKey.toUtf8()));
    }

    // A supplier nobody answers for: the lines of the search say so in Russian, one per supplier, and Qt's
    // own words are only in that supplier's full text.
    void saysATransportFailureInRussian()
    {
        // Listening without a port number lets the system pick a free one. Once the server is
        // closed, connections to that port are refused at once, so the test need not wait for a
        // timeout.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before close(), because a closed server reports port 0.
        const quint16 port = closed.serverPort();
        closed.close();
        m_environment.insert(QStringLiteral("KORVALA_AUTOPITER_URL"),
                             QStringLiteral("http://127.0.0.1:%1/v2/price").arg(port));
        // The other two are switched off so that exactly one supplier outcome is expected below.
        QCOMPARE(cli({QStringLiteral("suppliers"), QStringLiteral("--disable"), QStringLiteral("autoeuro"),
                      QStringLiteral("--disable"), QStringLiteral("autoliga"), QStringLiteral("--enable"),
                      QStringLiteral("autopiter")})
                     .exitCode,
                 0);
        const QString line = QStringLiteral("Autopiter: не удалось подключиться к серверу");

        const QJsonObject result =
            searchJson(cli({QStringLiteral("search"), QStringLiteral("oc90"), QStringLiteral("--json")}));
        QCOMPARE(result.value(QLatin1String("errorMessage")).toString(), line);
        const QJsonArray suppliers = result.value(QLatin1String("suppliers")).toArray();
        QCOMPARE(suppliers.size(), 1);
        const QJsonObject outcome = suppliers.first().toObject();
        QCOMPARE(outcome.value(QLatin1String("supplier")).toString(), QStringLiteral("Autopiter"));
        QVERIFY(outcome.value(QLatin1String("failed")).toBool());
        // The full text has two lines: first the same Russian line as the error message, then Qt's
        // own wording for whoever looks into the cause.
        const QStringList text = outcome.value(QLatin1String("text")).toString().split(u'\n');
        QCOMPARE(text.size(), 2);
        QCOMPARE(text[0], line);
        QVERIFY2(text[1].contains(QLatin1String("Connection refused")), qPrintable(text[1]));

        const Run table = cli({QStringLiteral("search"), QStringLiteral("oc90")});
        // A supplier that cannot be reached does not make the command fail: the search ran and
        // says what happened.
        QCOMPARE(table.exitCode, 0);
        // The newline right after the text shows that nothing technical is appended to the Russian
        // line.
        QVERIFY2(table.out.contains(line.toUtf8() + '\n'), table.out.constData());
        QVERIFY2(!table.out.contains("Connection refused"), table.out.constData());
    }

    // AutoEuro's live shapes all the way to the order: "руб." and Autopiter's "RUB" make one total, the
    // dates read the same in the order list, and checking the unchanged offers finds no change of price
    // or delivery.
    void ordersAutoEuroAndAutopiterInOneRoubleTotal()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a Secret Service on a D-Bus session: run the tests through scripts/test.sh");
        AutoEuroSimulator autoEuro;
        AutopiterSimulator autopiter;
        QVERIFY(autoEuro.listen());
        QVERIFY(autopiter.listen());
        m_environment.insert(QStringLiteral("KORVALA_AUTOEURO_URL"), autoEuro.baseUrl().toString());
        m_environment.insert(QStringLiteral("KORVALA_AUTOPITER_URL"), autopiter.endpointUrl().toString());
        m_environment.insert(QStringLiteral("KORVALA_BUNDLE_ID"),
                             QStringLiteral("ru.korvala.tests.") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces));
        QCOMPARE(cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoeuro"),
                      QStringLiteral("--enable"), QStringLiteral("autopiter")})
                     .exitCode,
                 0);
        // The AutoEuro key is one value, while Autopiter needs a user and a password stored as two
        // accounts.
        const QList<std::pair<QString, QString>> credentials{
            {QStringLiteral("autoeuro-api-key"), AutoEuroSimulator::demoKey},
            {QStringLiteral("autopiter-user-id"), AutopiterSimulator::demoUserID},
            {QStringLiteral("autopiter-password"), AutopiterSimulator::demoPassword},
        };
        for (const auto& [account, value] : credentials)
            QCOMPARE(
                cli({QStringLiteral("credentials"), QStringLiteral("set"), account}, value.toUtf8() + '\n')
                    .exitCode,
                0);

        const QJsonArray offers =
            searchJson(cli({QStringLiteral("search"), QStringLiteral("OC90"), QStringLiteral("--json")}))
                .value(QLatin1String("offers"))
                .toArray();
        // One offer per supplier is enough, since the question is whether two suppliers' amounts
        // add up.
        QHash<QString, QString> firstOf; // supplier → offer id
        for (const QJsonValue& value : offers) {
            const QJsonObject offer = value.toObject();
            const QString supplier = offer.value(QLatin1String("supplierID")).toString();
            // For AutoEuro only an offer with a delivery date counts, because the order text is
            // later searched for a delivery line. The id joins supplier and offer key with a bar,
            // as in autoeuro|KEY, which is the form --add takes.
            if (!firstOf.contains(supplier) && (supplier != u"autoeuro" || offer.contains(u"deliveryDate")))
                firstOf.insert(supplier,
                               supplier + u'|' + offer.value(QLatin1String("supplierOfferKey")).toString());
        }
        // If either were missing, value() would return an empty string and --add would be tested
        // with an empty id.
        QVERIFY(firstOf.contains(QStringLiteral("autoeuro")) &&
                firstOf.contains(QStringLiteral("autopiter")));
        QCOMPARE(cli({QStringLiteral("search"), QStringLiteral("OC90"), QStringLiteral("--add"),
                      firstOf.value(QStringLiteral("autoeuro")), QStringLiteral("--add"),
                      firstOf.value(QStringLiteral("autopiter"))})
                     .exitCode,
                 0);

        const QString order = QString::fromUtf8(cli({QStringLiteral("cart"), QStringLiteral("--text")}).out);
        // If "руб." and "RUB" were kept as different currencies, the order could not end in one
        // total for both offers.
        QCOMPARE(order.count(QStringLiteral("Итого: ")), 1);
        // The total must be the last line, with a decimal point, two decimals and no thousands
        // separator, as in 1234.50 RUB.
        QVERIFY2(order.contains(QRegularExpression(QStringLiteral("\\nИтого: \\d+\\.\\d\\d RUB\\n$"))),
                 qPrintable(order));
        QVERIFY2(
            order.contains(QRegularExpression(QStringLiteral("Доставка: \\d{1,2} \\S+, \\d\\d:\\d\\d\\n"))),
            qPrintable(order));

        // The simulators still run and answer as before, so a difference reported here would come
        // from how the cart stores or compares an offer.
        const QString checked = QString::fromUtf8(
            cli({QStringLiteral("cart"), QStringLiteral("check"), QStringLiteral("--text")}).out);
        // One match per offer in the cart. The next check looks for the words for price and term,
        // which must not appear anywhere in the text.
        QCOMPARE(checked.count(QStringLiteral("Совпадает по ")), 2);
        QVERIFY2(!checked.contains(QStringLiteral("Цена")) && !checked.contains(QStringLiteral("Срок")),
                 qPrintable(checked));
    }

    // The Autopiter session cookie lives in a file that outlasts the process: credentials saved on the
    // command line for another account end it, so the next search logs in as that account instead of
    // showing the old one's offers.
    void newAutopiterCredentialsEndTheStoredSession()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a Secret Service on a D-Bus session: run the tests through scripts/test.sh");
        AutopiterSimulator simulator;
        QVERIFY(simulator.listen());
        m_environment.insert(QStringLiteral("KORVALA_AUTOPITER_URL"), simulator.endpointUrl().toString());
        m_environment.insert(QStringLiteral("KORVALA_BUNDLE_ID"),
                             QStringLiteral("ru.korvala.tests.") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces));
        QCOMPARE(cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autopiter")})
                     .exitCode,
                 0);
        const auto store = [this](const QString& account, const QString& value) {
            return cli({QStringLiteral("credentials"), QStringLiteral("set"), account}, value.toUtf8() + '\n')
                .exitCode;
        };
        // A failed search has no offers and counts as 0, so requiring more than 0 also rules out
        // an error.
        const auto searchFinds = [this] {
            const QJsonObject result =
                searchJson(cli({QStringLiteral("search"), QStringLiteral("OC90"), QStringLiteral("--json")}));
            return result.value(QLatin1String("offers")).toArray().size();
        };
        QCOMPARE(store(QStringLiteral("autopiter-user-id"), AutopiterSimulator::demoUserID), 0);
        QCOMPARE(store(QStringLiteral("autopiter-password"), AutopiterSimulator::demoPassword), 0);
        QVERIFY(searchFinds() > 0);
        // The first search had no session to use and logged in once. The check at the end relies
        // on this count telling a login from a reused session.
        QCOMPARE(simulator.requests(AutopiterSimulator::authorizationAction).size(), 1);

        // The service still knows the old session; only the stored credentials tell of the change.
        const QString newUser = QStringLiteral("804411");
        simulator.setAcceptedCredentials(newUser, QStringLiteral("other-9"));
        QCOMPARE(store(QStringLiteral("autopiter-user-id"), newUser), 0);
        QCOMPARE(store(QStringLiteral("autopiter-password"), QStringLiteral("other-9")), 0);
        // Cleared after the new credentials are stored, so the logins counted below belong to the
        // next search alone.
        simulator.clearRequests();
        // Offers alone prove little here, because the old session would bring them too. The login
        // count and the user in its body tell the two cases apart.
        QVERIFY(searchFinds() > 0);
        const auto logins = simulator.requests(AutopiterSimulator::authorizationAction);
        // Comes before logins[0] is read: a failed comparison leaves the function, so the index is
        // valid.
        QCOMPARE(logins.size(), 1);
        QCOMPARE(AutopiterSimulator::elementText(logins[0].body, QStringLiteral("UserID")), newUser);
    }

    // Autopiter keeps one session per account, and here it even ends it after every catalog lookup: two
    // searches at once from one profile keep pushing each other out. Each wins its session back (the other's
    // fresh one from the cookie file, or a login of its own) and shows every offer, round after round.
    void searchesAtOnceFromOneProfileKeepEveryAutopiterOffer()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a Secret Service on a D-Bus session: run the tests through scripts/test.sh");
        AutopiterSimulator simulator;
        simulator.setSingleSessionExpiring(true);
        // Slower answers stretch both searches, so that their requests overlap and the two really
        // disturb each other's session.
        simulator.setLatency(std::chrono::milliseconds(30));
        QVERIFY(simulator.listen());
        m_environment.insert(QStringLiteral("KORVALA_AUTOPITER_URL"), simulator.endpointUrl().toString());
        m_environment.insert(QStringLiteral("KORVALA_BUNDLE_ID"),
                             QStringLiteral("ru.korvala.tests.") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces));
        QCOMPARE(cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autopiter")})
                     .exitCode,
                 0);
        for (const auto& [account, value] :
             {std::pair{QStringLiteral("autopiter-user-id"), AutopiterSimulator::demoUserID},
              std::pair{QStringLiteral("autopiter-password"), AutopiterSimulator::demoPassword}})
            QCOMPARE(
                cli({QStringLiteral("credentials"), QStringLiteral("set"), account}, value.toUtf8() + '\n')
                    .exitCode,
                0);
        const QStringList search{QStringLiteral("search"), QStringLiteral("OC90"), QStringLiteral("--json")};
        // A search without a rival sets the yardstick. It must be above 0, or a concurrent search
        // that found nothing would match it.
        const int alone = autopiterOutcome(cli(search)).value(QLatin1String("offerCount")).toInt();
        QVERIFY(alone > 0);

        // The rounds share one profile, so each starts from the cookie file the round before left
        // behind.
        for (int round = 1; round <= 3; ++round) {
            const QList<Run> runs = cliAtOnce(search, 2);
            for (const Run& run : runs) {
                QCOMPARE(run.exitCode, 0);
                const QJsonObject outcome = autopiterOutcome(run);
                // Both conditions are needed: the count catches a search that lost part of its
                // offers, and the flag catches one that reports a failure. The message prints the
                // round and the outcome, since a clash of timing may not happen again on the next
                // try.
                QVERIFY2(!outcome.value(QLatin1String("failed")).toBool() &&
                             outcome.value(QLatin1String("offerCount")).toInt() == alone,
                         qPrintable(QStringLiteral("round %1: %2")
                                        .arg(round)
                                        .arg(QString::fromUtf8(
                                            QJsonDocument(outcome).toJson(QJsonDocument::Compact)))));
            }
        }
    }

    // The portal's offer origins are written on a thread of their own; a CLI that ends right after its
    // search still leaves them in the settings file, beside what was stored there before. The stored
    // entries make the write long enough that an exit which does not wait for it loses it.
    void searchLeavesThePortalOriginsStored()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a Secret Service on a D-Bus session: run the tests through scripts/test.sh");
        AutoligaSimulator simulator;
        QVERIFY(simulator.listen());
        m_environment.insert(QStringLiteral("KORVALA_AUTOLIGA_URL"), simulator.baseUrl().toString());
        m_environment.insert(QStringLiteral("KORVALA_BUNDLE_ID"),
                             QStringLiteral("ru.korvala.tests.") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces));
        const QString originsKey = QStringLiteral("Korvala.Autoliga.PortalOfferOrigins.v1");
        // The folder matches the XDG_CONFIG_HOME that cliEnvironment() sets, so this process and
        // the command use the same file.
        const QString settingsPath = m_profile->filePath(QStringLiteral("config/Korvala/Korvala.conf"));
        QVariantMap earlier;
        for (int i = 0; i < 1500; ++i)
            earlier.insert(QStringLiteral("portal-selection:earlier-%1").arg(i), QStringList{"W712", ""});
        // The QSettings object is a temporary and writes its changes when it is destroyed at the
        // end of the statement, so the file is complete before the command starts.
        QSettings(settingsPath, QSettings::IniFormat).setValue(originsKey, earlier);

        // Only Autoliga stays on, so each offer found below must have an origin of its own.
        QCOMPARE(cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoliga"),
                      QStringLiteral("--disable"), QStringLiteral("autoeuro"), QStringLiteral("--disable"),
                      QStringLiteral("autopiter")})
                     .exitCode,
                 0);
        for (const auto& [account, value] :
             {std::pair{QStringLiteral("autoliga-login"), AutoligaSimulator::demoLogin},
              std::pair{QStringLiteral("autoliga-password"), AutoligaSimulator::demoPassword}})
            QCOMPARE(
                cli({QStringLiteral("credentials"), QStringLiteral("set"), account}, value.toUtf8() + '\n')
                    .exitCode,
                0);

        const QJsonArray offers =
            searchJson(cli({QStringLiteral("search"), QStringLiteral("oc90"), QStringLiteral("--json")}))
                .value(QLatin1String("offers"))
                .toArray();
        QVERIFY(!offers.isEmpty());
        // Read as soon as the command has ended, with no waiting or retry: what is not in the file
        // at exit counts as lost.
        const QVariantMap origins = QSettings(settingsPath, QSettings::IniFormat).value(originsKey).toMap();
        for (const QJsonValue& offer : offers) {
            const QString offerKey = offer.toObject().value(QLatin1String("supplierOfferKey")).toString();
            // The origin holds OC90 although the search was typed as oc90, so the normalized
            // article is stored.
            QCOMPARE(origins.value(offerKey).toStringList(), (QStringList{"OC90", ""}));
        }
        // The exact sum shows three things at once: the 1500 earlier entries survived, each offer
        // has its own key, and nothing else was added. With 6 offers the map would hold 1506
        // entries.
        QCOMPARE(origins.size(), earlier.size() + offers.size());
    }

    // Every --add of one search goes into the stored cart in one write, however many there are; an id
    // already in the cart keeps its quantity, an id given twice is added once, and an id the search did
    // not find is named on standard error.
    void addsOfOneSearchAreStoredInOneWrite()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a Secret Service on a D-Bus session: run the tests through scripts/test.sh");
        AutoEuroSimulator simulator;
        QVERIFY(simulator.listen());
        m_environment.insert(QStringLiteral("KORVALA_AUTOEURO_URL"), simulator.baseUrl().toString());
        m_environment.insert(QStringLiteral("KORVALA_BUNDLE_ID"),
                             QStringLiteral("ru.korvala.tests.") +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces));
        QCOMPARE(cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoeuro"),
                      QStringLiteral("--disable"), QStringLiteral("autopiter"), QStringLiteral("--disable"),
                      QStringLiteral("autoliga")})
                     .exitCode,
                 0);
        QCOMPARE(
            cli({QStringLiteral("credentials"), QStringLiteral("set"), QStringLiteral("autoeuro-api-key")},
                AutoEuroSimulator::demoKey.toUtf8() + '\n')
                .exitCode,
            0);
        QStringList ids;
        for (const QJsonValue& value :
             searchJson(cli({QStringLiteral("search"), QStringLiteral("OC90"), QStringLiteral("--json")}))
                 .value(QLatin1String("offers"))
                 .toArray()) {
            const QJsonObject offer = value.toObject();
            const QString id = offer.value(QLatin1String("supplierID")).toString() + u'|' +
                               offer.value(QLatin1String("supplierOfferKey")).toString();
            // Each id is kept once, because the list later serves as the exact content expected in
            // the cart.
            if (!ids.contains(id))
                ids.append(id);
        }
        QVERIFY2(ids.size() >= 4, qPrintable(ids.join(u' ')));
        const QStringList search{QStringLiteral("search"), QStringLiteral("OC90")};
        // The first offer goes into the cart beforehand and gets quantity 4, a value that adding
        // it again must neither reset to 1 nor raise to 5.
        QCOMPARE(cli(search + QStringList{QStringLiteral("--add"), ids[0]}).exitCode, 0);
        QCOMPARE(
            cli({QStringLiteral("cart"), QStringLiteral("quantity"), ids[0], QStringLiteral("4")}).exitCode,
            0);

        const QString settingsPath = m_profile->filePath(QStringLiteral("config/Korvala/Korvala.conf"));
        // What a search writes besides the cart (its recent articles) is the same with or without --add.
        FileReplacements searchAlone(settingsPath);
        QVERIFY(searchAlone.active());
        QCOMPARE(cli(search).exitCode, 0);
        const int writesOfTheSearch = searchAlone.count();

        QStringList adding = search;
        for (const QString& id : std::as_const(ids))
            adding << QStringLiteral("--add") << id;
        // With 4 ids this makes 6 --add options: the 4 offers, of which the first is already in
        // the cart, one id that no search returns, and the second offer again. The cart must still
        // end up with 4 lines.
        adding << QStringLiteral("--add") << QStringLiteral("autoeuro|not-offered") << QStringLiteral("--add")
               << ids[1];
        // A new counter starts from zero, so the writes of the search before it are not mixed in.
        FileReplacements withAdds(settingsPath);
        const Run run = cli(adding);
        // One write more than the same search without --add. Storing offer by offer would raise
        // the count with each id.
        QCOMPARE(withAdds.count(), writesOfTheSearch + 1);
        // An id that was not found makes the exit code 1 but does not hold back the others, which
        // the stored cart below must contain.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QByteArray("korvala-cli: not among this search's offers: autoeuro|not-offered\n"));

        // Reads the cart straight from the settings file, so the check does not lean on what the
        // cart command prints.
        const StoredCart stored = StoredCart::read(QSettings(settingsPath, QSettings::IniFormat)
                                                       .value(QLatin1String(CartStore::cartStorageKey))
                                                       .toByteArray())
                                      .cart;
        QStringList storedIDs;
        for (const SupplierOffer& offer : stored.offers)
            storedIDs.append(offer.id());
        // A copy is sorted, because ids must keep its order for the quantity checks: ids[0] is the
        // offer that was set to 4. The order of the cart is not under test, and since ids has no
        // repeats, equal lists also mean that nothing was stored twice.
        QStringList expected = ids;
        expected.sort();
        storedIDs.sort();
        QCOMPARE(storedIDs, expected);
        QCOMPARE(stored.quantities.value(ids[0]), 4);
        for (const QString& id : ids.mid(1))
            QCOMPARE(stored.quantities.value(id), 1);
    }

    // The command line refuses what the app refuses, with the same text, before anything is searched.
    void refusesAnArticleThatCannotBeSent_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("error");
        QTest::addRow("control character") << u"OC\u000190"_qs
                                           << "Артикул содержит недопустимый символ U+0001 — уберите его и "
                                              "повторите поиск.";
        QTest::addRow("non-character") << u"OC90\uFFFE"_qs
                                       << "Артикул содержит недопустимый символ U+FFFE — уберите его и "
                                          "повторите поиск.";
        QTest::addRow("10,000 characters")
            << QString(10'000, u'A')
            << "Артикул длиннее 100 символов — проверьте, что в поле только номер детали.";
    }
    void refusesAnArticleThatCannotBeSent()
    {
        QFETCH(QString, article);
        QFETCH(QString, error);
        const Run run = cli({QStringLiteral("search"), article, QStringLiteral("--json")});
        // The same code as for usage errors: the article is refused as input and not reported as a
        // failed search.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("korvala-cli: ") + error + u'\n');
        QVERIFY(run.out.isEmpty());
        // Even a search with no supplier enabled writes this log, as the first test shows, so its
        // absence means that no search was begun.
        QVERIFY(
            !QFile::exists(m_profile->filePath(QStringLiteral("data/Logs/Korvala/Korvala-PERFORMANCE.log"))));
    }

    void anUnknownSupplierWritesNoSwitch()
    {
        // The valid name comes first on purpose. If the switches were written while the arguments
        // are read, autoeuro would already be on when nobody is refused.
        cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoeuro"),
             QStringLiteral("--enable"), QStringLiteral("nobody")});
        // A second process reads the stored switches, and all three must be as in a fresh profile.
        QCOMPARE(cli({QStringLiteral("suppliers")}).out,
                 QByteArray("autoeuro  off\nautopiter off\nautoliga  off\n"));
    }
};

KORVALA_TEST(KorvalaCliTest)
#include "KorvalaCliTest.moc"
