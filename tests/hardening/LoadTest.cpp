#include "support/SupplierStandIns.h"
#include "HardeningRig.h"
#include "LoadShape.h"
#include "suppliers/SupplierPreferences.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"
#include "ui/ContentView.h"
#include "ui/OfferResults.h"
#include "ui/SearchField.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int brands = 2000;
constexpr int portalRows = 20000;

// The portal's offers as its client returned them, before the search merges and filters them.
QCoro::Task<QList<SupplierOffer>> counted(SearchStandIns::PortalSearch inner, QString article,
                                          QFuture<QString> brand, std::shared_ptr<qsizetype> count)
{
    QList<SupplierOffer> offers = co_await inner(std::move(article), std::move(brand));
    *count = offers.size();
    co_return offers;
}

} // namespace

// One search through the screen with the largest answers: it ends, and nothing is lost on the way for
// want of a connection (every brand's request waits its turn and is made) or of room (the portal's whole
// answer is read). Memory figures of the same load: korvala-endurance-bench.
class LoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchesThousandsOfBrandsAndRows()
    {
        QSettings settings(QDir::home().filePath(QStringLiteral("load/Korvala.conf")), QSettings::IniFormat);
        SupplierPreferences preferences(settings);
        for (const SupplierTableEntry& supplier : SupplierTable::all())
            (void)preferences.setEnabled(supplier.kind, true);
        InMemoryCredentialStore store;
        SupplierRig rig(store, settings, QDir::home().filePath(QStringLiteral("load/autopiter.cookies")));
        QVERIFY(rig.listen());
        rig.autoEuro.setCatalog(LoadShape::autoEuro(brands));
        rig.portal.setCatalog(LoadShape::portal(portalRows));
        QVERIFY(!runTask(rig.storeDemoCredentials()).failed());

        SearchStandIns calls = rig.searchCalls();
        const auto portalAnswered = std::make_shared<qsizetype>(-1);
        calls.autoliga = [inner = calls.autoliga, portalAnswered](QString article, QFuture<QString> brand) {
            return counted(inner, std::move(article), std::move(brand), portalAnswered);
        };
        ContentView view(preferences, calls);
        QSignalSpy finished(view.search(), &SearchViewModel::searchFinished);
        view.field()->setQuery(LoadShape::article);
        view.field()->runSearch();
        // Only a guard against a search that never ends; the time it takes is the bench's business.
        QVERIFY(finished.wait(120000));

        QCOMPARE(view.search()->errorMessage(), std::nullopt);
        const QString status = view.search()->statusMessage().value_or(QString());
        QVERIFY2(status.startsWith(LoadShape::article + QStringLiteral(" — найдено предложений: ")) &&
                     !status.contains(QStringLiteral(". ")),
                 qPrintable(status)); // no supplier failed

        // Every brand asked once, and every brand's offer published.
        QHash<QString, int> asked;
        for (const RecordedRequest& request : rig.autoEuro.requests(AutoEuroSimulator::itemsEndpoint))
            ++asked[request.queryItem(QStringLiteral("brand")).value_or(QString())];
        const QStringList expected = LoadShape::brandNames(brands);
        QCOMPARE(asked.size(), expected.size());
        for (const QString& brand : expected)
            QVERIFY2(asked.value(brand) == 1, qPrintable(brand));
        QSet<QString> published;
        qsizetype portalPublished = 0;
        for (const SupplierOffer& offer : view.search()->offers()) {
            if (offer.supplierID == SupplierDescriptor::autoEuro().id)
                published.insert(offer.brand);
            else if (offer.supplierID != SupplierDescriptor::autopiter().id)
                ++portalPublished;
        }
        QCOMPARE(published.size(), expected.size());
        for (const QString& brand : expected)
            QVERIFY2(published.contains(brand), qPrintable(brand));

        // The portal was asked about the leading brand and its whole answer was read.
        const QList<RecordedRequest> portalSearches = rig.portal.requests(AutoligaSimulator::searchEndpoint);
        QCOMPARE(portalSearches.size(), 1);
        QCOMPARE(portalSearches[0].queryItem(QStringLiteral("brand")), LoadShape::hintedBrand);
        QCOMPARE(*portalAnswered, qsizetype(portalRows));
        QVERIFY(portalPublished > portalRows / 2);
        QCOMPARE(view.results()->offerCount(), int(view.search()->offers().size()));
    }
};

KORVALA_TEST(LoadTest)
#include "LoadTest.moc"
