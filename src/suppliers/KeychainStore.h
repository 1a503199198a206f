#pragma once

#include "model/KorvalaError.h"
#include "suppliers/CredentialStore.h"

#include <QString>

// Supplier credentials in the platform's secure store (Keychain, Android Keystore, Secret Service,
// Credential Manager) through qtkeychain: one text item per account, under the application's identifier
// as the service. The store's jobs are asynchronous, so both operations are coroutines. qtkeychain's
// plain-text fallback stays off: a machine without a secure store reports an error instead.
class KeychainStore : public CredentialStore {
public:
    // A failed store operation; status is the store's result code (0 when the item came back unreadable).
    // A store that cannot be reached or is locked is said so in Russian, naming the platform's store:
    // the backends' own words for it ("Could not connect: No such file or directory") read like a
    // network failure. Every other failure keeps the backend's text.
    class KeychainError : public KorvalaError {
    public:
        KeychainError(int status, const QString& backendMessage);
        [[nodiscard]] int status() const { return m_status; }

    private:
        int m_status;
    };

    explicit KeychainStore(QString service);

    // The store of the application, under the bundle identifier of the build settings.
    [[nodiscard]] static KeychainStore& shared();

    [[nodiscard]] const QString& service() const { return m_service; }

    // What the secure store is called where the app runs ("Keychain" on the phone, "Secret Service" on
    // Linux), and the same with the device it lives on ("Keychain iPhone").
    [[nodiscard]] static QString platformStoreName();
    [[nodiscard]] static QString platformDeviceStoreName();

    QCoro::Task<std::optional<QString>> readString(QString account) override;
    // Replaces the item in one write, so a write that fails leaves the old value in place. An empty text
    // is stored as an empty item, not removed.
    QCoro::Task<void> save(QString value, QString account) override;

private:
    QString m_service;
};
