/*
 * Reads string members out of JSON objects and builds the error texts for answers that cannot be
 * read. An AutoEuroObjectReader holds one object and its coding path, and its readers add the key
 * to that path when a value is unusable. The helpers below compose the message from the kind, the
 * path and the detail.
 */
#include "suppliers/autoeuro/AutoEuroReader.h"

namespace {

// Supplies the last part of a mismatch text, as in "Expected to decode String but found a number
// instead."
QString describeFound(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("a null value");
    case QJsonValue::Bool:
        return QStringLiteral("a bool");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("a dictionary");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

QString composedDescription(const QString& kindText, const QStringList& codingPath,
                            const QString& debugDescription)
{
    // The path DATA, Index 3, price with the kind text "typeMismatch Double" starts the message as
    // "JSON typeMismatch Double, path: DATA.Index 3.price, ". At the top level the path part is
    // blank.
    return QStringLiteral("JSON ") + kindText + QStringLiteral(", path: ") + codingPath.join(u'.') +
           QStringLiteral(", ") + debugDescription;
}

// A free function, so the constructor can use it for the base class before the members exist;
// kindText() gives the same text later. The subject is ignored for corrupted data.
QString kindTextOf(AutoEuroDecodingError::Kind kind, const QString& subject)
{
    switch (kind) {
    case AutoEuroDecodingError::Kind::typeMismatch:
        return QStringLiteral("typeMismatch ") + subject;
    case AutoEuroDecodingError::Kind::valueNotFound:
        return QStringLiteral("valueNotFound ") + subject;
    case AutoEuroDecodingError::Kind::keyNotFound:
        return QStringLiteral("keyNotFound ") + subject;
    case AutoEuroDecodingError::Kind::dataCorrupted:
        break;
    }
    return QStringLiteral("dataCorrupted");
}

} // namespace

// The base class is initialized first, so the description is composed while the arguments are
// still intact; they are moved into the members afterwards.
AutoEuroDecodingError::AutoEuroDecodingError(Kind kind, QString subject, QStringList codingPath,
                                             QString debugDescription)
    : KorvalaError(composedDescription(kindTextOf(kind, subject), codingPath, debugDescription))
    , m_kind(kind)
    , m_subject(std::move(subject))
    , m_codingPath(std::move(codingPath))
    , m_debugDescription(std::move(debugDescription))
{}

AutoEuroDecodingError AutoEuroDecodingError::typeMismatch(const QString& expectedType,
                                                          const QStringList& codingPath,
                                                          const QJsonValue& found)
{
    // The composed text is a QString and so selects the overload below, not this one again.
    return typeMismatch(expectedType, codingPath,
                        QStringLiteral("Expected to decode ") + expectedType + QStringLiteral(" but found ") +
                            describeFound(found) + QStringLiteral(" instead."));
}

AutoEuroDecodingError AutoEuroDecodingError::typeMismatch(const QString& expectedType,
                                                          const QStringList& codingPath,
                                                          QString debugDescription)
{
    return {Kind::typeMismatch, expectedType, codingPath, std::move(debugDescription)};
}

QString AutoEuroDecodingError::kindText() const
{
    return kindTextOf(m_kind, m_subject);
}

AutoEuroObjectReader::AutoEuroObjectReader(const QJsonValue& value, QStringList codingPath)
    : m_object(value.toObject())
    , m_codingPath(std::move(codingPath))
{
    // toObject() gives an empty object for any other type, so without this check a wrong value
    // would look like an object with no members. The error uses the member path because the
    // parameter has been moved from.
    if (!value.isObject())
        throw AutoEuroDecodingError::typeMismatch(QStringLiteral("Dictionary<String, Any>"), m_codingPath,
                                                  value);
}

QString AutoEuroObjectReader::requiredString(QLatin1StringView key) const
{
    // A missing key gives Undefined, which is distinct from a JSON null, so the two can be
    // reported differently. If "code" is missing from record 3, the path ends at "DATA.Index 3"
    // and the key is the subject; if it is null, the path is "DATA.Index 3.code".
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined()) {
        throw AutoEuroDecodingError(AutoEuroDecodingError::Kind::keyNotFound, key, m_codingPath,
                                    QStringLiteral("No value associated with key \"") + key +
                                        QStringLiteral("\"."));
    }
    if (value.isNull()) {
        throw AutoEuroDecodingError(AutoEuroDecodingError::Kind::valueNotFound, QStringLiteral("String"),
                                    pathTo(key),
                                    QStringLiteral("Expected String value but found null instead."));
    }
    if (!value.isString())
        throw AutoEuroDecodingError::typeMismatch(QStringLiteral("String"), pathTo(key), value);
    // An empty string is a valid value here and is returned as it is.
    return value.toString();
}

std::optional<QString> AutoEuroObjectReader::optionalString(QLatin1StringView key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Optional covers absence, not a wrong type: a number in place of the string still throws.
    if (!value.isString())
        throw AutoEuroDecodingError::typeMismatch(QStringLiteral("String"), pathTo(key), value);
    return value.toString();
}
