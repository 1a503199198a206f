#pragma once

#include "supplier-sim/RecordedRequest.h"
#include "supplier-sim/SimulatedAnswer.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QHttpServerRequest;
class QHttpServerResponder;
class QSslCertificate;
class QSslKey;

// The loopback HTTP server under each supplier simulator: listens on 127.0.0.1 only, records what it
// receives and sends answers as a SimulatedAnswer describes them, late or never if asked.
class SimulatorServer : public QObject {
    Q_OBJECT

public:
    explicit SimulatorServer(QObject* parent = nullptr);
    ~SimulatorServer() override;

    // Serve https with this certificate instead of plain http; call before listen.
    void useTls(const QSslCertificate& certificate, const QSslKey& privateKey);
    // Port 0 takes a free port. False when the port cannot be had.
    [[nodiscard]] bool listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_port; }
    // http://127.0.0.1:PORT (https with TLS) followed by the path.
    [[nodiscard]] QUrl url(const QString& path) const;

    [[nodiscard]] QHttpServer& http() { return m_http; }

    RecordedRequest record(const QHttpServerRequest& request);
    [[nodiscard]] const QList<RecordedRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // Sends the answer's status with its body, or normalBody when it has none.
    void answer(QHttpServerResponder&& responder, const SimulatedAnswer& answer, const QByteArray& normalBody,
                const QByteArray& contentType);
    // Calls write with the responder after the delay (plus the latency), or never when stalls is set.
    void deliver(QHttpServerResponder&& responder, std::chrono::milliseconds delay, bool stalls,
                 std::function<void(QHttpServerResponder&)> write);

    // Every answer leaves this long after its request arrived, as over a network with that round trip.
    // The time spent building the answer counts towards it, so a slow answer does not add to it.
    void setLatency(std::chrono::milliseconds latency) { m_latency = latency; }
    [[nodiscard]] std::chrono::milliseconds latency() const { return m_latency; }

    // Every server of the process writes one line to standard error per request received and per
    // answer sent, with the milliseconds since the first server started: where a client's time goes.
    static void setTracing(bool tracing);

private:
    QHttpServer m_http;
    quint16 m_port = 0;
    bool m_tls = false;
    QList<RecordedRequest> m_requests;
    // Answers not sent yet (late or stalled), dropped before the server goes.
    std::map<quint64, std::unique_ptr<QHttpServerResponder>> m_pending;
    quint64 m_nextPending = 0;
    std::chrono::milliseconds m_latency{0};
    // Started when the request being handled arrived; handlers answer or defer within that one call.
    QElapsedTimer m_handling;
};
