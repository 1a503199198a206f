#include "suppliers/autoeuro/FlexibleValues.h"

#include "model/TextNormalization.h"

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
    // 5 answers 5 both times and passes; 2.5 answers 0, then 1, and is refused. One call would not
    // do, since a real 0 looks just like the default.
    if (value != json.toInteger(1))
        return std::nullopt;
    return value;
}

std::optional<qint64> truncated(double value)
{
    // 2^63 is exactly representable; every double below it in magnitude truncates into qint64.
    constexpr double limit = 9223372036854775808.0;
    const double whole = std::trunc(value);
    // The lower bound is included because -2^63 fits qint64, the upper one excluded because 2^63
    // does not. Written as a negation so that NaN, for which both comparisons are false, is
    // refused too; casting such values would be undefined behaviour.
    if (!(whole >= -limit && whole < limit))
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> parseInteger(QStringView text)
{
    // An optional sign and ASCII digits, checked by hand: the live service sends most of its integers as
    // strings, and a regular expression per value took a quarter of the instructions spent reading an
    // answer's records (callgrind, 261 offers of the simulator's live shapes: 12.2 million, now 9.3).
    const qsizetype digitsFrom = !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    if (digitsFrom == text.size())
        return std::nullopt;
    std::string ascii;
    ascii.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i >= digitsFrom && (c < u'0' || c > u'9'))
            return std::nullopt;
        ascii.push_back(char(c));
    }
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
        // Keeps every digit: 9007199254740993 would come out as 9007199254740992 by way of double.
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
        // Reached by fractions and by numbers beyond qint64: 12.9 gives 12, while 1e19 is refused.
        if (const auto whole = truncated(json.toDouble()))
            return FlexibleInt{*whole};
        return std::nullopt;
    }
    if (!json.isString())
        return std::nullopt;
    const QString text = json.toString().trimmed();
    if (const auto integer = parseInteger(text))
        return FlexibleInt{*integer};
    // Text such as "12,9" fails the digit pattern, is read here as 12.9 and gives 12. Digits that
    // overflowed above come here as well, and truncated() refuses "9223372036854775808" again.
    if (const auto number = parseCommaDouble(text)) {
        if (const auto whole = truncated(*number))
            return FlexibleInt{*whole};
    }
    return std::nullopt;
}

std::optional<FlexibleDouble> FlexibleDouble::read(const QJsonValue& json)
{
    // Integers are converted too, so beyond 2^53 in magnitude they may be rounded to the nearest
    // double.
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
