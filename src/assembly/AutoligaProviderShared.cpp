#include "suppliers/autoliga/AutoligaClient.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/AutoligaProvider.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"

AutoligaProvider& AutoligaProvider::shared()
{
    // Holds no session, only whom to ask and whom to tell; never destroyed, like the objects it feeds.
    static auto* provider = new AutoligaProvider(AutoligaClient::shared(), KVPortalIDStabilityTracker::shared(),
                                                 AutoligaPortalSearchContext::shared());
    return *provider;
}
