#pragma once

class QSettings;

// The settings store keeps the cart and the portal offers' origins next to the supplier switches. Where
// it is a file of ours (the INI file under the XDG config directory on Linux), that file is made
// readable by its owner only: Qt creates it with the umask's mode, world-readable under the usual 022.
namespace PrivateSettingsFile {

// Creates the store's file empty, if it does not exist yet, with mode 0600; an existing file loses the
// group's and others' permissions and keeps its owner's (one the user made read-only stays so). Qt rewrites
// the file through QSaveFile, which keeps the mode of the file it replaces, so calling this before the first
// write is enough; calling it again is cheap. Native stores that are not a plain file (the registry, Apple's
// preferences daemon) are left to the platform, and so is a symbolic link or another user's file at the
// store's path (StateFile::refusal): a save refuses those. Failures are ignored: the store still works, only
// less private.
void restrictToOwner(const QSettings& settings);

// False for a store's file whose owner may not write it (mode 0400): a save then fails as any other
// failed write does, instead of replacing the file, which its directory would allow.
[[nodiscard]] bool isWritableByOwner(const QSettings& settings);

} // namespace PrivateSettingsFile
