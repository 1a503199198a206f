#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <optional>
#include <utility>

// One request of a supplier client, as the client describes it. HttpSession sends it.
struct HttpRequest {
    enum class Method { get, post };
    using Header = std::pair<QByteArray, QByteArray>;

    // Far above any real answer (a few hundred offers); a larger body is refused rather than kept.
    static constexpr qint64 defaultMaxBodyBytes = qint64(16) * 1024 * 1024;

    Method method = Method::get;
    QUrl url;
    QList<Header> headers;
    QByteArray body;
    // No byte sent or received for this long, once the request is on its way: the exchange fails.
    std::chrono::milliseconds idleTimeout{30'000};
    // The whole exchange, waiting for a connection included, may take no longer than this.
    std::optional<std::chrono::milliseconds> totalTimeout;
    qint64 maxBodyBytes = defaultMaxBodyBytes;
    // The request carries a credential (a key header, a login body, session cookies): it then follows a
    // redirect only within its own origin. Only a request that carries nothing of the user's may be sent
    // on to another host.
    bool carriesCredential = true;
};

struct HttpResponse {
    // Absent when the answer was not an HTTP response at all.
    std::optional<int> statusCode;
    QByteArray body;
    // The body grew past the request's limit and was dropped; the status is still known.
    bool bodyTooLarge = false;

    [[nodiscard]] bool hasStatusIn(int lowest, int belowHighest) const
    {
        return statusCode && *statusCode >= lowest && *statusCode < belowHighest;
    }
    [[nodiscard]] bool isSuccess() const { return hasStatusIn(200, 300); }
};

namespace HttpUrls {

using QueryItem = std::pair<QString, QString>;

// The base URL with the path appended as one more segment of its path (a "/" between them when the base
// path lacks one) and the query items set; no query items leave no "?" at all. Every character but the
// unreserved ones is percent-encoded in the query, "+" too, which many servers would read as a space.
// Nothing for a base that is not a valid URL or a result that is not one.
[[nodiscard]] std::optional<QUrl> endpoint(const QUrl& base, const QString& path,
                                           const QList<QueryItem>& query = {});

// Scheme, host and port: a request carrying a credential stays within this.
[[nodiscard]] bool sameOrigin(const QUrl& a, const QUrl& b);

} // namespace HttpUrls
