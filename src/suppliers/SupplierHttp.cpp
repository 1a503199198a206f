#include "suppliers/SupplierHttp.h"

#include "suppliers/BuildSettings.h"
#include "suppliers/CancellationToken.h"
#include "suppliers/TransportError.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Qt's texts for the failures we detect ourselves, as its own code would word them.
const QString canceledText = QStringLiteral("Operation canceled");
const QString timedOutText = QStringLiteral("Operation timed out");

// Errors below the HTTP layer (connection, TLS, proxy) mean no usable answer arrived, whatever status
// line may have come before them; content and server errors are just statuses.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// The one place where a request becomes a Qt request: URL, headers, method. TLS settings stay Qt's
// defaults, which verify the peer.
QNetworkReply* start(QNetworkAccessManager& manager, const HttpRequest& request)
{
    QNetworkRequest outgoing(request.url);
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    return request.method == HttpRequest::Method::post ? manager.post(outgoing, request.body)
                                                       : manager.get(outgoing);
}

// Watches one reply while it runs: collects its body within the request's limit and ends the exchange
// early when the time-out passes, the token is cancelled or the body grows too large.
class ReplyWatcher : public QObject {
public:
    ReplyWatcher(QNetworkReply& reply, const HttpRequest& request, CancellationToken* cancellation)
        : m_reply(reply)
        , m_maxBodyBytes(request.maxBodyBytes)
    {
        connect(&reply, &QIODevice::readyRead, this, &ReplyWatcher::readAvailable);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { abortFor(Abort::timeout); });
        m_deadline.start(request.timeout);
        if (cancellation)
            connect(cancellation, &CancellationToken::cancelled, this,
                    [this] { abortFor(Abort::cancelled); });
    }

    // Once the reply has finished: the response, or the TransportError of an exchange that gave none.
    HttpResponse finish()
    {
        m_deadline.stop();
        readAvailable();
        if (m_abort == Abort::timeout)
            throw TransportError(QNetworkReply::TimeoutError, timedOutText);
        if (m_abort == Abort::cancelled)
            throw TransportError(QNetworkReply::OperationCanceledError, canceledText);

        const QVariant status = m_reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = m_reply.error();
        const bool bodyTooLarge = m_abort == Abort::bodyTooLarge;
        if (!bodyTooLarge &&
            (isTransportFailure(error) || (!status.isValid() && error != QNetworkReply::NoError)))
            throw TransportError(error, m_reply.errorString());

        HttpResponse response;
        if (status.isValid())
            response.statusCode = status.toInt();
        response.bodyTooLarge = bodyTooLarge;
        response.body = std::move(m_body);
        return response;
    }

private:
    enum class Abort { none, timeout, cancelled, bodyTooLarge };

    void readAvailable()
    {
        if (m_abort != Abort::none)
            return;
        m_body += m_reply.readAll();
        if (m_body.size() > m_maxBodyBytes) {
            m_body.clear();
            abortFor(Abort::bodyTooLarge);
        }
    }

    void abortFor(Abort reason)
    {
        if (m_abort != Abort::none)
            return;
        m_abort = reason;
        // Aborting finishes the reply, which resumes the waiting coroutine; that must not happen inside the
        // slot that asked for it, so the abort waits for the event loop.
        QTimer::singleShot(0, &m_reply, &QNetworkReply::abort);
    }

    QNetworkReply& m_reply;
    qint64 m_maxBodyBytes;
    QTimer m_deadline;
    Abort m_abort = Abort::none;
    QByteArray m_body;
};

} // namespace

namespace SupplierHttp {

QNetworkAccessManager& sharedNetworkAccessManager()
{
    static auto* manager = new QNetworkAccessManager();
    return *manager;
}

NetworkAccessManagerFactory sharedNetworkAccess()
{
    return [] { return &sharedNetworkAccessManager(); };
}

QCoro::Task<HttpResponse> send(QNetworkAccessManager& manager, HttpRequest request,
                               QPointer<CancellationToken> cancellation)
{
    if (!BuildSettings::isAllowedSupplierUrl(request.url))
        throw TransportError(QNetworkReply::ProtocolUnknownError, QStringLiteral("Insecure URL refused"));
    if (cancellation && cancellation->isCancelled())
        throw TransportError(QNetworkReply::OperationCanceledError, canceledText);

    const std::unique_ptr<QNetworkReply, DeleteLater> reply(start(manager, request));
    ReplyWatcher watcher(*reply, request, cancellation);
    co_await reply.get();
    co_return watcher.finish();
}

} // namespace SupplierHttp
