/*
 * Relays HTTP between a client and its simulator on the loopback, and spoils the answers to
 * requests of one chosen stage. Each client socket has a Connection, found through m_connections,
 * whose mode decides what upstream bytes and write notifications do next. readRequests() cuts
 * whole requests out of the buffer and either forwards them or hands them to answerWithFault(),
 * which makes up an answer itself or has the real one collected for spoil(). Large bodies are
 * generated piece by piece as the socket drains. listen() must come before url(), which needs the
 * port it was given.
 */
#include "faults/FaultProxy.h"

#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

namespace {

// How much of a generated body waits in the socket's buffer at most.
constexpr qint64 streamWindowBytes = 512 * 1024;

// Both -1 values mean "not known": no blank line has arrived yet, or no Content-Length was given.
// The latter differs from a stated length of 0.
struct Head {
    qsizetype end = -1; // index of the "\r\n\r\n"
    qint64 contentLength = -1;
    bool chunked = false;
};

// Serves requests and answers alike, since the first line is skipped whatever it holds. Splitting
// at '\n' leaves a '\r' on the lines, which trimmed() takes off: "Content-Length: 12\r" gives the
// name "content-length" and the value 12.
Head parseHead(const QByteArray& bytes)
{
    Head head;
    head.end = bytes.indexOf("\r\n\r\n");
    if (head.end < 0)
        return head;
    const QList<QByteArray> lines = bytes.left(head.end).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length")
            head.contentLength = value.toLongLong();
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            head.chunked = true;
    }
    return head;
}

// The head (without its blank line) with Content-Length set to the body's new size.
QByteArray withContentLength(const QByteArray& head, qint64 length)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.toLower().startsWith("content-length:"))
            line = "Content-Length: " + QByteArray::number(length) + '\r';
    }
    return lines.join('\n');
}

// Where the first text of a document starts: the first character data of an XML or HTML page, the
// first string of JSON.
qsizetype firstTextAt(const QByteArray& body)
{
    // The trimmed copy serves only to tell markup from JSON; positions are counted in the body
    // itself, because the caller overwrites the byte there.
    const QByteArray trimmed = body.trimmed();
    if (trimmed.startsWith('<')) {
        // Tries each '>' until a byte that is neither '<' nor white space follows it. In
        // "<a>\n<b>x" the '>' at 2 is followed by a line break and passed over; the one at 6 gives
        // 7, the x.
        for (qsizetype i = body.indexOf('>'); i >= 0 && i + 1 < body.size(); i = body.indexOf('>', i + 1)) {
            const char next = body.at(i + 1);
            if (next != '<' && !QChar::isSpace(uchar(next)))
                return i + 1;
        }
        return -1;
    }
    // In JSON the first string is usually a key: {"DATA": gives 2, the D.
    const qsizetype quote = body.indexOf('"');
    return quote >= 0 && quote + 1 < body.size() ? quote + 1 : -1;
}

// Ends the connection with a TCP reset instead of an orderly close.
void reset(QTcpSocket* socket)
{
    if (!socket)
        return;
    // Lingering switched on with a time of zero makes the close drop unsent data and send RST
    // instead of FIN.
    const linger abortive{1, 0};
    if (socket->socketDescriptor() >= 0)
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    // abort() reports the disconnection at once, so drop() may run inside this call and delete the
    // Connection. Callers must not touch it afterwards.
    socket->abort();
}

// Deflate writes bits from the least significant end; Huffman codes go most significant bit first.
class BitWriter {
public:
    // Lowest bit first, as Deflate wants for plain numbers: put(1, 2) writes 1, then 0.
    void put(quint32 bits, int count)
    {
        for (int i = 0; i < count; ++i)
            putBit((bits >> i) & 1U);
    }
    // Highest bit first: putCode(0x30, 8) writes 0, 0, 1, 1, 0, 0, 0, 0.
    void putCode(quint32 code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            putBit((code >> i) & 1U);
    }
    [[nodiscard]] const QByteArray& bytes() const { return m_bytes; }

private:
    // m_used counts the bits taken in the last byte; at 0 a fresh zero byte is begun, so bits not
    // yet written read as 0. After put(1, 1), put(1, 2) and putCode(0x30, 8) the first byte is
    // 0x63 and three bits of the second are used.
    void putBit(quint32 bit)
    {
        if (m_used == 0)
            m_bytes.append('\0');
        if (bit)
            m_bytes.data()[m_bytes.size() - 1] = char(uchar(m_bytes.back()) | (1U << m_used));
        m_used = (m_used + 1) % 8;
    }

    QByteArray m_bytes;
    int m_used = 0;
};

} // namespace

// There is no default case, so that a compiler that checks switches can point out an enumerator
// without a label. The labels end up in the test's row names.
QString faultName(Fault fault)
{
    switch (fault) {
    case Fault::none:
        return QStringLiteral("none");
    case Fault::refused:
        return QStringLiteral("refused");
    case Fault::resetMidBody:
        return QStringLiteral("reset mid-body");
    case Fault::stall:
        return QStringLiteral("stall");
    case Fault::trickle:
        return QStringLiteral("trickle");
    case Fault::serverError:
        return QStringLiteral("HTTP 500 HTML");
    case Fault::truncated:
        return QStringLiteral("truncated");
    case Fault::invalidUtf8:
        return QStringLiteral("invalid UTF-8");
    case Fault::hugeBody:
        return QStringLiteral("200 MB body");
    case Fault::gzipBomb:
        return QStringLiteral("gzip bomb");
    case Fault::foreignRedirect:
        return QStringLiteral("foreign redirect");
    case Fault::redirectLoop:
        return QStringLiteral("redirect loop");
    case Fault::headerFlood:
        return QStringLiteral("header flood");
    }
    return {};
}

// State of one client socket and the upstream socket opened for it. While relaying, upstream bytes
// pass straight on; while collecting, they are held until the answer is complete; streaming is
// driven by bytesWritten and trickling by the timer; stalled leaves further requests unread in the
// buffer.
struct FaultProxy::Connection {
    enum class Mode { idle, relaying, collecting, streaming, trickling, stalled };

    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    QByteArray incoming;
    Mode mode = Mode::idle;
    // The fault to apply once the collected answer is complete, noted when its request came in.
    Fault spoiling = Fault::none;
    QByteArray collected;
    BodyStream stream;
    qint64 streamed = 0;
    QByteArray trickleBody;
    qsizetype trickled = 0;
    QTimer* trickleTimer = nullptr;
    // Puts the reset off until the socket's buffer is empty; aborting right after write() would
    // throw away the half body the client is meant to receive.
    bool resetWhenWritten = false;
};

FaultProxy::FaultProxy(QUrl upstream, StageOf stageOf, QObject* parent)
    : QObject(parent)
    , m_upstream(std::move(upstream))
    , m_stageOf(std::move(stageOf))
{
    connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::accept);
}

// Client sockets are children of the proxy and go with it, while the timers have no parent and are
// deleted here.
FaultProxy::~FaultProxy()
{
    // Nothing may call back into the proxy while it goes: an aborted socket reports its disconnection.
    const QHash<QTcpSocket*, Connection*> connections = std::exchange(m_connections, {});
    for (Connection* connection : connections) {
        if (connection->client)
            connection->client->disconnect(this);
        if (connection->upstream) {
            connection->upstream->disconnect(this);
            connection->upstream->abort();
        }
        delete connection->trickleTimer;
        delete connection;
    }
}

// Port 0 lets the system pick a free port, so several proxies can run side by side.
bool FaultProxy::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

// Scheme, path and query stay as they are, so the client builds the same requests as it would for
// the simulator itself.
QUrl FaultProxy::url(const QUrl& upstreamUrl) const
{
    QUrl proxied = upstreamUrl;
    proxied.setHost(QStringLiteral("127.0.0.1"));
    proxied.setPort(m_server.serverPort());
    return proxied;
}

// Holds one rule at a time: a second call replaces the first. The fault stays in force for all
// later requests of the stage, not just the next one. The foreign origin matters to
// foreignRedirect alone.
void FaultProxy::inject(const QString& stage, Fault fault, const QUrl& foreignOrigin)
{
    m_stage = stage;
    m_fault = fault;
    m_foreignOrigin = foreignOrigin;
}

// Binds a port to learn a free number, then closes it so that connecting there is refused. Gives
// an empty URL if no port could be bound.
QUrl FaultProxy::closedPortUrl(const QUrl& like)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return {};
    const quint16 port = probe.serverPort();
    probe.close();
    QUrl closed = like;
    closed.setHost(QStringLiteral("127.0.0.1"));
    closed.setPort(port);
    return closed;
}

// Builds a gzip body that is tiny for what it inflates to: one literal zero byte, then copies of
// 258 bytes from distance 1, each taking 13 bits. Eight such copies fill 13 bytes and yield 2064
// zeros, so the body can be sent by repeating one short unit.
FaultProxy::BodyStream FaultProxy::gzipBomb(qint64 inflated)
{
    BitWriter bits;
    bits.put(1, 1);           // the last block
    bits.put(1, 2);           // fixed Huffman codes
    bits.putCode(0x30, 8);    // literal 0
    // The check below reads bytes 15 to 27, that is up to bit 223. Two periods would end at bit
    // 218 and leave the last byte incomplete; three reach bit 322.
    constexpr int pairs = 24; // three periods: 8 pairs of 13 bits fill 13 whole bytes
    for (int i = 0; i < pairs; ++i) {
        bits.putCode(0xC5, 8); // length 258 (code 285)
        bits.putCode(0x00, 5); // distance 1 (code 0)
    }
    // From bit 11 on the stream repeats every 104 bits, so from byte 2 on it repeats every 13 bytes.
    const QByteArray& deflate = bits.bytes();
    Q_ASSERT(deflate.mid(2, 13) == deflate.mid(15, 13));
    BodyStream stream;
    // The opening holds the gzip header and the two deflate bytes that contain the irregular first
    // 11 bits; the unit starts right after them.
    stream.opening = QByteArrayLiteral("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff") + deflate.left(2);
    stream.unit = deflate.mid(2, 13);
    // Rounded up, so that at least the wanted size comes out. For 1 GiB: 1073741824 / 2064 + 1 =
    // 520224 units, or 6762924 bytes with the 12-byte opening.
    const qint64 units = inflated / (258 * 8) + 1;
    stream.size = stream.opening.size() + units * stream.unit.size();
    return stream;
}

// The test builds its expected Autopiter message from this same page, so a change of wording here
// carries over to it.
QByteArray FaultProxy::errorPage()
{
    return QByteArrayLiteral(
        "<!DOCTYPE html>\n<html>\n<head><title>500 Internal Server Error</title></head>\n"
        "<body>\n  <h1>Internal Server Error</h1>\n"
        "  <p>The server met an unexpected condition.</p>\n</body>\n</html>\n");
}

void FaultProxy::accept()
{
    // One newConnection signal can stand for several waiting sockets, hence the loop.
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        // A pending socket belongs to the server at first; from here on the proxy owns it.
        client->setParent(this);
        auto* connection = new Connection;
        connection->client = client;
        m_connections.insert(client, connection);
        // Looked up by socket each time: a reset or a disconnection may have dropped the connection.
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readRequests(client); });
        connect(client, &QTcpSocket::bytesWritten, this, [this, client] {
            Connection* written = m_connections.value(client);
            if (!written)
                return;
            if (written->resetWhenWritten && client->bytesToWrite() == 0)
                reset(client);
            else if (written->mode == Connection::Mode::streaming)
                streamBody(*written);
        });
        connect(client, &QTcpSocket::disconnected, this, [this, client] { drop(client); });
    }
}

// Taking the entry out first makes a second call for the same socket harmless. The upstream's
// signals are cut before it is aborted, because their handlers hold a bare pointer to the
// Connection deleted here. The sockets are deleted later, since this can run inside one of their
// own signals.
void FaultProxy::drop(QTcpSocket* client)
{
    Connection* connection = m_connections.take(client);
    if (!connection)
        return;
    if (connection->upstream) {
        connection->upstream->disconnect(this);
        connection->upstream->abort();
        connection->upstream->deleteLater();
    }
    delete connection->trickleTimer;
    delete connection;
    client->disconnect(this);
    client->deleteLater();
}

// Requests may arrive in pieces or several at once: bytes gather in the buffer, and each turn of
// the loop takes out one whole request or waits for more.
void FaultProxy::readRequests(QTcpSocket* client)
{
    Connection* found = m_connections.value(client);
    if (!found)
        return;
    found->incoming += client->readAll();
    // Each turn looks the connection up again: a fault may have reset it.
    while (Connection* current = m_connections.value(client)) {
        Connection& connection = *current;
        if (connection.mode == Connection::Mode::stalled)
            return;
        const Head head = parseHead(connection.incoming);
        if (head.end < 0)
            return;
        // Without a Content-Length the value is -1 and the request counts as having no body. With
        // the head ending at 100 and a length of 20, 124 bytes are needed, 4 of them for the blank
        // line.
        const qint64 length = std::max<qint64>(0, head.contentLength);
        if (connection.incoming.size() < head.end + 4 + length)
            return;
        const QByteArray raw = connection.incoming.left(head.end + 4 + length);
        connection.incoming.remove(0, raw.size());

        Request request;
        const QList<QByteArray> lines = raw.left(head.end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        // Names are stored in lower case, so the stage functions and the check for "soapaction"
        // need not care how the client spells them.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        request.body = raw.mid(head.end + 4);

        // The stage is noted before anything is decided, so spoiled requests and those reset while
        // down are listed too.
        const QString stage = m_stageOf(request);
        m_stagesSeen.append(stage);
        // Closing the listener turns away new connections; this flag takes care of those already
        // open when the refusal began.
        if (m_down) {
            reset(connection.client);
            return;
        }
        if (m_fault != Fault::none && stage == m_stage) {
            ++m_faultsDelivered;
            answerWithFault(connection, request, raw);
            // Goes on rather than returning, as the next request may already be in the buffer; if
            // the fault reset the connection, the lookup at the top of the loop ends it.
            continue;
        }
        forward(connection, raw);
    }
}

// The upstream socket is opened at the first request that needs it and kept for later ones on the
// same client connection.
void FaultProxy::forward(Connection& connection, const QByteArray& rawRequest)
{
    if (!connection.upstream) {
        auto* upstream = new QTcpSocket(this);
        connection.upstream = upstream;
        Connection* owner = &connection;
        connect(upstream, &QTcpSocket::readyRead, this, [this, owner] { relay(*owner); });
        connect(upstream, &QTcpSocket::disconnected, this, [this, owner, upstream] {
            if (owner->upstream != upstream)
                return;
            // Reached when the simulator closes before relay() saw a complete answer, as with an
            // answer that states no length and ends with the connection. Without a complete head
            // nothing is passed on.
            if (owner->mode == Connection::Mode::collecting) {
                // Whatever came is the whole answer.
                const Head head = parseHead(owner->collected);
                if (head.end >= 0)
                    spoil(*owner, owner->collected.left(head.end), owner->collected.mid(head.end + 4));
            } else if (owner->mode == Connection::Mode::relaying && owner->client) {
                owner->client->disconnectFromHost();
            }
            owner->upstream = nullptr;
            upstream->deleteLater();
        });
        upstream->connectToHost(QHostAddress::LocalHost, quint16(m_upstream.port()));
    }
    connection.mode = Connection::Mode::relaying;
    // The socket may still be connecting; Qt keeps the bytes and sends them once the connection
    // stands.
    connection.upstream->write(rawRequest);
}

// Faults that need nothing from the simulator are answered here and the request never reaches it.
// The last four need a real answer to damage and only set up its collection.
void FaultProxy::answerWithFault(Connection& connection, const Request& request, const QByteArray& rawRequest)
{
    QTcpSocket* client = connection.client;
    const bool soap = request.headers.contains("soapaction");
    switch (m_fault) {
    case Fault::none:
        return;
    // Serves stages that come after a supplier's first, where the client has already been talking
    // to the proxy. The Connection may be gone after the reset, so nothing follows it.
    case Fault::refused:
        m_down = true;
        m_server.close();
        reset(client);
        return;
    // Not a byte is answered and the connection stays open, so it is the client's idle limit that
    // has to end the request.
    case Fault::stall:
        connection.mode = Connection::Mode::stalled;
        return;
    case Fault::serverError: {
        const QByteArray page = errorPage();
        client->write("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html; charset=utf-8\r\n"
                      "Content-Length: " +
                      QByteArray::number(page.size()) + "\r\n\r\n" + page);
        return;
    }
    // The requested path is kept and its query left out: "/api/items?x=1" leads to "/api/items" at
    // the other origin, the address the test expects in the message.
    case Fault::foreignRedirect: {
        QUrl target = m_foreignOrigin;
        target.setPath(QString::fromUtf8(request.target.split('?').value(0)));
        client->write("HTTP/1.1 302 Found\r\nLocation: " + target.toEncoded() +
                      "\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    // The Location is the request's own target, so the client comes back to this proxy with the
    // same query. Each round counts as a delivered fault, and it is the client that must stop.
    case Fault::redirectLoop:
        // 307 keeps the method and the body, so the repeated request is of the same stage.
        client->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + request.target +
                      "\r\nContent-Length: 0\r\n\r\n");
        return;
    // The lines run from X-Padding-0 to X-Padding-499, each short, and the two-byte body is valid
    // JSON: what stands out is the number of headers.
    case Fault::headerFlood: {
        QByteArray head = "HTTP/1.1 200 OK\r\n";
        for (int i = 0; i < 500; ++i)
            head += "X-Padding-" + QByteArray::number(i) + ": " + QByteArray::number(i) + "\r\n";
        client->write(head + "Content-Length: 2\r\n\r\n{}");
        return;
    }
    // The body starts like a real document of the type the client expects, XML for SOAP and JSON
    // otherwise, and repeats one element without ever closing the document.
    case Fault::hugeBody: {
        BodyStream stream;
        if (soap) {
            stream.opening =
                QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                  "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>");
            stream.unit = QByteArrayLiteral("<Padding>Фильтр масляный</Padding>\n");
        } else {
            stream.opening = QByteArrayLiteral("{\"DATA\": [");
            stream.unit = QByteArrayLiteral(
                "{\"offer_key\": \"padding\", \"name\": \"Фильтр масляный\", \"price\": 1},\n");
        }
        // The size covers the opening as well and is what Content-Length announces.
        stream.size = hugeBodyBytes;
        startStream(connection,
                    soap ? QByteArrayLiteral("Content-Type: text/xml; charset=utf-8")
                         : QByteArrayLiteral("Content-Type: application/json"),
                    std::move(stream));
        return;
    }
    // About 6.8 MB on the wire for 1 GiB inflated, so a limit on received bytes alone would say
    // little about the memory needed.
    case Fault::gzipBomb:
        startStream(connection,
                    (soap ? QByteArrayLiteral("Content-Type: text/xml; charset=utf-8")
                          : QByteArrayLiteral("Content-Type: application/json")) +
                        QByteArrayLiteral("\r\nContent-Encoding: gzip"),
                    gzipBomb(qint64(1) << 30));
        return;
    case Fault::resetMidBody:
    case Fault::trickle:
    case Fault::truncated:
    case Fault::invalidUtf8:
        // The real answer is fetched, then spoiled on its way back.
        forward(connection, rawRequest);
        // Must come after forward(), which sets the mode to relaying; otherwise the answer would
        // pass through unspoiled. No answer can slip in between, as its bytes are read from the
        // event loop.
        connection.mode = Connection::Mode::collecting;
        connection.spoiling = m_fault;
        connection.collected.clear();
        return;
    }
}

// The bytes are read whatever the mode is; those that arrive while neither relaying nor collecting
// are dropped.
void FaultProxy::relay(Connection& connection)
{
    if (!connection.upstream)
        return;
    const QByteArray bytes = connection.upstream->readAll();
    if (connection.mode == Connection::Mode::relaying) {
        if (connection.client)
            connection.client->write(bytes);
        return;
    }
    if (connection.mode != Connection::Mode::collecting)
        return;
    connection.collected += bytes;
    const Head head = parseHead(connection.collected);
    if (head.end < 0)
        return;
    if (head.chunked)
        qWarning("FaultProxy: a chunked answer cannot be spoiled by length");
    // With no length known, the end of the answer shows only when the simulator disconnects, which
    // forward()'s handler deals with.
    if (head.contentLength < 0 || connection.collected.size() < head.end + 4 + head.contentLength)
        return;
    spoil(connection, connection.collected.left(head.end),
          connection.collected.mid(head.end + 4, head.contentLength));
}

void FaultProxy::spoil(Connection& connection, QByteArray head, QByteArray body)
{
    connection.collected.clear();
    // Set before anything is written, so that a later disconnection of the simulator is not taken
    // for the end of an answer still being collected. The trickle sets its own mode below.
    connection.mode = Connection::Mode::idle;
    QTcpSocket* client = connection.client;
    if (!client)
        return;
    switch (connection.spoiling) {
    // The head keeps the full length: of 1000 announced bytes 500 are sent before the reset, so
    // the client sees a transfer broken off.
    case Fault::resetMidBody:
        client->write(head + "\r\n\r\n" + body.left(body.size() / 2));
        connection.resetWhenWritten = true;
        return;
    // Here the length is made to fit the cut: a body of 1001 bytes goes out as 500 with
    // Content-Length 500. The transfer is complete as HTTP, and it is the parser that meets the
    // missing half.
    case Fault::truncated: {
        const QByteArray cut = body.left(body.size() / 2);
        client->write(withContentLength(head, cut.size()) + "\r\n\r\n" + cut);
        return;
    }
    case Fault::invalidUtf8: {
        const qsizetype at = firstTextAt(body);
        // The byte 0xFF occurs nowhere in valid UTF-8. It replaces one byte, so the length in the
        // head still holds.
        if (at >= 0)
            body[at] = char(0xFF);
        else
            qWarning("FaultProxy: no text to spoil");
        client->write(head + "\r\n\r\n" + body);
        return;
    }
    // The head goes out at once and the body byte by byte. With the test's 150 ms interval about
    // 20 bytes arrive in 3 s, so the body has to be longer than that for the whole-load limit to
    // be what ends it.
    case Fault::trickle: {
        client->write(head + "\r\n\r\n");
        connection.mode = Connection::Mode::trickling;
        connection.trickleBody = body;
        connection.trickled = 0;
        connection.trickleTimer = new QTimer;
        Connection* owner = &connection;
        connect(connection.trickleTimer, &QTimer::timeout, this, [this, owner] { trickleNext(*owner); });
        connection.trickleTimer->start(trickleInterval);
        return;
    }
    default:
        client->write(head + "\r\n\r\n" + body);
        return;
    }
}

// Stops the timer when the body is through or the client has gone; otherwise sends one byte and
// moves on.
void FaultProxy::trickleNext(Connection& connection)
{
    if (!connection.client || connection.trickled >= connection.trickleBody.size()) {
        connection.trickleTimer->stop();
        connection.mode = Connection::Mode::idle;
        return;
    }
    connection.client->write(connection.trickleBody.mid(connection.trickled++, 1));
}

// The head is one or more header lines without a final line break, as in the gzip case, which
// joins two. The stream's state has to be in place before streamBody() first runs, since that
// reads it.
void FaultProxy::startStream(Connection& connection, const QByteArray& head, BodyStream stream)
{
    connection.client->write("HTTP/1.1 200 OK\r\n" + head +
                             "\r\nContent-Length: " + QByteArray::number(stream.size) + "\r\n\r\n");
    connection.stream = std::move(stream);
    connection.streamed = 0;
    connection.mode = Connection::Mode::streaming;
    streamBody(connection);
}

// Fills the socket's buffer up to the window and returns; bytesWritten calls it again as the
// client reads. The proxy thus holds little more than 512 KiB of a body however large it is, which
// matters because its memory counts in the peak the test measures.
void FaultProxy::streamBody(Connection& connection)
{
    QTcpSocket* client = connection.client;
    const BodyStream& stream = connection.stream;
    while (client && client->state() == QAbstractSocket::ConnectedState &&
           client->bytesToWrite() < streamWindowBytes && connection.streamed < stream.size) {
        QByteArray chunk;
        if (connection.streamed == 0)
            chunk = stream.opening;
        // Ends on a whole unit, so the next chunk can begin with a fresh one and the 13-byte gzip
        // pattern is not broken: 5042 units make 65546 bytes. The unit must not be empty, or this
        // would not end.
        while (chunk.size() < 64 * 1024)
            chunk += stream.unit;
        // The final chunk is cut to what remains, even in mid-unit, so that exactly the announced
        // length is sent.
        chunk.truncate(qsizetype(std::min<qint64>(chunk.size(), stream.size - connection.streamed)));
        client->write(chunk);
        connection.streamed += chunk.size();
    }
    if (connection.streamed >= stream.size)
        connection.mode = Connection::Mode::idle;
}
