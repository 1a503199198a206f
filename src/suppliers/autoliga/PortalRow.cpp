/*
 * Reads the portal's answer in steps that each give nothing when the JSON has an unexpected shape,
 * so callers decide what a refusal means. The path runs from document to groups, from a group to
 * its row objects, and from a row's members to plain text. Numbers, strings and booleans all pass
 * through the same text conversion, so a row's identity doesn't depend on which JSON type the
 * portal chose for a value. Identity keys and details are then built from the trimmed texts by one
 * length-prefixed join. The functions keep no state between calls.
 */
#include "suppliers/autoliga/PortalRow.h"

#include "model/TextNormalization.h"

#include <QJsonArray>
#include <QLocale>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>

namespace PortalRow {

std::optional<QJsonObject> groups(const QJsonDocument& document)
{
    // A null document, which is what a failed parse leaves, is not an object either and ends here.
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue data = document.object().value(QLatin1StringView("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue rows = data.toObject().value(QLatin1StringView("rows"));
    if (!rows.isObject())
        return std::nullopt;
    return rows.toObject();
}

std::optional<QList<QJsonObject>> groupRows(const QJsonValue& group)
{
    if (!group.isArray())
        return std::nullopt;
    const QJsonArray array = group.toArray();
    QList<QJsonObject> rows;
    rows.reserve(array.size());
    // One element of another type refuses the whole group, rows already collected included. An
    // empty list is accepted and gives an empty list of rows.
    for (const QJsonValue element : array) {
        if (!element.isObject())
            return std::nullopt;
        rows.append(element.toObject());
    }
    return rows;
}

QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    // The two orders differ beyond the basic plane: U+1F600 is stored as D83D DE00, so by UTF-16
    // units it comes before U+FFFD, by code points after it.
    std::sort(keys.begin(), keys.end(), TextNormalization::codePointLess);
    return keys;
}

namespace {

QString numberText(const QJsonValue& value)
{
    // Integers are taken out before any detour through double, which would round above 2^53:
    // 9007199254740993 would come out as 9007199254740992.
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return QString::number(value.toInteger());
    const double number = value.toDouble();
    // 2^63 is exact as a double; whole values below it print as integers, like 5 rather than 5.0.
    if (std::trunc(number) == number && std::fabs(number) < 9223372036854775808.0)
        return QString::number(qint64(number));
    // Plain notation without an exponent: 1e20 reads as its digits, 250.5 as 250.5.
    if (const std::optional<Decimal> decimal = Decimal::fromDouble(number))
        return decimal->toString();
    // Reached only when Decimal can't represent the number; the shortest form still reads back as
    // the same double.
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// QChar::isDigit would also accept the decimal digits of other scripts, which the parsers below
// must not take for numbers.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<QString> textValue(const QJsonValue& value)
{
    // An empty string is still a value here; only identityTextValue turns it into nothing. Null,
    // arrays and objects fall to the default with undefined.
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return std::nullopt;
    }
}

std::optional<QString> textValue(const QJsonObject& row, QStringView member)
{
    return textValue(row.value(member));
}

std::optional<QString> identityTextValue(const QJsonValue& value)
{
    std::optional<QString> text = textValue(value);
    if (!text)
        return std::nullopt;
    *text = std::move(*text).trimmed();
    if (text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> identityTextValue(const QJsonObject& row, QStringView member)
{
    return identityTextValue(row.value(member));
}

std::optional<qint64> parseInteger(QStringView text)
{
    // Index of the first digit: 1 after a sign, otherwise 0. The size check that follows refuses
    // both an empty text and a lone sign, so text[0] exists further down.
    const qsizetype digitsStart = !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    if (text.size() == digitsStart)
        return std::nullopt;
    // This check has to precede toLongLong, which by itself tolerates white space around the
    // number.
    if (!std::all_of(text.begin() + digitsStart, text.end(), isAsciiDigit))
        return std::nullopt;
    // toLongLong refuses a value out of range; the explicit "+" is ours to drop.
    bool ok = false;
    const qint64 value = text.mid(text[0] == u'+' ? 1 : 0).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<Decimal> parseLeadingDecimal(QStringView text)
{
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size && text[pos].isSpace())
        ++pos;
    const qsizetype start = pos;
    if (pos < size && (text[pos] == u'+' || text[pos] == u'-'))
        ++pos;
    // Counts digits on both sides of the point together, so ".5" and "5." pass the check below
    // while "-." and "abc" don't.
    qsizetype digits = 0;
    for (; pos < size && isAsciiDigit(text[pos]); ++pos)
        ++digits;
    if (pos < size && text[pos] == u'.') {
        ++pos;
        for (; pos < size && isAsciiDigit(text[pos]); ++pos)
            ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent counts only when digits follow it: "5e" is 5 with a trailing letter.
    if (pos < size && (text[pos] == u'e' || text[pos] == u'E')) {
        // Looks ahead without moving pos, so for "5e+" the slice still ends after the 5.
        qsizetype exponentEnd = pos + 1;
        if (exponentEnd < size && (text[exponentEnd] == u'+' || text[exponentEnd] == u'-'))
            ++exponentEnd;
        const qsizetype exponentDigitsStart = exponentEnd;
        while (exponentEnd < size && isAsciiDigit(text[exponentEnd]))
            ++exponentEnd;
        if (exponentEnd > exponentDigitsStart)
            pos = exponentEnd;
    }
    // The slice leaves out leading white space but keeps the sign: " -12.5e3 kg" hands over
    // "-12.5e3".
    return Decimal::fromString(text.sliced(start, pos - start));
}

namespace {

// The UTF-8 size of a text without encoding it; a surrogate left unpaired is counted by the encoder
// itself, which decides what it becomes.
qsizetype utf8Size(QStringView text)
{
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            size += 1;
        } else if (c < 0x800) {
            size += 2;
        } else if (!QChar::isSurrogate(c)) {
            size += 3;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A surrogate pair is one character of four bytes, so its low half is skipped.
            size += 4;
            ++i;
        } else {
            // The encoder measures the whole text again, so the count so far is dropped.
            return text.toUtf8().size();
        }
    }
    return size;
}

template<typename Parts> QString joinParts(const Parts& parts)
{
    qsizetype length = 0;
    // Four extra characters hold the colon and a count of up to three digits. This is only a
    // reservation; longer counts make the string grow.
    for (const QString& part : parts)
        length += part.size() + 4;
    QString joined;
    joined.reserve(length);
    for (const QString& part : parts) {
        // The count is in UTF-8 bytes, not in QString units: "é" is written as "2:é".
        joined += QString::number(utf8Size(part));
        joined += u':';
        joined += part;
    }
    return joined;
}

// The order of the values is part of the key, and the first one without an identity text ends the
// work with no key.
template<std::size_t count> std::optional<QString> keyOf(const std::array<QJsonValue, count>& values)
{
    std::array<QString, count> parts;
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<QString> part = identityTextValue(values[i]);
        if (!part)
            return std::nullopt;
        parts[i] = std::move(*part);
    }
    return joinParts(parts);
}

// Never fails: name "Filter", minQuantity 2 and two absent members give
// "6:Filter1:29:<missing>9:<missing>".
template<std::size_t count> QString detailsOf(const std::array<QJsonValue, count>& values)
{
    std::array<QString, count> parts;
    for (std::size_t i = 0; i < count; ++i)
        parts[i] = identityTextValue(values[i]).value_or(QStringLiteral("<missing>"));
    return joinParts(parts);
}

} // namespace

QString lengthPrefixedJoin(const QStringList& parts)
{
    return joinParts(parts);
}

std::optional<QString> identityKey(const QJsonObject& row)
{
    return keyOf(std::array{row.value(QLatin1StringView("hash")),
                            row.value(QLatin1StringView("providerName")),
                            row.value(QLatin1StringView("isWarehouse")),
                            row.value(QLatin1StringView("article")), row.value(QLatin1StringView("brand"))});
}

QString identityDetails(const QJsonObject& row)
{
    return detailsOf(std::array{
        row.value(QLatin1StringView("name")), row.value(QLatin1StringView("minQuantity")),
        row.value(QLatin1StringView("providerPriority")), row.value(QLatin1StringView("providerIsDealer"))});
}

// An absent member is stored as an undefined value, which the text functions read as nothing.
// minQuantity and minimumQuantity are separate members, and only the former enters the identity
// details.
Fields::Fields(const QJsonObject& row)
    : id(row.value(QLatin1StringView("id")))
    , article(row.value(QLatin1StringView("article")))
    , brand(row.value(QLatin1StringView("brand")))
    , name(row.value(QLatin1StringView("name")))
    , description(row.value(QLatin1StringView("description")))
    , price(row.value(QLatin1StringView("price")))
    , term(row.value(QLatin1StringView("term")))
    , amountNum(row.value(QLatin1StringView("amountNum")))
    , minimumQuantity(row.value(QLatin1StringView("minimumQuantity")))
    , cssRule(row.value(QLatin1StringView("cssRule")))
    , hash(row.value(QLatin1StringView("hash")))
    , providerName(row.value(QLatin1StringView("providerName")))
    , isWarehouse(row.value(QLatin1StringView("isWarehouse")))
    , minQuantity(row.value(QLatin1StringView("minQuantity")))
    , providerPriority(row.value(QLatin1StringView("providerPriority")))
    , providerIsDealer(row.value(QLatin1StringView("providerIsDealer")))
{}

// Must list the same members in the same order as the QJsonObject overload, or one row would get
// two different keys depending on how it was read.
std::optional<QString> identityKey(const Fields& row)
{
    return keyOf(std::array{row.hash, row.providerName, row.isWarehouse, row.article, row.brand});
}

QString identityDetails(const Fields& row)
{
    // The same order as in the QJsonObject overload matters here too, since the position alone
    // tells which member a part came from.
    return detailsOf(std::array{row.name, row.minQuantity, row.providerPriority, row.providerIsDealer});
}

} // namespace PortalRow
