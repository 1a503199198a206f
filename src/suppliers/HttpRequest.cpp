/*
 * Builds request URLs from a base, a path and query items, and tells whether two URLs share an
 * origin; nothing here keeps state.
 */
#include "suppliers/HttpRequest.h"

namespace HttpUrls {

std::optional<QUrl> endpoint(const QUrl& base, const QString& path, const QList<QueryItem>& query)
{
    if (!base.isValid() || base.isRelative())
        return std::nullopt;
    QUrl url = base;
    QString basePath = url.path();
    if (!basePath.endsWith(u'/'))
        basePath += u'/';
    // The base path already ends in a slash here, so leading ones go: "/api" and "//v1/x" give
    // "/api/v1/x".
    QString appended = path;
    while (appended.startsWith(u'/'))
        appended.remove(0, 1);
    url.setPath(basePath + appended);
    // Drops a query the base came with, so only the given items are sent.
    url.setQuery(QString());
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto& [name, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    // A port left out counts as the scheme's default: https without a port matches the same host
    // with 443.
    const auto defaultPort = [](const QUrl& url) {
        return url.scheme() == QLatin1String("https") ? 443 : 80;
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

} // namespace HttpUrls
