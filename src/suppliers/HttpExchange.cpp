#include "suppliers/HttpExchange.h"

#include "suppliers/BuildSettings.h"
#include "suppliers/CancellationToken.h"
#include "suppliers/TransportError.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace {

// The detail of a time-out we detect ourselves: in Qt's words, and which of the two limits ran out.
QString timedOutDetail(const char* limit, std::chrono::milliseconds duration)
{
    return QStringLiteral("Operation timed out (%1 of %2 ms)")
        .arg(QLatin1String(limit))
        .arg(duration.count());
}

// As many redirects as Qt follows by default.
const int maxRedirects = QNetworkRequest().maximumRedirectsAllowed();

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Qt buffers at most this much of a body ahead of us, so a body past its limit is stopped within one
// chunk of it instead of after the whole transfer.
constexpr qint64 readChunkBytes = 256 * 1024;

constexpr qint64 decompressionCheckBytes = 2 * 1024 * 1024;

// Qt reports an HTTP status of 400 and above as an error of its own; such an answer is a status like
// any other. Every other error (no connection, TLS, a body cut short or that fails to decompress) means
// no usable answer arrived, whatever status line came before it.
bool isStatusAnswer(const std::optional<int>& status, QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return true;
    if (!status || *status < 400)
        return false;
    if (error == QNetworkReply::ProxyAuthenticationRequiredError)
        return *status == 407;
    return error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure;
}

} // namespace

HttpExchange::HttpExchange(HttpRequest request, CancellationToken* cancellation)
    : m_request(std::move(request))
{
    m_idle.setSingleShot(true);
    m_total.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] { end(Ending::idleTimeout); });
    connect(&m_total, &QTimer::timeout, this, [this] { end(Ending::totalTimeout); });
    // The whole-load limit counts from acceptance: time spent waiting for a connection is part of it.
    if (m_request.totalTimeout)
        m_total.start(*m_request.totalTimeout);
    if (cancellation) {
        if (cancellation->isCancelled())
            end(Ending::cancelled);
        else
            connect(cancellation, &CancellationToken::cancelled, this, [this] { end(Ending::cancelled); });
    }
}

HttpExchange::~HttpExchange()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpExchange::start(QNetworkAccessManager& manager)
{
    if (m_ending != Ending::none || m_started)
        return;
    m_started = true;
    m_manager = &manager;
    m_url = m_request.url;
    m_method = m_request.method;
    send();
}

void HttpExchange::send()
{
    if (!m_manager) {
        end(Ending::cancelled);
        return;
    }
    QNetworkRequest outgoing(m_url);
    for (const auto& [name, value] : m_request.headers)
        outgoing.setRawHeader(name, value);
    // Redirects come back as answers and are followed here, each checked first. TLS settings stay Qt's,
    // which verify the peer.
    // Workaround for Qt 6.4 (6.4.2): its own following, user-verified or not, ends a long chain with a
    // made-up answer of status 100 instead of its too-many-redirects error. Remove (follow with
    // UserVerifiedRedirectPolicy, each hop checked on QNetworkReply::redirected) once the oldest Qt we
    // build with passes HttpSessionTest::givesUpOnARedirectLoop with its own following.
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    outgoing.setTransferTimeout(0); // the idle timer below counts instead
    // Qt stops a compressed body that inflates more than 40-fold once this much has come out; from its
    // default of 10 MiB, requests side by side would each hold tens of MiB of a bomb first. Real answers
    // compress far less than that.
    outgoing.setDecompressedSafetyCheckThreshold(decompressionCheckBytes);
    QNetworkReply* reply = m_method == HttpRequest::Method::post ? m_manager->post(outgoing, m_request.body)
                                                                 : m_manager->get(outgoing);
    m_reply = reply;
    reply->setReadBufferSize(readChunkBytes);
    connect(reply, &QIODevice::readyRead, this, &HttpExchange::readAvailable);
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpExchange::restartIdleTimer);
    connect(reply, &QNetworkReply::uploadProgress, this, &HttpExchange::restartIdleTimer);
    connect(reply, &QNetworkReply::socketStartedConnecting, this, &HttpExchange::restartIdleTimer);
    connect(reply, &QNetworkReply::requestSent, this, &HttpExchange::restartIdleTimer);
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::readHead);
    connect(reply, &QNetworkReply::finished, this, &HttpExchange::replyFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpExchange::replyFailed);
    m_idle.start(m_request.idleTimeout);
    if (reply->isFinished())
        replyFinished();
}

void HttpExchange::cancel()
{
    end(Ending::cancelled);
}

void HttpExchange::restartIdleTimer()
{
    if (m_ending == Ending::none)
        m_idle.start(m_request.idleTimeout);
}

void HttpExchange::readHead()
{
    if (m_ending != Ending::none || !m_reply)
        return;
    restartIdleTimer();
    // Workaround for Qt 6.4 (6.4.2): it drops every field of a head that has more than 100 of them, then
    // never finishes the reply. Real answers always carry some field (their length, at least), so a head
    // without any is refused now, as no HTTP answer, instead of waiting out the idle time. Remove once
    // the oldest Qt we build with ends such a reply itself (HttpSessionTest::refusesAnOverlongHeadAtOnce
    // passes without this check).
    if (m_reply->rawHeaderPairs().isEmpty()) {
        end(Ending::unreadableHead);
        return;
    }
    // A body announced past the limit is refused before any of it is read. Several requests run side by
    // side, and each would otherwise hold a body up to the limit before it is refused.
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > m_request.maxBodyBytes)
        end(Ending::bodyTooLarge);
}

void HttpExchange::readAvailable()
{
    if (m_ending != Ending::none || !m_reply)
        return;
    restartIdleTimer();
    m_body += m_reply->readAll();
    if (m_body.size() > m_request.maxBodyBytes)
        end(Ending::bodyTooLarge);
}

bool HttpExchange::followRedirect()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = m_reply->rawHeader(QByteArrayLiteral("Location"));
    // A redirect status without a target is an answer like any other.
    if (!isRedirectStatus(status) || location.isEmpty())
        return false;
    const QUrl target = m_url.resolved(QUrl::fromEncoded(location));
    const bool allowed = target.isValid() && BuildSettings::isAllowedSupplierUrl(target) &&
                         (!m_request.carriesCredential || HttpUrls::sameOrigin(target, m_request.url));
    if (!allowed) {
        m_refusedRedirect = target;
        end(Ending::redirectRefused);
        return true;
    }
    if (m_redirects >= maxRedirects) {
        end(Ending::tooManyRedirects);
        return true;
    }
    ++m_redirects;
    if (status == 303 || ((status == 301 || status == 302) && m_method == HttpRequest::Method::post))
        m_method = HttpRequest::Method::get;
    m_url = target;
    dropReply();
    m_body.clear();
    send();
    return true;
}

void HttpExchange::dropReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    if (!m_reply->isFinished())
        m_reply->abort();
    m_reply->deleteLater();
    m_reply.clear();
}

void HttpExchange::replyFinished()
{
    if (m_ending != Ending::none || !m_reply)
        return;
    readAvailable();
    if (m_ending != Ending::none)
        return;
    m_error = m_reply->error();
    m_errorText = m_reply->errorString();
    if (m_error == QNetworkReply::NoError && followRedirect())
        return;
    end(Ending::finished);
}

void HttpExchange::replyFailed(QNetworkReply::NetworkError error)
{
    if (m_ending != Ending::none || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An error status still brings its body, which some suppliers fill with the reason: it ends when the
    // reply finishes.
    if (isStatusAnswer(status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt, error))
        return;
    // Any other error ends the exchange now: Qt does not always finish the reply after it (a GET whose
    // body fails to inflate waits for ever), and nothing usable can come any more.
    m_error = error;
    m_errorText = m_reply->errorString();
    end(Ending::finished);
}

void HttpExchange::end(Ending ending)
{
    if (m_ending != Ending::none)
        return;
    m_ending = ending;
    m_idle.stop();
    m_total.stop();
    if (m_reply) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            m_statusCode = status.toInt();
    }
    // Nothing more of this reply is wanted; aborting it now also frees its connection at once.
    dropReply();
    if (ending == Ending::bodyTooLarge || ending == Ending::unreadableHead)
        m_body.clear();
    if (onOutcomeKnown)
        std::exchange(onOutcomeKnown, nullptr)();
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_settled = true;
            Q_EMIT settled();
        },
        Qt::QueuedConnection);
}

HttpResponse HttpExchange::takeResult()
{
    switch (m_ending) {
    case Ending::none:
    case Ending::cancelled:
        throw TransportError::cancelled();
    case Ending::idleTimeout:
        throw TransportError(QNetworkReply::TimeoutError,
                             timedOutDetail("idle limit", m_request.idleTimeout));
    case Ending::totalTimeout:
        throw TransportError(QNetworkReply::TimeoutError,
                             timedOutDetail("whole-exchange limit",
                                            m_request.totalTimeout.value_or(std::chrono::milliseconds(0))));
    case Ending::redirectRefused:
        throw TransportError(
            QNetworkReply::InsecureRedirectError,
            QStringLiteral("Перенаправление на ") +
                m_refusedRedirect.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery) +
                QStringLiteral(" отклонено: запрос с учётными данными уходит только по своему адресу."),
            {});
    case Ending::tooManyRedirects:
        throw TransportError(
            QNetworkReply::TooManyRedirectsError,
            QStringLiteral("Поставщик перенаправляет запрос по кругу (слишком много перенаправлений)."),
            QStringLiteral("more than %1 redirects").arg(maxRedirects));
    case Ending::unreadableHead:
        return {};
    case Ending::bodyTooLarge: {
        HttpResponse response;
        response.bodyTooLarge = true;
        response.statusCode = m_statusCode;
        return response;
    }
    case Ending::finished:
        break;
    }
    if (!isStatusAnswer(m_statusCode, m_error))
        throw TransportError(m_error, m_errorText);
    HttpResponse response;
    response.statusCode = m_statusCode;
    response.body = std::exchange(m_body, {});
    return response;
}
