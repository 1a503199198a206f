#pragma once

#include "model/KorvalaError.h"

#include <QJsonParseError>

// A portal body that the JSON reader refuses. The user reads that the answer could not be read; the
// reader's own (English) account of where and why is the detail.
class PortalJsonError : public KorvalaError {
public:
    explicit PortalJsonError(const QJsonParseError& parseError)
        : KorvalaError(QStringLiteral("ответ не удалось прочитать"),
                       QStringLiteral("The given data was not valid JSON (") + parseError.errorString() +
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
