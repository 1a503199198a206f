#include "suppliers/BuildSettings.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/autoeuro/AutoEuroClient.h"

#include <QNetworkAccessManager>

// Apart from the client so that code and tests using their own credential store never link the keychain.
AutoEuroClient& AutoEuroClient::shared()
{
    // Requests go through the process's shared manager (its cookies and connections), which the app
    // never destroys.
    static auto* manager = new QNetworkAccessManager();
    static auto* client = new AutoEuroClient(std::make_unique<HttpSession>(*manager),
                                             QUrl(BuildSettings::autoEuroUrl()), KeychainStore::shared());
    return *client;
}
