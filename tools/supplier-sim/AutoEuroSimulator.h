#pragma once

#include "supplier-sim/AutoEuroCatalog.h"
#include "supplier-sim/RecordedRequest.h"
#include "supplier-sim/SimulatedAnswer.h"
#include "supplier-sim/SimulatorServer.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <utility>

class QHttpServerRequest;
class QHttpServerResponder;
class QSslCertificate;
class QSslKey;

// The AutoEuro JSON API on 127.0.0.1: GET get_deliveries/, search_brands/ and search_items/ under
// /api/v2/json/, answered from the built-in catalog in the API's envelope. It answers as the live service
// does unless told to keep to the documented shapes (see AutoEuroCatalog): a failure is then a top-level
// "ERROR" {code, message} beside META and no DATA, and a request without the accepted "key" header is
// refused with HTTP 401 and such an ERROR. Tests replace answers per endpoint, or for search_items/ per
// brand, and read the requests the simulator received.
class AutoEuroSimulator : public QObject {
    Q_OBJECT

public:
    static inline const QString demoKey = QStringLiteral("korvala-demo-7f3a9c");
    static inline const QString apiPath = QStringLiteral("/api/v2/json/");
    static inline const QString deliveriesEndpoint = QStringLiteral("get_deliveries/");
    static inline const QString brandsEndpoint = QStringLiteral("search_brands/");
    static inline const QString itemsEndpoint = QStringLiteral("search_items/");
    // The live service's words for its failures.
    static inline const QString wrongKeyMessage = QStringLiteral("Неверный API-ключ");
    static inline const QString requestLimitMessage = QStringLiteral("Превышен лимит запросов");
    static inline const QString unknownDeliveryMessage = QStringLiteral("Точка доставки не найдена");

    // Failures the service states itself, in the shape the simulator answers in.
    enum class ServiceFailure {
        wrongKey,     // real: HTTP 401 with ERROR 401; documented: HTTP 401 with a client_state
        requestLimit, // real: HTTP 200 with ERROR 429; documented: HTTP 200 with a client_state
    };

    explicit AutoEuroSimulator(QObject* parent = nullptr);

    // Serve https with this certificate instead of plain http; call before listen.
    void useTls(const QSslCertificate& certificate, const QSslKey& privateKey)
    {
        m_server.useTls(certificate, privateKey);
    }
    // Answers from this stock instead of the built-in one, from the next request on.
    void setCatalog(AutoEuroCatalog catalog)
    {
        m_catalog = std::move(catalog);
        m_rendered.clear();
    }
    // The documented shapes instead of the live service's, from the next request on.
    void setShape(AutoEuroCatalog::Shape shape)
    {
        m_shape = shape;
        m_rendered.clear();
    }
    [[nodiscard]] AutoEuroCatalog::Shape shape() const { return m_shape; }
    // The real answer's terms count from this instant's day at the delivery point; by default the moment
    // the simulator was made, so that one run gives the same dates however long it serves.
    void setStartedAt(const QDateTime& instant)
    {
        m_startedAt = instant;
        m_rendered.clear();
    }
    [[nodiscard]] const QDateTime& startedAt() const { return m_startedAt; }
    // Every answer leaves this long after its request arrived (see SimulatorServer::setLatency).
    void setLatency(std::chrono::milliseconds latency) { m_server.setLatency(latency); }
    // Port 0 takes a free port. False when the port cannot be had.
    [[nodiscard]] bool listen(quint16 port = 0);
    // http://127.0.0.1:PORT/api/v2/json/
    [[nodiscard]] QUrl baseUrl() const;

    void setAcceptedKey(const QString& key) { m_acceptedKey = key; }
    [[nodiscard]] const QString& acceptedKey() const { return m_acceptedKey; }

    // Every later request of the endpoint ("get_deliveries/", ...) gets this answer instead of the catalog's.
    void setAnswer(const QString& endpoint, const SimulatedAnswer& answer)
    {
        m_answers.insert(endpoint, answer);
    }
    // search_items/ for this brand (as sent) gets this answer; it wins over the endpoint's.
    void setItemsAnswer(const QString& brand, const SimulatedAnswer& answer)
    {
        m_itemsAnswers.insert(brand, answer);
    }

    [[nodiscard]] const QList<RecordedRequest>& requests() const { return m_server.requests(); }
    [[nodiscard]] QList<RecordedRequest> requests(const QString& endpoint) const;

    // A body as the API shapes it: {"META": {...}, "DATA": data}.
    [[nodiscard]] static QByteArray envelope(const QJsonArray& data,
                                             const QString& clientState = QStringLiteral("OK"));
    // A failure as the live service writes it: {"META": {...}, "ERROR": {"code": code, "message": message}},
    // with an empty DATA when asked.
    [[nodiscard]] static QByteArray errorEnvelope(int code, const QString& message, bool emptyData = false);
    // The failure's answer in the shape set now.
    [[nodiscard]] SimulatedAnswer failureAnswer(ServiceFailure failure) const;

private:
    void serve(const QString& endpoint, const QHttpServerRequest& request, QHttpServerResponder&& responder);
    [[nodiscard]] QByteArray catalogAnswer(const QString& endpoint, const RecordedRequest& request) const;
    [[nodiscard]] QByteArray catalogBody(const QString& endpoint, const RecordedRequest& request) const;

    SimulatorServer m_server;
    AutoEuroCatalog m_catalog;
    AutoEuroCatalog::Shape m_shape = AutoEuroCatalog::Shape::real;
    QDateTime m_startedAt = QDateTime::currentDateTimeUtc();
    QString m_acceptedKey = demoKey;
    QHash<QString, SimulatedAnswer> m_answers;
    QHash<QString, SimulatedAnswer> m_itemsAnswers;
    // Catalog answers already written, by endpoint and query: a large answer costs its writing once, so
    // the simulator does not hold up the clients it serves.
    mutable QHash<QString, QByteArray> m_rendered;
};
