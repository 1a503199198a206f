#include "suppliers/PrivateSettingsFile.h"

#include <QDir>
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
    const QFileInfo existing(path);
    // Only the store's own file: whatever else sits at its path (a directory, a device) keeps its mode.
    if (existing.exists() && !existing.isFile())
        return;
    if (!existing.exists()) {
        // Empty at first, so nothing is readable before its mode is set.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return;
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
    }
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile::setPermissions(path, ownerOnly);
}

} // namespace PrivateSettingsFile
