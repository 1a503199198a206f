// Qt Quick Test of the main screen's QML: the real module over a real screen state with fixed rows.

#include "ScreenSetup.h"
#include "cart/CartStore.h"
#include "suppliers/SupplierPreferences.h"
#include "support/InMemoryCredentialStore.h"
#include "support/OfferFixtures.h"
#include "support/SupplierStandIns.h"
#include "ui/ContentView.h"
#include "ui/OfferResults.h"
#include "ui/RowFixtures.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(KorvalaPlugin)

// What a test case sees as KorvalaTest.Fixture: a fresh screen for each test function.
class Fixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(ContentView* view READ view NOTIFY viewChanged)

public:
    Fixture()
        : m_settings(m_profile.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
        , m_preferences(m_settings)
    {
        reset();
    }

    [[nodiscard]] ContentView* view() const { return m_view.get(); }

    // A screen whose searches reach no supplier, showing three AutoEuro rows of different parts, with an
    // empty cart and an empty credential store; every supplier is off.
    Q_INVOKABLE void reset()
    {
        m_view.reset();
        m_settings.clear();
        for (const SupplierTableEntry& supplier : SupplierTable::all())
            (void)m_preferences.setEnabled(supplier.kind, false);
        // A read the last test's settings sheet started may still be under way on the old store (its
        // coroutine outlives the screen, as the platform store outlives the app's screens): keep it.
        if (m_store)
            m_retiredStores.push_back(std::move(m_store));
        m_store = std::make_unique<InMemoryCredentialStore>();
        SheetDependencies sheets;
        sheets.credentials = m_store.get();
        m_view = std::make_unique<ContentView>(m_preferences, SearchStandIns{}, std::move(sheets));
        m_view->ensureCartLoaded();
        m_view->results()->setAllRealOffers(
            {makeRow(QStringLiteral("a"), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                     QStringLiteral("W712"), 300, 2),
             makeRow(QStringLiteral("b"), QStringLiteral("AutoEuro"), QStringLiteral("BOSCH"),
                     QStringLiteral("F026"), 100, 5),
             makeRow(QStringLiteral("c"), QStringLiteral("AutoEuro"), QStringLiteral("KNECHT"),
                     QStringLiteral("OC90"), 200, 1)});
        Q_EMIT viewChanged();
    }

    // A fresh screen with only AutoEuro on, answering every article after the given time with one offer
    // of that article (key: the article), and no rows yet.
    Q_INVOKABLE void useSlowAutoEuro(int milliseconds)
    {
        m_view.reset();
        (void)m_preferences.setEnabled(SupplierKind::autoEuro, true);
        SearchStandIns suppliers;
        suppliers.autoEuro = [milliseconds](QString article) -> QCoro::Task<QList<SupplierOffer>> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(milliseconds));
            SupplierOffer offer =
                makeTestOffer(QStringLiteral("autoeuro"), article, QStringLiteral("MANN"), article);
            offer.supplierName = QStringLiteral("AutoEuro");
            co_return QList<SupplierOffer>{offer};
        };
        SheetDependencies sheets;
        sheets.credentials = m_store.get();
        m_view = std::make_unique<ContentView>(m_preferences, std::move(suppliers), std::move(sheets));
        m_view->ensureCartLoaded();
        Q_EMIT viewChanged();
    }

    // A fresh screen with AutoEuro and Autopiter on and no rows: AutoEuro answers after the given time with
    // 40 offers, Autopiter once releaseAutopiter() is called with 10 more whose prices fall between
    // AutoEuro's. Each offer is a part of its own (brand "E01"…, "P01"…), so that every one is shown. With
    // the portal on, Autopiter answers after the same time and the portal is the one that waits.
    Q_INVOKABLE void usePacedSuppliers(int autoEuroMilliseconds, bool portalToo = false)
    {
        m_view.reset();
        (void)m_preferences.setEnabled(SupplierKind::autoEuro, true);
        (void)m_preferences.setEnabled(SupplierKind::autopiter, true);
        (void)m_preferences.setEnabled(SupplierKind::autoliga, portalToo);
        const auto paced = [this](int milliseconds, QString supplier, QString prefix, int count,
                                  int firstPrice) {
            return [=, this](QString article) -> QCoro::Task<QList<SupplierOffer>> {
                if (milliseconds >= 0)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(milliseconds));
                else
                    co_await qCoro(this, &Fixture::autopiterReleased);
                QList<SupplierOffer> offers;
                for (int i = 1; i <= count; ++i) {
                    const QString key = prefix + QString::number(i).rightJustified(2, u'0');
                    SupplierOffer offer = makeTestOffer(supplier.toLower(), key, key, article);
                    offer.supplierName = supplier;
                    offer.price = Decimal::fromInteger(firstPrice + 20 * i);
                    offers.append(offer);
                }
                co_return offers;
            };
        };
        SearchStandIns suppliers;
        suppliers.autoEuro =
            paced(autoEuroMilliseconds, QStringLiteral("AutoEuro"), QStringLiteral("E"), 40, 100);
        suppliers.autopiter = paced(portalToo ? autoEuroMilliseconds : -1, QStringLiteral("Autopiter"),
                                    QStringLiteral("P"), 10, 110);
        if (portalToo) {
            suppliers.autoliga = SearchStandIns::portalAfterHint(
                [later = paced(-1, QStringLiteral("Autoliga"), QStringLiteral("L"), 3, 115)](
                    QString article, QString) { return later(std::move(article)); });
        }
        SheetDependencies sheets;
        sheets.credentials = m_store.get();
        m_view = std::make_unique<ContentView>(m_preferences, std::move(suppliers), std::move(sheets));
        m_view->ensureCartLoaded();
        Q_EMIT viewChanged();
    }

    Q_INVOKABLE void releaseAutopiter() { Q_EMIT autopiterReleased(); }

    // Shows AutoEuro rows of a part each, keyed and in the order given, as one search's result: a later call
    // with more keys is the same search's next result.
    Q_INVOKABLE void showRows(const QStringList& keys)
    {
        QList<PartOffer> rows;
        rows.reserve(keys.size());
        for (const QString& key : keys)
            rows.append(makeRow(key, QStringLiteral("AutoEuro"), QStringLiteral("MANN"), key));
        m_view->results()->setAllRealOffers(std::move(rows));
    }

    // Puts an offer of the given supplier into the cart.
    Q_INVOKABLE QString addToCart(const QString& supplierID, const QString& key)
    {
        const SupplierOffer offer = makeTestOffer(supplierID, key);
        m_view->cart()->toggleCart(offer.id(), {offer});
        return offer.id();
    }

    // Puts an offer with a stock into the cart at a quantity.
    Q_INVOKABLE QString addStockedToCart(const QString& supplierID, const QString& key, int stock,
                                         int quantity)
    {
        SupplierOffer offer = makeTestOffer(supplierID, key);
        offer.availableQuantity = stock;
        m_view->cart()->toggleCart(offer.id(), {offer});
        m_view->cart()->setCartQuantity(offer.id(), quantity);
        return offer.id();
    }

    // Gives a cart item the verdict a freshness check would have reached.
    Q_INVOKABLE void setCartVerdict(const QString& id, const QString& status)
    {
        m_view->cart()->setCheckResult(id, {status, QDateTime::currentDateTime()});
    }

    // Puts `count` offers into the cart at once; their ids in the cart's order.
    Q_INVOKABLE QStringList fillCart(int count)
    {
        QList<SupplierOffer> offers;
        for (int i = 0; i < count; ++i)
            offers.append(makeTestOffer(QStringLiteral("autoeuro"),
                                        QStringLiteral("bulk-%1").arg(i, 4, 10, QLatin1Char('0'))));
        m_view->cart()->addOffers(offers);
        QStringList ids;
        for (const SupplierOffer& offer : m_view->cart()->cartItems())
            ids.append(offer.id());
        return ids;
    }

    // Stores a cart that does not read and has the cart read it again: its warning shows in the panel.
    Q_INVOKABLE void storeUnreadableCart()
    {
        m_settings.setValue(QLatin1String(CartStore::cartStorageKey),
                            QByteArray("{\"offers\": [{\"article\""));
        m_view->cart()->reloadCart();
    }

    // What the settings store holds for a key, as the next start of the app would read it.
    Q_INVOKABLE QVariant storedSetting(const QString& key) const { return m_settings.value(key); }

Q_SIGNALS:
    void viewChanged();
    void autopiterReleased();

private:
    QTemporaryDir m_profile;
    QSettings m_settings;
    SupplierPreferences m_preferences;
    std::unique_ptr<InMemoryCredentialStore> m_store;
    std::vector<std::unique_ptr<InMemoryCredentialStore>> m_retiredStores;
    std::unique_ptr<ContentView> m_view;
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        ScreenSetup::loadBundledFonts();
        ScreenSetup::useControlsStyle();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("KorvalaTest", 1, 0, "Fixture", &m_fixture);
    }

private:
    Fixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(korvala_qml, Setup)

#include "QmlTestMain.moc"
