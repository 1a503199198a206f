#pragma once

#include "model/Decimal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// How the portal's search answer is read: its shape, the values of a row, and the row identity. The
// answer reader and the identity stability tracker must read rows the same way, so both use these.
namespace PortalRow {

// The groups of an answer: the object {"data": {"rows": {...}}}. Nothing when any level is not an
// object (a "rows" list, even an empty one, included).
[[nodiscard]] std::optional<QJsonObject> groups(const QJsonDocument& document);
// The rows of one group, or nothing when the group's value is not a list made only of objects.
[[nodiscard]] std::optional<QList<QJsonObject>> groupRows(const QJsonValue& group);
// Member names in code-point order (QString's own order is by UTF-16 units).
[[nodiscard]] QStringList sortedKeys(const QJsonObject& object);

// A string as it is; a number as its plain decimal text (true and false as 1 and 0); anything else,
// or a missing member (an undefined value), is nothing.
[[nodiscard]] std::optional<QString> textValue(const QJsonValue& value);
[[nodiscard]] std::optional<QString> textValue(const QJsonObject& row, QStringView member);
// The text value trimmed of white space; an empty result is nothing.
[[nodiscard]] std::optional<QString> identityTextValue(const QJsonValue& value);
[[nodiscard]] std::optional<QString> identityTextValue(const QJsonObject& row, QStringView member);
// A whole text of an optional sign and ASCII digits that fits 64 bits; "3 " and "3.5" are not integers.
[[nodiscard]] std::optional<qint64> parseInteger(QStringView text);
// The number at the start of the text after leading white space, "." as separator; the rest is
// ignored, so "1 250,50" reads 1.
[[nodiscard]] std::optional<Decimal> parseLeadingDecimal(QStringView text);

// Each part as its UTF-8 byte count, ":" and the part: ["abc", "Ab"] gives "3:abc2:Ab". Parts may hold
// any character, the separator included, and still never run into each other.
[[nodiscard]] QString lengthPrefixedJoin(const QStringList& parts);
// Joined identity texts of "hash", "providerName", "isWarehouse", "article", "brand"; nothing unless
// all five are present.
[[nodiscard]] std::optional<QString> identityKey(const QJsonObject& row);
// Joined identity texts of "name", "minQuantity", "providerPriority", "providerIsDealer", each missing
// one written as "<missing>".
[[nodiscard]] QString identityDetails(const QJsonObject& row);

// Every member of a row that an offer or its identity is made of, each looked up once: a lookup in a
// JSON object compares the member names one by one, and a row's offer and identity share five members.
struct Fields {
    explicit Fields(const QJsonObject& row);

    QJsonValue id;
    QJsonValue article;
    QJsonValue brand;
    QJsonValue name;
    QJsonValue description;
    QJsonValue price;
    QJsonValue term;
    QJsonValue amountNum;
    QJsonValue minimumQuantity;
    QJsonValue cssRule;
    QJsonValue hash;
    QJsonValue providerName;
    QJsonValue isWarehouse;
    QJsonValue minQuantity;
    QJsonValue providerPriority;
    QJsonValue providerIsDealer;
};
[[nodiscard]] std::optional<QString> identityKey(const Fields& row);
[[nodiscard]] QString identityDetails(const Fields& row);

} // namespace PortalRow
