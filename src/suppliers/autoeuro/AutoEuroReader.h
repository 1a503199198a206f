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
#include <concepts>
#include <optional>

// Reading the API's JSON answers into records: values in, values out, nothing else touched, so that it
// may run on any thread. Every failure names where in the answer it happened (the coding path, e.g.
// "DATA.Index 3.price"), because one unreadable value fails the whole answer and the user sees that text.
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

// One JSON object of an answer, with the coding path that leads to it. Keys are read exactly as the API
// spells them; a missing key and a null value both count as absent; keys not asked for are ignored.
class AutoEuroObjectReader {
public:
    // Throws a type mismatch when the value is not an object.
    AutoEuroObjectReader(const QJsonValue& value, QStringList codingPath);

    [[nodiscard]] QString requiredString(QLatin1StringView key) const;
    [[nodiscard]] std::optional<QString> optionalString(QLatin1StringView key) const;

    // T reads itself with a static T::decode(const QJsonValue&, const QStringList& codingPath). A T that
    // also has a static T::read(const QJsonValue&) giving an optional is tried with it first, so the
    // coding path is built only for the error (building it for every value took a quarter of the time
    // to read an answer of items).
    template<typename T> [[nodiscard]] std::optional<T> optional(QLatin1StringView key) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if constexpr (requires { { T::read(value) } -> std::same_as<std::optional<T>>; }) {
            if (std::optional<T> read = T::read(value))
                return read;
        }
        return T::decode(value, pathTo(key));
    }

    template<typename T> [[nodiscard]] std::optional<QList<T>> optionalList(QLatin1StringView key) const;

private:
    [[nodiscard]] QStringList pathTo(QLatin1StringView key) const { return m_codingPath + QStringList{key}; }

    QJsonObject m_object;
    QStringList m_codingPath;
};

namespace AutoEuroReader {

// The name the reader gives an array position in a coding path.
[[nodiscard]] inline QString indexKey(qsizetype index)
{
    return QStringLiteral("Index ") + QString::number(index);
}

// A JSON array whose elements all read as T; the first element that does not read fails the list.
template<typename T> [[nodiscard]] QList<T> decodeList(const QJsonValue& value, const QStringList& codingPath)
{
    if (!value.isArray())
        throw AutoEuroDecodingError::typeMismatch(QStringLiteral("Array<Any>"), codingPath, value);
    const QJsonArray array = value.toArray();
    QList<T> list;
    list.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        list.append(T::decode(array.at(i), codingPath + QStringList{indexKey(i)}));
    return list;
}

} // namespace AutoEuroReader

template<typename T> std::optional<QList<T>> AutoEuroObjectReader::optionalList(QLatin1StringView key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return AutoEuroReader::decodeList<T>(value, pathTo(key));
}

// The top level of every answer: {"META": {...}, "DATA": [records]}, both optional.
template<typename Payload> struct AutoEuroEnvelope {
    std::optional<AutoEuroMeta> meta;   // "META"
    std::optional<QList<Payload>> data; // "DATA"

    [[nodiscard]] static AutoEuroEnvelope decode(const QJsonValue& json, const QStringList& codingPath)
    {
        const AutoEuroObjectReader read(json, codingPath);
        AutoEuroEnvelope envelope;
        envelope.meta = read.optional<AutoEuroMeta>(QLatin1StringView("META"));
        envelope.data = read.optionalList<Payload>(QLatin1StringView("DATA"));
        return envelope;
    }

    friend bool operator==(const AutoEuroEnvelope&, const AutoEuroEnvelope&) = default;
};

namespace AutoEuroReader {

// A whole response body as the envelope of Payload records; throws AutoEuroDecodingError.
template<typename Payload> [[nodiscard]] AutoEuroEnvelope<Payload> parseEnvelope(const QByteArray& body)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw AutoEuroDecodingError(AutoEuroDecodingError::Kind::dataCorrupted, QString(), {},
                                    QStringLiteral("The given data was not valid JSON (") +
                                        parseError.errorString() + QStringLiteral(" at offset ") +
                                        QString::number(parseError.offset) + QStringLiteral(")."));
    }
    const QJsonValue top = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    return AutoEuroEnvelope<Payload>::decode(top, {});
}

} // namespace AutoEuroReader
