#pragma once

#include "suppliers/CredentialStore.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// How the supplier clients read what they send: names and keys trimmed, passwords exactly as saved
// (spaces may belong to them). A store failure passes through as it is; each client turns "nothing
// usable" into its own error. The store must outlive the read.
namespace CredentialReading {

struct Login {
    QString user;
    QString password;
};

// The value trimmed; nothing when none is saved or it is blank.
[[nodiscard]] QCoro::Task<std::optional<QString>> trimmed(CredentialStore* store, QString account);
// The user trimmed and the password as saved; nothing when either is missing or empty.
[[nodiscard]] QCoro::Task<std::optional<Login>> login(CredentialStore* store, QString userAccount,
                                                      QString passwordAccount);

} // namespace CredentialReading
