#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/AutoligaProvider.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"

// Apart from the provider so that code and tests using their own credential store never link the keychain.
AutoligaProvider& AutoligaProvider::shared()
{
    // Holds no session, only where to go and whom to tell; never destroyed, like the objects it feeds.
    static auto* provider =
        new AutoligaProvider(QUrl(BuildSettings::autoligaUrl()), KeychainStore::shared(),
                             KVPortalIDStabilityTracker::shared(), AutoligaPortalSearchContext::shared());
    return *provider;
}
