#include "supplier-sim/SimulatorServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>

namespace {

QList<std::pair<QString, QString>> formDecodedQuery(const QUrl& url)
{
    QList<std::pair<QString, QString>> items;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    if (query.isEmpty())
        return items;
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
    body.reserve(bytes + element.size());
    while (body.size() < bytes)
        body += element;
    return body;
}

void send(QHttpServerResponder& responder, const SimulatedAnswer& answer, const QByteArray& normalBody,
          const QByteArray& contentType)
{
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
    return recorded;
}

void SimulatorServer::answer(QHttpServerResponder&& responder, const SimulatedAnswer& answer,
                             const QByteArray& normalBody, const QByteArray& contentType)
{
    if (!answer.stalls && answer.delay.count() <= 0) {
        send(responder, answer, normalBody, contentType);
        return;
    }
    const quint64 id = m_nextPending++;
    const QPointer<QTcpSocket> socket = responder.socket();
    m_pending.emplace(id, std::make_unique<QHttpServerResponder>(std::move(responder)));
    if (answer.stalls)
        return;
    QTimer::singleShot(answer.delay, this, [this, id, socket, answer, normalBody, contentType] {
        const auto pending = m_pending.find(id);
        if (pending == m_pending.end())
            return;
        // The client may have given up and closed the connection meanwhile.
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            send(*pending->second, answer, normalBody, contentType);
        m_pending.erase(pending);
    });
}
