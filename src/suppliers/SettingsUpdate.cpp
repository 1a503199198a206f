#include "suppliers/SettingsUpdate.h"

#include "model/StateFile.h"
#include "suppliers/PrivateSettingsFile.h"
#include "suppliers/SettingsFileFormat.h"
#include "suppliers/SettingsFileNotice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <algorithm>

namespace {

// Writers hold the lock for one read and one write of a small file; a holder that takes longer than
// this is stuck, and the user learns that the change was not stored instead of waiting.
constexpr int lockWaitMilliseconds = 5000;

QString storeName(const QSettings& store)
{
    return QDir::toNativeSeparators(store.fileName());
}

QString lockFailedText(const QSettings& store)
{
    return QStringLiteral("Изменение не сохранено: файл настроек занят другим процессом или недоступен "
                          "для записи (%1).")
        .arg(storeName(store));
}

QString writeFailedText(const QSettings& store)
{
    return QStringLiteral("Изменение не сохранено: нет доступа к файлу настроек или диск заполнен (%1).")
        .arg(storeName(store));
}

QString damagedText(const QSettings& store)
{
    return QStringLiteral("Изменение не сохранено: файл настроек повреждён (%1).").arg(storeName(store));
}

QString refusedText(const QSettings& store, StateFile::Refusal refusal)
{
    return QStringLiteral("Изменение не сохранено: файл настроек %1 (%2).")
        .arg(StateFile::russianText(refusal), storeName(store));
}

// A writer killed between creating the lock file and writing its process id into it leaves an empty file,
// which QLockFile takes for stale only after 30 s; the wait removes it once it has plainly been abandoned.
bool takeLock(QLockFile& lock, const QString& lockPath)
{
    const QDeadlineTimer deadline(lockWaitMilliseconds);
    for (;;) {
        if (lock.tryLock(int(std::min<qint64>(250, deadline.remainingTime()))))
            return true;
        if (deadline.hasExpired())
            return false;
        StateFile::removeEmptyLock(lockPath);
    }
}

// Workaround for Qt 6.4 (6.4.2): its QSettings reads its file again only when the file's size or
// modification time (to the millisecond) differs from what it read last. The kernel stamps a file with a
// clock that ticks every few milliseconds, so a change of the same size written within one tick (a
// quantity 2 → 7) looks unchanged to another process, which then writes its own change over the stale
// copy. Every write therefore leaves a modification time at least a millisecond past the one before it.
// Remove once the oldest Qt we build with tells such a change from no change by itself
// (SettingsUpdateTest::changeSeesWhatAnotherWriterStored and the two-process CLI tests keep passing
// without it).
void markAsChanged(const QString& path, const QDateTime& modifiedBefore)
{
    if (path.isEmpty() || !modifiedBefore.isValid())
        return;
    const QDateTime written = QFileInfo(path).lastModified();
    if (written.isValid() && written > modifiedBefore.addMSecs(1))
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(modifiedBefore.addMSecs(2), QFileDevice::FileModificationTime);
}

// Workaround for Qt 6.4 (checked against 6.4.2; drop it once QSettings takes a file's size and time
// before it reads it, or compares contents): QSettings notes the size and modification time it sees after
// reading, so a process that read the file (at its start, outside this lock) while another one renamed its
// new copy into place keeps the old contents under the new file's size and time, and never reads the file
// again. Two writers lost a change in 1 of 3 runs under load that way. Under the lock, the file is given a
// modification time no reader can have noted, so the read that follows is of the file as it now is.
void forceNextRead(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.lastModified().isValid())
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(info.lastModified().addMSecs(1), QFileDevice::FileModificationTime);
}

} // namespace

namespace SettingsUpdate {

QString lockFilePath(const QSettings& store)
{
    const QFileInfo file(store.fileName());
    if (!store.fileName().isEmpty() && file.isAbsolute())
        // Not "<file>.lock": QSettings takes that one itself for every sync, inside this lock.
        return file.absoluteFilePath() + QStringLiteral(".update.lock");
    return QDir::temp().filePath(QCoreApplication::organizationName() + u'-' +
                                 QCoreApplication::applicationName() + QStringLiteral("-settings.lock"));
}

std::optional<QString> apply(QSettings& store, const QString& key, const Change& change)
{
    const QString lockPath = lockFilePath(store);
    (void)StateFile::makeDirectory(QFileInfo(lockPath).absolutePath());
    QLockFile lock(lockPath);
    if (!takeLock(lock, lockPath))
        return lockFailedText(store);
    // Someone else put the file there; nothing of ours is written into it or in its place.
    if (const std::optional<StateFile::Refusal> refused = StateFile::refusal(store.fileName()))
        return refusedText(store, *refused);
    if (QFileInfo(store.fileName()).isAbsolute()) {
        // No writer of ours is inside QSettings' own lock, nor amid a copy, while this lock is held.
        // QSettings waits for that one without a limit.
        StateFile::removeEmptyLockOnceAbandoned(store.fileName() + QStringLiteral(".lock"));
        StateFile::removeLeftoverCopies(store.fileName());
    }

    // A store object of its own, so that its status speaks of this write alone: Qt's status never
    // returns to NoError once a sync failed. It shares Qt's cached copy of the file with `store`, so
    // `store` sees the result at once.
    if (QFileInfo(store.fileName()).isAbsolute())
        forceNextRead(store.fileName());
    QSettings fresh(store.fileName(), store.format());
    fresh.sync(); // picks up what another process wrote since this one last read
    // What could not be read is never written over; a damaged file only once its bytes are safe aside.
    const SettingsFileReading reading = SettingsFileFormat::lastReading(fresh);
    if (reading.state == SettingsFileReading::State::unreadable ||
        (reading.state == SettingsFileReading::State::partlyDamaged && reading.copyPath.isEmpty()))
        return SettingsFileNotice::refusedSave(reading, store.fileName());
    if (fresh.status() == QSettings::FormatError)
        return damagedText(store);
    const QDateTime modifiedBefore = QFileInfo(store.fileName()).lastModified();
    const QVariant stored = fresh.value(key);
    const std::optional<QVariant> next = change(stored);
    if (!next)
        return std::nullopt;

    if (!PrivateSettingsFile::isWritableByOwner(fresh))
        return writeFailedText(store);
    PrivateSettingsFile::restrictToOwner(fresh);
    fresh.setValue(key, *next);
    fresh.sync();
    if (fresh.status() == QSettings::NoError) {
        markAsChanged(store.fileName(), modifiedBefore);
        return std::nullopt;
    }

    if (stored.isValid())
        fresh.setValue(key, stored);
    else
        fresh.remove(key);
    return fresh.status() == QSettings::FormatError ? damagedText(store) : writeFailedText(store);
}

} // namespace SettingsUpdate
