#include "support/SupplierStandIns.h"
#include "HardeningRig.h"
#include "search/SearchPipeline.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// What one of the first two suppliers found, and what the portal had received by the time it had.
struct PhaseOneEnd {
    QList<SupplierOffer> offers;
    QList<RecordedRequest> portalRequests;
};

QCoro::Task<QList<SupplierOffer>> noteEnd(SearchStandIns::ArticleSearch inner, QString article,
                                          const AutoligaSimulator* portal, std::shared_ptr<PhaseOneEnd> end)
{
    QList<SupplierOffer> offers = co_await inner(std::move(article));
    end->offers = offers;
    end->portalRequests = portal->requests();
    co_return offers;
}

} // namespace

// The portal's session and the other suppliers' searches, over the real clients and the simulators.
class PortalSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The portal warms up and logs in while AutoEuro and Autopiter are still answering; only its search
    // request waits for them, and it carries the brand hint their offers give.
    void logsInWhileTheOthersAnswer()
    {
        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        QSettings settings(profile.filePath(QStringLiteral("Korvala.conf")), QSettings::IniFormat);
        InMemoryCredentialStore store;
        SupplierRig rig(store, settings, profile.filePath(QStringLiteral("autopiter.cookies")));
        QVERIFY(rig.listen());
        QVERIFY(!runTask(rig.storeDemoCredentials()).failed());
        // Slow enough that the portal's two local exchanges finish first even on a loaded machine.
        rig.autoEuro.setLatency(300ms);
        rig.autopiter.setLatency(300ms);

        SearchStandIns calls = rig.searchCalls();
        const auto autoEuroEnd = std::make_shared<PhaseOneEnd>();
        const auto autopiterEnd = std::make_shared<PhaseOneEnd>();
        calls.autoEuro = [inner = calls.autoEuro, portal = &rig.portal, autoEuroEnd](QString article) {
            return noteEnd(inner, std::move(article), portal, autoEuroEnd);
        };
        calls.autopiter = [inner = calls.autopiter, portal = &rig.portal, autopiterEnd](QString article) {
            return noteEnd(inner, std::move(article), portal, autopiterEnd);
        };
        const QString article = QStringLiteral("OC90");
        const auto outcome = runTask(SearchPipeline::run({article, {SupplierKind::autoEuro, SupplierKind::autopiter, SupplierKind::autoliga}, calls, {}, {}, {}}));
        QVERIFY(!outcome.failed());
        QVERIFY(!outcome.value->errorMessage);

        for (const auto& end : {autoEuroEnd, autopiterEnd}) {
            QCOMPARE(end->portalRequests.size(), 2);
            QCOMPARE(end->portalRequests[0].method, QByteArray("GET"));
            QCOMPARE(end->portalRequests[1].url.path(), AutoligaClient::loginPath);
        }
        const QString hint = SearchPipeline::brandHint({autoEuroEnd->offers, autopiterEnd->offers}, article);
        QVERIFY(!hint.isEmpty());
        const QList<RecordedRequest> portalRequests = rig.portal.requests();
        QCOMPARE(portalRequests.size(), 3);
        QCOMPARE(portalRequests[2].url.path(), AutoligaClient::searchPath);
        QCOMPARE(portalRequests[2].queryItem(QStringLiteral("brand")), std::optional<QString>(hint));
    }
};

KORVALA_TEST(PortalSessionTest)
#include "PortalSessionTest.moc"
