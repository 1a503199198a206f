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
[[nodiscard]] QString trimmedUpper(const QString& text);

// Order by Unicode code point, an unpaired surrogate counting as U+FFFD (as QString::toUcs4 gives it),
// so that a character beyond the basic plane does not sort before U+E000…U+FFFF as its UTF-16
// surrogates would. Without copying either text: sorts call it thousands of times.
[[nodiscard]] bool codePointLess(QStringView a, QStringView b);

// The text without its format characters (Unicode category Cf: direction marks and isolates such as
// U+202E and U+2066…U+2069, zero-width spaces and joiners, U+061C, U+FFF9, tags such as U+E0001). They
// are invisible, mean nothing in a part number, and would go to the suppliers and reorder the log and
// the terminal's line. The text itself when it has none.
[[nodiscard]] QString withoutFormatCharacters(const QString& text);

// The longest searched article, in characters. Part numbers stay under 30 characters even when written
// with spaces and dashes; 100 leaves room for any of them, while a paste of a whole page never becomes a
// request URL or a SOAP body of kilobytes.
inline constexpr qsizetype maxArticleLength = 100;

// Why a normalized article cannot be sent to the suppliers, as the Russian text shown to the user; none
// when it can be sent. Refused: an article longer than maxArticleLength, and any character that has no
// place in a request — a control character (line breaks and tabs inside the article among them; those at
// its ends are already trimmed away), a line or paragraph separator, a non-character such as U+FFFE, or a
// lone surrogate. XML cannot carry most of them, and a line break would split the performance log's line.
[[nodiscard]] std::optional<QString> articleRefusal(QStringView normalizedArticle);

// The beginning of a text of at most limit characters, ending with "…" when it was cut; a surrogate pair
// is never split. For texts that come from outside and are shown or logged.
[[nodiscard]] QString excerpt(QStringView text, qsizetype limit);

// The text with every control character, line or paragraph separator and lone surrogate written out
// visibly (\n, \r, \t, or \u and four hex digits), so that it stays on one line of a log.
[[nodiscard]] QString escapedControls(QStringView text);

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
