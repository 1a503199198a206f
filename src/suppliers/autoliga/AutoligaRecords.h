#pragma once

#include "model/Decimal.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// One row of the portal's search answer as AutoligaReader reads it: plain values, no offer yet (that is
// AutoligaOfferConverter's). The member each field comes from is given beside it, spelled as the portal
// spells it. A text is a string as it is, or a number as its plain decimal text (true and false as 1 and
// 0); a text field without std::optional is empty when its member is missing or of another type, and an
// optional field is absent when its value does not convert.
struct AutoligaPortalRow {
    // "id" as a text; a row without one (or with an empty one) is "<group key>:<position in the group>".
    QString selectionID;
    QString article;                       // "article"
    QString brand;                         // "brand"
    QString name;                          // "name"
    QString description;                   // "description"
    std::optional<Decimal> price;          // "price": the number its text starts with ("1 250,50" reads 1)
    std::optional<qint64> term;            // "term", days: a whole text of an optional sign and digits
    std::optional<qint64> available;       // "amountNum", read as "term"
    std::optional<qint64> minimumQuantity; // "minimumQuantity", read as "term"
    // "cssRule": the hexadecimal value of its background or background-color declaration, upper-case.
    std::optional<QString> colour;

    // The row's identity across answers (PortalRow::identityKey), present only when all its parts are;
    // its details (PortalRow::identityDetails) come with it. Unique when no other row of the answer has
    // the same identity, rows that make no offer or repeat a selection included.
    std::optional<QString> identityKey;
    std::optional<QString> identityDetails;
    bool identityUnique = false;

    friend bool operator==(const AutoligaPortalRow&, const AutoligaPortalRow&) = default;
};
