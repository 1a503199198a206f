#include "FuzzSupport.h"
#include "suppliers/PersistentCookieJar.h"

#include <QTimeZone>
#include <algorithm>

// The cookie file is read line by line; whatever it holds, only cookies that are still persistent come
// out, and writing them and reading the file again gives the same cookies.

namespace {

const QDateTime& now()
{
    static const QDateTime moment(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
    return moment;
}

// The file keeps expiry dates to the second; a max-age counted from the clock carries milliseconds.
bool sameCookie(const QNetworkCookie& a, const QNetworkCookie& b)
{
    return a.name() == b.name() && a.value() == b.value() && a.domain() == b.domain() &&
           a.path() == b.path() && a.isSecure() == b.isSecure() && a.isHttpOnly() == b.isHttpOnly() &&
           a.sameSitePolicy() == b.sameSitePolicy() &&
           a.expirationDate().toSecsSinceEpoch() == b.expirationDate().toSecsSinceEpoch();
}

bool staysOnOneLine(const QNetworkCookie& cookie)
{
    const QByteArray line = cookie.toRawForm(QNetworkCookie::Full);
    return !line.contains('\n') && !line.contains('\r');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto read = PersistentCookieJar::readFileContents(Fuzz::bytes(data, size), now());
    for (const QNetworkCookie& cookie : read.cookies)
        Fuzz::require(!cookie.isSessionCookie() && cookie.expirationDate() > now(),
                      "only persistent cookies are read");

    const QByteArray written = PersistentCookieJar::fileContents(read.cookies, now());
    const auto again = PersistentCookieJar::readFileContents(written, now());
    Fuzz::require(!again.droppedAny, "nothing written is dropped when read");
    QList<QNetworkCookie> kept;
    for (const QNetworkCookie& cookie : read.cookies) {
        if (staysOnOneLine(cookie))
            kept.append(cookie);
    }
    // The file stops growing at its limit: what it holds is the first of them, all of them when they fit.
    const bool full =
        written.size() + PersistentCookieJar::maxCookieBytes + 1 > PersistentCookieJar::maxFileBytes;
    Fuzz::require((again.cookies.size() == kept.size() || (full && again.cookies.size() < kept.size())) &&
                      std::equal(again.cookies.cbegin(), again.cookies.cend(), kept.cbegin(), sameCookie),
                  "written cookies read back the same");
    Fuzz::require(PersistentCookieJar::fileContents(again.cookies, now()) == written, "the file is stable");
    return 0;
}
