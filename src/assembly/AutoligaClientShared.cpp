#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/autoliga/AutoligaClient.h"

// Built in the assembly: the client itself takes everything from its constructor, and code and tests that
// build their own never link the build settings or the keychain.
AutoligaClient& AutoligaClient::shared()
{
    // Holds no session, only where to go and with whose credentials; never destroyed.
    static auto* client = new AutoligaClient(QUrl(BuildSettings::autoligaUrl()), KeychainStore::shared());
    return *client;
}
