/*
 * Tracks live QObjects through Qt's object hooks, and runs the three supplier simulators with
 * clients built over them. The hooks keep one process-wide set behind a mutex; census() reads it,
 * and growth() compares two censuses taken around a piece of work. On the rig, listen() has to
 * succeed first, because it creates the clients and providers that searchCalls() and
 * freshnessCalls() dereference.
 */
#include "support/SupplierStandIns.h"
#include "HardeningRig.h"

#include "assembly/SupplierWiring.h"
#include "supplier-sim/DemoCatalog.h"

#include <QThread>
#include <algorithm>
#include <unordered_set>

// Exported by QtCore for tools that follow every object (QtCore's private qhooks_p.h); declared here so
// that the tests need no private headers.
QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

namespace {

constexpr int addObjectHook = 3;
constexpr int removeObjectHook = 4;
using ObjectHook = void (*)(QObject*);

std::mutex liveMutex;
// The set is allocated once and not freed, so a QObject destroyed during static destruction can
// still be erased from it.
std::unordered_set<QObject*>& liveSet()
{
    static auto* objects = new std::unordered_set<QObject*>();
    return *objects;
}
ObjectHook previousAdd = nullptr;
ObjectHook previousRemove = nullptr;

// The lock ends before the previous hook is called, so that hook may itself create or destroy
// objects without a deadlock.
void added(QObject* object)
{
    {
        const std::lock_guard lock(liveMutex);
        liveSet().insert(object);
    }
    if (previousAdd)
        previousAdd(object);
}

void removed(QObject* object)
{
    {
        const std::lock_guard lock(liveMutex);
        liveSet().erase(object);
    }
    if (previousRemove)
        previousRemove(object);
}

} // namespace

void LiveObjects::install()
{
    // The initializer runs once, even with several threads calling. A second run would save
    // added() and removed() as the previous hooks, and each would then call itself without end.
    static const bool installed = [] {
        previousAdd = reinterpret_cast<ObjectHook>(qtHookData[addObjectHook]);
        previousRemove = reinterpret_cast<ObjectHook>(qtHookData[removeObjectHook]);
        qtHookData[addObjectHook] = reinterpret_cast<quintptr>(&added);
        qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&removed);
        return true;
    }();
    Q_UNUSED(installed);
}

QHash<QString, int> LiveObjects::census()
{
    QHash<QString, int> counts;
    // Held through the loop, since an insert or erase from another thread would invalidate the
    // iteration.
    const std::lock_guard lock(liveMutex);
    QThread* const here = QThread::currentThread();
    for (QObject* object : liveSet()) {
        if (object->thread() == here)
            ++counts[QString::fromLatin1(object->metaObject()->className())];
    }
    return counts;
}

QString LiveObjects::growth(const QHash<QString, int>& before, const QHash<QString, int>& after)
{
    QStringList grown;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A class missing from `before` counts as 0: QTimer going from 1 to 3 and a first QObject
        // give "QObject +1, QTimer +2".
        const int added = it.value() - before.value(it.key());
        if (added > 0)
            grown.append(it.key() + QStringLiteral(" +") + QString::number(added));
    }
    // QHash has no fixed order; sorting gives equal growth equal text.
    std::sort(grown.begin(), grown.end());
    return grown.join(QStringLiteral(", "));
}

SupplierRig::SupplierRig(CredentialStore& credentials, QSettings& settings, const QString& cookieFile)
    : m_credentials(credentials)
    , m_settings(settings)
    , m_cookieFile(cookieFile)
{}

// Resetting portalProvider here also puts it before m_tracker and m_origins, which are declared
// later and would otherwise be destroyed first. portalClient is left to member destruction, which
// still reaches it before the simulators.
SupplierRig::~SupplierRig()
{
    // Clients before the simulators they talk to.
    portalProvider.reset();
    autopiterProvider.reset();
    autopiterClient.reset();
    autoEuroClient.reset();
}

bool SupplierRig::listen()
{
    // The demo stock: the articles every supplier offers (OC90, W712/75, LX1566, ...).
    autoEuro.setCatalog(DemoCatalog::autoEuro());
    autopiter.setCatalog(DemoCatalog::autopiter());
    portal.setCatalog(DemoCatalog::autoliga());
    // Stops at the first failure, leaving the clients and providers null.
    if (!autoEuro.listen() || !autopiter.listen() || !portal.listen())
        return false;
    autoEuroClient = std::make_unique<AutoEuroClient>(std::make_unique<HttpSession>(), autoEuro.baseUrl(),
                                                      m_credentials);
    autopiterClient = std::make_unique<AutopiterClient>(
        std::make_unique<HttpSession>(AutopiterClient::makeCookieJar(m_cookieFile)), autopiter.endpointUrl(),
        AutopiterSimulator::defaultNamespace, m_credentials);
    autopiterProvider = std::make_unique<AutopiterProvider>(*autopiterClient);
    m_origins = std::make_unique<AutoligaPortalSearchContext>(m_settings);
    portalClient = std::make_unique<AutoligaClient>(portal.baseUrl(), m_credentials);
    portalProvider = std::make_unique<AutoligaProvider>(*portalClient, m_tracker, *m_origins);
    return true;
}

// Saves what the simulators accept at the time of the call, so a change of accepted credentials
// has to come first.
QCoro::Task<> SupplierRig::storeDemoCredentials()
{
    co_await m_credentials.save(autoEuro.acceptedKey(), CredentialAccounts::autoEuroAPIKey());
    co_await m_credentials.save(autopiter.acceptedUserID(), CredentialAccounts::autopiterUserID());
    co_await m_credentials.save(autopiter.acceptedPassword(), CredentialAccounts::autopiterPassword());
    co_await m_credentials.save(portal.acceptedLogin(), CredentialAccounts::autoligaLogin());
    co_await m_credentials.save(portal.acceptedPassword(), CredentialAccounts::autoligaPassword());
}

SearchStandIns SupplierRig::searchCalls()
{
    return SearchStandIns::from(SupplierWiring::suppliersOver(*autoEuroClient, *autopiterProvider, *portalProvider));
}

CartCheckSuppliers SupplierRig::freshnessCalls()
{
    FreshnessStandIns calls;
    calls.autoEuro = AutoEuroFreshness::over(*autoEuroClient);
    const SearchStandIns search = searchCalls();
    calls.autopiter = search.autopiter;
    calls.portal.search = [provider = portalProvider.get()](QString article, QString brand) {
        return provider->search(std::move(article), std::move(brand));
    };
    calls.portal.origin = AutoligaFreshness::originsFrom(*m_origins);
    return calls;
}

