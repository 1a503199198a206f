#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/PersistentCookieJar.h"
#include "suppliers/autopiter/AutopiterClient.h"

// Built in the assembly: the client itself takes everything from its constructor, and code and tests
// that build their own never link the build settings or the keychain.
AutopiterClient& AutopiterClient::shared()
{
    // Its own manager over a jar that keeps the session cookie across launches, so an accepted session is
    // reused instead of logging in at every start. Never destroyed, like the keychain it reads.
    static auto* client = new AutopiterClient(
        std::make_unique<HttpSession>(
            makeCookieJar(PersistentCookieJar::defaultFilePath(QStringLiteral("autopiter.cookies")))),
        QUrl(BuildSettings::autopiterUrl()), BuildSettings::autopiterNamespace(), KeychainStore::shared());
    return *client;
}
