/*
 * Turns a response body into the META and DATA parts of an answer. fromJson parses the bytes and
 * hands the top-level value to decode with an empty coding path, from which the paths in later
 * errors grow.
 */
#pragma once

#include "suppliers/autoeuro/AutoEuroDecoding.h"
#include "suppliers/autoeuro/AutoEuroRecords.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QList>
#include <optional>

// The top level of every answer: {"META": {...}, "DATA": [records]}, both optional.
template<typename Payload> struct AutoEuroEnvelope {
    std::optional<AutoEuroMeta> meta;   // "META"
    std::optional<QList<Payload>> data; // "DATA"

    [[nodiscard]] static AutoEuroEnvelope decode(const QJsonValue& json, const QStringList& codingPath)
    {
        // Throws if the value is not an object, before either member is looked up.
        const AutoEuroObjectReader read(json, codingPath);
        AutoEuroEnvelope envelope;
        envelope.meta = read.optional<AutoEuroMeta>(QLatin1StringView("META"));
        envelope.data = read.optionalList<Payload>(QLatin1StringView("DATA"));
        return envelope;
    }

    // Reads a whole response body; throws AutoEuroDecodingError.
    [[nodiscard]] static AutoEuroEnvelope fromJson(const QByteArray& body)
    {
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        // A syntax error concerns the text as a whole, so the coding path stays empty and the
        // parser's offset tells the position instead.
        if (parseError.error != QJsonParseError::NoError) {
            throw AutoEuroDecodingError(AutoEuroDecodingError::Kind::dataCorrupted, QString(), {},
                                        QStringLiteral("The given data was not valid JSON (") +
                                            parseError.errorString() + QStringLiteral(" at offset ") +
                                            QString::number(parseError.offset) + QStringLiteral(")."));
        }
        // An array is passed on as an array so that decode refuses it. Calling object() on it
        // would give an empty object, which would pass as an answer without META and DATA.
        const QJsonValue top =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        return decode(top, {});
    }

    friend bool operator==(const AutoEuroEnvelope&, const AutoEuroEnvelope&) = default;
};
