#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterProvider.h"

// Apart from the provider so that code and tests using their own client never link the keychain.
AutopiterProvider& AutopiterProvider::shared()
{
    // Immutable and over a client that is never destroyed, so a search may hold it across every wait.
    static auto* provider = new AutopiterProvider(AutopiterClient::shared());
    return *provider;
}
