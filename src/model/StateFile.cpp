#include "model/StateFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace StateFile {

namespace {

bool quietFor(const QString& path, std::chrono::milliseconds age)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    // A time in the future (a clock set back) proves nothing about the writer: the file stays.
    return modified.isValid() && modified.msecsTo(QDateTime::currentDateTime()) >= age.count();
}

// QSaveFile writes "<name>.XXXXXX" beside the file, the X's replaced by ASCII letters.
bool isTemporaryCopyName(const QString& entry, const QString& name)
{
    constexpr qsizetype placeholder = 6;
    if (entry.size() != name.size() + 1 + placeholder || !entry.startsWith(name) ||
        entry[name.size()] != u'.')
        return false;
    for (qsizetype i = name.size() + 1; i < entry.size(); ++i) {
        const char16_t c = entry[i].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

#ifdef Q_OS_UNIX
// A regular file of the effective user's, seen without following a link.
bool isOwnRegularFile(const QString& path, qint64* size = nullptr)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
        return false;
    if (size)
        *size = qint64(status.st_size);
    return true;
}
#endif

} // namespace

std::optional<Refusal> refusal(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    // Whatever keeps lstat from looking (nothing there, no access) is left to the write, which reports it.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    if (S_ISLNK(status.st_mode))
        return Refusal::symbolicLink;
    if (status.st_uid != ::geteuid())
        return Refusal::anotherUsersFile;
    return std::nullopt;
#else
    if (!path.isEmpty() && QFileInfo(path).isSymLink())
        return Refusal::symbolicLink;
    return std::nullopt;
#endif
}

QString russianText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::symbolicLink:
        return QStringLiteral("является символической ссылкой");
    case Refusal::anotherUsersFile:
        return QStringLiteral("принадлежит другому пользователю");
    }
    return {};
}

const char* logText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::symbolicLink:
        return "it is a symbolic link";
    case Refusal::anotherUsersFile:
        return "it belongs to another user";
    }
    return "";
}

bool makeDirectory(const QString& path)
{
    if (path.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    // The missing directories, from the outermost in, found walking up to the first that exists.
    std::vector<QByteArray> missing;
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        const QByteArray native = QFile::encodeName(current);
        struct stat status {};
        if (::stat(native.constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return false;
            break;
        }
        if (errno != ENOENT)
            return false;
        missing.insert(missing.begin(), native);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            return false;
        current = parent;
    }
    for (const QByteArray& directory : missing) {
        if (::mkdir(directory.constData(), 0700) == 0) {
            // mkdir applies the umask, which may take the owner's own bits too.
            ::chmod(directory.constData(), 0700);
            continue;
        }
        struct stat status {};
        // Another process of ours made it meanwhile.
        if (errno == EEXIST && ::stat(directory.constData(), &status) == 0 && S_ISDIR(status.st_mode))
            continue;
        return false;
    }
    return true;
#else
    return QDir().mkpath(path);
#endif
}

std::optional<Refusal> prepareWrite(const QString& path)
{
    if (std::optional<Refusal> refused = refusal(path))
        return refused;
    if (makeDirectory(QFileInfo(path).absolutePath()))
        removeLeftoverCopies(path);
    return std::nullopt;
}

int removeLeftoverCopies(const QString& path, std::chrono::milliseconds quietForAtLeast)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (name.isEmpty())
        return 0;
    const QDir directory = file.absoluteDir();
    int removed = 0;
    const QStringList entries =
        directory.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!isTemporaryCopyName(entry, name))
            continue;
        const QString copy = directory.filePath(entry);
#ifdef Q_OS_UNIX
        if (!isOwnRegularFile(copy))
            continue;
#else
        if (QFileInfo(copy).isSymLink() || !QFileInfo(copy).isFile())
            continue;
#endif
        if (quietFor(copy, quietForAtLeast) && QFile::remove(copy))
            ++removed;
    }
    return removed;
}

bool removeEmptyLock(const QString& lockPath, std::chrono::milliseconds quietForAtLeast)
{
    const auto abandoned = [&] {
#ifdef Q_OS_UNIX
        qint64 size = -1;
        return isOwnRegularFile(lockPath, &size) && size == 0 && quietFor(lockPath, quietForAtLeast);
#else
        const QFileInfo lock(lockPath);
        return !lock.isSymLink() && lock.isFile() && lock.size() == 0 && quietFor(lockPath, quietForAtLeast);
#endif
    };
    if (lockPath.isEmpty() || !abandoned())
        return false;
    QLockFile removal(lockPath + QStringLiteral(".rmlock"));
    // Looked at again under the removal lock: another taker may have removed the empty file and taken the
    // lock meanwhile, and that lock file is young.
    if (!removal.tryLock(0) || !abandoned())
        return false;
    return QFile::remove(lockPath);
}

void removeEmptyLockOnceAbandoned(const QString& lockPath)
{
    using namespace std::chrono_literals;
    const QDeadlineTimer deadline(emptyLockAge + 500ms);
    while (!removeEmptyLock(lockPath) && !deadline.hasExpired()) {
        const QFileInfo lock(lockPath);
        if (!lock.exists() || lock.size() != 0)
            return;
        QThread::msleep(100);
    }
}

} // namespace StateFile
