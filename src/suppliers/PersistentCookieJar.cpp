#include "suppliers/PersistentCookieJar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <functional>
#include <utility>

namespace {

// Far beyond any jar of ours (a handful of cookies); a larger file is not one we wrote.
constexpr qint64 maxFileBytes = qint64(1024) * 1024;

bool isPersistent(const QNetworkCookie& cookie, const QDateTime& now)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() > now;
}

// Stops saving for the life of a batch of changes and saves once at its end if anything changed.
class DeferredSave {
public:
    DeferredSave(bool& defer, bool& dirty, std::function<void()> save)
        : m_defer(defer)
        , m_dirty(dirty)
        , m_save(std::move(save))
        , m_outermost(!defer)
    {
        if (m_outermost) {
            m_defer = true;
            m_dirty = false;
        }
    }
    ~DeferredSave()
    {
        if (!m_outermost)
            return;
        m_defer = false;
        if (std::exchange(m_dirty, false))
            m_save();
    }
    DeferredSave(const DeferredSave&) = delete;
    DeferredSave& operator=(const DeferredSave&) = delete;

private:
    bool& m_defer;
    bool& m_dirty;
    std::function<void()> m_save;
    bool m_outermost;
};

} // namespace

PersistentCookieJar::PersistentCookieJar(QString filePath, QObject* parent)
    : QNetworkCookieJar(parent)
    , m_filePath(std::move(filePath))
{
    load();
}

QString PersistentCookieJar::defaultFilePath(const QString& fileName)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        return {};
    return data + QStringLiteral("/cookies/") + fileName;
}

bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url)
{
    const DeferredSave batch(m_deferSave, m_dirty, [this] { save(); });
    return QNetworkCookieJar::setCookiesFromUrl(cookieList, url);
}

bool PersistentCookieJar::insertCookie(const QNetworkCookie& cookie)
{
    // The base class first deletes the cookie it replaces: one write for both.
    const DeferredSave batch(m_deferSave, m_dirty, [this] { save(); });
    const bool inserted = QNetworkCookieJar::insertCookie(cookie);
    if (inserted)
        changed();
    return inserted;
}

bool PersistentCookieJar::updateCookie(const QNetworkCookie& cookie)
{
    // The base class deletes and inserts: one write for both.
    const DeferredSave batch(m_deferSave, m_dirty, [this] { save(); });
    return QNetworkCookieJar::updateCookie(cookie);
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie& cookie)
{
    const bool deleted = QNetworkCookieJar::deleteCookie(cookie);
    if (deleted)
        changed();
    return deleted;
}

void PersistentCookieJar::changed()
{
    if (m_deferSave)
        m_dirty = true;
    else
        save();
}

PersistentCookieJar::FileContents PersistentCookieJar::readFileContents(const QByteArray& contents,
                                                                        const QDateTime& now)
{
    FileContents read;
    for (const QByteArray& line : contents.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(line)) {
            if (isPersistent(cookie, now))
                read.cookies.append(cookie);
            else
                read.droppedAny = true;
        }
    }
    return read;
}

QByteArray PersistentCookieJar::fileContents(const QList<QNetworkCookie>& cookies, const QDateTime& now)
{
    QByteArray contents;
    for (const QNetworkCookie& cookie : cookies) {
        if (!isPersistent(cookie, now))
            continue;
        const QByteArray line = cookie.toRawForm(QNetworkCookie::Full);
        // One cookie per line: a value that could split a line would corrupt its neighbours.
        if (line.contains('\n') || line.contains('\r'))
            continue;
        contents += line + '\n';
    }
    return contents;
}

void PersistentCookieJar::load()
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return;
    const FileContents read = readFileContents(file.readAll(), QDateTime::currentDateTimeUtc());
    setAllCookies(read.cookies);
    // An expired secret has no business staying on the disk until the next change.
    if (read.droppedAny)
        save();
}

void PersistentCookieJar::save() const
{
    if (m_filePath.isEmpty())
        return;
    const QByteArray contents = fileContents(allCookies(), QDateTime::currentDateTimeUtc());

    const QString directory = QFileInfo(m_filePath).absolutePath();
    if (!QFileInfo::exists(directory)) {
        const QDir parent = QFileInfo(directory).dir();
        if (!QDir().mkpath(parent.absolutePath()) ||
            !QDir().mkdir(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Before a single byte is written: the secret is never readable by others, not even briefly.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        file.cancelWriting();
        return;
    }
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}
