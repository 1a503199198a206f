#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

// What another user plants where a state file of ours belongs: a symbolic link to a file of the victim's
// outside the profile, or a file that user owns. A save must refuse it and leave the file pointed to as it
// was.
class PlantedLink {
public:
    // Replaces whatever is at `path` with a link to a file of its own, of known bytes (any INI reader takes
    // them) and mode 0644. A dangling link points to a file that does not exist, and must not make one.
    explicit PlantedLink(const QString& path, bool dangling = false)
        : m_target(m_outside.filePath(QStringLiteral("victims-own-file")))
        , m_dangling(dangling)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        if (!dangling) {
            QFile target(m_target);
            if (!target.open(QIODevice::WriteOnly) || target.write(bytes()) != bytes().size())
                return;
            target.close();
            if (::chmod(QFile::encodeName(m_target).constData(), 0644) != 0)
                return;
        }
        m_active = QFile::link(m_target, path);
    }

    [[nodiscard]] bool active() const { return m_active; }

    // Empty when the file pointed to is as it was made; otherwise what changed.
    [[nodiscard]] QString change() const
    {
        struct stat status {};
        const bool exists = ::stat(QFile::encodeName(m_target).constData(), &status) == 0;
        if (m_dangling)
            return exists ? QStringLiteral("the link's target was created") : QString();
        if (!exists)
            return QStringLiteral("the link's target is gone");
        if ((status.st_mode & 07777) != 0644)
            return QStringLiteral("mode of the link's target is now %1").arg(status.st_mode & 07777, 0, 8);
        QFile target(m_target);
        if (!target.open(QIODevice::ReadOnly) || target.readAll() != bytes())
            return QStringLiteral("the link's target was rewritten");
        return {};
    }

    static QByteArray bytes() { return QByteArrayLiteral("[notes]\nowner=victim\n"); }

private:
    QTemporaryDir m_outside;
    QString m_target;
    bool m_dangling = false;
    bool m_active = false;
};

// Gives `path` (created empty if absent) to a user id that is not the test's: needs root, false otherwise.
[[nodiscard]] inline bool giveToAnotherUser(const QString& path)
{
    if (::geteuid() != 0)
        return false;
    if (!QFileInfo::exists(path)) {
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly))
            return false;
    }
    constexpr uid_t other = 4242;
    return ::chown(QFile::encodeName(path).constData(), other, other) == 0;
}

// Sets the modification time of `path` to `secondsAgo` in the past.
[[nodiscard]] inline bool age(const QString& path, int secondsAgo)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                            QFileDevice::FileModificationTime);
}
