#pragma once

#include "suppliers/HttpRequest.h"

#include <QCoroTask>
#include <QNetworkCookieJar>
#include <QPointer>
#include <memory>

class CancellationToken;
class QNetworkAccessManager;

// The HTTP client of a supplier: a network access manager with its cookie jar, and every exchange sent
// through it. The session owns its manager or borrows the process's shared one; when the session ends,
// every exchange still open ends with a cancellation TransportError (its coroutine resumes from the
// event loop) before an owned manager and its cookies go.
//
// Requests to one origin go out at most six at a time, as many as Qt opens connections to a host; the
// rest wait in the session without their idle time running, so a slow server delays them but does not
// time them out. Only the whole-load limit counts the wait.
//
// Rules for the coroutines that use a session (and for every supplier client):
//  - a coroutine takes its parameters by value or shared ownership, never by reference into a frame that
//    may end first, and children running side by side never write into their parent's frame: each
//    returns its value;
//  - a member coroutine touches `this` after a co_await only when the owner is known to outlive it;
//    what it needs afterwards it copies before the first suspension;
//  - whoever owns a session ends it only after the coroutines that use it, or accepts that they fail
//    as cancelled.
class HttpSession {
public:
    // Sends through the given manager, which the session does not own. Should the manager go first,
    // the session's open exchanges fail as cancelled and later sends are refused the same way.
    explicit HttpSession(QNetworkAccessManager& borrowed);
    // Owns a manager of its own over the given cookie jar; a fresh in-memory jar when none is given.
    explicit HttpSession(std::unique_ptr<QNetworkCookieJar> cookieJar = nullptr);
    ~HttpSession();

    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    struct State;

    // A copyable handle that sends through the session without keeping it alive: a coroutine may hold
    // one across suspensions, and once the session has ended its sends fail as cancelled.
    class Sender {
    public:
        [[nodiscard]] QCoro::Task<HttpResponse> send(HttpRequest request,
                                                     QPointer<CancellationToken> cancellation = {}) const;

    private:
        friend class HttpSession;
        explicit Sender(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {}
        std::shared_ptr<State> m_state;
    };

    [[nodiscard]] Sender sender() const { return Sender(m_state); }

    // Sends the request and waits for the whole answer. Throws TransportError when no answer came: the URL
    // is not one credentials may travel to, no connection, TLS failure (never ignored), time-out, a refused
    // redirect, a redirect loop (more redirects than Qt's limit), or cancellation through the token or the
    // session's end. An answer whose head cannot be read comes back at once without a status.
    // Safe to call on a session that may end before the answer comes.
    [[nodiscard]] QCoro::Task<HttpResponse> send(HttpRequest request,
                                                 QPointer<CancellationToken> cancellation = {}) const;

    // Opens a connection to the URL's origin ahead of the first request (with its TLS handshake, offering
    // HTTP/2), so that a search started soon after does not wait for it. Qt keeps the connection for the
    // requests that follow and drops it when idle; nothing is sent, and a failure is left to the request.
    void preconnect(const QUrl& url) const;

    [[nodiscard]] QNetworkCookieJar* cookieJar() const;
    // Exchanges accepted and not yet settled.
    [[nodiscard]] int openExchangeCount() const;

    // Requests on the wire at once per origin.
    static constexpr int connectionsPerOrigin = 6;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<QNetworkAccessManager> m_ownedManager;
};
