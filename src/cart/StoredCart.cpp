#include "cart/StoredCart.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {

const QLatin1String offersKey("offers");
const QLatin1String quantitiesKey("quantities");

// Offers stored by earlier versions are read into today's form, however much of the cart is whole.
std::optional<SupplierOffer> storedOffer(const QJsonObject& object)
{
    std::optional<SupplierOffer> offer = SupplierOffer::fromJson(object);
    if (offer)
        offer = SupplierOffer::inCurrentForm(std::move(*offer));
    return offer;
}

// A JSON number without fraction that fits 64 bits; 5.0 counts, 2.5 and "5" do not.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps integers it read as 64-bit exact; only the others went through a double.
    const QVariant variant = value.toVariant();
    // Beyond 2^53 a double no longer holds every integer: 9007199254740993 would come back as
    // 9007199254740992, so this branch has to come before the conversion below.
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // 2^63 is exact as a double; everything below it in magnitude converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    // The upper bound is exclusive because 2^63 is one more than the largest qint64, while -2^63
    // itself still fits.
    if (std::trunc(number) != number || number >= limit || number < -limit)
        return std::nullopt;
    return qint64(number);
}

// The byte after white space from `at`, or the end.
qsizetype skipSpace(const QByteArray& bytes, qsizetype at)
{
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == '\t'))
        ++at;
    return at;
}

// The end (one past) of the JSON string or balanced object/array that starts at `at`, or -1 when the
// bytes end first.
qsizetype endOfValue(const QByteArray& bytes, qsizetype at)
{
    // Braces and brackets share one counter, so the kinds are not matched against each other; the
    // callers leave that to the JSON parser, which gets the slice found here. In {"a":"}"} the
    // brace at index 6 lies in a string and is passed over, the one at index 8 brings the depth
    // back to 0, and the result is 9.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = at; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            // The byte after a backslash is skipped, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                // A closing quote ends the value only when the value is itself a string; at a
                // greater depth it closes a key or an inner string.
                if (depth == 0)
                    return i + 1;
            }
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return i + 1;
    }
    return -1;
}

// Where the value of the member `"key":` of the top-level object starts, found by its name alone.
qsizetype memberValue(const QByteArray& bytes, QLatin1String key)
{
    const QByteArray quoted = '"' + QByteArray(key.data(), key.size()) + '"';
    // The same quoted word can also occur as a string value, so an occurrence counts only when a
    // colon follows it; otherwise the search resumes one byte further on.
    for (qsizetype at = bytes.indexOf(quoted); at >= 0; at = bytes.indexOf(quoted, at + 1)) {
        const qsizetype colon = skipSpace(bytes, at + quoted.size());
        if (colon < bytes.size() && bytes[colon] == ':')
            return skipSpace(bytes, colon + 1);
    }
    return -1;
}

// The offers of a damaged document: every object of the "offers" array that is whole and reads.
void salvageOffers(const QByteArray& bytes, StoredCart::Reading& reading)
{
    qsizetype at = memberValue(bytes, offersKey);
    if (at < 0 || at >= bytes.size() || bytes[at] != '[') {
        ++reading.unreadable;
        return;
    }
    ++at;
    while (true) {
        at = skipSpace(bytes, at);
        if (at >= bytes.size()) {
            ++reading.unreadable; // cut off after the last whole offer
            return;
        }
        const char c = bytes[at];
        if (c == ']')
            return;
        if (c == ',') {
            ++at;
            continue;
        }
        const qsizetype end = c == '{' ? endOfValue(bytes, at) : -1;
        if (end < 0) {
            ++reading.unreadable;
            // On to the next object that may still be whole.
            const qsizetype next = bytes.indexOf("},", at);
            if (next < 0)
                return;
            at = next + 2;
            continue;
        }
        const QJsonDocument object = QJsonDocument::fromJson(bytes.mid(at, end - at));
        std::optional<SupplierOffer> offer = object.isObject() ? storedOffer(object.object()) : std::nullopt;
        if (offer)
            reading.cart.offers.append(std::move(*offer));
        else
            ++reading.unreadable;
        at = end;
    }
}

// The quantities of a damaged document: the whole object when it parses, else every "id": number pair
// that is still there.
void salvageQuantities(const QByteArray& bytes, StoredCart::Reading& reading)
{
    const qsizetype at = memberValue(bytes, quantitiesKey);
    if (at < 0 || at >= bytes.size() || bytes[at] != '{') {
        ++reading.unreadable;
        return;
    }
    const qsizetype end = endOfValue(bytes, at);
    // The damage may lie elsewhere in the document, in which case this object is whole and its
    // entries are judged one by one as in an undamaged cart.
    if (end > 0) {
        const QJsonDocument object = QJsonDocument::fromJson(bytes.mid(at, end - at));
        if (object.isObject()) {
            const QJsonObject quantities = object.object();
            for (auto it = quantities.constBegin(); it != quantities.constEnd(); ++it) {
                if (const std::optional<qint64> quantity = wholeNumber(it.value()))
                    reading.cart.quantities.insert(it.key(), *quantity);
                else
                    ++reading.unreadable;
            }
            return;
        }
    }
    // One count stands for the whole object, because the number of pairs that are gone is unknown.
    ++reading.unreadable;
    // The comma or brace after the number proves that its digits are complete. From {"a":2,"b":1
    // the pair a = 2 is kept, while b is dropped because its number may have gone on. With at most
    // 18 digits the conversion to 64 bits cannot overflow.
    static const QRegularExpression pair(
        QStringLiteral(R"re("((?:[^"\\]|\\.)*)"\s*:\s*(-?[0-9]{1,18})\s*[,}])re"));
    const QString rest = QString::fromUtf8(bytes.mid(at));
    for (auto match = pair.globalMatch(rest); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        // The captured key still has its JSON escapes. Wrapping it in a one-element array lets the
        // parser decode them and reject a key that is not valid.
        const QJsonDocument key = QJsonDocument::fromJson("[\"" + found.captured(1).toUtf8() + "\"]");
        if (key.isArray() && key.array().first().isString())
            reading.cart.quantities.insert(key.array().first().toString(), found.captured(2).toLongLong());
    }
}

} // namespace

std::optional<QByteArray> StoredCart::encode() const
{
    QJsonArray offerArray;
    for (const SupplierOffer& offer : offers)
        offerArray.append(offer.toJson());
    QJsonObject quantityObject;
    // QJsonObject keeps its keys sorted, so the quantities are written in the same order whatever
    // order the hash yields them in.
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
        quantityObject.insert(it.key(), it.value());
    QByteArray bytes = QJsonDocument(QJsonObject{{offersKey, offerArray}, {quantitiesKey, quantityObject}})
                           .toJson(QJsonDocument::Compact);
    // Reading it back is the one reliable test that nothing was written as null.
    if (!decode(bytes))
        return std::nullopt;
    return bytes;
}

std::optional<StoredCart> StoredCart::decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue offerValues = root.value(offersKey);
    const QJsonValue quantityValues = root.value(quantitiesKey);
    if (!offerValues.isArray() || !quantityValues.isObject())
        return std::nullopt;

    StoredCart cart;
    const QJsonArray offerArray = offerValues.toArray();
    cart.offers.reserve(offerArray.size());
    for (const QJsonValue& value : offerArray) {
        if (!value.isObject())
            return std::nullopt;
        std::optional<SupplierOffer> offer = storedOffer(value.toObject());
        if (!offer)
            return std::nullopt;
        cart.offers.append(std::move(*offer));
    }
    const QJsonObject quantityObject = quantityValues.toObject();
    for (auto it = quantityObject.constBegin(); it != quantityObject.constEnd(); ++it) {
        const std::optional<qint64> quantity = wholeNumber(it.value());
        if (!quantity)
            return std::nullopt;
        cart.quantities.insert(it.key(), *quantity);
    }
    return cart;
}

StoredCart::Reading StoredCart::read(const QByteArray& bytes)
{
    Reading reading;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        salvageOffers(bytes, reading);
        salvageQuantities(bytes, reading);
        reading.unreadable = std::max(reading.unreadable, 1);
        return reading;
    }
    const QJsonObject root = document.object();
    const QJsonValue offerValues = root.value(offersKey);
    if (offerValues.isArray()) {
        const QJsonArray offerArray = offerValues.toArray();
        reading.cart.offers.reserve(offerArray.size());
        for (const QJsonValue& value : offerArray) {
            std::optional<SupplierOffer> offer =
                value.isObject() ? storedOffer(value.toObject()) : std::nullopt;
            if (offer)
                reading.cart.offers.append(std::move(*offer));
            else
                ++reading.unreadable;
        }
    } else {
        ++reading.unreadable;
    }
    const QJsonValue quantityValues = root.value(quantitiesKey);
    if (quantityValues.isObject()) {
        const QJsonObject quantityObject = quantityValues.toObject();
        for (auto it = quantityObject.constBegin(); it != quantityObject.constEnd(); ++it) {
            if (const std::optional<qint64> quantity = wholeNumber(it.value()))
                reading.cart.quantities.insert(it.key(), *quantity);
            else
                ++reading.unreadable;
        }
    } else {
        ++reading.unreadable;
    }
    return reading;
}
