/*
 * Answers AutoEuro API requests over HTTP from the catalog or from answers a test has set. The
 * constructor routes three GET endpoints to serve(), which records the request, checks its "key"
 * header and picks a replaced answer if there is one; otherwise catalogAnswer() supplies the body.
 * Bodies are shaped by envelope() or errorEnvelope(), depending on the outcome and the shape set.
 * Written catalog bodies are kept in m_rendered, so whatever changes the catalog, the shape or the
 * start time has to clear it.
 */
#include "supplier-sim/AutoEuroSimulator.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QByteArray autoEuroJsonType = QByteArrayLiteral("application/json; charset=utf-8");

} // namespace

AutoEuroSimulator::AutoEuroSimulator(QObject* parent)
    : QObject(parent)
{
    // The handler copies `endpoint`, because the loop variable refers to a string in a temporary
    // list that is gone after the loop.
    for (const QString& endpoint : {deliveriesEndpoint, brandsEndpoint, itemsEndpoint}) {
        m_server.http().route(
            apiPath + endpoint, QHttpServerRequest::Method::Get,
            [this, endpoint](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                serve(endpoint, request, std::move(responder));
            });
    }
}

bool AutoEuroSimulator::listen(quint16 port)
{
    return m_server.listen(port);
}

QUrl AutoEuroSimulator::baseUrl() const
{
    return m_server.url(apiPath);
}

QList<RecordedRequest> AutoEuroSimulator::requests(const QString& endpoint) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_server.requests())
        if (request.url.path() == apiPath + endpoint)
            matching.append(request);
    return matching;
}

QByteArray AutoEuroSimulator::envelope(const QJsonArray& data, const QString& clientState)
{
    // A client state other than "OK" turns the result into "ERROR": envelope({},
    // requestLimitMessage) gives result "ERROR", count 0 and the message as client_state.
    const QJsonObject meta{
        {QStringLiteral("result"),
         clientState == QLatin1String("OK") ? QStringLiteral("OK") : QStringLiteral("ERROR")},
        {QStringLiteral("results_count"), data.size()},
        {QStringLiteral("client_state"), clientState},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("META"), meta}, {QStringLiteral("DATA"), data}})
        .toJson();
}

QByteArray AutoEuroSimulator::errorEnvelope(int code, const QString& message, bool emptyData)
{
    QJsonObject body{
        {QStringLiteral("META"), QJsonObject{{QStringLiteral("result"), QStringLiteral("ERROR")},
                                             {QStringLiteral("results_count"), 0}}},
        {QStringLiteral("ERROR"),
         QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}},
    };
    if (emptyData)
        body.insert(QStringLiteral("DATA"), QJsonArray());
    return QJsonDocument(body).toJson();
}

SimulatedAnswer AutoEuroSimulator::failureAnswer(ServiceFailure failure) const
{
    const bool documented = m_shape == AutoEuroCatalog::Shape::documented;
    switch (failure) {
    case ServiceFailure::wrongKey: {
        SimulatedAnswer refusal = SimulatedAnswer::httpStatus(401);
        refusal.body = documented ? envelope({}, QStringLiteral("Неверный или отсутствующий API-ключ"))
                                  : errorEnvelope(401, wrongKeyMessage);
        return refusal;
    }
    case ServiceFailure::requestLimit:
        break;
    }
    return SimulatedAnswer::withBody(documented ? envelope({}, requestLimitMessage)
                                                : errorEnvelope(429, requestLimitMessage));
}

void AutoEuroSimulator::serve(const QString& endpoint, const QHttpServerRequest& request,
                              QHttpServerResponder&& responder)
{
    // Recorded before the key is checked, so tests also see the requests that are refused.
    const RecordedRequest recorded = m_server.record(request);
    if (recorded.header("key").value_or(QByteArray()) != m_acceptedKey.toUtf8()) {
        m_server.answer(std::move(responder), failureAnswer(ServiceFailure::wrongKey), {}, autoEuroJsonType);
        return;
    }
    SimulatedAnswer answer = m_answers.value(endpoint);
    if (endpoint == itemsEndpoint) {
        const QString brand = recorded.queryItem(QStringLiteral("brand")).value_or(QString());
        // The endpoint's answer is the fallback, so a brand without an answer of its own keeps it.
        // The brand is matched exactly as sent, letter case included.
        answer = m_itemsAnswers.value(brand, answer);
    }
    // Built only when needed: a replaced answer never touches the catalog.
    const QByteArray normalBody =
        answer.body || answer.hugeBodyBytes > 0 ? QByteArray() : catalogAnswer(endpoint, recorded);
    m_server.answer(std::move(responder), answer, normalBody, autoEuroJsonType);
}

QByteArray AutoEuroSimulator::catalogAnswer(const QString& endpoint, const RecordedRequest& request) const
{
    // The query is part of the key as it was sent, so the same parameters in another order are
    // written and stored separately.
    const QString key = endpoint + u'?' + request.url.query(QUrl::FullyEncoded);
    const auto rendered = m_rendered.constFind(key);
    if (rendered != m_rendered.cend())
        return *rendered;
    return *m_rendered.insert(key, catalogBody(endpoint, request));
}

QByteArray AutoEuroSimulator::catalogBody(const QString& endpoint, const RecordedRequest& request) const
{
    const auto item = [&request](const char* name) {
        return request.queryItem(QString::fromLatin1(name)).value_or(QString());
    };
    if (endpoint == deliveriesEndpoint)
        return envelope(m_catalog.deliveries(m_shape));
    if (endpoint == brandsEndpoint)
        return envelope(m_catalog.brands(item("code")));
    const std::optional<int> shift = m_catalog.hoursFromMoscow(item("delivery_key"), m_shape);
    // The 404 stands only in the body; the HTTP status is still that of the answer serve() chose.
    if (!shift) {
        return m_shape == AutoEuroCatalog::Shape::real ? errorEnvelope(404, unknownDeliveryMessage, true)
                                                       : envelope({}, unknownDeliveryMessage);
    }
    // The first day depends on the point: a start at 20:00 UTC is 23:00 in Moscow, but with a
    // shift of 2 it is 01:00 of the next day, and the terms count from that day. Crosses are added
    // only for exactly "1".
    return envelope(m_catalog.items(item("brand"), item("code"), item("with_crosses") == QLatin1String("1"),
                                    m_shape, AutoEuroCatalog::dayAtPoint(m_startedAt, *shift)));
}
