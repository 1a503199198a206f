#include "suppliers/PrivateSettingsFile.h"

#include "model/StateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace PrivateSettingsFile {

void restrictToOwner(const QSettings& settings)
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    if (settings.format() == QSettings::NativeFormat)
        return;
#endif
    const QString path = settings.fileName();
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return;
    // A link, or a file of someone else's: neither is created through nor has its mode changed; a save
    // refuses it and says so.
    if (StateFile::refusal(path))
        return;
    const QFileInfo existing(path);
    // Only the store's own file: whatever else sits at its path (a directory, a device) keeps its mode.
    if (existing.exists() && !existing.isFile())
        return;
    if (!existing.exists()) {
        // Empty at first, so nothing is readable before its mode is set.
        if (!StateFile::makeDirectory(QFileInfo(path).absolutePath()))
            return;
        QFile created(path);
        // NewOnly: never through a link put there since the check.
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
    }
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!existing.exists()) {
        QFile::setPermissions(path, ownerOnly);
        return;
    }
    // An existing file only loses what others may do: a file the user made read-only stays read-only.
    const QFileDevice::Permissions mode = QFile::permissions(path);
    const QFileDevice::Permissions kept =
        mode & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    if (kept != mode)
        QFile::setPermissions(path, kept);
}

bool isWritableByOwner(const QSettings& settings)
{
    const QFileInfo file(settings.fileName());
    // Only the permission bits count: root may write anything, and must still leave alone a file that
    // its owner made read-only.
    return !file.exists() || !file.isFile() || file.permission(QFileDevice::WriteOwner);
}

} // namespace PrivateSettingsFile
