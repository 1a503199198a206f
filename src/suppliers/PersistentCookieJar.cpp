#include "suppliers/PersistentCookieJar.h"

#include "model/StateFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <functional>
#include <utility>

Q_LOGGING_CATEGORY(lcCookieJar, "korvala.cookies", QtInfoMsg)

namespace {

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

PersistentCookieJar::PersistentCookieJar(QString filePath, QStringList neededNames, QObject* parent)
    : QNetworkCookieJar(parent)
    , m_filePath(std::move(filePath))
    , m_neededNames(std::move(neededNames))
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

bool PersistentCookieJar::isNeeded(const QNetworkCookie& cookie, const QStringList& neededNames)
{
    return neededNames.isEmpty() ||
           neededNames.contains(QString::fromUtf8(cookie.name()), Qt::CaseInsensitive);
}

std::optional<QDateTime> PersistentCookieJar::takeExpiredOnArrival(const QString& name)
{
    const auto found = m_expiredOnArrival.find(name.toLower());
    if (found == m_expiredOnArrival.end())
        return std::nullopt;
    const QDateTime expiry = *found;
    m_expiredOnArrival.erase(found);
    return expiry;
}

qsizetype PersistentCookieJar::otherCookiesBytes() const
{
    qsizetype bytes = 0;
    for (const QNetworkCookie& cookie : allCookies()) {
        if (!isNeeded(cookie, m_neededNames))
            bytes += cookie.toRawForm(QNetworkCookie::Full).size();
    }
    return bytes;
}

bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url)
{
    // The save below writes every cookie of the jar: what another process wrote must be in it first.
    reloadIfChangedElsewhere();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> accepted;
    accepted.reserve(cookieList.size());
    // Names only: a value may be a secret.
    QStringList refused;
    qsizetype otherBytes = -1; // counted when first needed
    for (const QNetworkCookie& cookie : cookieList) {
        const QString name = QString::fromUtf8(cookie.name());
        const qsizetype size = cookie.toRawForm(QNetworkCookie::Full).size();
        if (size > maxCookieBytes) {
            refused.append(name);
            continue;
        }
        if (!cookie.isSessionCookie() && cookie.expirationDate() <= now)
            m_expiredOnArrival.insert(name.toLower(), cookie.expirationDate());
        else
            m_expiredOnArrival.remove(name.toLower());
        if (!isNeeded(cookie, m_neededNames)) {
            if (otherBytes < 0)
                otherBytes = otherCookiesBytes();
            if (otherBytes + size > maxOtherCookiesBytes) {
                refused.append(name);
                continue;
            }
            otherBytes += size;
        }
        accepted.append(cookie);
    }
    if (!refused.isEmpty())
        qCInfo(lcCookieJar).noquote() << "refused" << refused.size() << "oversized cookies from" << url.host()
                                      << ":" << refused.join(QStringLiteral(", "));
    const DeferredSave batch(m_deferSave, m_dirty, [this] { save(); });
    return QNetworkCookieJar::setCookiesFromUrl(accepted, url);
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
                                                                        const QDateTime& now,
                                                                        const QStringList& neededNames)
{
    FileContents read;
    for (const QByteArray& line : contents.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(line);
        if (cookies.isEmpty())
            read.droppedAny = true;
        for (const QNetworkCookie& cookie : cookies) {
            // A file written before the jar knew what its session needs may hold anything a server sent.
            if (isPersistent(cookie, now) && isNeeded(cookie, neededNames) &&
                cookie.toRawForm(QNetworkCookie::Full).size() <= maxCookieBytes)
                read.cookies.append(cookie);
            else
                read.droppedAny = true;
        }
    }
    return read;
}

QByteArray PersistentCookieJar::fileContents(const QList<QNetworkCookie>& cookies, const QDateTime& now,
                                             const QStringList& neededNames)
{
    QByteArray contents;
    for (const QNetworkCookie& cookie : cookies) {
        if (!isPersistent(cookie, now) || !isNeeded(cookie, neededNames))
            continue;
        const QByteArray line = cookie.toRawForm(QNetworkCookie::Full);
        // One cookie per line: a value that could split a line would corrupt its neighbours.
        if (line.contains('\n') || line.contains('\r'))
            continue;
        if (contents.size() + line.size() + 1 > maxFileBytes)
            break;
        contents += line + '\n';
    }
    return contents;
}

PersistentCookieJar::FileStamp PersistentCookieJar::currentStamp() const
{
    const QFileInfo info(m_filePath);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

PersistentCookieJar::FileContents PersistentCookieJar::readFile()
{
    QFile file(m_filePath);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        dropFile("cannot be read");
        return {};
    }
    if (file.size() > maxFileBytes) {
        file.close();
        dropFile("is larger than any the jar writes");
        return {};
    }
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        file.close();
        dropFile("cannot be read");
        return {};
    }
    return readFileContents(contents, QDateTime::currentDateTimeUtc(), m_neededNames);
}

void PersistentCookieJar::load()
{
    if (m_filePath.isEmpty())
        return;
    const FileContents read = readFile();
    setAllCookies(read.cookies);
    m_stamp = currentStamp();
    // An expired secret, or a cookie no session of ours needs, has no business staying on the disk until
    // the next change.
    if (read.droppedAny) {
        qCInfo(lcCookieJar) << "cookie file" << m_filePath << "held cookies it does not keep; rewritten";
        save();
    }
}

void PersistentCookieJar::reloadIfChangedElsewhere()
{
    if (m_filePath.isEmpty() || currentStamp() == m_stamp)
        return;
    reload();
}

void PersistentCookieJar::reloadFromFile()
{
    if (!m_filePath.isEmpty())
        reload();
}

void PersistentCookieJar::reload()
{
    // The cookies that live in memory only stay; the persistent ones are the file's now.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> cookies;
    for (const QNetworkCookie& cookie : allCookies()) {
        if (!isPersistent(cookie, now) || !isNeeded(cookie, m_neededNames))
            cookies.append(cookie);
    }
    cookies.append(readFile().cookies);
    setAllCookies(cookies);
    m_stamp = currentStamp();
}

QList<QNetworkCookie> PersistentCookieJar::cookiesForUrl(const QUrl& url) const
{
    // Never a jar created const: Qt asks through a const interface what may need the file read again.
    const_cast<PersistentCookieJar*>(this)->reloadIfChangedElsewhere();
    return QNetworkCookieJar::cookiesForUrl(url);
}

void PersistentCookieJar::dropFile(const char* reason)
{
    // The jar starts empty either way; the next login writes a good file.
    const bool removed = QFile::remove(m_filePath);
    qCInfo(lcCookieJar).noquote() << "cookie file" << m_filePath << reason
                                  << (removed ? "; dropped" : "; left in place, not used");
}

void PersistentCookieJar::save() const
{
    if (m_filePath.isEmpty())
        return;
    const QByteArray contents = fileContents(allCookies(), QDateTime::currentDateTimeUtc(), m_neededNames);

    if (const std::optional<StateFile::Refusal> refused = StateFile::prepareWrite(m_filePath)) {
        qCWarning(lcCookieJar).noquote()
            << "cookie file" << m_filePath << "not written:" << StateFile::logText(*refused);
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
    if (file.commit())
        m_stamp = currentStamp();
}
