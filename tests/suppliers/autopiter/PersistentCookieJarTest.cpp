/*
 * Checks a cookie jar that keeps its cookies in a file, by writing through one jar and reading
 * through another opened on the same path, or by looking at the file itself. Every test gets a new
 * temporary directory, so no file carries over to the next test. A newly opened jar plays the next
 * run of the program: what it returns can only have come from the file.
 */
#include "suppliers/PersistentCookieJar.h"

#include "support/TestRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

const QUrl site(QStringLiteral("https://service.example.ru/v2/price"));

// Without expiresInDays the cookie has no expiry date and is a session cookie; a negative count
// makes one that has already expired. The domain stays empty, which ties the cookie to the exact
// host that sets it.
QNetworkCookie cookie(const char* name, const char* value, std::optional<int> expiresInDays)
{
    QNetworkCookie made(name, value);
    made.setPath(QStringLiteral("/"));
    if (expiresInDays)
        made.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(*expiresInDays));
    return made;
}

// Sorted, so that comparisons do not depend on the order in which a jar returns its cookies.
QStringList namesOf(const QList<QNetworkCookie>& cookies)
{
    QStringList names;
    for (const QNetworkCookie& each : cookies)
        names.append(QString::fromUtf8(each.name() + '=' + each.value()));
    names.sort();
    return names;
}

// Gives -1 when stat fails, which matches no expected mode, so a missing file fails the
// comparison.
int modeOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 0777);
}

} // namespace

class PersistentCookieJarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // The cookies directory does not exist yet: a jar that saves has to make it, and a test that
    // writes the file by hand makes it first.
    [[nodiscard]] QString jarPath() const { return m_dir->filePath(QStringLiteral("cookies/site.cookies")); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() { m_dir.reset(); }

    // What a server set comes back in the next process as it was set: persistent cookies only, for the
    // same host only, with their attributes.
    void keepsPersistentCookiesAcrossInstances()
    {
        {
            PersistentCookieJar jar(jarPath());
            QNetworkCookie secure = cookie("AuthCoocies", "7F3A9C21", 30);
            secure.setSecure(true);
            secure.setHttpOnly(true);
            QVERIFY(jar.setCookiesFromUrl({secure, cookie("lang", "ru", 1), cookie("visit", "session", {})},
                                          site));
            // The session cookie counts while the jar lives; only the reopened jar is without it.
            QCOMPARE(jar.cookiesForUrl(site).size(), 3);
        }
        PersistentCookieJar reopened(jarPath());
        const QList<QNetworkCookie> cookies = reopened.cookiesForUrl(site);
        QCOMPARE(namesOf(cookies), (QStringList{"AuthCoocies=7F3A9C21", "lang=ru"}));
        for (const QNetworkCookie& each : cookies) {
            if (each.name() != "AuthCoocies")
                continue;
            QVERIFY(each.isSecure());
            QVERIFY(each.isHttpOnly());
            // Set for 30 days; the one-day margin absorbs the time the test takes and an expiry
            // stored in whole seconds.
            QVERIFY(each.expirationDate() > QDateTime::currentDateTimeUtc().addDays(29));
        }
        QVERIFY(reopened.cookiesForUrl(QUrl(QStringLiteral("https://other.example.ru/"))).isEmpty());
        QVERIFY(reopened.cookiesForUrl(QUrl(QStringLiteral("https://sub.service.example.ru/"))).isEmpty());
    }

    void savesEveryChange()
    {
        PersistentCookieJar jar(jarPath());
        QVERIFY(jar.setCookiesFromUrl({cookie("a", "1", 1), cookie("b", "2", 1)}, site));
        const QNetworkCookie first = jar.cookiesForUrl(site).constFirst();
        // The first jar stays open while new ones read the file, so each change must be saved at
        // once and not on destruction. If a comes first, it is deleted here and b is the one
        // expired below, which leaves nothing.
        QVERIFY(jar.deleteCookie(first));
        QCOMPARE(namesOf(PersistentCookieJar(jarPath()).cookiesForUrl(site)),
                 namesOf(jar.cookiesForUrl(site)));

        // A server ends a cookie by sending it again, expired.
        QVERIFY(!jar.setCookiesFromUrl({cookie(first.name() == "a" ? "b" : "a", "", -1)}, site));
        QVERIFY(PersistentCookieJar(jarPath()).cookiesForUrl(site).isEmpty());
    }

    void dropsCookiesThatExpiredWhileStored()
    {
        QVERIFY(QDir().mkpath(QFileInfo(jarPath()).absolutePath()));
        QFile file(jarPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two lines in the jar's own format, one raw cookie with its domain on each; the first
        // expired a day ago.
        file.write(cookie("old", "secret-7", -1).toRawForm() + "; domain=service.example.ru\n" +
                   cookie("fresh", "1", 1).toRawForm() + "; domain=service.example.ru\n");
        file.close();

        PersistentCookieJar jar(jarPath());
        QCOMPARE(namesOf(jar.cookiesForUrl(site)), QStringList{"fresh=1"});
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Nothing was set or deleted through the jar, so loading alone must have rewritten the
        // file without the expired value.
        QVERIFY(!file.readAll().contains("secret-7"));
    }

    void treatsAnUnreadableFileAsEmpty()
    {
        QVERIFY(QDir().mkpath(QFileInfo(jarPath()).absolutePath()));
        QFile file(jarPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the data begins with a zero byte, where a plain C string
        // would end.
        file.write(QByteArray("\x00\x01\xff garbage\n;;;=\n=\n", 19));
        file.close();
        PersistentCookieJar jar(jarPath());
        QVERIFY(jar.cookiesForUrl(site).isEmpty());
        QVERIFY(jar.setCookiesFromUrl({cookie("a", "1", 1)}, site));
        QCOMPARE(namesOf(PersistentCookieJar(jarPath()).cookiesForUrl(site)), QStringList{"a=1"});
    }

    // The directory it makes and the file are the owner's alone, even when an earlier file was not.
    void writesForItsOwnerOnly()
    {
        QVERIFY(QDir().mkpath(QFileInfo(jarPath()).absolutePath()));
        QFile old(jarPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(QFile::setPermissions(jarPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                     QFile::ReadOther));
        PersistentCookieJar jar(jarPath());
        QVERIFY(jar.setCookiesFromUrl({cookie("AuthCoocies", "1", 1)}, site));
        QCOMPARE(modeOf(jarPath()), 0600);

        // Neither data nor data/cookies exists, so the jar has to make both levels; the mode is
        // checked on the inner one.
        const QString fresh = m_dir->filePath(QStringLiteral("data/cookies/new.cookies"));
        PersistentCookieJar other(fresh);
        QVERIFY(other.setCookiesFromUrl({cookie("AuthCoocies", "1", 1)}, site));
        QCOMPARE(modeOf(fresh), 0600);
        QCOMPARE(modeOf(QFileInfo(fresh).absolutePath()), 0700);
    }
};

KORVALA_TEST(PersistentCookieJarTest)
#include "PersistentCookieJarTest.moc"
