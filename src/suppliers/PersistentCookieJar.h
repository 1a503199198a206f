#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QUrl>

// A cookie jar that outlives the process: it reads its file when created and rewrites it, atomically,
// after every change. The file holds session secrets (a supplier's login cookie), so it is readable by
// the owner only (0600, in a 0700 directory created for it) and its contents are never logged.
//
// Every cookie a server may set for its own host is accepted; only Qt's own checks apply (a server cannot
// set cookies for another domain). Cookies without an expiry date live in memory only, as a browser keeps
// them, and cookies that expired are dropped when the file is read and never written back.
//
// A file that cannot be read is treated as empty and a failed write is ignored: losing the jar only costs
// a fresh login.
class PersistentCookieJar : public QNetworkCookieJar {
    Q_OBJECT

public:
    // An empty path keeps the jar in memory only.
    explicit PersistentCookieJar(QString filePath, QObject* parent = nullptr);

    // "cookies/<fileName>" in the application's private data directory; empty when the platform has none.
    [[nodiscard]] static QString defaultFilePath(const QString& fileName);

    [[nodiscard]] const QString& filePath() const { return m_filePath; }

    // The file holds one cookie per line in its Set-Cookie form. Reading keeps the cookies that are
    // still persistent at `now` and says whether it left any out; writing leaves out the cookies that
    // are not persistent and those whose form would not stay on one line.
    struct FileContents {
        QList<QNetworkCookie> cookies;
        bool droppedAny = false;
    };
    [[nodiscard]] static FileContents readFileContents(const QByteArray& contents, const QDateTime& now);
    [[nodiscard]] static QByteArray fileContents(const QList<QNetworkCookie>& cookies, const QDateTime& now);

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool updateCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

private:
    void load();
    void changed();
    void save() const;

    QString m_filePath;
    // Set while a batch of changes is applied, so one answer's cookies cost one write.
    bool m_deferSave = false;
    bool m_dirty = false;
};
