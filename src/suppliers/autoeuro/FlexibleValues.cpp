#include "suppliers/autoeuro/FlexibleValues.h"

#include "model/TextNormalization.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// The JSON reader keeps integers exactly in 64 bits; a number it cannot give as qint64 is a double.
std::optional<qint64> exactInteger(const QJsonValue& json)
{
    // toInteger answers its default for a number that is not a whole qint64, so two different defaults
    // agree only when the number is one.
    const qint64 value = json.toInteger(0);
    if (value != json.toInteger(1))
        return std::nullopt;
    return value;
}

std::optional<qint64> truncated(double value)
{
    // 2^63 is exactly representable; every double below it in magnitude truncates into qint64.
    constexpr double limit = 9223372036854775808.0;
    const double whole = std::trunc(value);
    if (!(whole >= -limit && whole < limit))
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> parseInteger(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const std::string ascii = text.toStdString();
    const char* first = ascii.data() + (ascii.front() == '+' ? 1 : 0);
    qint64 value = 0;
    const auto [end, error] = std::from_chars(first, ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

std::optional<double> parseCommaDouble(const QString& trimmed)
{
    QString text = trimmed;
    text.replace(u',', u'.');
    return TextNormalization::parseCDouble(text);
}

} // namespace

std::optional<FlexibleString> FlexibleString::read(const QJsonValue& json)
{
    if (json.isString())
        return FlexibleString{json.toString()};
    if (json.isDouble()) {
        if (const auto integer = exactInteger(json))
            return FlexibleString{QString::number(*integer)};
        return FlexibleString{TextNormalization::shortestDoubleText(json.toDouble())};
    }
    if (json.isBool())
        return FlexibleString{json.toBool() ? QStringLiteral("true") : QStringLiteral("false")};
    return std::nullopt;
}

std::optional<FlexibleInt> FlexibleInt::read(const QJsonValue& json)
{
    if (json.isDouble()) {
        if (const auto integer = exactInteger(json))
            return FlexibleInt{*integer};
        if (const auto whole = truncated(json.toDouble()))
            return FlexibleInt{*whole};
        return std::nullopt;
    }
    if (!json.isString())
        return std::nullopt;
    const QString text = json.toString().trimmed();
    if (const auto integer = parseInteger(text))
        return FlexibleInt{*integer};
    if (const auto number = parseCommaDouble(text)) {
        if (const auto whole = truncated(*number))
            return FlexibleInt{*whole};
    }
    return std::nullopt;
}

std::optional<FlexibleDouble> FlexibleDouble::read(const QJsonValue& json)
{
    if (json.isDouble())
        return FlexibleDouble{json.toDouble()};
    if (!json.isString())
        return std::nullopt;
    if (const auto number = parseCommaDouble(json.toString().trimmed()))
        return FlexibleDouble{*number};
    return std::nullopt;
}

QString FlexibleDouble::decimalText() const
{
    return TextNormalization::shortestDoubleText(value);
}
