#pragma once

#include "model/KorvalaError.h"

#include <QJsonParseError>

// A portal body that the JSON reader refuses. It carries the reader's own account of the failure, which
// the search shows as it is, like a transport error.
class PortalJsonError : public KorvalaError {
public:
    explicit PortalJsonError(const QJsonParseError& parseError)
        : KorvalaError(QStringLiteral("The given data was not valid JSON (") + parseError.errorString() +
                       QStringLiteral(" at offset ") + QString::number(parseError.offset) +
                       QStringLiteral(")."))
        , m_error(parseError.error)
        , m_offset(parseError.offset)
    {}

    [[nodiscard]] QJsonParseError::ParseError error() const { return m_error; }
    [[nodiscard]] int offset() const { return m_offset; }

private:
    QJsonParseError::ParseError m_error;
    int m_offset;
};
