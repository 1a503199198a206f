#pragma once

#include "model/KorvalaError.h"

#include <QNetworkReply>

// A failure of the HTTP transport itself (no connection, time-out, cancellation, TLS), with the text
// that Qt gives for it. Supplier clients pass it through unchanged.
class TransportError : public KorvalaError {
public:
    TransportError(QNetworkReply::NetworkError code, const QString& text)
        : KorvalaError(text)
        , m_code(code)
    {}

    [[nodiscard]] QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};
