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

// Why we ended an exchange ourselves; none when it ended on its own.
enum class Abort { none, timeout, cancelled, bodyTooLarge };

// Qt's texts for the failures we detect ourselves, as its own code would word them.
const QString canceledText = QStringLiteral("Operation canceled");
const QString timedOutText = QStringLiteral("Operation timed out");

// Errors below the HTTP layer (connection, TLS, proxy) mean no usable answer arrived, whatever status
// line may have come before them; content and server errors are just statuses.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QNetworkRequest networkRequest(const HttpRequest& request)
{
    QNetworkRequest result(request.url);
    for (const auto& [name, value] : request.headers)
        result.setRawHeader(name, value);
    return result;
}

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

    const QNetworkRequest outgoing = networkRequest(request);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(request.method == HttpRequest::Method::post
                                                          ? manager.post(outgoing, request.body)
                                                          : manager.get(outgoing));

    // Lives in this frame, so every connection below ends with the exchange.
    QObject watcher;
    Abort abort = Abort::none;
    QByteArray body;
    // The abort runs from the event loop, never inside the signal that asked for it: it finishes the reply
    // and so resumes this coroutine, which must not happen in the middle of our own slot.
    const auto abortFor = [&abort, replyPointer = QPointer<QNetworkReply>(reply.get())](Abort reason) {
        if (abort != Abort::none)
            return;
        abort = reason;
        QTimer::singleShot(0, replyPointer, [replyPointer] {
            if (replyPointer)
                replyPointer->abort();
        });
    };
    const auto readAvailable = [&] {
        if (abort != Abort::none)
            return;
        body += reply->readAll();
        if (body.size() > request.maxBodyBytes) {
            body.clear();
            abortFor(Abort::bodyTooLarge);
        }
    };
    QObject::connect(reply.get(), &QIODevice::readyRead, &watcher, readAvailable);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &watcher, [&] { abortFor(Abort::timeout); });
    deadline.start(request.timeout);
    if (cancellation)
        QObject::connect(cancellation, &CancellationToken::cancelled, &watcher,
                         [&] { abortFor(Abort::cancelled); });

    co_await reply.get();
    deadline.stop();
    readAvailable();

    if (abort == Abort::timeout)
        throw TransportError(QNetworkReply::TimeoutError, timedOutText);
    if (abort == Abort::cancelled)
        throw TransportError(QNetworkReply::OperationCanceledError, canceledText);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (abort != Abort::bodyTooLarge &&
        (isTransportFailure(error) || (!status.isValid() && error != QNetworkReply::NoError)))
        throw TransportError(error, reply->errorString());

    HttpResponse response;
    if (status.isValid())
        response.statusCode = status.toInt();
    response.bodyTooLarge = abort == Abort::bodyTooLarge;
    response.body = std::move(body);
    co_return response;
}

} // namespace SupplierHttp
