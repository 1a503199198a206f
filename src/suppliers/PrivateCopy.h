#pragma once

#include <QByteArray>
#include <QString>

// Copies of stored data that could not be read, kept beside it before anything replaces it.
namespace PrivateCopy {

// `base` + ".unreadable-" + the first 16 hex digits of the bytes' SHA-256 + `suffix`: named by the
// content, so the same bytes are copied once and a copy is never replaced by other bytes.
[[nodiscard]] QString contentNamedPath(const QString& base, const QByteArray& bytes, const QString& suffix = {});

// Writes the bytes to a new file readable by its owner only from its first byte. True when the file
// holds them (also when it was already there: the name says what it holds); false when it could not be
// made, with nothing left behind. Never writes through an existing file or link at that path.
[[nodiscard]] bool write(const QString& path, const QByteArray& bytes);

} // namespace PrivateCopy
