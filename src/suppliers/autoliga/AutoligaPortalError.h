#pragma once

#include "model/KorvalaError.h"

// Failures of the Autoliga portal itself. Network failures (TransportError), credential-store failures
// and the JSON reader's error pass through as they are and never become one of these.
class AutoligaPortalError : public KorvalaError {
public:
    enum class Kind { http, missingCredentials, invalidResponse, invalidAddress };

    [[nodiscard]] static AutoligaPortalError http(int statusCode);
    [[nodiscard]] static AutoligaPortalError missingCredentials();
    [[nodiscard]] static AutoligaPortalError invalidResponse();
    [[nodiscard]] static AutoligaPortalError invalidAddress();

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The status of http, 0 otherwise.
    [[nodiscard]] int statusCode() const { return m_statusCode; }

private:
    AutoligaPortalError(Kind kind, QString description, int statusCode = 0);

    Kind m_kind;
    int m_statusCode;
};
