#pragma once

#include "suppliers/CredentialStore.h"

#include <QCoroTimer>
#include <QHash>
#include <chrono>
#include <exception>

// A credential store in memory for tests of logic that only needs some credentials. Like the keychain it
// answers asynchronously (after a turn of the event loop), and it can be made to fail.
class InMemoryCredentialStore : public CredentialStore {
public:
    void set(const QString& account, const QString& value) { m_values.insert(account, value); }
    void remove(const QString& account) { m_values.remove(account); }
    // Every later read fails with this error; a null pointer ends the failures.
    void failReadsWith(std::exception_ptr error) { m_failure = std::move(error); }
    [[nodiscard]] int readCount() const { return m_reads; }

    QCoro::Task<std::optional<QString>> readString(QString account) override
    {
        ++m_reads;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (!m_values.contains(account))
            co_return std::nullopt;
        co_return m_values.value(account);
    }

    QCoro::Task<void> save(QString value, QString account) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        m_values.insert(account, value);
    }

private:
    QHash<QString, QString> m_values;
    std::exception_ptr m_failure;
    int m_reads = 0;
};
