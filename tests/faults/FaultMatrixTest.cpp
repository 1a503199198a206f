// Every supplier stage meets every transport fault, end to end: the real screen state (ContentView and its
// SearchViewModel) searches with all three suppliers switched on, through the real clients, which talk to
// the in-process simulators through a FaultProxy each. One supplier's one stage is spoiled per case; the
// search must end, say what went wrong in that supplier's words, still show the other suppliers' offers,
// stay small in memory and leave the cart and the portal's offer origins as they were. AutoEuro's stages
// also meet the failures the service states itself, an ERROR object beside META at HTTP 200 and at 401.
//
// The clients run with their time-outs scaled down, so that the matrix fits a CI run: no byte for 1 s or
// 3 s in all end a request (in the app: AutoEuro 30 s / 60 s, Autopiter 45 s / 90 s, the portal 60 s /
// 65 s). The trickle is scaled with them: a byte every 150 ms instead of every second, well inside the
// idle limit, so that only the whole-load limit can end it.

#include "assembly/SupplierWiring.h"
#include "cart/CartStore.h"
#include "faults/FaultProxy.h"
#include "model/KorvalaError.h"
#include "model/SupplierTable.h"
#include "supplier-sim/AutoEuroSimulator.h"
#include "supplier-sim/AutoligaSimulator.h"
#include "supplier-sim/AutopiterSimulator.h"
#include "suppliers/HttpSession.h"
#include "suppliers/SupplierPreferences.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/AutoligaProvider.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"
#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterProvider.h"
#include "support/InMemoryCredentialStore.h"
#include "support/OfferFixtures.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestRegistry.h"
#include "ui/ContentView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define KORVALA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVALA_ADDRESS_SANITIZER 1
#endif
#endif

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Fault)

namespace {

constexpr std::chrono::milliseconds idleLimit = 1s;
constexpr std::chrono::milliseconds wholeLimit = 3s;
// A search meets at most one spoiled stage, whose requests run side by side: one whole-load limit, plus
// the healthy requests before and after it. Far below this unless something hangs.
constexpr std::chrono::milliseconds searchLimit = 12s;
// What one search may add to the resident memory it started with. Measured as growth, not as the process's
// whole size, so that it means the same under qemu (whose translator adds some 80 MB to every process) as
// on the phone: natively a search holds about 22 MiB at its start and grows by 2 to 5 MiB at most, even
// when a supplier sends 200 MB or a gzip bomb.
constexpr qint64 growthLimitKiB = 64 * 1024;

const QString article = QStringLiteral("OC90");


QString supplierID(SupplierKind supplier)
{
    return SupplierTable::entry(supplier).id;
}

// The run name the search puts before a supplier's failure.
QString runName(SupplierKind supplier)
{
    return SupplierTable::entry(supplier).runName;
}

struct Stage {
    SupplierKind supplier;
    QString name;
    // The stage's requests are the first the supplier's search sends: a refusal there is a closed port.
    bool first;
    // Its answer's body is not read, only its status and cookies.
    bool bodyIgnored;
};

const QList<Stage>& stages()
{
    static const QList<Stage> all{
        {SupplierKind::autoEuro, QStringLiteral("deliveries"), true, false},
        {SupplierKind::autoEuro, QStringLiteral("brands"), true, false},
        {SupplierKind::autoEuro, QStringLiteral("items"), false, false},
        {SupplierKind::autopiter, QStringLiteral("IsAuthorization"), true, false},
        {SupplierKind::autopiter, QStringLiteral("Authorization"), false, false},
        {SupplierKind::autopiter, QStringLiteral("FindCatalog"), false, false},
        {SupplierKind::autopiter, QStringLiteral("GetPriceId"), false, false},
        {SupplierKind::autoliga, QStringLiteral("warm-up"), true, true},
        {SupplierKind::autoliga, QStringLiteral("login"), false, true},
        {SupplierKind::autoliga, QStringLiteral("search"), false, false},
    };
    return all;
}

QString autoEuroEndpoint(const Stage& stage)
{
    if (stage.name == QLatin1String("deliveries"))
        return AutoEuroSimulator::deliveriesEndpoint;
    if (stage.name == QLatin1String("brands"))
        return AutoEuroSimulator::brandsEndpoint;
    return AutoEuroSimulator::itemsEndpoint;
}

// An answer in which AutoEuro states the failure itself, at this HTTP status.
struct StatedError {
    int status;
    AutoEuroSimulator::ServiceFailure failure;
    QString message;
};

const QList<StatedError>& statedErrors()
{
    static const QList<StatedError> all{
        {200, AutoEuroSimulator::ServiceFailure::requestLimit, AutoEuroSimulator::requestLimitMessage},
        {401, AutoEuroSimulator::ServiceFailure::wrongKey, AutoEuroSimulator::wrongKeyMessage},
    };
    return all;
}

QString pathOf(const FaultProxy::Request& request)
{
    return QString::fromUtf8(request.target.split('?').value(0));
}

QString autoEuroStage(const FaultProxy::Request& request)
{
    const QString path = pathOf(request);
    if (path.endsWith(AutoEuroSimulator::deliveriesEndpoint))
        return QStringLiteral("deliveries");
    if (path.endsWith(AutoEuroSimulator::brandsEndpoint))
        return QStringLiteral("brands");
    if (path.endsWith(AutoEuroSimulator::itemsEndpoint))
        return QStringLiteral("items");
    return path;
}

QString autopiterStage(const FaultProxy::Request& request)
{
    QByteArray action = request.headers.value("soapaction");
    action.replace('"', QByteArray());
    return QString::fromUtf8(action.mid(action.lastIndexOf('/') + 1));
}

QString portalStage(const FaultProxy::Request& request)
{
    const QString path = pathOf(request);
    if (path == AutoligaSimulator::warmUpEndpoint)
        return QStringLiteral("warm-up");
    if (path == AutoligaSimulator::loginEndpoint)
        return QStringLiteral("login");
    if (path == AutoligaSimulator::searchEndpoint)
        return QStringLiteral("search");
    return path;
}

// What the search must show for the spoiled supplier. "%FOREIGN%" stands for the other origin's address.
struct Expected {
    enum class Kind {
        text,           // this failure text after the run name
        textStartsWith, // a failure text that starts so (the rest is the reader's account of the break)
        succeeds,       // the supplier's offers as if nothing had happened
    };
    Kind kind = Kind::text;
    QString text;
    // A part of the failing layer's own words, which only the supplier's full error shows; empty when
    // the case does not check them.
    QString detail;
};

Expected text(const QString& text, const QString& detail = {})
{
    return {Expected::Kind::text, text, detail};
}

Expected startsWith(const QString& text, const QString& detail = {})
{
    return {Expected::Kind::textStartsWith, text, detail};
}

const QString timedOut = QStringLiteral("сервер не ответил вовремя");
const QString refusedRedirect =
    QStringLiteral(" отклонено: запрос с учётными данными уходит только по своему адресу.");

Expected expectedFor(const Stage& stage, Fault fault)
{
    // Per brand and per catalog article a failure only loses those offers; when every one of them failed,
    // the supplier fails with the first failure, as when its first stage failed.
    if (stage.bodyIgnored && (fault == Fault::truncated || fault == Fault::invalidUtf8))
        return {Expected::Kind::succeeds, {}, {}};

    switch (fault) {
    case Fault::refused:
        return text(QStringLiteral("не удалось подключиться к серверу"),
                    QStringLiteral("Connection refused"));
    case Fault::resetMidBody:
        return text(QStringLiteral("сервер прервал соединение"), QStringLiteral("Connection closed"));
    case Fault::stall:
        return text(timedOut, QStringLiteral("Operation timed out (idle limit"));
    case Fault::trickle:
        return text(timedOut, QStringLiteral("Operation timed out (whole-exchange limit"));
    case Fault::redirectLoop:
        return text(
            QStringLiteral("Поставщик перенаправляет запрос по кругу (слишком много перенаправлений)."));
    case Fault::gzipBomb:
        // Qt inflates the body and stops it once it grows far past its compressed size; its own text is
        // the detail.
        return text(QStringLiteral("ответ не удалось прочитать"), QStringLiteral("Decompression failed"));
    default:
        break;
    }

    switch (stage.supplier) {
    case SupplierKind::autoEuro: {
        const QString endpoint = autoEuroEndpoint(stage);
        switch (fault) {
        case Fault::serverError:
            return text(QStringLiteral("AutoEuro вернул HTTP 500."));
        case Fault::truncated:
        case Fault::invalidUtf8:
            // The JSON reader's own account is the detail.
            return text(QStringLiteral("ответ не удалось прочитать"),
                        QStringLiteral("The given data was not valid JSON ("));
        case Fault::hugeBody:
        case Fault::headerFlood:
            return text(QStringLiteral("AutoEuro вернул некорректный ответ."));
        case Fault::foreignRedirect:
            return text(QStringLiteral("Перенаправление на %FOREIGN%") + AutoEuroSimulator::apiPath +
                        endpoint + refusedRedirect);
        default:
            break;
        }
        break;
    }
    case SupplierKind::autopiter: {
        const QString prefix = QStringLiteral("Некорректный SOAP-ответ Autopiter: ");
        const bool check = stage.name == QLatin1String("IsAuthorization");
        const bool login = stage.name == QLatin1String("Authorization");
        switch (fault) {
        case Fault::serverError:
            return text(prefix + QStringLiteral("HTTP 500: ") +
                        QString::fromUtf8(FaultProxy::errorPage()).simplified() + u'.');
        case Fault::truncated:
            if (check || login)
                return text(prefix + stage.name + QStringLiteral("Result."));
            return startsWith(prefix);
        case Fault::invalidUtf8:
            return text(prefix + stage.name +
                        (check || login ? QStringLiteral("Result.") : QStringLiteral(".")));
        case Fault::hugeBody:
            return text(prefix + stage.name + u'.');
        case Fault::headerFlood:
            return text(QStringLiteral("Autopiter вернул некорректный HTTP-ответ."));
        case Fault::foreignRedirect:
            return text(QStringLiteral("Перенаправление на %FOREIGN%") + AutopiterSimulator::path +
                        refusedRedirect);
        default:
            break;
        }
        break;
    }
    case SupplierKind::autoliga: {
        switch (fault) {
        case Fault::serverError:
            return text(QStringLiteral("Портал Автолиги: HTTP 500. Проверьте учётные данные портала."));
        case Fault::truncated:
        case Fault::invalidUtf8:
            // The JSON reader's own account is the detail.
            return text(QStringLiteral("ответ не удалось прочитать"),
                        QStringLiteral("The given data was not valid JSON ("));
        case Fault::hugeBody:
        case Fault::headerFlood:
            return text(QStringLiteral("Портал Автолиги вернул ответ неизвестного формата."));
        case Fault::foreignRedirect:
            // The warm-up carries nothing of the user's and follows the portal anywhere; the portal's
            // cookie then never comes, and the login is refused.
            if (stage.name == QLatin1String("warm-up"))
                return text(QStringLiteral("Портал Автолиги: HTTP 401. Проверьте учётные данные портала."));
            return text(QStringLiteral("Перенаправление на %FOREIGN%") +
                        (stage.name == QLatin1String("login") ? AutoligaSimulator::loginEndpoint
                                                              : AutoligaSimulator::searchEndpoint) +
                        refusedRedirect);
        default:
            break;
        }
        break;
    }
    }
    return text(QStringLiteral("(no expectation)"));
}

// A line of /proc/self/status in KiB: VmHWM (peak resident memory since the last reset) or VmRSS (now).
std::optional<qint64> statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return std::nullopt;
}

// Sets the peak back to what the process holds now, after handing freed heap back, so that what earlier
// cases left in the allocator's free lists does not count against this one.
bool resetPeakResident()
{
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// One search's world: simulators, a proxy in front of each, the real clients pointed at the proxies, and
// the screen. Members go in reverse order, the screen first.
struct Rig {
    QTemporaryDir profile;
    QSettings settings{profile.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    InMemoryCredentialStore credentials;
    KVPortalIDStabilityTracker tracker;

    AutoEuroSimulator autoEuroSimulator;
    AutopiterSimulator autopiterSimulator;
    AutoligaSimulator portalSimulator;
    ScriptedHttpServer foreignOrigin;
    std::unique_ptr<FaultProxy> autoEuroProxy;
    std::unique_ptr<FaultProxy> autopiterProxy;
    std::unique_ptr<FaultProxy> portalProxy;

    std::unique_ptr<SupplierPreferences> preferences;
    std::unique_ptr<AutoligaPortalSearchContext> origins;
    std::unique_ptr<AutoEuroClient> autoEuroClient;
    std::unique_ptr<AutopiterClient> autopiterClient;
    std::unique_ptr<AutopiterProvider> autopiterProvider;
    std::unique_ptr<AutoligaClient> portalClient;
    std::unique_ptr<AutoligaProvider> portalProvider;
    std::unique_ptr<ContentView> view;

    FaultProxy& proxyOf(SupplierKind supplier)
    {
        switch (supplier) {
        case SupplierKind::autoEuro:
            return *autoEuroProxy;
        case SupplierKind::autopiter:
            return *autopiterProxy;
        case SupplierKind::autoliga:
            break;
        }
        return *portalProxy;
    }

    qsizetype simulatorRequests(SupplierKind supplier) const
    {
        switch (supplier) {
        case SupplierKind::autoEuro:
            return autoEuroSimulator.requests().size();
        case SupplierKind::autopiter:
            return autopiterSimulator.requests().size();
        case SupplierKind::autoliga:
            break;
        }
        return portalSimulator.requests().size();
    }
};

QString partAfterCount(const QString& status)
{
    // "OC90 — найдено предложений: N. failures" or "OC90 — найдено предложений: N"
    const QString marker = QStringLiteral(" — найдено предложений: ");
    const qsizetype at = status.indexOf(marker);
    if (at < 0)
        return QStringLiteral("(unexpected status: %1)").arg(status);
    const qsizetype point = status.indexOf(QStringLiteral(". "), at + marker.size());
    return point < 0 ? QString() : status.mid(point + 2);
}

struct Outcome {
    QString label;
    QString shown;
    qint64 milliseconds = 0;
    std::optional<qint64> peakKiB;
    std::optional<qint64> growthKiB;
};

} // namespace

class FaultMatrixTest : public QObject {
    Q_OBJECT

    QList<Outcome> m_outcomes;

    // A saved cart of two offers and a stored origins map, which no search may touch.
    static void seedStores(QSettings& settings)
    {
        CartStore cart(settings);
        SupplierOffer portalOffer =
            makeTestOffer(QStringLiteral("autoliga"), QStringLiteral("portal-selection:1"));
        SupplierOffer autoEuroOffer = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("seeded"));
        cart.toggleCart(portalOffer.id(), {portalOffer, autoEuroOffer});
        cart.toggleCart(autoEuroOffer.id(), {portalOffer, autoEuroOffer});
        cart.setCartQuantity(autoEuroOffer.id(), 3);
        settings.setValue(QLatin1String(AutoligaPortalSearchContext::key),
                          QVariantMap{{QStringLiteral("portal-selection:1"), QStringList{"W712", "MANN"}}});
        for (const SupplierTableEntry& supplier : SupplierTable::all())
            settings.setValue(supplier.preferenceKey, true);
    }

    // The stage meets the fault at the proxy, or, with a stated error, AutoEuro's simulator answers it so.
    static std::unique_ptr<Rig> makeRig(const Stage& stage, Fault fault, const StatedError* stated)
    {
        auto rig = std::make_unique<Rig>();
        Rig& r = *rig;
        if (!r.autoEuroSimulator.listen() || !r.autopiterSimulator.listen() || !r.portalSimulator.listen() ||
            !r.foreignOrigin.listen())
            return nullptr;
        r.foreignOrigin.setScript([](const ScriptedHttpServer::Request&) {
            return ScriptedHttpServer::Answer{
                ScriptedHttpServer::response(200, QByteArrayLiteral("<html><body>elsewhere</body></html>"),
                                             {"Content-Type: text/html"}),
                {},
                false};
        });
        r.autoEuroProxy = std::make_unique<FaultProxy>(r.autoEuroSimulator.baseUrl(), autoEuroStage);
        r.autopiterProxy = std::make_unique<FaultProxy>(r.autopiterSimulator.endpointUrl(), autopiterStage);
        r.portalProxy = std::make_unique<FaultProxy>(r.portalSimulator.baseUrl(), portalStage);
        if (!r.autoEuroProxy->listen() || !r.autopiterProxy->listen() || !r.portalProxy->listen())
            return nullptr;

        QUrl autoEuroUrl = r.autoEuroProxy->url(r.autoEuroSimulator.baseUrl());
        QUrl autopiterUrl = r.autopiterProxy->url(r.autopiterSimulator.endpointUrl());
        QUrl portalUrl = r.portalProxy->url(r.portalSimulator.baseUrl());
        if (stated) {
            r.autoEuroSimulator.setAnswer(autoEuroEndpoint(stage),
                                          r.autoEuroSimulator.failureAnswer(stated->failure));
        } else if (fault == Fault::refused && stage.first) {
            QUrl& url = stage.supplier == SupplierKind::autoEuro    ? autoEuroUrl
                        : stage.supplier == SupplierKind::autopiter ? autopiterUrl
                                                                : portalUrl;
            url = FaultProxy::closedPortUrl(url);
        } else {
            r.proxyOf(stage.supplier).inject(stage.name, fault, r.foreignOrigin.url(QString()));
        }

        r.credentials.set(CredentialAccounts::autoEuroAPIKey(), AutoEuroSimulator::demoKey);
        r.credentials.set(CredentialAccounts::autopiterUserID(), AutopiterSimulator::demoUserID);
        r.credentials.set(CredentialAccounts::autopiterPassword(), AutopiterSimulator::demoPassword);
        r.credentials.set(CredentialAccounts::autoligaLogin(), AutoligaSimulator::demoLogin);
        r.credentials.set(CredentialAccounts::autoligaPassword(), AutoligaSimulator::demoPassword);

        seedStores(r.settings);
        r.preferences = std::make_unique<SupplierPreferences>(r.settings);
        r.origins = std::make_unique<AutoligaPortalSearchContext>(r.settings);
        r.autoEuroClient = std::make_unique<AutoEuroClient>(std::make_unique<HttpSession>(), autoEuroUrl,
                                                            r.credentials, idleLimit, wholeLimit);
        r.autopiterClient = std::make_unique<AutopiterClient>(std::make_unique<HttpSession>(), autopiterUrl,
                                                              AutopiterSimulator::defaultNamespace,
                                                              r.credentials, idleLimit, wholeLimit);
        r.autopiterProvider = std::make_unique<AutopiterProvider>(*r.autopiterClient);
        r.portalClient = std::make_unique<AutoligaClient>(portalUrl, r.credentials, idleLimit, wholeLimit);
        r.portalProvider = std::make_unique<AutoligaProvider>(*r.portalClient, r.tracker, *r.origins);
        r.view = std::make_unique<ContentView>(
            *r.preferences,
            SupplierWiring::suppliersOver(*r.autoEuroClient, *r.autopiterProvider, *r.portalProvider));
        r.view->ensureCartLoaded();
        return rig;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The portal's diagnostic lines, one pair per answer, would bury the outcomes.
        QLoggingCategory::setFilterRules(QStringLiteral("korvala.autoliga.info=false"));
    }

    void cleanupTestCase()
    {
        // The table of outcomes, for whoever reads the log.
        QString table = QStringLiteral(
            "\n| case | shown for the spoiled supplier | time to end | peak RSS | growth |\n|---|---|---|---|---|\n");
        for (const Outcome& outcome : std::as_const(m_outcomes)) {
            const auto mebibytes = [](std::optional<qint64> kibibytes) {
                return kibibytes ? QString::number(double(*kibibytes) / 1024.0, 'f', 1) + QStringLiteral(" MiB")
                                 : QStringLiteral("n/a");
            };
            table += QStringLiteral("| %1 | %2 | %3 ms | %4 | %5 |\n")
                         .arg(outcome.label, outcome.shown.toHtmlEscaped())
                         .arg(outcome.milliseconds)
                         .arg(mebibytes(outcome.peakKiB), mebibytes(outcome.growthKiB));
        }
        qInfo().noquote() << table;
    }

    void everyStageMeetsEveryFault_data()
    {
        QTest::addColumn<int>("stageIndex");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("statedIndex"); // -1: none
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<QString>("expectedDetail");
        const Fault faults[] = {Fault::refused,         Fault::resetMidBody, Fault::stall,
                                Fault::trickle,         Fault::serverError,  Fault::truncated,
                                Fault::invalidUtf8,     Fault::hugeBody,     Fault::gzipBomb,
                                Fault::foreignRedirect, Fault::redirectLoop, Fault::headerFlood};
        for (qsizetype i = 0; i < stages().size(); ++i) {
            const Stage& stage = stages()[i];
            for (const Fault fault : faults) {
                const Expected expected = expectedFor(stage, fault);
                QTest::addRow("%s %s, %s", qPrintable(runName(stage.supplier)), qPrintable(stage.name),
                              qPrintable(faultName(fault)))
                    << int(i) << fault << -1 << int(expected.kind) << expected.text << expected.detail;
            }
            if (stage.supplier != SupplierKind::autoEuro)
                continue;
            // Said in the service's words at any status, whichever stage says it; when every brand's items
            // request says it, so does the search.
            for (qsizetype e = 0; e < statedErrors().size(); ++e) {
                QTest::addRow("%s %s, ERROR at %d", qPrintable(runName(stage.supplier)),
                              qPrintable(stage.name), statedErrors()[e].status)
                    << int(i) << Fault::none << int(e) << int(Expected::Kind::text)
                    << statedErrors()[e].message << QString();
            }
        }
    }

    void everyStageMeetsEveryFault()
    {
        QFETCH(int, stageIndex);
        QFETCH(Fault, fault);
        QFETCH(int, statedIndex);
        QFETCH(int, expectedKind);
        QFETCH(QString, expectedText);
        QFETCH(QString, expectedDetail);
        const Stage& stage = stages()[stageIndex];
        const auto kind = Expected::Kind(expectedKind);

        const StatedError* stated = statedIndex >= 0 ? &statedErrors()[statedIndex] : nullptr;
        std::unique_ptr<Rig> rig = makeRig(stage, fault, stated);
        QVERIFY(rig);
        ContentView& view = *rig->view;
        SearchViewModel& search = *view.search();
        const QByteArray cartBefore =
            rig->settings.value(QLatin1String(CartStore::cartStorageKey)).toByteArray();
        QCOMPARE(view.cart()->itemCount(), 2);
        const QVariant originsBefore = rig->settings.value(QLatin1String(AutoligaPortalSearchContext::key));
        expectedText.replace(QStringLiteral("%FOREIGN%"), rig->foreignOrigin.url(QString()).toString());

        const bool measuresMemory = resetPeakResident();
        const std::optional<qint64> start = measuresMemory ? statusKiB("VmRSS") : std::nullopt;
        const qint64 startKiB = start.value_or(0);
        QElapsedTimer clock;
        clock.start();
        QSignalSpy finished(&search, &SearchViewModel::searchFinished);
        search.setArticle(article);
        QVERIFY(search.search());
        const bool endedInTime = finished.wait(int(searchLimit.count()));
        const qint64 milliseconds = clock.elapsed();
        const std::optional<qint64> peak = start ? statusKiB("VmHWM") : std::nullopt;
        const std::optional<qint64> growth = peak ? std::optional(*peak - startKiB) : std::nullopt;
        if (!endedInTime) {
            // Its coroutines still refer to the clients: they are left alive rather than freed under them.
            (void)rig.release();
            QFAIL("the search did not end");
        }

        const QString status = search.statusMessage().value_or(QString());
        QString shown = partAfterCount(status);
        m_outcomes.append({QString::fromUtf8(QTest::currentDataTag()),
                           shown.isEmpty() ? QStringLiteral("(no failure text)") : shown, milliseconds,
                           peak, growth});

        // Ended within the limits, with its duration shown and the other suppliers' offers published.
        QVERIFY(!search.isLoading());
        QVERIFY(search.searchDurationDisplay().has_value());
        const QString error = search.errorMessage().value_or(QString());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(status.startsWith(article + QStringLiteral(" — найдено предложений: ")), qPrintable(status));
        QHash<QString, int> offersBySupplier;
        for (const SupplierOffer& offer : search.offers())
            ++offersBySupplier[offer.supplierID];
        for (const SupplierKind other : {SupplierKind::autoEuro, SupplierKind::autopiter, SupplierKind::autoliga}) {
            if (other != stage.supplier)
                QVERIFY2(offersBySupplier.value(supplierID(other)) > 0, qPrintable(supplierID(other)));
        }

        // The spoiled supplier says what went wrong, in its own words after its run name.
        const QString prefix = runName(stage.supplier) + QStringLiteral(": ");
        switch (kind) {
        case Expected::Kind::text:
            QCOMPARE(shown, prefix + expectedText);
            QCOMPARE(offersBySupplier.value(supplierID(stage.supplier)), 0);
            break;
        case Expected::Kind::textStartsWith:
            QVERIFY2(shown.startsWith(prefix + expectedText), qPrintable(shown));
            QCOMPARE(offersBySupplier.value(supplierID(stage.supplier)), 0);
            break;
        case Expected::Kind::succeeds:
            QCOMPARE(shown, QString());
            QVERIFY(offersBySupplier.value(supplierID(stage.supplier)) > 0);
            break;
        }
        // The failing layer's own words reach the supplier's outcome, never the status line.
        if (!expectedDetail.isEmpty()) {
            const QList<SupplierOutcome>& outcomes = search.supplierOutcomes();
            const auto spoiled =
                std::find_if(outcomes.cbegin(), outcomes.cend(), [&stage](const SupplierOutcome& outcome) {
                    return SupplierTable::entry(outcome.supplier).id == supplierID(stage.supplier);
                });
            QVERIFY(spoiled != outcomes.cend());
            QVERIFY2(spoiled->detail.contains(expectedDetail), qPrintable(spoiled->detail));
            QVERIFY2(!status.contains(spoiled->detail), qPrintable(status));
        }

        // The fault was met: the stage was reached, or its supplier was never reached at all.
        if (stated)
            QVERIFY(!rig->autoEuroSimulator.requests(autoEuroEndpoint(stage)).isEmpty());
        else if (fault == Fault::refused && stage.first)
            QCOMPARE(rig->simulatorRequests(stage.supplier), 0);
        else
            QVERIFY(rig->proxyOf(stage.supplier).faultsDelivered() > 0);
        // Nothing of the user's went to the other origin.
        for (const ScriptedHttpServer::Request& request : rig->foreignOrigin.requests()) {
            QVERIFY(!request.headers.contains("key"));
            QVERIFY(!request.headers.contains("cookie"));
            QVERIFY(request.body.isEmpty());
        }

        // The cart is as it was, in memory and in the store.
        QCOMPARE(view.cart()->itemCount(), 2);
        QCOMPARE(view.cart()->totalQuantity(), 4);
        QCOMPARE(rig->settings.value(QLatin1String(CartStore::cartStorageKey)).toByteArray(), cartBefore);
        // The portal's offer origins keep what they had; only a portal answer that was read adds to them.
        const QVariantMap originsAfter =
            rig->settings.value(QLatin1String(AutoligaPortalSearchContext::key)).toMap();
        QCOMPARE(originsAfter.value(QStringLiteral("portal-selection:1")).toStringList(),
                 QStringList({"W712", "MANN"}));
        QCOMPARE(rig->origins->origin(QStringLiteral("portal-selection:1")),
                 AutoligaPortalSearchContext::Origin({QStringLiteral("W712"), QStringLiteral("MANN")}));
        if (offersBySupplier.value(supplierID(SupplierKind::autoliga)) == 0)
            QCOMPARE(rig->settings.value(QLatin1String(AutoligaPortalSearchContext::key)), originsBefore);
        else
            QVERIFY(originsAfter.size() > 1);

#ifndef KORVALA_ADDRESS_SANITIZER
        if (growth)
            QVERIFY2(*growth < growthLimitKiB,
                     qPrintable(QStringLiteral("grew by %1 KiB, from %2 KiB").arg(*growth).arg(startKiB)));
        else
            qWarning("peak resident memory cannot be reset here; not checked");
#endif
    }
};

KORVALA_TEST(FaultMatrixTest)

#include "FaultMatrixTest.moc"
