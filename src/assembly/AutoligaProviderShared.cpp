#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/AutoligaProvider.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"

// Built in the assembly: the provider itself takes everything from its constructor, and code and tests
// that build their own never link the build settings or the keychain.
AutoligaProvider& AutoligaProvider::shared()
{
    // Holds no session, only where to go and whom to tell; never destroyed, like the objects it feeds.
    static auto* provider =
        new AutoligaProvider(QUrl(BuildSettings::autoligaUrl()), KeychainStore::shared(),
                             KVPortalIDStabilityTracker::shared(), AutoligaPortalSearchContext::shared());
    return *provider;
}
