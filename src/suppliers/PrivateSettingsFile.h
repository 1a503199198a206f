#pragma once

class QSettings;

// The settings store keeps the cart and the portal offers' origins next to the supplier switches. Where
// it is a file of ours (the INI file under the XDG config directory on Linux), that file is made
// readable by its owner only: Qt creates it with the umask's mode, world-readable under the usual 022.
namespace PrivateSettingsFile {

// Creates the store's file empty, if it does not exist yet, and sets its mode to 0600. Qt rewrites the
// file through QSaveFile, which keeps the mode of the file it replaces, so calling this before the
// first write is enough; calling it again is cheap. Native stores that are not a plain file (the
// registry, Apple's preferences daemon) are left to the platform. Failures are ignored: the store
// still works, only less private.
void restrictToOwner(const QSettings& settings);

} // namespace PrivateSettingsFile
