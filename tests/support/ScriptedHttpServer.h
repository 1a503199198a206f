#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <chrono>
#include <functional>

class QTcpSocket;

// A loopback HTTP/1.1 server that answers every request with raw bytes of the test's choosing, so a test
// can send what no well-behaved server would: a redirect elsewhere, a body cut short, a broken gzip
// stream, a late answer or none at all. Every request is recorded with its headers.
class ScriptedHttpServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Answer {
        QByteArray bytes; // the whole raw answer: status line, headers, body
        std::chrono::milliseconds delay{0};
        bool stalls = false; // never answers
    };

    using Script = std::function<Answer(const Request&)>;

    explicit ScriptedHttpServer(QObject* parent = nullptr);

    // Listens on the address (127.0.0.1 by default) at a free port.
    [[nodiscard]] bool listen(const QHostAddress& address = QHostAddress::LocalHost);
    [[nodiscard]] QUrl url(const QString& path) const;

    void setScript(Script script) { m_script = std::move(script); }
    [[nodiscard]] const QList<Request>& requests() const { return m_requests; }

    // A complete answer with Content-Length and the given extra header lines ("Name: value").
    [[nodiscard]] static QByteArray response(int status, const QByteArray& body,
                                             const QList<QByteArray>& headerLines = {});

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    Script m_script;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
