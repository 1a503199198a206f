/*
 * Names a copy after its content and writes it once under owner-only permissions. A caller passes
 * the path from contentNamedPath to write, which takes a regular file of equal size already there
 * for the finished copy.
 */
#include "suppliers/PrivateCopy.h"

#include "model/StateFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PrivateCopy {

QString contentNamedPath(const QString& base, const QByteArray& bytes, const QString& suffix)
{
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
    return base + QStringLiteral(".unreadable-") + digest + suffix;
}

bool write(const QString& path, const QByteArray& bytes)
{
    const QFileInfo existing(path);
    // exists() follows a link and is false for a dangling one, so links are asked about
    // separately.
    if (existing.exists() || existing.isSymLink())
        return existing.isFile() && !existing.isSymLink() && existing.size() == bytes.size();
    (void)StateFile::makeDirectory(existing.absolutePath());
    QFile file(path);
    // NewOnly: O_EXCL, which also refuses a link put there since the check above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        // A partial file left here would differ in size and make later calls for this path return
        // false.
        file.remove();
        return false;
    }
    return true;
}

} // namespace PrivateCopy
