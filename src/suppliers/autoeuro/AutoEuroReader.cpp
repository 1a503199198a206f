/*
 * Turns a response body into a JSON object and picks its ERROR and META parts out, with the error
 * type that says where reading failed. A body that is not a JSON object throws, whereas a single
 * unreadable value is taken as absent and raises a counter. That counter belongs to the caller and
 * is shared by reference with the object readers made for one answer, so it must outlive them.
 */
#include "suppliers/autoeuro/AutoEuroReader.h"

namespace {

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
    // An undefined value, which is how Qt reports a missing key, leaves the switch and is
    // described as "nothing".
    return QStringLiteral("nothing");
}

QString composedDescription(const QString& kindText, const QStringList& codingPath,
                            const QString& debugDescription)
{
    // When DATA is a string this gives "JSON typeMismatch Array<Any>, path: DATA, Expected to
    // decode Array<Any> but found a string instead."
    return QStringLiteral("JSON ") + kindText + QStringLiteral(", path: ") + codingPath.join(u'.') +
           QStringLiteral(", ") + debugDescription;
}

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
    // Corrupted data has no type or key to name, so the subject is left out.
    return QStringLiteral("dataCorrupted");
}

} // namespace

// The base class is initialised before the members, so the message is composed while the arguments
// are still whole; the moves come afterwards.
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
    // The third argument is a text here, which selects the overload below instead of calling this
    // one again.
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

// The counts are held by reference, which is why the const reading methods can still raise them.
AutoEuroObjectReader::AutoEuroObjectReader(QJsonObject object, AutoEuroReadCounts& counts)
    : m_object(std::move(object))
    , m_counts(counts)
{}

std::optional<QString> AutoEuroObjectReader::text(QLatin1StringView key) const
{
    // The absence test is narrower than isAbsent: an empty string or the word "null" is returned
    // as text here, while lenient treats both as no value.
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isString())
        return value.toString();
    std::optional<FlexibleString> read = FlexibleString::read(value);
    if (!read) {
        ++m_counts.oddValues;
        return std::nullopt;
    }
    return std::move(read->value);
}

bool AutoEuroObjectReader::isAbsent(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    // Long texts are never "null" with spaces around: most values are read without a trimmed copy.
    const QString text = value.toString();
    // The limit applies before trimming: " NULL " has 6 characters, is trimmed and counts as
    // absent, while a text of 17 characters is a value whatever it holds.
    if (text.size() > 16)
        return false;
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed.compare(u"null", Qt::CaseInsensitive) == 0;
}

namespace AutoEuroReader {

QJsonObject parseTopLevel(const QByteArray& body)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // An empty body ends here as well, because the parser reports an error for it.
    if (parseError.error != QJsonParseError::NoError) {
        throw AutoEuroDecodingError(AutoEuroDecodingError::Kind::dataCorrupted, QString(), {},
                                    QStringLiteral("The given data was not valid JSON (") +
                                        parseError.errorString() + QStringLiteral(" at offset ") +
                                        QString::number(parseError.offset) + QStringLiteral(")."));
    }
    // A document parsed without error is either an object or an array, so this is the array case:
    // a body of [1] is reported as "found an array", with an empty path.
    if (!document.isObject()) {
        throw AutoEuroDecodingError::typeMismatch(QStringLiteral("Dictionary<String, Any>"), {},
                                                  QJsonValue(document.array()));
    }
    return document.object();
}

std::optional<AutoEuroServiceError> serviceError(const QJsonObject& top)
{
    const QJsonValue error = top.value(QLatin1StringView("ERROR"));
    // A text such as "limit " gives a failure with the message "limit" and no code; a blank one is
    // no failure.
    if (error.isString()) {
        if (error.toString().trimmed().isEmpty())
            return std::nullopt;
        return AutoEuroServiceError{std::nullopt, error.toString().trimmed()};
    }
    if (!error.isObject() || error.toObject().isEmpty())
        return std::nullopt;
    // Unreadable fields inside ERROR go to a throwaway counter, so they do not show up among the
    // answer's own counts.
    AutoEuroReadCounts ignored;
    const AutoEuroObjectReader read(error.toObject(), ignored);
    AutoEuroServiceError result;
    // A code that is missing, "null" or unreadable stays unset, and the failure is still reported.
    // Even an object with neither code nor message counts as one, with an empty message.
    if (const std::optional<FlexibleInt> code = read.lenient<FlexibleInt>(QLatin1StringView("code")))
        result.code = code->value;
    result.message = read.text(QLatin1StringView("message")).value_or(QString()).trimmed();
    return result;
}

std::optional<AutoEuroMeta> meta(const QJsonObject& top, AutoEuroReadCounts& counts)
{
    const QJsonValue value = top.value(QLatin1StringView("META"));
    // A missing or null META is a normal answer and is not counted, unlike one of the wrong type
    // below.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject()) {
        ++counts.oddValues;
        return std::nullopt;
    }
    return AutoEuroMeta::read(AutoEuroObjectReader(value.toObject(), counts));
}

} // namespace AutoEuroReader
