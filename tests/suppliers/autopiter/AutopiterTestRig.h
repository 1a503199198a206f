#pragma once

#include "model/SupplierTable.h"
#include "supplier-sim/AutopiterSimulator.h"
#include "suppliers/PersistentCookieJar.h"
#include "suppliers/autopiter/AutopiterClient.h"
#include "support/InMemoryCredentialStore.h"

#include <QTemporaryDir>
#include <chrono>
#include <memory>

// A loopback Autopiter and a client that talks to it with the simulator's demo credentials, through a
// session of its own whose cookie jar lives in a temporary directory. Members are destroyed client first,
// simulator last.
struct AutopiterTestRig {
    std::unique_ptr<QTemporaryDir> data;
    std::unique_ptr<AutopiterSimulator> simulator;
    std::unique_ptr<InMemoryCredentialStore> credentials;
    std::unique_ptr<AutopiterClient> client;

    [[nodiscard]] bool start(std::chrono::milliseconds idleTimeout, std::chrono::milliseconds totalTimeout)
    {
        data = std::make_unique<QTemporaryDir>();
        simulator = std::make_unique<AutopiterSimulator>();
        if (!data->isValid() || !simulator->listen())
            return false;
        credentials = std::make_unique<InMemoryCredentialStore>();
        credentials->set(CredentialAccounts::autopiterUserID(), AutopiterSimulator::demoUserID);
        credentials->set(CredentialAccounts::autopiterPassword(), AutopiterSimulator::demoPassword);
        connectClient(simulator->endpointUrl(), idleTimeout, totalTimeout);
        return true;
    }

    [[nodiscard]] QString jarPath() const
    {
        return data->filePath(QStringLiteral("cookies/autopiter.cookies"));
    }

    // A new client (and session) over the same jar file, as after a restart of the app.
    void connectClient(const QUrl& endpoint, std::chrono::milliseconds idleTimeout,
                       std::chrono::milliseconds totalTimeout)
    {
        client.reset();
        client = std::make_unique<AutopiterClient>(
            std::make_unique<HttpSession>(AutopiterClient::makeCookieJar(jarPath())), endpoint,
            AutopiterSimulator::defaultNamespace, *credentials, idleTimeout, totalTimeout);
    }

    void stop()
    {
        client.reset();
        credentials.reset();
        simulator.reset();
        data.reset();
    }
};
