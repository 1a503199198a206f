/*
 * Sends supplier requests through one network manager, with a limited number on the wire per
 * origin and the rest queued. Each send runs as a coroutine that checks the address, creates an
 * exchange, admits it to the shared State and waits for it to settle. When a started exchange
 * ends, its callback frees the slot and starts the next waiting request of that origin. Closing
 * the State cancels whatever is open, and the coroutines then end with a cancellation error.
 */
#include "suppliers/HttpSession.h"

#include "suppliers/BuildSettings.h"
#include "suppliers/CancellationToken.h"
#include "suppliers/HttpExchange.h"
#include "suppliers/TransportError.h"

#include <QCoroSignal>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QSslConfiguration>

namespace {

// The coroutine resumes from the exchange's own settled() signal, so the exchange must not be
// deleted until control is back in the event loop.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QString originOf(const QUrl& url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString();
}

} // namespace

// Shared between the session and the coroutines of its exchanges, so either may end first.
struct HttpSession::State {
    QPointer<QNetworkAccessManager> manager;
    bool closed = false;
    // Holds the running exchanges and the waiting ones alike, so closeAll() reaches both through
    // this list.
    QList<QPointer<HttpExchange>> open;
    QHash<QString, int> onTheWire;
    QList<QPointer<HttpExchange>> waiting;

    void admit(HttpExchange& exchange, const std::shared_ptr<State>& self)
    {
        // A token already cancelled ends the exchange in its constructor; it then takes no slot
        // and needs no release.
        if (exchange.isEnded())
            return;
        open.append(&exchange);
        const std::weak_ptr<State> weak = self;
        // Taken from the original request, so an exchange redirected elsewhere still gives back
        // the slot it was counted under.
        const QString origin = originOf(exchange.request().url);
        // Set before the exchange starts, because it may end while starting and must still be
        // released.
        exchange.onOutcomeKnown = [weak, origin, finished = &exchange] {
            if (const auto state = weak.lock())
                state->release(origin, finished);
        };
        if (onTheWire.value(origin) < connectionsPerOrigin)
            startOnWire(exchange, origin);
        else
            waiting.append(&exchange);
    }

    void startOnWire(HttpExchange& exchange, const QString& origin)
    {
        if (!manager) {
            exchange.cancel();
            return;
        }
        // Counted before start(): an exchange that ends at once calls release(), which takes the
        // count down again.
        ++onTheWire[origin];
        exchange.start(*manager);
    }

    void release(const QString& origin, HttpExchange* finished)
    {
        open.removeAll(finished);
        open.removeAll(nullptr);
        waiting.removeAll(finished);
        waiting.removeAll(nullptr);
        // An exchange that ended while waiting held no slot, so there is nothing to hand on.
        if (!finished->wasStarted())
            return;
        if (--onTheWire[origin] <= 0)
            onTheWire.remove(origin);
        if (closed)
            return;
        // One freed slot starts one request: the longest waiting of the same origin. Those of
        // other origins keep their place.
        for (qsizetype i = 0; i < waiting.size(); ++i) {
            if (originOf(waiting[i]->request().url) == origin) {
                // Taken out of the list before it starts, since a start that fails at once
                // re-enters release() and changes the list.
                const QPointer<HttpExchange> next = waiting.takeAt(i);
                startOnWire(*next, origin);
                return;
            }
        }
    }

    void closeAll()
    {
        // Set first, so that the releases caused by the cancellations below start no waiting
        // request.
        closed = true;
        // Iterates over a copy, because each cancel() removes its exchange from open.
        const QList<QPointer<HttpExchange>> ending = open;
        for (const QPointer<HttpExchange>& exchange : ending) {
            if (exchange)
                exchange->cancel();
        }
        open.clear();
        waiting.clear();
        onTheWire.clear();
    }
};

namespace {

// A free coroutine over shared state: it never touches the session object, which may be gone by the
// time the answer comes.
QCoro::Task<HttpResponse> exchangeOver(std::shared_ptr<HttpSession::State> state, HttpRequest request,
                                       QPointer<CancellationToken> cancellation)
{
    // Refused before an exchange exists, so nothing is sent. The error's detail keeps only scheme,
    // host and port, leaving out user info and query.
    if (!BuildSettings::isAllowedSupplierUrl(request.url))
        throw TransportError(QNetworkReply::ProtocolUnknownError,
                             QStringLiteral("Адрес отклонён: учётные данные передаются только по https."),
                             request.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                                         QUrl::RemoveQuery | QUrl::RemoveFragment));
    if (state->closed || !state->manager || (cancellation && cancellation->isCancelled()))
        throw TransportError::cancelled();

    const std::unique_ptr<HttpExchange, DeleteLater> exchange(
        new HttpExchange(std::move(request), cancellation.data()));
    state->admit(*exchange, state);
    // An exchange that ended during admit() still emits settled() later, from the event loop, so
    // the await does not miss it.
    if (!exchange->isSettled())
        co_await qCoro(exchange.get(), &HttpExchange::settled);
    co_return exchange->takeResult();
}

} // namespace

HttpSession::HttpSession(QNetworkAccessManager& borrowed)
    : m_state(std::make_shared<State>())
{
    // The callback holds the state weakly: a borrowed manager may outlive the session, and the
    // callback then finds nothing to close.
    m_state->manager = &borrowed;
    // The manager's replies go with it; ours are ended first, while they still exist.
    QObject::connect(&borrowed, &QObject::destroyed, [weak = std::weak_ptr<State>(m_state)] {
        if (const auto state = weak.lock())
            state->closeAll();
    });
}

HttpSession::HttpSession(std::unique_ptr<QNetworkCookieJar> cookieJar)
    : m_state(std::make_shared<State>())
    , m_ownedManager(std::make_unique<QNetworkAccessManager>())
{
    // The manager takes the jar; a jar of our own also keeps its cookies away from every other session.
    m_ownedManager->setCookieJar(cookieJar ? cookieJar.release() : new QNetworkCookieJar());
    m_state->manager = m_ownedManager.get();
}

HttpSession::~HttpSession()
{
    // Exchanges are cancelled while the manager still exists. Their coroutines keep the state
    // alive and finish later from the event loop.
    m_state->closeAll();
    m_ownedManager.reset();
}

QCoro::Task<HttpResponse> HttpSession::send(HttpRequest request,
                                            QPointer<CancellationToken> cancellation) const
{
    // Not a coroutine itself: it hands over a share of the state, so the returned task stays valid
    // after the session is gone.
    return exchangeOver(m_state, std::move(request), std::move(cancellation));
}

QCoro::Task<HttpResponse> HttpSession::Sender::send(HttpRequest request,
                                                    QPointer<CancellationToken> cancellation) const
{
    return exchangeOver(m_state, std::move(request), std::move(cancellation));
}

void HttpSession::preconnect(const QUrl& url) const
{
    QNetworkAccessManager* manager = m_state->manager;
    if (!manager || m_state->closed || !url.isValid() || url.host().isEmpty())
        return;
    // The port defaults to 443 or 80 when the URL names none; other schemes open nothing.
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setAllowedNextProtocols(
            {QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
        manager->connectToHostEncrypted(url.host(), quint16(url.port(443)), configuration);
    } else if (url.scheme() == QLatin1String("http")) {
        manager->connectToHost(url.host(), quint16(url.port(80)));
    }
}

QNetworkCookieJar* HttpSession::cookieJar() const
{
    // The jar belongs to the manager, so the pointer must not be kept beyond it; null once the
    // manager is gone.
    return m_state->manager ? m_state->manager->cookieJar() : nullptr;
}

int HttpSession::openExchangeCount() const
{
    // Includes requests still waiting for a slot, not just those on the wire.
    return int(m_state->open.size());
}
