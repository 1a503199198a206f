#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/autoeuro/AutoEuroClient.h"

#include <QNetworkAccessManager>

// Built in the assembly: the client itself takes everything from its constructor, and code and tests
// that build their own never link the build settings or the keychain.
AutoEuroClient& AutoEuroClient::shared()
{
    // Requests go through the process's shared manager (its cookies and connections), which the app
    // never destroys.
    static auto* manager = new QNetworkAccessManager();
    static auto* client = new AutoEuroClient(std::make_unique<HttpSession>(*manager),
                                             QUrl(BuildSettings::autoEuroUrl()), KeychainStore::shared());
    return *client;
}
