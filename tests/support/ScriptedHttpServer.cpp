/*
 * Gathers the bytes of each connection until a whole request is there, records it, and lets the
 * script choose the raw bytes to send back. Everything runs from socket signals and timers, so the
 * test must keep the event loop turning.
 */
#include "support/ScriptedHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

ScriptedHttpServer::ScriptedHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Buffers are keyed by address, and a later socket may get the same one; without this
            // it would inherit leftover bytes.
            connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        }
    });
}

bool ScriptedHttpServer::listen(const QHostAddress& address)
{
    return m_server.listen(address, 0);
}

QUrl ScriptedHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://%1:%2%3")
                    .arg(m_server.serverAddress().toString())
                    .arg(m_server.serverPort())
                    .arg(path));
}

QByteArray ScriptedHttpServer::response(int status, const QByteArray& body, const QList<QByteArray>& headerLines)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
    for (const QByteArray& line : headerLines)
        bytes += line + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return bytes;
}

void ScriptedHttpServer::serve(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // With the head ending at 50 and a length of 10, this waits for 64 bytes; nothing is
        // consumed yet, so the next read parses the head again.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        m_requests.append(request);

        const Answer answer = m_script ? m_script(request) : Answer{response(404, {}), {}, false};
        // The request stays recorded and the connection open, so the client sees silence, not an
        // error.
        if (answer.stalls)
            continue;
        // The client may hang up during the delay; the pointer is then null and the answer is
        // dropped.
        const QPointer<QTcpSocket> target = socket;
        QTimer::singleShot(answer.delay, this, [target, bytes = answer.bytes] {
            if (target)
                target->write(bytes);
        });
    }
}
