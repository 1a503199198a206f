#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterProvider.h"

// Built in the assembly: the provider itself takes everything from its constructor, and code and tests
// that build their own never link the build settings or the keychain.
AutopiterProvider& AutopiterProvider::shared()
{
    // Immutable and over a client that is never destroyed, so a search may hold it across every wait.
    static auto* provider = new AutopiterProvider(AutopiterClient::shared());
    return *provider;
}
