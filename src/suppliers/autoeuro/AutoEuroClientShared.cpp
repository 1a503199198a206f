#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/autoeuro/AutoEuroClient.h"

// Apart from the client so that code and tests using their own credential store never link the keychain.
AutoEuroClient& AutoEuroClient::shared()
{
    static auto* client = new AutoEuroClient(SupplierHttp::sharedNetworkAccess(),
                                             QUrl(BuildSettings::autoEuroUrl()), KeychainStore::shared());
    return *client;
}
