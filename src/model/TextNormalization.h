#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The text normalizations shared by the search, the suppliers and the results table. They are not
// interchangeable: each has its own users.
namespace TextNormalization {

// White space and line breaks removed at both ends, then upper case. Used for the searched article
// and for brands when they are grouped or compared.
[[nodiscard]] QString trimmedUpper(QStringView text);

// The beginning of a text of at most limit characters, ending with "…" when it was cut; a surrogate pair
// is never split. For texts that come from outside and are shown or logged.
[[nodiscard]] QString excerpt(QStringView text, qsizetype limit);

// Matching key of a part number: upper case, keeping only letters, marks and numbers of any script,
// so "ab-12 3" and "AB123" share a key.
[[nodiscard]] QString articleKey(QStringView text);

// Reads a whole text as a double the way the C library does under the "C" locale: optional sign,
// digits with "." as separator, optional exponent. Nothing may be left over; empty text, infinities
// and NaN are not numbers.
[[nodiscard]] std::optional<double> parseCDouble(QStringView text);

// The shortest C-notation text that reads back as the same double ("12.5", "0.1", "1e+20").
[[nodiscard]] QString shortestDoubleText(double value);

} // namespace TextNormalization
