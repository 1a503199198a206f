#pragma once

#include "suppliers/CredentialStore.h"

#include <QCoroTimer>
#include <QHash>
#include <QStringList>
#include <chrono>
#include <exception>
#include <optional>

// A credential store in memory for tests of logic that only needs some credentials. Like the keychain it
// answers asynchronously (after a turn of the event loop), and it can be made to fail.
class InMemoryCredentialStore : public CredentialStore {
public:
    void set(const QString& account, const QString& value) { m_values.insert(account, value); }
    void remove(const QString& account) { m_values.remove(account); }
    // Every later read fails with this error; a null pointer ends the failures.
    void failReadsWith(std::exception_ptr error) { m_failure = std::move(error); }
    [[nodiscard]] int readCount() const { return m_reads; }
    // Later saves under the account (every account when empty) fail with this error and store nothing; a
    // null pointer ends the failures.
    void failSavesWith(std::exception_ptr error, const QString& account = {})
    {
        m_saveFailure = std::move(error);
        m_failingAccount = account;
    }
    // Every account written, in order, including the writes that failed.
    [[nodiscard]] const QStringList& savedAccounts() const { return m_saved; }
    [[nodiscard]] std::optional<QString> value(const QString& account) const
    {
        if (!m_values.contains(account))
            return std::nullopt;
        return m_values.value(account);
    }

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
        m_saved.append(account);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (m_saveFailure && (m_failingAccount.isEmpty() || m_failingAccount == account))
            std::rethrow_exception(m_saveFailure);
        m_values.insert(account, value);
    }

private:
    QHash<QString, QString> m_values;
    std::exception_ptr m_failure;
    int m_reads = 0;
    std::exception_ptr m_saveFailure;
    QString m_failingAccount;
    QStringList m_saved;
};
