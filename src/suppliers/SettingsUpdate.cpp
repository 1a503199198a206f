#include "suppliers/SettingsUpdate.h"

#include "suppliers/PrivateSettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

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
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    QLockFile lock(lockPath);
    if (!lock.tryLock(lockWaitMilliseconds))
        return lockFailedText(store);

    // A store object of its own, so that its status speaks of this write alone: Qt's status never
    // returns to NoError once a sync failed. It shares Qt's cached copy of the file with `store`, so
    // `store` sees the result at once.
    QSettings fresh(store.fileName(), store.format());
    fresh.sync(); // picks up what another process wrote since this one last read
    if (fresh.status() == QSettings::FormatError)
        return damagedText(store);
    const QVariant stored = fresh.value(key);
    const std::optional<QVariant> next = change(stored);
    if (!next)
        return std::nullopt;

    if (!PrivateSettingsFile::isWritableByOwner(fresh))
        return writeFailedText(store);
    PrivateSettingsFile::restrictToOwner(fresh);
    fresh.setValue(key, *next);
    fresh.sync();
    if (fresh.status() == QSettings::NoError)
        return std::nullopt;

    if (stored.isValid())
        fresh.setValue(key, stored);
    else
        fresh.remove(key);
    return fresh.status() == QSettings::FormatError ? damagedText(store) : writeFailedText(store);
}

} // namespace SettingsUpdate
