#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// A cookie jar that outlives the process: it reads its file when created and rewrites it, atomically,
// after every change. The file holds session secrets (a supplier's login cookie), so it is readable by
// the owner only (0600, in a 0700 directory created for it) and its contents are never logged.
//
// A jar told which cookies its session needs (by name, any letter case) writes only those to the file, and
// keeps the others in memory only, and only a few kilobytes of them: a server that sets a pile of large
// cookies would otherwise have every later request refused for its headers (HTTP 431) for as long as they
// live. No cookie longer than a browser keeps is accepted at all. Only Qt's own checks apply beyond that
// (a server cannot set cookies for another domain). Cookies without an expiry date live in memory only, as a
// browser keeps them, and cookies that expired are dropped when the file is read and never written back.
//
// The app and the command line may hold a jar over the same file at once: a jar reads the file again when
// another process has rewritten it, before it next sends or stores a cookie.
//
// A file that cannot be read, or is larger than any file of ours, is dropped with a log line and the jar
// starts empty; a failed write is ignored: losing the jar only costs a fresh login.
class PersistentCookieJar : public QNetworkCookieJar {
    Q_OBJECT

public:
    // One cookie in its Set-Cookie form: browsers keep at least this much per cookie, and no session
    // cookie of ours comes near it.
    static constexpr qsizetype maxCookieBytes = 4096;
    // The cookies the session does not need, together, in memory.
    static constexpr qsizetype maxOtherCookiesBytes = 8192;
    // A file larger than this was not written by the jar.
    static constexpr qint64 maxFileBytes = qint64(16) * 1024;

    // An empty path keeps the jar in memory only. Empty names: every cookie counts as needed.
    explicit PersistentCookieJar(QString filePath, QStringList neededNames = {}, QObject* parent = nullptr);

    // "cookies/<fileName>" in the application's private data directory; empty when the platform has none.
    [[nodiscard]] static QString defaultFilePath(const QString& fileName);

    [[nodiscard]] const QString& filePath() const { return m_filePath; }

    // The file holds one cookie per line in its Set-Cookie form. Reading keeps the needed cookies that are
    // still persistent at `now` and says whether it left anything out; writing leaves out the cookies that
    // are not needed or not persistent, those whose form would not stay on one line and, once the file would
    // grow past its limit, the rest.
    struct FileContents {
        QList<QNetworkCookie> cookies;
        bool droppedAny = false;
    };
    [[nodiscard]] static FileContents readFileContents(const QByteArray& contents, const QDateTime& now,
                                                       const QStringList& neededNames = {});
    [[nodiscard]] static QByteArray fileContents(const QList<QNetworkCookie>& cookies, const QDateTime& now,
                                                 const QStringList& neededNames = {});
    [[nodiscard]] static bool isNeeded(const QNetworkCookie& cookie, const QStringList& neededNames);

    // When the last cookie of this name (any letter case) that a server set had already expired by this
    // device's clock, its expiry, and forgets it; nothing once a live one of the name arrived. A login whose
    // cookie is gone the moment it comes tells of a clock that is wrong.
    [[nodiscard]] std::optional<QDateTime> takeExpiredOnArrival(const QString& name);

    // Another process (the command line beside the app) may rewrite the file, new credentials having ended
    // the session: what the file holds then replaces the jar's persistent cookies before any is sent again.
    [[nodiscard]] QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
    // Reads the file again even when it looks unchanged: two rewrites of the same size within one tick of
    // the file clock leave the same stamp, and a session handed over by another process must not be missed.
    void reloadFromFile();
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool updateCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

private:
    // What tells one state of the file from another; a rewrite within the same millisecond and of the same
    // size goes unnoticed until the next.
    struct FileStamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const FileStamp&) const = default;
    };
    [[nodiscard]] FileStamp currentStamp() const;
    [[nodiscard]] FileContents readFile();
    void reloadIfChangedElsewhere();
    void reload();
    void load();
    void dropFile(const char* reason);
    void changed();
    void save() const;
    [[nodiscard]] qsizetype otherCookiesBytes() const;

    QString m_filePath;
    QStringList m_neededNames;
    // By lower-cased name.
    QHash<QString, QDateTime> m_expiredOnArrival;
    // The file as this jar last read or wrote it.
    mutable FileStamp m_stamp;
    // Set while a batch of changes is applied, so one answer's cookies cost one write.
    bool m_deferSave = false;
    bool m_dirty = false;
};
