#pragma once

#include "model/KorvalaError.h"
#include "suppliers/autoeuro/AutoEuroRecords.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reading the API's JSON answers into records: values in, values out, nothing else touched, so that it
// may run on any thread.
//
// The live service varies the type of nearly every value (numbers as strings, "null" as text, null for
// what it does not know), so the reading is lenient per value: a value that cannot be read is taken as
// absent and counted, an entry that lacks what it cannot do without is skipped and counted, and the rest
// of the answer is read. Only an answer that is not a JSON object, or whose DATA is not a list, fails as a
// whole, with an AutoEuroDecodingError naming where (the coding path, e.g. "DATA").
class AutoEuroDecodingError : public KorvalaError {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    // subject: the expected type's short name ("Double") for a type mismatch or a missing value, the key
    // for a missing key, empty for corrupted data.
    AutoEuroDecodingError(Kind kind, QString subject, QStringList codingPath, QString debugDescription);

    [[nodiscard]] static AutoEuroDecodingError
    typeMismatch(const QString& expectedType, const QStringList& codingPath, const QJsonValue& found);
    [[nodiscard]] static AutoEuroDecodingError
    typeMismatch(const QString& expectedType, const QStringList& codingPath, QString debugDescription);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // "typeMismatch Double", "valueNotFound String", "keyNotFound code", "dataCorrupted".
    [[nodiscard]] QString kindText() const;
    [[nodiscard]] const QStringList& codingPath() const { return m_codingPath; }
    [[nodiscard]] const QString& debugDescription() const { return m_debugDescription; }

private:
    Kind m_kind;
    QString m_subject;
    QStringList m_codingPath;
    QString m_debugDescription;
};

// One JSON object of an answer. Keys are read exactly as the API spells them; a missing key and a null
// value both count as absent; keys not asked for are ignored. A value of a type that cannot be read is
// absent too, and counted in the counts it was given.
class AutoEuroObjectReader {
public:
    AutoEuroObjectReader(QJsonObject object, AutoEuroReadCounts& counts);

    // A text; a number or a boolean is taken as its text. Kept as it is, even when empty.
    [[nodiscard]] std::optional<QString> text(QLatin1StringView key) const;

    // T reads itself with a static T::read(const QJsonValue&) giving an optional. An empty string and the
    // text "null" in any letter case mean no value, as the service writes them where a value is missing.
    template<typename T> [[nodiscard]] std::optional<T> lenient(QLatin1StringView key) const
    {
        const QJsonValue value = m_object.value(key);
        if (isAbsent(value))
            return std::nullopt;
        std::optional<T> read = T::read(value);
        if (!read)
            ++m_counts.oddValues;
        return read;
    }

    // Whether a value stands for no value: missing, null, an empty string or "null".
    [[nodiscard]] static bool isAbsent(const QJsonValue& value);

private:
    QJsonObject m_object;
    AutoEuroReadCounts& m_counts;
};

namespace AutoEuroReader {

// The elements of a JSON array that read as T (T::read(const AutoEuroObjectReader&) giving an optional);
// the others are skipped and counted. An empty object stands for an empty list, as the service sends
// it for "nothing"; anything else that is not an array fails the answer.
template<typename T>
[[nodiscard]] QList<T> readList(const QJsonValue& value, const QStringList& codingPath,
                                AutoEuroReadCounts& counts)
{
    if (value.isObject() && value.toObject().isEmpty())
        return {};
    if (!value.isArray())
        throw AutoEuroDecodingError::typeMismatch(QStringLiteral("Array<Any>"), codingPath, value);
    const QJsonArray array = value.toArray();
    QList<T> list;
    list.reserve(array.size());
    for (const QJsonValue element : array) {
        std::optional<T> read;
        if (element.isObject())
            read = T::read(AutoEuroObjectReader(element.toObject(), counts));
        if (read)
            list.append(std::move(*read));
        else
            ++counts.skippedEntries;
    }
    return list;
}

// The top-level object of a body; throws AutoEuroDecodingError when the body is not JSON or not an object.
[[nodiscard]] QJsonObject parseTopLevel(const QByteArray& body);

// The service's own failure, "ERROR": {"code": N, "message": "…"}, when the answer carries one. A
// message alone (a string) counts as well; null, false, an empty object or an empty text is no failure.
[[nodiscard]] std::optional<AutoEuroServiceError> serviceError(const QJsonObject& top);

// META of the answer; a META that is not an object is taken as absent and counted.
[[nodiscard]] std::optional<AutoEuroMeta> meta(const QJsonObject& top, AutoEuroReadCounts& counts);

} // namespace AutoEuroReader

// The top level of every answer: {"META": {...}, "ERROR": {...}, "DATA": [records]}, each optional.
template<typename Payload> struct AutoEuroEnvelope {
    std::optional<AutoEuroMeta> meta;          // "META"
    std::optional<AutoEuroServiceError> error; // "ERROR"
    std::optional<QList<Payload>> data;        // "DATA"
    // What of DATA could not be read and was left out.
    AutoEuroReadCounts counts;

    // Throws AutoEuroDecodingError when DATA is there but is not a list.
    [[nodiscard]] static AutoEuroEnvelope read(const QJsonObject& top)
    {
        AutoEuroEnvelope envelope;
        envelope.meta = AutoEuroReader::meta(top, envelope.counts);
        envelope.error = AutoEuroReader::serviceError(top);
        const QJsonValue data = top.value(QLatin1StringView("DATA"));
        if (!data.isUndefined() && !data.isNull())
            envelope.data =
                AutoEuroReader::readList<Payload>(data, {QStringLiteral("DATA")}, envelope.counts);
        return envelope;
    }

    friend bool operator==(const AutoEuroEnvelope&, const AutoEuroEnvelope&) = default;
};

namespace AutoEuroReader {

// A whole response body as the envelope of Payload records; throws AutoEuroDecodingError.
template<typename Payload> [[nodiscard]] AutoEuroEnvelope<Payload> parseEnvelope(const QByteArray& body)
{
    return AutoEuroEnvelope<Payload>::read(parseTopLevel(body));
}

} // namespace AutoEuroReader
