#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/PersistentCookieJar.h"
#include "suppliers/autopiter/AutopiterClient.h"

// Apart from the client so that code and tests using their own credential store never link the keychain.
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
