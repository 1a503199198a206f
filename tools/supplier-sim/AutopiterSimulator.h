#pragma once

#include "supplier-sim/AutopiterCatalog.h"
#include "supplier-sim/RecordedRequest.h"
#include "supplier-sim/SimulatedAnswer.h"
#include "supplier-sim/SimulatorServer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <utility>

class QHttpServerRequest;
class QHttpServerResponder;
class QSslCertificate;
class QSslKey;

// The Autopiter SOAP 1.1 service on 127.0.0.1: POST /v2/price with the actions IsAuthorization,
// Authorization, FindCatalog and GetPriceId. A login with the accepted user ID and password sets the
// session cookie "AuthCoocies" (kept for 30 days when the login asks to be saved, for the browser session
// otherwise); IsAuthorization is true only with a cookie it issued and has not expired; the two business
// calls are refused with a SOAP fault without one. A request whose SOAPAction header does not name the
// action of its body (in the service's namespace) gets the fault a SOAP server sends for it.
//
// Tests replace answers per action, or for GetPriceId per article, and read the requests it received.
class AutopiterSimulator : public QObject {
    Q_OBJECT

public:
    static inline const QString demoUserID = QStringLiteral("712345");
    static inline const QString demoPassword = QStringLiteral("korvala-demo-9c1e");
    static inline const QString defaultNamespace = QStringLiteral("http://www.autopiter.ru/");
    static inline const QString path = QStringLiteral("/v2/price");
    static inline const QString isAuthorizationAction = QStringLiteral("IsAuthorization");
    static inline const QString authorizationAction = QStringLiteral("Authorization");
    static inline const QString findCatalogAction = QStringLiteral("FindCatalog");
    static inline const QString getPriceIdAction = QStringLiteral("GetPriceId");

    explicit AutopiterSimulator(QObject* parent = nullptr);
    ~AutopiterSimulator() override;

    // Serve https with this certificate instead of plain http; call before listen.
    void useTls(const QSslCertificate& certificate, const QSslKey& privateKey)
    {
        m_server.useTls(certificate, privateKey);
    }
    // Answers from this stock instead of the built-in one, from the next request on.
    void setCatalog(AutopiterCatalog catalog)
    {
        m_catalog = std::move(catalog);
        m_renderedPrices.clear();
    }
    // Every answer leaves this long after its request arrived (see SimulatorServer::setLatency).
    void setLatency(std::chrono::milliseconds latency) { m_server.setLatency(latency); }
    // Port 0 takes a free port. False when the port cannot be had.
    [[nodiscard]] bool listen(quint16 port = 0);
    // http://127.0.0.1:PORT/v2/price
    [[nodiscard]] QUrl endpointUrl() const;

    void setNamespace(const QString& soapNamespace)
    {
        m_namespace = soapNamespace;
        m_renderedPrices.clear();
    }
    [[nodiscard]] const QString& soapNamespace() const { return m_namespace; }
    void setAcceptedCredentials(const QString& userID, const QString& password)
    {
        m_userID = userID;
        m_password = password;
    }
    [[nodiscard]] const QString& acceptedUserID() const { return m_userID; }
    [[nodiscard]] const QString& acceptedPassword() const { return m_password; }
    // The name the session cookie is set and read under ("AuthCoocies"); servers differ in letter case.
    void setCookieName(const QString& name) { m_cookieName = name; }
    // Every session issued so far stops being accepted, as when the service ends them.
    void expireSessions() { m_sessions.clear(); }
    // Off: every login gets a session of its own beside the others (not how the live service behaves, but
    // what a test of something else may want).
    void setOneSessionPerAccount(bool on) { m_oneSessionPerAccount = on; }
    // As the live service behaves at its worst: one session per account, and a session that has answered
    // FindCatalog ends right after.
    void setSingleSessionExpiring(bool on)
    {
        m_singleSessionExpiring = on;
        if (on)
            m_oneSessionPerAccount = true;
    }
    // Another device with the account logs in `times` more times, each time one of the sessions issued here
    // has served `uses` requests (its login's IsAuthorization counts; 0: as soon as its login answered), so
    // that session ends before its next request.
    void setRivalLogins(int times, int uses)
    {
        m_rivalLogins = times;
        m_rivalAfterUses = uses;
    }
    // The service's clock runs this far from this machine's, and so do the expiry dates of its cookies:
    // a month behind is what a device whose clock is a month fast sees.
    void setClockOffset(std::chrono::seconds offset) { m_clockOffset = offset; }

    // Every later request of the action gets this answer instead of the normal one. With a body it replaces
    // the whole handling (a login so answered sets no cookie); without one it only delays, stalls or
    // re-labels the normal answer.
    void setAnswer(const QString& action, const SimulatedAnswer& answer) { m_answers.insert(action, answer); }
    // GetPriceId of this article gets this answer; it wins over the action's.
    void setPriceAnswer(qint64 articleId, const SimulatedAnswer& answer)
    {
        m_priceAnswers.insert(articleId, answer);
    }

    [[nodiscard]] const QList<RecordedRequest>& requests() const { return m_server.requests(); }
    [[nodiscard]] QList<RecordedRequest> requests(const QString& action) const;
    // The actions of the requests received, in order (from their SOAPAction headers).
    [[nodiscard]] QStringList actions() const;
    void clearRequests() { m_server.clearRequests(); }

    // The action a SOAPAction header names: its text without quotes, after the last "/".
    [[nodiscard]] static QString actionOf(const RecordedRequest& request);
    // The text of the first element of that local name in a SOAP body; nothing when there is none.
    [[nodiscard]] static std::optional<QString> elementText(const QByteArray& body, const QString& name);

    // Whole answer documents, as the service writes them.
    [[nodiscard]] static QByteArray resultAnswer(const QString& action, const QString& result,
                                                 const QString& soapNamespace = defaultNamespace);
    [[nodiscard]] static QByteArray catalogAnswer(const QList<AutopiterCatalogEntry>& entries,
                                                  const QString& soapNamespace = defaultNamespace);
    [[nodiscard]] static QByteArray priceAnswer(const QList<AutopiterPriceEntry>& entries,
                                                const QString& soapNamespace = defaultNamespace);
    [[nodiscard]] static QByteArray fault(const QString& code, const QString& text);

private:
    struct Handled {
        int status = 200;
        QByteArray body;
        QByteArray setCookie;
    };

    void serve(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    [[nodiscard]] Handled handle(const RecordedRequest& request, const QString& action);
    [[nodiscard]] bool hasSession(const RecordedRequest& request) const;
    // The session token the request's cookie carries, when the service still knows it.
    [[nodiscard]] std::optional<QByteArray> sessionOf(const RecordedRequest& request) const;
    [[nodiscard]] QByteArray issueSession(bool save);
    // The session served a request: a rival login may end it now.
    void servedBy(const std::optional<QByteArray>& session);
    void rivalLogin(const QByteArray& session);
    void sendWithCookie(QHttpServerResponder&& responder, const SimulatedAnswer& answer,
                        const Handled& handled);

    SimulatorServer m_server;
    AutopiterCatalog m_catalog;
    QString m_namespace = defaultNamespace;
    QString m_userID = demoUserID;
    QString m_password = demoPassword;
    QString m_cookieName = QStringLiteral("AuthCoocies");
    QSet<QByteArray> m_sessions;
    bool m_oneSessionPerAccount = true;
    bool m_singleSessionExpiring = false;
    // The session of the account, while it keeps one.
    QByteArray m_accountSession;
    int m_rivalLogins = 0;
    int m_rivalAfterUses = 0;
    QHash<QByteArray, int> m_sessionUses;
    std::chrono::seconds m_clockOffset{0};
    QHash<QString, SimulatedAnswer> m_answers;
    QHash<qint64, SimulatedAnswer> m_priceAnswers;
    // Price answers already written, by article and crosses: a large answer costs its writing once.
    QHash<std::pair<qint64, bool>, QByteArray> m_renderedPrices;
};
