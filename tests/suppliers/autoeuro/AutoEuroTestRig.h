#pragma once

#include "model/SupplierTable.h"
#include "supplier-sim/AutoEuroSimulator.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "support/InMemoryCredentialStore.h"

#include <chrono>
#include <memory>

// A loopback AutoEuro and a client that talks to it with the simulator's demo key, through a session
// of its own. Members are destroyed client first, simulator last.
struct AutoEuroTestRig {
    std::unique_ptr<AutoEuroSimulator> simulator;
    std::unique_ptr<InMemoryCredentialStore> credentials;
    std::unique_ptr<AutoEuroClient> client;

    [[nodiscard]] bool start(std::chrono::milliseconds timeout)
    {
        simulator = std::make_unique<AutoEuroSimulator>();
        if (!simulator->listen())
            return false;
        credentials = std::make_unique<InMemoryCredentialStore>();
        credentials->set(CredentialAccounts::autoEuroAPIKey(), AutoEuroSimulator::demoKey);
        connectClient(simulator->baseUrl(), timeout);
        return true;
    }

    void connectClient(const QUrl& baseURL, std::chrono::milliseconds timeout)
    {
        client =
            std::make_unique<AutoEuroClient>(std::make_unique<HttpSession>(), baseURL, *credentials, timeout);
    }

    void stop()
    {
        client.reset();
        credentials.reset();
        simulator.reset();
    }
};
