/*
 * Normalizes, checks, shortens and converts text with stateless functions that can be called in
 * any order. Those that look at single characters walk the UTF-16 units and join a high and a low
 * surrogate into one code point, since a character beyond the basic plane takes two units. Each
 * walk checks that a next unit exists before reading it, so a text ending in half a pair is
 * handled too. articleRefusal() and escapedControls() share one test for characters that would
 * break a line.
 */
#include "model/TextNormalization.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

// A character that cannot stand in a one-line text sent to a supplier or written to the log. Separators
// of lines and paragraphs break lines as a line feed does.
bool isLineBreakingOrControl(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// Pads to four digits but never cuts: a tab gives "U+0009", while U+1F600 keeps its five digits.
QString codePointName(char32_t codePoint)
{
    return QStringLiteral("U+") + QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0');
}

} // namespace

namespace TextNormalization {

QString trimmedUpper(QStringView text)
{
    return text.trimmed().toString().toUpper();
}

QString trimmedUpper(const QString& text)
{
    // Most texts are already trimmed and in upper case; Qt hands back the same shared text when the case
    // conversion changes nothing, so such a text costs no copy.
    if (QStringView(text).trimmed().size() == text.size())
        return text.toUpper();
    // The explicit view selects the other overload; passing the string itself would call this
    // function again without end.
    return trimmedUpper(QStringView(text));
}

// A strict order, as sorting needs: equal texts are not less than each other. U+1F600 is stored as
// D83D DE00, so by units it would come before U+FF21; compared as code points it comes after.
bool codePointLess(QStringView a, QStringView b)
{
    // Moves the index past what it read, by two units for a pair and otherwise by one, so the two
    // texts may advance at different speeds.
    const auto next = [](QStringView text, qsizetype& at) -> char32_t {
        const QChar first = text[at++];
        if (first.isHighSurrogate() && at < text.size() && text[at].isLowSurrogate())
            return QChar::surrogateToUcs4(first, text[at++]);
        return first.isSurrogate() ? char32_t(QChar::ReplacementCharacter) : char32_t(first.unicode());
    };
    qsizetype left = 0;
    qsizetype right = 0;
    while (left < a.size() && right < b.size()) {
        const char32_t l = next(a, left);
        const char32_t r = next(b, right);
        if (l != r)
            return l < r;
    }
    // No difference was found up to the end of one text, so the shorter one comes first: "AB" is
    // less than "AB1".
    return left == a.size() && right < b.size();
}

// Copies nothing until the first format character turns up, so the usual text without one is
// returned as the same shared string.
QString withoutFormatCharacters(const QString& text)
{
    const auto isFormat = [](char32_t codePoint) {
        return QChar::category(codePoint) == QChar::Other_Format;
    };
    QString kept;
    bool found = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype start = i;
        const QChar unit = text[i];
        char32_t codePoint = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(unit, text[++i]);
        if (isFormat(codePoint)) {
            // Everything before this character was passed over without copying, so it is taken
            // over in one piece here, once.
            if (!found) {
                kept.reserve(text.size());
                kept.append(QStringView(text).first(start));
                found = true;
            }
            continue;
        }
        // The length is 1 for a single unit and 2 for a pair, where i already stands on the second
        // half.
        if (found)
            kept.append(QStringView(text).sliced(start, i - start + 1));
    }
    return found ? kept : text;
}

std::optional<QString> articleRefusal(QStringView normalizedArticle)
{
    // Counts a surrogate pair as one character, so 100 characters pass even if they take more
    // units, and 101 are refused. The length is judged first: an overlong article gets that
    // message even if it also holds a refused character.
    qsizetype characters = 0;
    for (qsizetype i = 0; i < normalizedArticle.size(); ++i) {
        if (normalizedArticle[i].isHighSurrogate() && i + 1 < normalizedArticle.size() &&
            normalizedArticle[i + 1].isLowSurrogate())
            ++i;
        ++characters;
    }
    if (characters > maxArticleLength)
        return QStringLiteral("Артикул длиннее %1 символов — проверьте, что в поле только номер детали.")
            .arg(maxArticleLength);

    for (qsizetype i = 0; i < normalizedArticle.size(); ++i) {
        const QChar unit = normalizedArticle[i];
        char32_t codePoint = unit.unicode();
        bool refused = false;
        if (unit.isHighSurrogate() && i + 1 < normalizedArticle.size() &&
            normalizedArticle[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, normalizedArticle[++i]);
        } else if (unit.isSurrogate()) {
            // Half a pair has its own Unicode category, which the control and separator test below
            // does not cover, so it is marked here.
            refused = true;
        }
        refused = refused || isLineBreakingOrControl(codePoint) || QChar::isNonCharacter(codePoint);
        if (refused)
            return QStringLiteral("Артикул содержит недопустимый символ %1 — уберите его и повторите поиск.")
                .arg(codePointName(codePoint));
    }
    return std::nullopt;
}

// The limit counts UTF-16 units, not characters.
QString excerpt(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text.toString();
    // Leaves one unit for the "…": with limit 5, "abcdef" becomes "abcd…".
    qsizetype kept = std::max<qsizetype>(limit - 1, 0);
    if (kept > 0 && text[kept - 1].isHighSurrogate())
        --kept;
    // Drops white space before the ellipsis, so "ab cdef" cut to 4 gives "ab…" and not "ab …".
    while (kept > 0 && text[kept - 1].isSpace())
        --kept;
    return text.first(kept).toString() + u'…';
}

QString escapedControls(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // Pairs are copied unchecked because control characters and the two separators all lie in
        // the basic plane. Any surrogate that gets past this branch is therefore unpaired.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            escaped.append(unit);
            escaped.append(text[++i]);
            continue;
        }
        if (!unit.isSurrogate() && !isLineBreakingOrControl(unit.unicode())) {
            escaped.append(unit);
            continue;
        }
        switch (unit.unicode()) {
        case u'\n':
            escaped.append(QLatin1String("\\n"));
            break;
        case u'\r':
            escaped.append(QLatin1String("\\r"));
            break;
        case u'\t':
            escaped.append(QLatin1String("\\t"));
            break;
        default:
            escaped.append(QLatin1String("\\u") +
                           QString::number(unit.unicode(), 16).toUpper().rightJustified(4, u'0'));
        }
    }
    return escaped;
}

QString articleKey(QStringView text)
{
    // Upper-casing comes first because it can change the length ("ß" becomes "SS"); the walk and
    // the reserved size use the result. A text of punctuation alone gives an empty key.
    const QString upper = text.toString().toUpper();
    QString key;
    key.reserve(upper.size());
    for (auto it = upper.cbegin(); it != upper.cend(); ++it) {
        char32_t codePoint = it->unicode();
        const bool pair =
            it->isHighSurrogate() && std::next(it) != upper.cend() && std::next(it)->isLowSurrogate();
        if (pair)
            codePoint = QChar::surrogateToUcs4(*it, *std::next(it));
        if (QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint)) {
            key.append(*it);
            if (pair)
                key.append(*std::next(it));
        }
        if (pair)
            ++it;
    }
    return key;
}

std::optional<double> parseCDouble(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::string ascii;
    ascii.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
        ascii.push_back(char(c.unicode()));
    }
    // from_chars takes no "+" sign, strtod does.
    std::size_t start = 0;
    // Skipping the plus would let "+-5" through as -5, so that combination is refused.
    if (ascii.front() == '+') {
        start = 1;
        if (ascii.size() > 1 && ascii[1] == '-')
            return std::nullopt;
    }
    double value = 0;
    const char* first = ascii.data() + start;
    const char* last = ascii.data() + ascii.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // Refuses leftovers such as the ",5" of "1,5", and a lone "+", which leaves nothing to read.
    // White space is not skipped, so " 5" fails as well.
    if (end != last || first == last)
        return std::nullopt;
    // from_chars leaves the value untouched in this case, so the sign of the exponent decides:
    // "1e-400" becomes 0, "-1e-400" becomes -0.0 and "1e400" is refused.
    if (error == std::errc::result_out_of_range) {
        // The C library rounds an underflow to zero and an overflow to infinity (not a number here).
        const std::string_view digits(first, std::size_t(last - first));
        if (digits.find("e-") == std::string_view::npos && digits.find("E-") == std::string_view::npos)
            return std::nullopt;
        value = digits.front() == '-' ? -0.0 : 0.0;
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    // from_chars accepts "inf" and "nan" without an error, so they are turned away here.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

QString shortestDoubleText(double value)
{
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc())
        return QString::number(value, 'g', 17);
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

} // namespace TextNormalization
