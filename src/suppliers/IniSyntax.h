#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The text form of one settings value or key in the INI files QSettings writes (Qt 6.4's IniFormat),
// written byte for byte as Qt writes it and read strictly: a value is read only when it is exactly
// something Qt's writer produces (balanced quotes on its own line, known escapes, UTF-8 text, a typed
// value such as @ByteArray(…) whole). Qt's own reader takes anything, lets an open quote run on over
// the lines after it, and reads a damaged byte array as Latin-1 text; this one says "not readable"
// instead, and leaves recovering what it can to `salvaged`.
namespace IniSyntax {

// A key or section name as Qt writes it: letters, digits, "_-." as they are, "/" as "\", other
// characters as %XX or %UXXXX.
[[nodiscard]] QByteArray escapedKey(const QString& key);
// Nothing for a key Qt would not have written (a bad % escape, a control character).
[[nodiscard]] std::optional<QString> unescapedKey(QByteArrayView text);

// The value as Qt writes it after "key=": a string list as its elements joined by ", ", a single
// value as Qt's variant text (true/false, numbers, @ByteArray(…), @Variant(…) for other types),
// quoted and escaped where Qt quotes and escapes.
[[nodiscard]] QByteArray encodedValue(const QVariant& value);

// The value Qt would read from what follows "key=", when it reads as written; nothing otherwise.
[[nodiscard]] std::optional<QVariant> decodedValue(QByteArrayView text);

// What can still be read from a value that does not read as written, element by element.
struct Salvage {
    // The value's text with its quotes dropped and its escapes applied, as bytes: a byte array's own
    // bytes (after "@ByteArray(", up to its ")" when there is one), otherwise the UTF-8 of the text.
    QByteArray bytes;
    // The elements of a list (or the one element of a single value) that are whole UTF-8 text.
    QStringList texts;
    // Elements that were not.
    int unreadableTexts = 0;
};
[[nodiscard]] Salvage salvaged(QByteArrayView text);

} // namespace IniSyntax
