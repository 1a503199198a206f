#include "suppliers/PersistentCookieJar.h"

#include "support/PlantedFile.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

const QUrl site(QStringLiteral("https://service.example.ru/v2/price"));

QNetworkCookie cookie(const char* name, const char* value, std::optional<int> expiresInDays)
{
    QNetworkCookie made(name, value);
    made.setPath(QStringLiteral("/"));
    if (expiresInDays)
        made.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(*expiresInDays));
    return made;
}

QStringList namesOf(const QList<QNetworkCookie>& cookies)
{
    QStringList names;
    for (const QNetworkCookie& each : cookies)
        names.append(QString::fromUtf8(each.name() + '=' + each.value()));
    names.sort();
    return names;
}

QStringList capturedLog;

void captureLog(QtMsgType /*type*/, const QMessageLogContext& /*context*/, const QString& message)
{
    capturedLog.append(message);
}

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
        file.write(cookie("old", "secret-7", -1).toRawForm() + "; domain=service.example.ru\n" +
                   cookie("fresh", "1", 1).toRawForm() + "; domain=service.example.ru\n");
        file.close();

        PersistentCookieJar jar(jarPath());
        QCOMPARE(namesOf(jar.cookiesForUrl(site)), QStringList{"fresh=1"});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("secret-7"));
    }

    void treatsAnUnreadableFileAsEmpty()
    {
        QVERIFY(QDir().mkpath(QFileInfo(jarPath()).absolutePath()));
        QFile file(jarPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x00\x01\xff garbage\n;;;=\n=\n", 19));
        file.close();
        PersistentCookieJar jar(jarPath());
        QVERIFY(jar.cookiesForUrl(site).isEmpty());
        QVERIFY(jar.setCookiesFromUrl({cookie("a", "1", 1)}, site));
        QCOMPARE(namesOf(PersistentCookieJar(jarPath()).cookiesForUrl(site)), QStringList{"a=1"});
    }

    // A login answer that sets twenty cookies of 4 KB beside the session cookie: only the session cookie
    // (in whatever letter case) reaches the file, and only a few kilobytes of the rest stay in memory, so
    // later requests are not refused for the size of their headers.
    void keepsOnlyWhatTheSessionNeeds()
    {
        QList<QNetworkCookie> answer{cookie("authcoocies", "7F3A9C21", 30)};
        for (int i = 0; i < 20; ++i)
            answer.append(cookie(qPrintable(QStringLiteral("tracking%1").arg(i)),
                                 QByteArray(4000, char('a' + i)).constData(), 30));
        answer.append(cookie("oversized", QByteArray(5000, 'z').constData(), 30));
        {
            PersistentCookieJar jar(jarPath(), {QStringLiteral("AuthCoocies")});
            jar.setCookiesFromUrl(answer, site);
            qsizetype sent = 0;
            for (const QNetworkCookie& each : jar.cookiesForUrl(site))
                sent += each.toRawForm(QNetworkCookie::NameAndValueOnly).size() + 2;
            QVERIFY2(sent <= PersistentCookieJar::maxOtherCookiesBytes + 100,
                     qPrintable(QString::number(sent)));
            QVERIFY(namesOf(jar.cookiesForUrl(site)).contains(QStringLiteral("authcoocies=7F3A9C21")));
        }
        QVERIFY(QFileInfo(jarPath()).size() < 1024);
        QCOMPARE(namesOf(PersistentCookieJar(jarPath(), {QStringLiteral("AuthCoocies")}).cookiesForUrl(site)),
                 QStringList{"authcoocies=7F3A9C21"});
    }

    // A file that is too large (as the jar wrote it before it kept only what is needed), or that cannot be
    // read, is dropped with a log line; the jar starts empty and works. A file of today's form that holds
    // more than the session needs gives up the rest.
    void dropsAFileItCannotUse_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("logged");
        QTest::addRow("oversized") << "oversized" << QStringList() << true;
        QTest::addRow("unreadable") << "unreadable" << QStringList() << true;
        QTest::addRow("today's form with other cookies")
            << "mixed" << QStringList{"AuthCoocies=7F3A9C21"} << true;
    }
    void dropsAFileItCannotUse()
    {
        QFETCH(QString, situation);
        QFETCH(QStringList, kept);
        QFETCH(bool, logged);
        QVERIFY(QDir().mkpath(QFileInfo(jarPath()).absolutePath()));
        const QByteArray domain = "; domain=service.example.ru\n";
        if (situation == QLatin1String("unreadable")) {
            // Not even root reads a directory as a file.
            QVERIFY(QDir().mkpath(jarPath()));
        } else {
            QFile file(jarPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(cookie("AuthCoocies", "7F3A9C21", 30).toRawForm() + domain);
            const int others = situation == QLatin1String("oversized") ? 20 : 1;
            for (int i = 0; i < others; ++i)
                file.write(
                    cookie(qPrintable(QStringLiteral("tracking%1").arg(i)),
                           QByteArray(situation == QLatin1String("oversized") ? 4000 : 10, 'x').constData(),
                           30)
                        .toRawForm() +
                    domain);
        }

        capturedLog.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        auto jar =
            std::make_unique<PersistentCookieJar>(jarPath(), QStringList{QStringLiteral("AuthCoocies")});
        qInstallMessageHandler(previous);
        QCOMPARE(namesOf(jar->cookiesForUrl(site)), kept);
        QCOMPARE(!capturedLog.isEmpty(), logged);
        for (const QString& line : std::as_const(capturedLog))
            QVERIFY2(!line.contains(QStringLiteral("7F3A9C21")), qPrintable(line)); // never a value

        if (situation != QLatin1String("unreadable")) {
            QVERIFY(jar->setCookiesFromUrl({cookie("AuthCoocies", "NEW", 30)}, site));
            QCOMPARE(
                namesOf(PersistentCookieJar(jarPath(), {QStringLiteral("AuthCoocies")}).cookiesForUrl(site)),
                QStringList{"AuthCoocies=NEW"});
        }
    }

    // The app and the command line each hold a jar over the same file. What one writes (a new session, or
    // none after new credentials were saved) is what the other sends next, and it does not write back what
    // the first ended; its cookies that live in memory only stay.
    void followsTheFileAnotherProcessWrites()
    {
        const QStringList needed{QStringLiteral("AuthCoocies")};
        PersistentCookieJar app(jarPath(), needed);
        QVERIFY(app.setCookiesFromUrl({cookie("AuthCoocies", "OLD", 30), cookie("visit", "1", {})}, site));

        PersistentCookieJar commandLine(jarPath(), needed);
        QCOMPARE(namesOf(commandLine.cookiesForUrl(site)), QStringList{"AuthCoocies=OLD"});
        QVERIFY(commandLine.deleteCookie(commandLine.cookiesForUrl(site).constFirst()));
        QCOMPARE(namesOf(app.cookiesForUrl(site)), QStringList{"visit=1"});

        QVERIFY(app.setCookiesFromUrl({cookie("lang", "ru", {})}, site));
        QCOMPARE(namesOf(PersistentCookieJar(jarPath(), needed).cookiesForUrl(site)), QStringList());
        QVERIFY(commandLine.setCookiesFromUrl({cookie("AuthCoocies", "NEW", 30)}, site));
        QCOMPARE(namesOf(app.cookiesForUrl(site)), (QStringList{"AuthCoocies=NEW", "lang=ru", "visit=1"}));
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

        // Every folder it makes, under any umask.
        const QString fresh = m_dir->filePath(QStringLiteral("data/Korvala/cookies/new.cookies"));
        {
            const auto restore = qScopeGuard([umask = ::umask(0)] { ::umask(umask); });
            PersistentCookieJar other(fresh);
            QVERIFY(other.setCookiesFromUrl({cookie("AuthCoocies", "1", 1)}, site));
        }
        QCOMPARE(modeOf(fresh), 0600);
        QCOMPARE(modeOf(m_dir->filePath(QStringLiteral("data/Korvala/cookies"))), 0700);
        QCOMPARE(modeOf(m_dir->filePath(QStringLiteral("data/Korvala"))), 0700);
        QCOMPARE(modeOf(m_dir->filePath(QStringLiteral("data"))), 0700);
    }

    // The session secret is not written through a link someone put in the jar's place, nor over another
    // user's file, not even into a temporary copy beside it.
    void plantedFileIsNotWritten_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addRow("symbolic link") << QStringLiteral("link");
        QTest::addRow("dangling symbolic link") << QStringLiteral("dangling");
        QTest::addRow("another user's file") << QStringLiteral("foreign");
    }
    void plantedFileIsNotWritten()
    {
        QFETCH(QString, planted);
        std::optional<PlantedLink> link;
        QByteArray before;
        if (planted == QLatin1String("foreign")) {
            {
                PersistentCookieJar jar(jarPath());
                QVERIFY(jar.setCookiesFromUrl({cookie("AuthCoocies", "OLD", 1)}, site));
            }
            if (!giveToAnotherUser(jarPath()))
                QSKIP("giving a file to another user needs root");
            QFile file(jarPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
        } else {
            link.emplace(jarPath(), planted == QLatin1String("dangling"));
            QVERIFY(link->active());
        }
        if (planted != QLatin1String("dangling"))
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^cookie file .* not written: ")));
        PersistentCookieJar jar(jarPath());
        QVERIFY(jar.setCookiesFromUrl({cookie("AuthCoocies", "SECRET", 1)}, site));
        if (link) {
            // A link to nothing cannot be read: the jar drops it, as any file it cannot read, and the
            // file it then writes is its own.
            QVERIFY2(link->change().isEmpty(), qPrintable(link->change()));
        } else {
            QFile file(jarPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
            QCOMPARE(QFileInfo(jarPath()).ownerId(), uint(4242));
        }
        QVERIFY(QDir(QFileInfo(jarPath()).absolutePath())
                    .entryList({QStringLiteral("*.??????")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }

    void saveClearsTheCopyAKilledSaveLeft()
    {
        QVERIFY(QDir().mkpath(QFileInfo(jarPath()).absolutePath()));
        const QString copy = jarPath() + QStringLiteral(".VoIZPU");
        {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("AuthCoocies=SECRET; expires=Fri, 01-Jan-2100 00:00:00 GMT; path=/\n");
        }
        QVERIFY(age(copy, 60));
        PersistentCookieJar jar(jarPath());
        QVERIFY(jar.setCookiesFromUrl({cookie("AuthCoocies", "1", 1)}, site));
        QVERIFY(!QFileInfo::exists(copy));
    }
};

KORVALA_TEST(PersistentCookieJarTest)
#include "PersistentCookieJarTest.moc"
