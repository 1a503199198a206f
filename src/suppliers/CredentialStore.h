#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Where supplier credentials live. The application uses KeychainStore (the platform's secure store);
// logic that only needs some credentials can be given another implementation.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // Nothing when no value was ever saved for the account; an empty saved text reads as empty text.
    virtual QCoro::Task<std::optional<QString>> readString(QString account) = 0;
    virtual QCoro::Task<void> save(QString value, QString account) = 0;
};
