#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <chrono>
#include <functional>

class QTcpSocket;
class QTimer;

// What can go wrong between the app and a supplier.
enum class Fault {
    none,
    refused,         // nobody listens
    resetMidBody,    // the connection is reset after half of the answer's body
    stall,           // the request is taken and never answered
    trickle,         // the answer's head at once, then its body one byte at a time
    serverError,     // HTTP 500 with an HTML error page
    truncated,       // a complete HTTP answer whose document stops half-way
    invalidUtf8,     // the answer's first text holds a byte that is not UTF-8
    hugeBody,        // a 200 MB body
    gzipBomb,        // a small gzip body that inflates without end
    foreignRedirect, // a redirect to another origin
    redirectLoop,    // a redirect back to the same address, every time
    headerFlood,     // an answer whose head has far more fields than any client reads
};

[[nodiscard]] QString faultName(Fault fault);

// A loopback HTTP/1.1 proxy in front of one supplier simulator. It reads every request, asks the stage
// function which stage of the supplier's protocol it is, and forwards it unchanged, or, for the one stage
// chosen, answers with the fault instead. Faults that spoil a real answer (reset, trickle, truncation,
// invalid UTF-8) forward the request and spoil what comes back.
//
// "refused" cannot happen to a request that has already reached a server. For a stage after the first the
// proxy emulates a server that went down at that moment: it stops listening, so every later connection is
// refused, and resets the connection that brought the request; Qt resends a request that met a reset on a
// reused connection, and that attempt is then refused. The first stage of a supplier meets a real refusal
// through a URL of a closed port (closedPortUrl).
class FaultProxy : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    using StageOf = std::function<QString(const Request&)>;

    // The pace of a trickle, and the size of the oversized body.
    static constexpr std::chrono::milliseconds trickleInterval{150};
    static constexpr qint64 hugeBodyBytes = qint64(200) * 1024 * 1024;

    FaultProxy(QUrl upstream, StageOf stageOf, QObject* parent = nullptr);
    ~FaultProxy() override;

    [[nodiscard]] bool listen();
    // The same scheme and path as the upstream URL, at the proxy's port.
    [[nodiscard]] QUrl url(const QUrl& upstreamUrl) const;

    // Requests of this stage meet the fault; "foreignRedirect" sends them to foreignOrigin.
    void inject(const QString& stage, Fault fault, const QUrl& foreignOrigin = {});

    // Requests of the chosen stage that met the fault: a case that never reached its stage proves nothing.
    [[nodiscard]] int faultsDelivered() const { return m_faultsDelivered; }
    // Every request seen, by stage, in order.
    [[nodiscard]] const QStringList& stagesSeen() const { return m_stagesSeen; }

    // http://127.0.0.1:PORT of a port that nobody listens on (taken and given back at once).
    [[nodiscard]] static QUrl closedPortUrl(const QUrl& like);

    // A body made on the fly as the client reads it, so that the proxy never holds it: the opening, then
    // the unit over and over, cut at `size` bytes.
    struct BodyStream {
        QByteArray opening;
        QByteArray unit;
        qint64 size = 0;
    };

    // Gzip that inflates to `inflated` bytes of zeros and then still does not end: one fixed-Huffman
    // deflate block of a literal and back-references of 258 bytes, 13 bits each, cut off before its end.
    // Its trailer never comes; no client must read that far.
    [[nodiscard]] static BodyStream gzipBomb(qint64 inflated);
    // The page of the HTTP 500 answer.
    [[nodiscard]] static QByteArray errorPage();

private:
    struct Connection;

    void accept();
    void readRequests(QTcpSocket* client);
    void forward(Connection& connection, const QByteArray& rawRequest);
    void answerWithFault(Connection& connection, const Request& request, const QByteArray& rawRequest);
    void relay(Connection& connection);
    void spoil(Connection& connection, QByteArray head, QByteArray body);
    void startStream(Connection& connection, const QByteArray& head, BodyStream stream);
    void streamBody(Connection& connection);
    void trickleNext(Connection& connection);
    void drop(QTcpSocket* client);

    QTcpServer m_server;
    QUrl m_upstream;
    StageOf m_stageOf;
    QString m_stage;
    Fault m_fault = Fault::none;
    QUrl m_foreignOrigin;
    bool m_down = false; // stopped listening, as a server that went away
    int m_faultsDelivered = 0;
    QStringList m_stagesSeen;
    QHash<QTcpSocket*, Connection*> m_connections;
};
