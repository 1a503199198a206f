#include "suppliers/autoliga/PortalRow.h"

#include <QJsonArray>
#include <QLocale>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace PortalRow {

std::optional<QJsonObject> groups(const QJsonDocument& document)
{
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
    for (const QJsonValue element : array) {
        if (!element.isObject())
            return std::nullopt;
        rows.append(element.toObject());
    }
    return rows;
}

bool codePointLess(const QString& a, const QString& b)
{
    // UTF-16 order would put characters beyond the basic plane before those from U+E000 on.
    return a.toUcs4() < b.toUcs4();
}

QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end(), codePointLess);
    return keys;
}

namespace {

QString numberText(const QJsonValue& value)
{
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return QString::number(value.toInteger());
    const double number = value.toDouble();
    // 2^63 is exact as a double; whole values below it print as integers, like 5 rather than 5.0.
    if (std::trunc(number) == number && std::fabs(number) < 9223372036854775808.0)
        return QString::number(qint64(number));
    // Plain notation without an exponent: 1e20 reads as its digits, 250.5 as 250.5.
    if (const std::optional<Decimal> decimal = Decimal::fromDouble(number))
        return decimal->toString();
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<QString> textValue(const QJsonObject& row, QStringView member)
{
    const QJsonValue value = row.value(member);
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

std::optional<QString> identityTextValue(const QJsonObject& row, QStringView member)
{
    std::optional<QString> text = textValue(row, member);
    if (!text)
        return std::nullopt;
    *text = text->trimmed();
    if (text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<qint64> parseInteger(QStringView text)
{
    const qsizetype digitsStart = !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    if (text.size() == digitsStart)
        return std::nullopt;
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
        qsizetype exponentEnd = pos + 1;
        if (exponentEnd < size && (text[exponentEnd] == u'+' || text[exponentEnd] == u'-'))
            ++exponentEnd;
        const qsizetype exponentDigitsStart = exponentEnd;
        while (exponentEnd < size && isAsciiDigit(text[exponentEnd]))
            ++exponentEnd;
        if (exponentEnd > exponentDigitsStart)
            pos = exponentEnd;
    }
    return Decimal::fromString(text.sliced(start, pos - start));
}

QString lengthPrefixedJoin(const QStringList& parts)
{
    QString joined;
    for (const QString& part : parts) {
        joined += QString::number(part.toUtf8().size());
        joined += u':';
        joined += part;
    }
    return joined;
}

std::optional<QString> identityKey(const QJsonObject& row)
{
    static const QStringView members[] = {u"hash", u"providerName", u"isWarehouse", u"article", u"brand"};
    QStringList parts;
    for (const QStringView member : members) {
        std::optional<QString> part = identityTextValue(row, member);
        if (!part)
            return std::nullopt;
        parts.append(std::move(*part));
    }
    return lengthPrefixedJoin(parts);
}

QString identityDetails(const QJsonObject& row)
{
    static const QStringView members[] = {u"name", u"minQuantity", u"providerPriority", u"providerIsDealer"};
    QStringList parts;
    for (const QStringView member : members)
        parts.append(identityTextValue(row, member).value_or(QStringLiteral("<missing>")));
    return lengthPrefixedJoin(parts);
}

} // namespace PortalRow
