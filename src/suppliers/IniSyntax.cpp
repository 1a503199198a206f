/*
 * Turns settings values and keys into the text of an INI line and back, and reports text that
 * shows damage as unreadable. Writing takes two steps: variantText picks the text that stands for
 * a value, then appendEscaped escapes and quotes it. Reading mirrors this: read splits and
 * unescapes the line while noting irregularities, then singleValue or the list branch of
 * decodedValue interprets the elements. salvaged goes through read too but keeps what it can from
 * a line judged damaged. No state survives a call, yet the two halves depend on each other's
 * rules, so a change to one has to be matched in the other.
 */
#include "suppliers/IniSyntax.h"

#include <QDataStream>
#include <QIODevice>
#include <QDateTime>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

namespace {

constexpr char upperHex[] = "0123456789ABCDEF";

bool isHexDigit(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that isHexDigit accepts; anything else would reach the last line and give a
// meaningless number. For 'b' the result is 98 - 97 + 10 = 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// The characters that stand for themselves in a key. escapedKey and unescapedKey share this test,
// so widening it changes both what is written and what is accepted.
bool isPlainKeyCharacter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Qt's variant text: what stands for the value before quoting and escaping.
QString variantText(const QVariant& value)
{
    // Streams the whole variant, type included, and maps each byte to the Latin-1 character of the
    // same number. That keeps the bytes intact inside a QString until appendEscaped writes them,
    // and latin1Bytes undoes the mapping on reading.
    const auto streamed = [&value](const char* prefix, QDataStream::Version version) {
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(version);
            stream << value;
        }
        return QLatin1String(prefix) + QString::fromLatin1(bytes) + u')';
    };
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')';
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        // Numbers and booleans become bare text with no mark of their type, so decodedValue gives
        // them back as strings and the caller converts.
        const QString text = value.toString();
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + u')';
        // A leading "@" announces a typed form, so plain text that starts with one gets a second:
        // "@home" is written as "@@home", and the reading side drops one again.
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    case QMetaType::QDateTime:
        // The stream version is part of the stored format. singleValue names the same version for
        // the same prefix, so the two must change together.
        return streamed("@DateTime(", QDataStream::Qt_5_6);
    default:
        return streamed("@Variant(", QDataStream::Qt_4_0);
    }
}

// Qt's escaping of one value's text, quoted where Qt quotes it.
void appendEscaped(const QString& text, QByteArray& out)
{
    // Testing the text instead of the value's type works because variantText has already doubled
    // the "@" of plain text: a string that happens to read "@ByteArray(" arrives as "@@ByteArray("
    // and is not taken for a typed form.
    const bool raw = text.startsWith(QLatin1String("@ByteArray(")) ||
                     text.startsWith(QLatin1String("@Variant(")) ||
                     text.startsWith(QLatin1String("@DateTime("));
    // The buffer may already hold earlier elements of a list, so the quoting at the end has to
    // look at, and insert into, this element's part alone.
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    // One encoder serves the whole text because it keeps state between calls: the characters are
    // passed singly, and the first half of a surrogate pair has to wait for the second.
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar character : text) {
        const char16_t c = character.unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // A hex escape has no fixed length, so a hex digit right after one would be read as part
        // of it. Character 1 followed by "A" is therefore written \x1\x41, as \x1A would mean
        // character 26. The flag stays set here, since the new escape puts the next character in
        // the same position.
        if (escapeNextIfHex && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        case 0:
            out += "\\0";
            escapeNextIfHex = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(c);
            break;
        default:
            // In typed forms everything from 0x7F up is escaped, so byte 0xFF becomes \xff and the
            // text stays ASCII. In plain text only control characters are escaped, and the rest
            // goes out as UTF-8.
            if (c <= 0x1F || (c >= 0x7F && raw)) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfHex = true;
            } else if (!raw) {
                out += toUtf8(QStringView(&character, 1));
            } else {
                out += char(c);
            }
        }
    }
    // Unquoted, a comma would split the value, a semicolon would start a comment, and outer spaces
    // would be trimmed by read. The size check covers empty text, which is written as nothing at
    // all.
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// One value's text read as Qt reads it, but only from its own line, noting everything Qt's writer
// would not have produced.
struct Reading {
    // The three per-element lists below run parallel to this one; endElement appends to all four
    // together, so one index fits them all.
    QStringList elements;
    bool isList = false;
    // Starts true and is only ever cleared, so a single irregularity anywhere makes decodedValue
    // refuse the whole line.
    bool clean = true;
    // A quote that does not close on the line.
    bool openQuote = false;
    // Per element: raw (unescaped) text beyond ASCII, which Qt's writer escapes inside typed values.
    QList<bool> rawBeyondAscii;
    // Per element: text that was not UTF-8 and was replaced.
    QList<bool> replaced;
    // Per element: an escape beyond ASCII, which Qt writes only inside typed values (text beyond ASCII
    // it writes as UTF-8).
    QList<bool> escapedBeyondAscii;
};

// Quotes are honoured as Qt honours them, or (to salvage a value whose quotes are damaged) dropped.
enum class Quotes { honoured, dropped };

// Walks the line once, collecting the current element and its flags until a comma, a comment or
// the end closes it. It does not stop at most damage: it clears the clean flag and reads on, so
// that salvaged still gets the elements. The result holds at least one element, an empty one for
// empty input.
Reading read(QByteArrayView text, Quotes quotes = Quotes::honoured)
{
    Reading reading;
    QString current;
    current.reserve(text.size());
    bool currentQuoted = false;
    bool inQuote = false;
    bool currentRawBeyondAscii = false;
    bool currentReplaced = false;
    bool currentEscapedBeyondAscii = false;
    // Length of the current element up to and including its last escape. Trimming stops there, so
    // an escaped space survives: a\x20 followed by two raw spaces gives "a" and one space, because
    // the limit is 2 when the length is 4.
    qsizetype chopLimit = 0;
    qsizetype i = 0;
    const qsizetype size = text.size();

    const auto skipSpaces = [&] {
        while (i < size && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    // Raw text runs between escapes; a run of ASCII, all there is in a byte array's text, is appended as it
    // is, and only a run beyond ASCII goes through the UTF-8 decoder (twice as fast on a large cart).
    qsizetype runStart = -1;
    bool runBeyondAscii = false;
    const auto flush = [&] {
        if (runStart < 0)
            return;
        // The run ends just before i, so each caller has to flush before it steps over the
        // character that ended the run.
        const QByteArrayView run = text.sliced(runStart, i - runStart);
        if (!runBeyondAscii) {
            current += QLatin1StringView(run.data(), run.size());
        } else {
            // Decoding run by run cannot split a valid sequence, because runs end only at ASCII
            // characters and every byte of a multi-byte UTF-8 sequence is 0x80 or above. Stateless
            // makes a sequence cut off at the end of a run count as an error.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            current += decoder.decode(run);
            if (decoder.hasError())
                currentReplaced = true;
        }
        runStart = -1;
        runBeyondAscii = false;
    };
    const auto chopTrailingSpaces = [&] {
        qsizetype end = current.size();
        while (end > chopLimit && (current[end - 1] == u' ' || current[end - 1] == u'\t'))
            --end;
        current.truncate(end);
    };
    const auto endElement = [&] {
        // Must come first: it adds the pending text that is about to be trimmed, and it may still
        // set the replaced flag recorded below.
        flush();
        // Spaces inside quotes belong to the value, so an element that had any quote is not
        // trimmed.
        if (!currentQuoted)
            chopTrailingSpaces();
        reading.elements.append(current);
        reading.rawBeyondAscii.append(currentRawBeyondAscii);
        reading.replaced.append(currentReplaced);
        reading.escapedBeyondAscii.append(currentEscapedBeyondAscii);
        current.clear();
        currentEscapedBeyondAscii = false;
        currentQuoted = false;
        currentRawBeyondAscii = false;
        currentReplaced = false;
        chopLimit = 0;
    };

    skipSpaces();
    while (i < size) {
        const char c = text[i];
        if (c == '\\') {
            flush();
            ++i;
            // A lone backslash at the end has nothing to escape, which suggests that the line was
            // cut. Leaving the loop still closes the element below.
            if (i >= size) {
                reading.clean = false;
                break;
            }
            const char escape = text[i++];
            switch (escape) {
            case 'a':
                current += u'\a';
                break;
            case 'b':
                current += u'\b';
                break;
            case 'f':
                current += u'\f';
                break;
            case 'n':
                current += u'\n';
                break;
            case 'r':
                current += u'\r';
                break;
            case 't':
                current += u'\t';
                break;
            case 'v':
                current += u'\v';
                break;
            case '"':
            case '?':
            case '\'':
            case '\\':
                current += QChar(char16_t(escape));
                break;
            case 'x': {
                if (i >= size || !isHexDigit(char32_t(uchar(text[i])))) {
                    reading.clean = false;
                    break;
                }
                // Takes as many hex digits as follow, which is why appendEscaped escapes a hex
                // digit that comes after an escape. A value past 0xFFFF does not fit one UTF-16
                // unit; it marks the line as damaged and only its low 16 bits are kept.
                char32_t value = 0;
                while (i < size && isHexDigit(char32_t(uchar(text[i])))) {
                    value = value * 16 + char32_t(hexValue(text[i++]));
                    if (value > 0xFFFF)
                        reading.clean = false;
                }
                current += QChar(char16_t(value & 0xFFFF));
                currentEscapedBeyondAscii = currentEscapedBeyondAscii || value > 0x7F;
                break;
            }
            default:
                if (escape >= '0' && escape <= '7') {
                    // Octal covers the \0 that appendEscaped writes for a null character. A "7"
                    // after it is written as \x37, since \07 would be read here as character 7.
                    char32_t value = char32_t(escape - '0');
                    while (i < size && text[i] >= '0' && text[i] <= '7') {
                        value = value * 8 + char32_t(text[i++] - '0');
                        if (value > 0xFFFF)
                            reading.clean = false;
                    }
                    current += QChar(char16_t(value & 0xFFFF));
                    currentEscapedBeyondAscii = currentEscapedBeyondAscii || value > 0x7F;
                } else {
                    reading.clean = false; // an escape Qt does not write; Qt drops the character
                }
            }
            chopLimit = current.size();
            continue;
        }
        // With quotes dropped, inQuote never becomes true, so every unescaped comma separates
        // elements and every unescaped semicolon starts a comment.
        if (c == '"' && quotes == Quotes::dropped) {
            flush();
            ++i;
            continue;
        }
        if (c == '"') {
            flush();
            ++i;
            // Stays set after the quote closes, unlike inQuote, because endElement needs to know
            // later whether the element was quoted at all.
            currentQuoted = true;
            inQuote = !inQuote;
            if (!inQuote)
                skipSpaces();
            continue;
        }
        if (!inQuote && c == ',') {
            endElement();
            reading.isList = true;
            ++i;
            skipSpaces();
            continue;
        }
        if (!inQuote && c == ';')
            break; // a comment to the end of the line
        if (runStart < 0)
            runStart = i;
        if (uchar(c) >= 0x80) {
            currentRawBeyondAscii = true;
            runBeyondAscii = true;
        }
        ++i;
    }
    reading.openQuote = inQuote;
    if (inQuote)
        reading.clean = false; // the quote does not close on this line: the value was cut or damaged
    // The last element has no comma after it and is closed here. This call is also what guarantees
    // that the list of elements is not empty.
    endElement();
    for (const bool replaced : reading.replaced)
        if (replaced)
            reading.clean = false;
    return reading;
}

// Latin-1 text back to the bytes it stands for; nothing when a character does not fit a byte.
std::optional<QByteArray> latin1Bytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
        bytes += char(c.unicode());
    }
    return bytes;
}

std::optional<QVariant> streamedVariant(QStringView body, QDataStream::Version version)
{
    // A character above 0xFF cannot have come from a byte, so the text was not written by the
    // streaming code.
    const std::optional<QByteArray> bytes = latin1Bytes(body);
    if (!bytes)
        return std::nullopt;
    QDataStream stream(*bytes);
    stream.setVersion(version);
    QVariant value;
    stream >> value;
    // Each test catches a different damage: a bad status means that the bytes ended early or made
    // no sense, leftover bytes mean that the body is longer than its value, and an invalid variant
    // has no use for this form.
    if (stream.status() != QDataStream::Ok || !stream.atEnd() || !value.isValid())
        return std::nullopt;
    return value;
}

// A single value's text as Qt reads it: plain text, or one of the typed forms Qt writes.
std::optional<QVariant> singleValue(const QString& text, bool rawBeyondAscii, bool escapedBeyondAscii)
{
    const bool typedBytes = text.startsWith(QLatin1String("@ByteArray(")) ||
                            text.startsWith(QLatin1String("@Variant(")) ||
                            text.startsWith(QLatin1String("@DateTime("));
    // The writer puts plain text beyond ASCII out as UTF-8, so such an escape outside a typed form
    // is not its work.
    if (escapedBeyondAscii && !typedBytes)
        return std::nullopt;
    if (!text.startsWith(u'@'))
        return QVariant(text);
    if (text.startsWith(QLatin1String("@@")))
        return QVariant(text.mid(1));
    const auto typed = [&text](QLatin1String prefix) {
        return text.startsWith(prefix) && text.endsWith(u')');
    };
    const auto body = [&text](QLatin1String prefix) {
        // Cuts off the prefix and the closing bracket: "@String(ab)" has 11 characters, and 11 - 8
        // - 1 leaves the 2 of "ab". Call it only after typed has confirmed both ends.
        return QStringView(text).mid(prefix.size(), text.size() - prefix.size() - 1);
    };
    // The answer is a present optional that holds an invalid variant, which callers must tell
    // apart from the empty optional for unreadable text.
    if (text == QLatin1String("@Invalid()"))
        return QVariant();
    if (typed(QLatin1String("@String(")))
        return QVariant(body(QLatin1String("@String(")).toString());
    // Qt escapes everything beyond ASCII inside the typed forms below.
    if (rawBeyondAscii)
        return std::nullopt;
    if (typed(QLatin1String("@ByteArray("))) {
        std::optional<QByteArray> bytes = latin1Bytes(body(QLatin1String("@ByteArray(")));
        if (!bytes)
            return std::nullopt;
        return QVariant(*bytes);
    }
    if (typed(QLatin1String("@Variant(")))
        return streamedVariant(body(QLatin1String("@Variant(")), QDataStream::Qt_4_0);
    if (typed(QLatin1String("@DateTime(")))
        return streamedVariant(body(QLatin1String("@DateTime(")), QDataStream::Qt_5_6);
    return std::nullopt; // a form this store does not write, or a typed value cut short
}

} // namespace

namespace IniSyntax {

QByteArray escapedKey(const QString& key)
{
    QByteArray out;
    out.reserve(key.size());
    for (const QChar character : key) {
        const char16_t c = character.unicode();
        // A slash turns into a backslash, and a real backslash goes out as %5C, so the two cannot
        // be confused on reading.
        if (c == '/') {
            out += '\\';
        } else if (isPlainKeyCharacter(c)) {
            out += char(c);
        } else if (c <= 0xFF) {
            // Two digits suffice up to 0xFF: a space becomes %20 and é becomes %E9.
            out += '%';
            out += upperHex[c / 16];
            out += upperHex[c % 16];
        } else {
            // Four digits per UTF-16 unit, highest first: Ж (U+0416) becomes %U0416. A character
            // beyond the basic plane takes two such escapes, one for each surrogate.
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += upperHex[(c >> shift) & 0xF];
        }
    }
    return out;
}

std::optional<QString> unescapedKey(QByteArrayView text)
{
    QString key;
    key.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            key += u'/';
        } else if (c == '%') {
            // "U" is not a hex digit, so it tells the four-digit form from the two-digit one
            // without ambiguity.
            const bool wide = i + 1 < text.size() && text[i + 1] == 'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype first = i + (wide ? 2 : 1);
            // Checked before any digit is read, so that a cut escape such as "%4" is refused
            // instead of running past the end.
            if (first + digits > text.size())
                return std::nullopt;
            char16_t value = 0;
            for (qsizetype d = first; d < first + digits; ++d) {
                if (!isHexDigit(char32_t(uchar(text[d]))))
                    return std::nullopt;
                value = char16_t(value * 16 + hexValue(text[d]));
            }
            key += QChar(value);
            // Stops on the last digit because the loop's own increment then moves past it.
            i = first + digits - 1;
        } else if (isPlainKeyCharacter(char16_t(uchar(c)))) {
            key += QChar(char16_t(uchar(c)));
        } else {
            return std::nullopt;
        }
    }
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

QByteArray encodedValue(const QVariant& value)
{
    QByteArray out;
    // A variant list of exactly one element is not written as a list: without a comma it would be
    // read as a single value, so it is streamed whole as @Variant(…). A string list of one is
    // written as its bare element and comes back as a plain string.
    const bool list = value.typeId() == QMetaType::QStringList ||
                      (value.typeId() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list) {
        appendEscaped(variantText(value), out);
        return out;
    }
    const QVariantList elements = value.toList();
    // An empty list shares its text with an invalid value, so it is read back as an invalid
    // variant and not as a list.
    if (elements.isEmpty())
        return QByteArrayLiteral("@Invalid()");
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += ", ";
        // Each element is quoted on its own: the strings "a" and "b,c" become a, "b,c" and the
        // inner comma does not split.
        appendEscaped(variantText(elements[i]), out);
    }
    return out;
}

std::optional<QVariant> decodedValue(QByteArrayView text)
{
    const Reading reading = read(text);
    if (!reading.clean)
        return std::nullopt;
    // Without a comma there is exactly one element, so first() is valid even for empty text, which
    // gives an empty string.
    if (!reading.isList)
        return singleValue(reading.elements.first(), reading.rawBeyondAscii.first(),
                           reading.escapedBeyondAscii.first());
    QStringList elements;
    elements.reserve(reading.elements.size());
    for (qsizetype i = 0; i < reading.elements.size(); ++i) {
        const QString& element = reading.elements[i];
        if (reading.escapedBeyondAscii[i])
            return std::nullopt;
        // Qt's writer doubles an element's leading "@"; a single one is a typed value, which a list of
        // this store never holds.
        // Qt writes text with a null character as @String(…), in a list as anywhere else.
        if (element.startsWith(QLatin1String("@String(")) && element.endsWith(u')')) {
            // 8 is the length of "@String(" and 9 adds the closing bracket.
            elements.append(element.mid(8, element.size() - 9));
            continue;
        }
        if (element.startsWith(u'@') && !element.startsWith(QLatin1String("@@")))
            return std::nullopt;
        elements.append(element.startsWith(u'@') ? element.mid(1) : element);
    }
    return QVariant(elements);
}

Salvage salvaged(QByteArrayView text)
{
    Salvage salvage;

    // The bytes: quotes dropped, commas and semicolons kept as text, escapes applied. Inside a byte
    // array an escape stands for one byte and raw bytes for themselves; in text an escape stands for
    // a character, written out as UTF-8.
    QByteArray unquoted;
    unquoted.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is copied as a pair, so that an escaped quote is kept and an escaped backslash
        // does not seem to escape what follows it.
        if (text[i] == '\\' && i + 1 < text.size()) {
            unquoted += text[i];
            unquoted += text[++i];
        } else if (text[i] != '"') {
            unquoted += text[i];
        }
    }
    const QByteArrayView byteArrayPrefix("@ByteArray(");
    // The prefix is looked for after the quotes are gone, because the writer puts the opening
    // quote before it when the bytes contain a comma, semicolon or equals sign.
    const bool byteArray = unquoted.startsWith(byteArrayPrefix);
    QByteArray bytes;
    bytes.reserve(unquoted.size());
    for (qsizetype i = byteArray ? byteArrayPrefix.size() : 0; i < unquoted.size(); ++i) {
        const char c = unquoted[i];
        if (c != '\\' || i + 1 >= unquoted.size()) {
            bytes += c;
            continue;
        }
        const char escape = unquoted[++i];
        char32_t value = 0;
        if (escape == 'x' || (escape >= '0' && escape <= '7')) {
            const int base = escape == 'x' ? 16 : 8;
            if (escape != 'x')
                value = char32_t(escape - '0');
            while (i + 1 < unquoted.size() &&
                   (base == 16 ? isHexDigit(char32_t(uchar(unquoted[i + 1])))
                               : (unquoted[i + 1] >= '0' && unquoted[i + 1] <= '7')) &&
                   value <= 0xFFFF)
                value = value * char32_t(base) + char32_t(hexValue(unquoted[++i]));
        } else {
            // The two arrays pair up by position: "n" is at index 3, and so is the line feed. A
            // new letter has to go into both at the same place.
            static constexpr char from[] = "abfnrtv";
            static constexpr char to[] = "\a\b\f\n\r\t\v";
            const char* found = std::strchr(from, escape);
            value = char32_t(uchar(found && escape ? to[found - from] : escape));
        }
        if (byteArray && value <= 0xFF)
            bytes += char(value);
        else if (!byteArray && value <= 0xFFFF)
            bytes += QString(QChar(char16_t(value))).toUtf8();
    }
    if (byteArray && bytes.endsWith(')'))
        bytes.chop(1);
    salvage.bytes = bytes;

    // The texts: a list's elements as Qt separates them, or, where a quote does not close, at every
    // comma.
    Reading elements = read(text);
    // An open quote hides the commas after it. For "a, b with no closing quote the first reading
    // gives one element, the second gives "a" and "b".
    if (elements.openQuote)
        elements = read(text, Quotes::dropped);
    for (qsizetype i = 0; i < elements.elements.size(); ++i) {
        const QString& element = elements.elements[i];
        // A typed value counts as unreadable here even when it is whole, since it is not text;
        // what a byte array holds is found in the bytes instead.
        if (elements.replaced[i] || (element.startsWith(u'@') && !element.startsWith(QLatin1String("@@")))) {
            ++salvage.unreadableTexts;
            continue;
        }
        salvage.texts.append(element.startsWith(u'@') ? element.mid(1) : element);
    }
    return salvage;
}

} // namespace IniSyntax
