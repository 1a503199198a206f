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
    // How long each call of the client keeps winning back a session other logins take; set before start.
    std::chrono::milliseconds sessionRetryWindow = AutopiterClient::defaultSessionRetryWindow;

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
        client = otherProcessClient(endpoint, idleTimeout, totalTimeout);
    }

    // Another client over the same jar file, beside the rig's: what a second process on the same profile
    // (the command line beside the app) has.
    [[nodiscard]] std::unique_ptr<AutopiterClient> otherProcessClient(const QUrl& endpoint,
                                                                      std::chrono::milliseconds idleTimeout,
                                                                      std::chrono::milliseconds totalTimeout)
    {
        return std::make_unique<AutopiterClient>(
            std::make_unique<HttpSession>(AutopiterClient::makeCookieJar(jarPath())), endpoint,
            AutopiterSimulator::defaultNamespace, *credentials, idleTimeout, totalTimeout,
            sessionRetryWindow);
    }

    void stop()
    {
        client.reset();
        credentials.reset();
        simulator.reset();
        data.reset();
    }
};
