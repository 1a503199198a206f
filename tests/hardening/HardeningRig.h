#pragma once

#include "support/SupplierStandIns.h"
#include "cart/CartFreshnessCheck.h"
#include "model/SupplierTable.h"
#include "search/SearchPipeline.h"
#include "supplier-sim/AutoEuroSimulator.h"
#include "supplier-sim/AutoligaSimulator.h"
#include "supplier-sim/AutopiterSimulator.h"
#include "suppliers/CredentialStore.h"
#include "suppliers/HttpSession.h"
#include "suppliers/PersistentCookieJar.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroProvider.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/AutoligaProvider.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"
#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterProvider.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QString>
#include <memory>
#include <mutex>

// Every QObject alive in the process, told by Qt's object hooks (the ones debuggers such as GammaRay
// use), so that a test can say by class what a piece of work left behind. Classes are read at the time of
// the count, when every object counted is fully constructed.
class LiveObjects {
public:
    // Installs the hooks once for the process; objects made before the first call are not seen.
    static void install();
    // Live objects of this thread by class name (QTimer, HttpExchange, QNetworkReplyHttpImpl, ...).
    [[nodiscard]] static QHash<QString, int> census();
    // The classes whose number grew from `before` to `after`, with the growth ("QTimer +2, ...");
    // empty when nothing grew.
    [[nodiscard]] static QString growth(const QHash<QString, int>& before, const QHash<QString, int>& after);
};

// The three suppliers on loopback simulators in this process, with clients built over the given
// credential store, settings store (portal offer origins) and cookie file, as the app builds its own.
// The searches and checks it hands out refer to it: it must outlive them all.
class SupplierRig {
public:
    SupplierRig(CredentialStore& credentials, QSettings& settings, const QString& cookieFile);
    ~SupplierRig();

    [[nodiscard]] bool listen();

    // Stores the simulators' accepted credentials under the app's accounts.
    QCoro::Task<> storeDemoCredentials();

    [[nodiscard]] SearchStandIns searchCalls();
    [[nodiscard]] CartCheckSuppliers freshnessCalls();

    AutoEuroSimulator autoEuro;
    AutopiterSimulator autopiter;
    AutoligaSimulator portal;

    std::unique_ptr<AutoEuroClient> autoEuroClient;
    std::unique_ptr<AutopiterClient> autopiterClient;
    std::unique_ptr<AutopiterProvider> autopiterProvider;
    std::unique_ptr<AutoligaClient> portalClient;
    std::unique_ptr<AutoligaProvider> portalProvider;

private:
    CredentialStore& m_credentials;
    QSettings& m_settings;
    QString m_cookieFile;
    KVPortalIDStabilityTracker m_tracker;
    std::unique_ptr<AutoligaPortalSearchContext> m_origins;
};
