/*
 * Runs a local HTTP or HTTPS server whose answers can be late, broken, oversized or withheld. A
 * handler passes the request to record, which stores it and starts a timer, then hands the
 * responder to answer or deliver. Those write at once or park the responder in m_pending; a timer
 * sends it from there, or, when it is stalled, it stays until the destructor drops it. Latency is
 * measured from record, so record has to run before the answer is made. Tracing is one flag and
 * one clock shared by all servers of the process.
 */
#include "supplier-sim/SimulatorServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

bool tracing = false;

QElapsedTimer& traceClock()
{
    // Starts on the first call and then keeps running; setTracing makes that call, so traced times
    // count from there.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

void trace(quint16 port, const char* direction, const QByteArray& what)
{
    if (tracing)
        std::fprintf(stderr, "%9.1f ms  :%u %s %s\n", double(traceClock().nsecsElapsed()) / 1e6, port,
                     direction, what.constData());
}

QList<std::pair<QString, QString>> formDecodedQuery(const QUrl& url)
{
    QList<std::pair<QString, QString>> items;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    if (query.isEmpty())
        return items;
    // Runs after the splits at & and =, so an encoded %26 or %3D stays inside its value. Replacing
    // + before percent-decoding keeps %2B a real plus: "1%2B2+3" becomes "1+2 3".
    const auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return QUrl::fromPercentEncoding(part);
    };
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            items.append({decode(pair), QString()});
        else
            items.append({decode(pair.left(equals)), decode(pair.mid(equals + 1))});
    }
    return items;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    default:
        return "OTHER";
    }
}

// Big enough to pass any limit a client may set, shaped like the start of a real answer.
QByteArray hugeBody(qint64 bytes)
{
    QByteArray body = QByteArrayLiteral("{\"DATA\": [");
    const QByteArray element =
        QByteArrayLiteral(R"({"offer_key": "padding", "name": "Фильтр масляный", "price": 1},)");
    // The loop overshoots by less than one element, which this reserve covers, so the body is not
    // reallocated while it grows.
    body.reserve(bytes + element.size());
    while (body.size() < bytes)
        body += element;
    return body;
}

void send(QHttpServerResponder& responder, const SimulatedAnswer& answer, const QByteArray& normalBody,
          const QByteArray& contentType)
{
    // A huge body wins over a set body, and a set but empty body still replaces the normal one;
    // the status applies in each case.
    const QByteArray body =
        answer.hugeBodyBytes > 0 ? hugeBody(answer.hugeBodyBytes) : answer.body.value_or(normalBody);
    responder.write(body, contentType, static_cast<QHttpServerResponder::StatusCode>(answer.status));
}

} // namespace

SimulatorServer::SimulatorServer(QObject* parent)
    : QObject(parent)
{}

SimulatorServer::~SimulatorServer()
{
    m_pending.clear();
}

void SimulatorServer::useTls(const QSslCertificate& certificate, const QSslKey& privateKey)
{
    m_http.sslSetup(certificate, privateKey);
    m_tls = true;
}

void SimulatorServer::setTracing(bool on)
{
    tracing = on;
    traceClock();
}

bool SimulatorServer::listen(quint16 port)
{
    m_port = m_http.listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QUrl SimulatorServer::url(const QString& path) const
{
    const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
    return {scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_port) + path};
}

RecordedRequest SimulatorServer::record(const QHttpServerRequest& request)
{
    RecordedRequest recorded{
        methodName(request.method()), request.url(), formDecodedQuery(request.url()), {}, request.body()};
    for (const auto& [name, value] : request.headers())
        recorded.headers.append({name, value});
    m_requests.append(recorded);
    m_handling.start();
    if (tracing)
        trace(m_port, ">",
              recorded.method + ' ' + recorded.url.path().toUtf8() + ' ' +
                  recorded.header("SOAPAction").value_or(QByteArray()));
    return recorded;
}

void SimulatorServer::answer(QHttpServerResponder&& responder, const SimulatedAnswer& answer,
                             const QByteArray& normalBody, const QByteArray& contentType)
{
    deliver(std::move(responder), answer.delay, answer.stalls,
            [answer, normalBody, contentType](QHttpServerResponder& to) {
                send(to, answer, normalBody, contentType);
            });
}

void SimulatorServer::deliver(QHttpServerResponder&& responder, std::chrono::milliseconds delay, bool stalls,
                              std::function<void(QHttpServerResponder&)> write)
{
    // Latency is a floor and the delay comes on top: with 100 ms latency, 30 ms already spent and
    // a 500 ms delay, the answer waits another 570 ms; with 130 ms spent it waits 500.
    if (m_latency.count() > 0) {
        const auto spent = std::chrono::milliseconds(m_handling.isValid() ? m_handling.elapsed() : 0);
        delay += std::max(std::chrono::milliseconds(0), m_latency - spent);
    }
    if (tracing) {
        write = [write = std::move(write), port = m_port](QHttpServerResponder& to) {
            write(to);
            trace(port, "<", "answered");
        };
    }
    if (!stalls && delay.count() <= 0) {
        write(responder);
        return;
    }
    const quint64 id = m_nextPending++;
    // Taken while the responder is still whole, as the next line moves it away. The QPointer turns
    // null if the socket is deleted while the answer waits.
    const QPointer<QTcpSocket> socket = responder.socket();
    m_pending.emplace(id, std::make_unique<QHttpServerResponder>(std::move(responder)));
    if (stalls)
        return;
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, id, socket, write = std::move(write)] {
        const auto pending = m_pending.find(id);
        if (pending == m_pending.end())
            return;
        // The client may have given up and closed the connection meanwhile.
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            write(*pending->second);
        // Erased whether or not it was written, so a vanished client leaves no entry behind.
        m_pending.erase(pending);
    });
}
