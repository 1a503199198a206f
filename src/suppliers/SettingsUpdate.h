#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QSettings;

// Read-modify-write of one key of the settings store, safe against the other process that writes the
// same store (the app and the CLI run at once) and honest about failures.
//
// The store is re-read under a lock file beside it, `change` receives the value stored at that moment
// and returns what to store (nothing: leave the store as it is), and the write is checked. A write
// that fails leaves the stored file as it was: Qt keeps a failed change pending and would write it
// with the next successful sync, so the value read under the lock is put back in its place.
// A store's file that is a symbolic link or another user's was put there by someone else and is never
// written (StateFile); what a writer killed mid-write left (an empty lock, a temporary copy) is cleared
// under the lock.
namespace SettingsUpdate {

// What `change` is given and may return.
using Change = std::function<std::optional<QVariant>(const QVariant& stored)>;

// Nothing when the value was stored (or `change` chose to store nothing); otherwise the Russian text
// that says why it was not, naming the file.
[[nodiscard]] std::optional<QString> apply(QSettings& store, const QString& key, const Change& change);

// The lock file that serialises writers of the store: beside a file store, in the temporary directory
// for a store that is not a file.
[[nodiscard]] QString lockFilePath(const QSettings& store);

} // namespace SettingsUpdate
