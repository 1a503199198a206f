#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class CancellationToken;

// The HTTP exchange shared by the supplier clients. A client describes its request as an HttpRequest,
// sends it with SupplierHttp::send and then reads the HttpResponse itself: status first, then body,
// each with its own error type. Failures of the transport never reach that reading: they are thrown as
// TransportError.
namespace SupplierHttp {

// Gives the manager a client sends through; the client does not own it.
using NetworkAccessManagerFactory = std::function<QNetworkAccessManager*()>;

// No answer of a supplier takes longer than this, from sending to the last byte.
inline constexpr std::chrono::milliseconds defaultTimeout{30'000};
// Far above any real answer (a few hundred offers); a larger body is refused rather than kept in memory.
inline constexpr qint64 defaultMaxBodyBytes = qint64(16) * 1024 * 1024;

// The process's one manager (cookies and connections shared), created on first use.
[[nodiscard]] QNetworkAccessManager& sharedNetworkAccessManager();
[[nodiscard]] NetworkAccessManagerFactory sharedNetworkAccess();

} // namespace SupplierHttp

struct HttpRequest {
    enum class Method { get, post };
    using Header = std::pair<QByteArray, QByteArray>;

    Method method = Method::get;
    QUrl url;
    QList<Header> headers;
    QByteArray body;
    std::chrono::milliseconds timeout = SupplierHttp::defaultTimeout;
    qint64 maxBodyBytes = SupplierHttp::defaultMaxBodyBytes;
};

struct HttpResponse {
    // Absent when the answer was not an HTTP response at all.
    std::optional<int> statusCode;
    QByteArray body;
    // The body grew past the request's limit and was dropped; the status is still known.
    bool bodyTooLarge = false;

    [[nodiscard]] bool isSuccess() const { return statusCode && *statusCode >= 200 && *statusCode <= 299; }
};

namespace SupplierHttp {

// Sends the request and waits for the whole answer. Throws TransportError (with Qt's text) when no
// answer came: no connection, TLS failure (never ignored), time-out, or cancellation through the token.
// A URL that would send credentials in clear text (plain http to a host that is not loopback) must be
// refused by the caller before this point.
QCoro::Task<HttpResponse> send(QNetworkAccessManager& manager, HttpRequest request,
                               QPointer<CancellationToken> cancellation = {});

} // namespace SupplierHttp
