#pragma once

#include <QString>
#include <chrono>
#include <optional>

// The checks every write of a state file of ours goes through: the settings file, the last search, the
// cookie jar and the performance log. Qt writes a file through QSaveFile, which follows a symbolic link and
// replaces the file it points to, wherever that is; a path inside our directories that is a link, or a file
// of another user's, was put there by someone else, and is not written. Our directories are made for the
// owner alone (0700) whatever the umask, so that nobody else can put anything there.
//
// What a writer killed mid-write leaves behind is cleared here too: QSaveFile's temporary copy, which holds
// the whole file (the cart, a session cookie) and is never removed by anyone else, and an empty lock file,
// which QLockFile takes for stale only after its stale time (30 s), failing every write meanwhile.
//
// Everything here is plain file-system work on values: safe on a worker thread.
namespace StateFile {

// A temporary copy untouched for this long belongs to no writer of ours: each writes a small file at once.
inline constexpr std::chrono::milliseconds leftoverAge = std::chrono::seconds(10);
// A lock file is filled by its taker right after creating it; one still empty after this was never filled.
inline constexpr std::chrono::milliseconds emptyLockAge = std::chrono::seconds(2);

// Why a file that is there may not be written.
enum class Refusal {
    symbolicLink,
    anotherUsersFile,
};

// Nothing when `path` may be written: nothing is there yet, or it is no symbolic link and belongs to the
// effective user.
[[nodiscard]] std::optional<Refusal> refusal(const QString& path);

// The reason in Russian, to follow the word "файл": "является символической ссылкой".
[[nodiscard]] QString russianText(Refusal refusal);
// The reason for a log line, to follow "not written:".
[[nodiscard]] const char* logText(Refusal refusal);

// Creates the directory `path` and any missing parent with mode 0700, the umask notwithstanding; a directory
// that exists is left as it is. True when the directory is there afterwards.
[[nodiscard]] bool makeDirectory(const QString& path);

// What a save of `path` does first: refusal(path) and, when the file may be written, its directory made
// (makeDirectory) and its leftover temporary copies removed (removeLeftoverCopies).
[[nodiscard]] std::optional<Refusal> prepareWrite(const QString& path);

// Removes QSaveFile's temporary copies of `path` ("<name>.XXXXXX", six letters, beside it) that are regular
// files of the effective user's and have not been modified for `quietFor`. Returns how many went.
int removeLeftoverCopies(const QString& path, std::chrono::milliseconds quietFor = leftoverAge);

// Removes the lock file `lockPath` when it is an empty regular file of the effective user's, unmodified for
// `quietFor`. Takers that find it so at once agree through "<lockPath>.rmlock", the name QLockFile uses
// for its own removal of a stale lock, so that no taker removes a lock another has just taken. True when
// removed.
bool removeEmptyLock(const QString& lockPath, std::chrono::milliseconds quietFor = emptyLockAge);

// For a lock that no writer of ours can be taking now: an empty one too young for removeEmptyLock is waited
// for, up to emptyLockAge and a little, until it is filled, gone or removed.
void removeEmptyLockOnceAbandoned(const QString& lockPath);

} // namespace StateFile
