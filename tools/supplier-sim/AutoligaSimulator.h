#pragma once

#include "supplier-sim/AutoligaCatalog.h"
#include "supplier-sim/RecordedRequest.h"
#include "supplier-sim/SimulatedAnswer.h"
#include "supplier-sim/SimulatorServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <utility>

class QHttpServerRequest;
class QHttpServerResponder;
class QSslCertificate;
class QSslKey;

// The Autoliga customer portal on 127.0.0.1, as far as the client sees it:
//  - GET "/" hands out a visitor cookie;
//  - POST "/api/v2/customer/login/" wants that cookie and a JSON body {"login", "password"} with the
//    accepted pair, and hands out a session cookie; a missing cookie or a wrong pair is HTTP 401, a body
//    that is not such an object HTTP 400;
//  - GET "/api/v2/client/search/?article=…&withAnalogs=1[&brand=…]" wants the session cookie (else 401)
//    and answers {"success": true, "data": {"total": n, "rows": {group: [row, …]}}} from the catalog.
// Tests replace an endpoint's answer or redirect its next request, and read the requests it received.
class AutoligaSimulator : public QObject {
    Q_OBJECT

public:
    static inline const QString demoLogin = QStringLiteral("demo@korvala.ru");
    static inline const QString demoPassword = QStringLiteral("korvala-portal-4d2e");
    static inline const QString warmUpEndpoint = QStringLiteral("/");
    static inline const QString loginEndpoint = QStringLiteral("/api/v2/customer/login/");
    static inline const QString searchEndpoint = QStringLiteral("/api/v2/client/search/");
    static inline const QByteArray visitorCookie = QByteArrayLiteral("alg_visitor");
    static inline const QByteArray sessionCookie = QByteArrayLiteral("alg_session");

    explicit AutoligaSimulator(QObject* parent = nullptr);

    // Serve https with this certificate instead of plain http; call before listen.
    void useTls(const QSslCertificate& certificate, const QSslKey& privateKey)
    {
        m_server.useTls(certificate, privateKey);
    }
    // Answers from this stock instead of the built-in one, from the next request on.
    void setCatalog(AutoligaCatalog catalog) { m_catalog = std::move(catalog); }
    // Every answer leaves this long after its request arrived (see SimulatorServer::setLatency).
    void setLatency(std::chrono::milliseconds latency) { m_server.setLatency(latency); }
    // Port 0 takes a free port. False when the port cannot be had.
    [[nodiscard]] bool listen(quint16 port = 0);
    // http://127.0.0.1:PORT/
    [[nodiscard]] QUrl baseUrl() const;

    void setAcceptedCredentials(const QString& login, const QString& password)
    {
        m_acceptedLogin = login;
        m_acceptedPassword = password;
    }
    [[nodiscard]] const QString& acceptedLogin() const { return m_acceptedLogin; }
    [[nodiscard]] const QString& acceptedPassword() const { return m_acceptedPassword; }

    // Every later request of the endpoint that passes its checks gets this answer instead of the normal
    // one; the cookies of the warm-up and of an accepted login are still set, unless the answer is late,
    // stalled or huge.
    void setAnswer(const QString& endpoint, const SimulatedAnswer& answer)
    {
        m_answers.insert(endpoint, answer);
    }
    // The next request of the endpoint, whatever it carries, is redirected to the target.
    void redirectNext(const QString& endpoint, const QUrl& target, int status = 307)
    {
        m_redirects.insert(endpoint, {target, status});
    }

    [[nodiscard]] const QList<RecordedRequest>& requests() const { return m_server.requests(); }
    [[nodiscard]] QList<RecordedRequest> requests(const QString& endpoint) const;
    // The paths of the requests received, in order.
    [[nodiscard]] QStringList requestPaths() const;

    // A search answer as the portal shapes it around the given groups.
    [[nodiscard]] static QByteArray searchAnswer(const QJsonObject& groups);

private:
    void serveWarmUp(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void serveLogin(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void serveSearch(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    // Records the request; true when it was answered with a pending redirect.
    bool recordOrRedirect(const QString& endpoint, const QHttpServerRequest& request,
                          QHttpServerResponder& responder, RecordedRequest& recorded);
    void reply(QHttpServerResponder&& responder, const SimulatedAnswer& answer, const QByteArray& normalBody,
               const QByteArray& contentType, const QByteArray& setCookie = {});
    void refuse(QHttpServerResponder&& responder, int status, const QString& message);

    SimulatorServer m_server;
    AutoligaCatalog m_catalog;
    QString m_acceptedLogin = demoLogin;
    QString m_acceptedPassword = demoPassword;
    QHash<QString, SimulatedAnswer> m_answers;
    QHash<QString, std::pair<QUrl, int>> m_redirects;
    QSet<QByteArray> m_visitors;
    QSet<QByteArray> m_sessions;
};
