#pragma once

#include "model/KorvalaError.h"

#include <QString>

// Every failure of the Autopiter client and of the reading of its answers. Network failures
// (TransportError) and credential-store failures are not wrapped into it; they pass through as they are.
class AutopiterError : public KorvalaError {
public:
    enum class Kind {
        httpStatus,
        invalidSOAPResponse,
        missingCredentials,
        invalidHTTPResponse,
        authorizationRejected,
        missingAuthorizationCookie,
        // The login's cookie had expired by this device's clock when it came: the clock is wrong.
        expiredAuthorizationCookie,
        // The credentials were accepted, but until the search's deadline every session it won back was ended
        // by another login with the same account (another device, or the app beside the command line).
        sessionTaken,
    };

    [[nodiscard]] static AutopiterError httpStatus(int statusCode);
    [[nodiscard]] static AutopiterError invalidSOAPResponse(const QString& text);
    [[nodiscard]] static AutopiterError missingCredentials();
    [[nodiscard]] static AutopiterError invalidHTTPResponse();
    [[nodiscard]] static AutopiterError authorizationRejected();
    [[nodiscard]] static AutopiterError missingAuthorizationCookie();
    [[nodiscard]] static AutopiterError expiredAuthorizationCookie();
    [[nodiscard]] static AutopiterError sessionTaken();

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The status of httpStatus, 0 otherwise.
    [[nodiscard]] int statusCode() const { return m_statusCode; }
    // The text carried by invalidSOAPResponse (cut to supplierTextLimit), empty otherwise.
    [[nodiscard]] const QString& soapText() const { return m_soapText; }

private:
    AutopiterError(Kind kind, QString description, int statusCode = 0, QString soapText = {});

    Kind m_kind;
    int m_statusCode;
    QString m_soapText;
};
