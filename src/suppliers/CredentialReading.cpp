/*
 * Reads saved credentials through the store and folds missing or unusable values into one empty
 * result.
 */
#include "suppliers/CredentialReading.h"

namespace CredentialReading {

QCoro::Task<std::optional<QString>> trimmed(CredentialStore* store, QString account)
{
    const std::optional<QString> stored = co_await store->readString(std::move(account));
    const QString value = stored.value_or(QString()).trimmed();
    if (value.isEmpty())
        co_return std::nullopt;
    co_return value;
}

QCoro::Task<std::optional<Login>> login(CredentialStore* store, QString userAccount, QString passwordAccount)
{
    const std::optional<QString> storedUser = co_await store->readString(std::move(userAccount));
    // The second read starts only after the first ends, and runs even when no user was found.
    const std::optional<QString> storedPassword = co_await store->readString(std::move(passwordAccount));
    Login read{storedUser.value_or(QString()).trimmed(), storedPassword.value_or(QString())};
    // A password of spaces alone passes, since only the user was trimmed.
    if (read.user.isEmpty() || read.password.isEmpty())
        co_return std::nullopt;
    co_return read;
}

} // namespace CredentialReading
