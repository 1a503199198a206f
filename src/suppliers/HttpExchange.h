#pragma once

#include "suppliers/HttpRequest.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class CancellationToken;
class QNetworkAccessManager;

// One request and its answer, from the moment the session accepts it until its outcome is known. It
// watches the reply: collects the body within the request's limit, times out when nothing moves for the
// idle time or the whole exchange takes too long, follows redirects itself (each checked, as many as Qt
// would follow), and ends early when its token or its session cancels it.
//
// Its outcome is announced by settled(), always from the event loop and never from inside a slot of the
// reply or of whoever cancelled it, so the coroutine that resumes on it may end the session, the
// exchange's owner or anything else. The reply is held through QPointer: its manager may go first.
class HttpExchange : public QObject {
    Q_OBJECT

public:
    HttpExchange(HttpRequest request, CancellationToken* cancellation);
    ~HttpExchange() override;

    [[nodiscard]] const HttpRequest& request() const { return m_request; }
    [[nodiscard]] bool isSettled() const { return m_settled; }
    // The outcome is known (settled() may still be on its way).
    [[nodiscard]] bool isEnded() const { return m_ending != Ending::none; }
    // The request was put on the wire at some point.
    [[nodiscard]] bool wasStarted() const { return m_started; }

    // Puts the request on the wire through the manager; the idle time starts now.
    void start(QNetworkAccessManager& manager);
    // Ends the exchange with a cancellation, whatever state it is in.
    void cancel();

    // Once settled: the response, or the TransportError of an exchange that gave none.
    [[nodiscard]] HttpResponse takeResult();

    // Called once, synchronously, the moment the outcome is known (before settled() is emitted), so that
    // the session can start the next waiting request at once.
    std::function<void()> onOutcomeKnown;

Q_SIGNALS:
    void settled();

private:
    enum class Ending {
        none,
        finished,
        idleTimeout,
        totalTimeout,
        cancelled,
        bodyTooLarge,
        redirectRefused,
        tooManyRedirects,
        unreadableHead,
    };

    void send();
    void readHead();
    void readAvailable();
    void restartIdleTimer();
    // Follows the finished reply's redirect, or ends the exchange when it may not be followed; false when
    // the reply is no redirect.
    bool followRedirect();
    void dropReply();
    void replyFinished();
    void replyFailed(QNetworkReply::NetworkError error);
    void end(Ending ending);

    HttpRequest m_request;
    QPointer<QNetworkAccessManager> m_manager;
    // Where the request goes now and how: a redirect changes the address, and a 303 (or a 301 or 302 of
    // a POST) turns the request into a GET.
    QUrl m_url;
    HttpRequest::Method m_method = HttpRequest::Method::get;
    int m_redirects = 0;
    QPointer<QNetworkReply> m_reply;
    QTimer m_idle;
    QTimer m_total;
    QByteArray m_body;
    Ending m_ending = Ending::none;
    QUrl m_refusedRedirect;
    bool m_settled = false;
    bool m_started = false;
    // Captured when the reply finishes, before the reply (and its manager) may be gone.
    std::optional<int> m_statusCode;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorText;
};
