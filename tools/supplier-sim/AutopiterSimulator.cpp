/*
 * Plays a SOAP service over HTTP for clients under test. The constructor routes POST requests to
 * serve, which records each one, takes the action from its SOAPAction header and looks for an
 * answer a test has put in place. Without a replacement body, handle checks the request and builds
 * the answer, reading and changing the session state that logins, expiry and rival logins share.
 * The answer documents all come from the same XML helpers, which the public static builders use
 * too, so a test can compose an answer in the same form.
 */
#include "supplier-sim/AutopiterSimulator.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkCookie>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>

namespace {

const QByteArray xmlType = QByteArrayLiteral("text/xml; charset=utf-8");
// The reader compares this with the namespace of the request's Body and the writer declares it, so
// an envelope of SOAP 1.2, which has another namespace, counts as unreadable.
const QString soapEnvelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString schemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString schemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// What a request's SOAP body holds: its action element and the texts of the elements inside it.
struct SoapRequest {
    QString action;
    QString actionNamespace;
    QHash<QString, QString> values;
    // Stays false unless the whole document parsed and an action element was found; the other
    // fields may be partly filled even then.
    bool readable = false;
};

// Goes through the start elements in three stages: it skips all up to the SOAP Body, takes the
// next one as the action, and stores those after it as values by local name, whatever their
// namespace.
SoapRequest readRequest(const QByteArray& body)
{
    SoapRequest request;
    QXmlStreamReader reader(body);
    bool insideBody = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // Envelope and Header elements end here. The flag is not set back, so the first element
        // after Body is the action even when Header blocks came before it.
        if (!insideBody) {
            insideBody =
                reader.name() == QLatin1String("Body") && reader.namespaceUri() == soapEnvelopeNamespace;
            continue;
        }
        if (request.action.isEmpty()) {
            request.action = reader.name().toString();
            request.actionNamespace = reader.namespaceUri().toString();
            continue;
        }
        const QString name = reader.name().toString();
        // This reads on to the matching end tag, so a nested element adds its text to its parent's
        // value and gets no entry of its own.
        const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        // Of two elements with one name the first counts, as in elementText, so both ways of
        // reading a body agree.
        if (!request.values.contains(name))
            request.values.insert(name, text);
    }
    // The loop also ends on a parse error, so the error has to be asked for here: a body cut off
    // after its action would otherwise pass. An empty Body leaves the action empty and is
    // unreadable too.
    request.readable = !reader.hasError() && !request.action.isEmpty();
    return request;
}

// Writes the envelope around what writeBody adds. The callback runs before this returns, so it may
// capture the caller's locals by reference.
QByteArray document(const std::function<void(QXmlStreamWriter&)>& writeBody)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    // No indentation: the service's SOAP stack writes its answers compact, and a reader's time goes by bytes.
    writer.writeStartDocument();
    // Declared before the first element is opened, the three prefixes land on Envelope and hold
    // for the whole document. Fault codes such as "soap:Client" rely on the first of them.
    writer.writeNamespace(soapEnvelopeNamespace, QStringLiteral("soap"));
    writer.writeNamespace(schemaInstanceNamespace, QStringLiteral("xsi"));
    writer.writeNamespace(schemaNamespace, QStringLiteral("xsd"));
    writer.writeStartElement(soapEnvelopeNamespace, QStringLiteral("Envelope"));
    writer.writeStartElement(soapEnvelopeNamespace, QStringLiteral("Body"));
    writeBody(writer);
    // Closes whatever is still open, here Body and Envelope.
    writer.writeEndDocument();
    return bytes;
}

// Wraps a result in the two elements a client expects: for the action FindCatalog they are
// FindCatalogResponse and, inside it, FindCatalogResult.
QByteArray responseDocument(const QString& action, const QString& soapNamespace,
                            const std::function<void(QXmlStreamWriter&)>& writeResult)
{
    return document([&](QXmlStreamWriter& writer) {
        // Must come before the start element, so that the declaration goes on the Response element
        // and the service's elements need no prefix.
        writer.writeDefaultNamespace(soapNamespace);
        writer.writeStartElement(soapNamespace, action + QStringLiteral("Response"));
        writer.writeStartElement(soapNamespace, action + QStringLiteral("Result"));
        writeResult(writer);
        writer.writeEndElement();
        writer.writeEndElement();
    });
}

void writeIfPresent(QXmlStreamWriter& writer, const QString& ns, const char* name, const QString& text)
{
    if (!text.isEmpty())
        writer.writeTextElement(ns, QLatin1String(name), text);
}

// Unlike the text overload, which drops an empty text, this one drops only a missing number: a 0
// is written.
void writeIfPresent(QXmlStreamWriter& writer, const QString& ns, const char* name,
                    const std::optional<qint64>& number)
{
    if (number)
        writer.writeTextElement(ns, QLatin1String(name), QString::number(*number));
}

} // namespace

AutopiterSimulator::AutopiterSimulator(QObject* parent)
    : QObject(parent)
{
    // The responder can only be moved, so it is handed on to serve, which has to send or pass it
    // on along every path.
    m_server.http().route(path, QHttpServerRequest::Method::Post,
                          [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                              serve(request, std::move(responder));
                          });
}

AutopiterSimulator::~AutopiterSimulator() = default;

bool AutopiterSimulator::listen(quint16 port)
{
    return m_server.listen(port);
}

QUrl AutopiterSimulator::endpointUrl() const
{
    return m_server.url(path);
}

QList<RecordedRequest> AutopiterSimulator::requests(const QString& action) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_server.requests()) {
        if (actionOf(request) == action)
            matching.append(request);
    }
    return matching;
}

QStringList AutopiterSimulator::actions() const
{
    QStringList list;
    for (const RecordedRequest& request : m_server.requests())
        list.append(actionOf(request));
    return list;
}

// A quoted header that ends in "/FindCatalog" gives FindCatalog; a text without a slash is
// returned whole, and a request without the header gives an empty action.
QString AutopiterSimulator::actionOf(const RecordedRequest& request)
{
    QString header = QString::fromUtf8(request.header("SOAPAction").value_or(QByteArray())).trimmed();
    // The length check keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (header.size() >= 2 && header.startsWith(u'"') && header.endsWith(u'"'))
        header = header.mid(1, header.size() - 2);
    return header.section(u'/', -1);
}

// Searches at any depth and ignores namespaces. A broken body gives nothing unless the element was
// read before the error.
std::optional<QString> AutopiterSimulator::elementText(const QByteArray& body, const QString& name)
{
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == name)
            return reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return std::nullopt;
}

QByteArray AutopiterSimulator::resultAnswer(const QString& action, const QString& result,
                                            const QString& soapNamespace)
{
    return responseDocument(action, soapNamespace,
                            [&result](QXmlStreamWriter& writer) { writer.writeCharacters(result); });
}

// The article ID is written for every entry, while empty texts and a missing rating leave their
// elements out. An empty list still gives a valid document with an empty result.
QByteArray AutopiterSimulator::catalogAnswer(const QList<AutopiterCatalogEntry>& entries,
                                             const QString& soapNamespace)
{
    return responseDocument(findCatalogAction, soapNamespace, [&](QXmlStreamWriter& writer) {
        for (const AutopiterCatalogEntry& entry : entries) {
            writer.writeStartElement(soapNamespace, QStringLiteral("SearchCatalogModel"));
            writer.writeTextElement(soapNamespace, QStringLiteral("ArticleId"),
                                    QString::number(entry.articleId));
            writeIfPresent(writer, soapNamespace, "CatalogName", entry.catalogName);
            writeIfPresent(writer, soapNamespace, "Name", entry.name);
            writeIfPresent(writer, soapNamespace, "Number", entry.number);
            writeIfPresent(writer, soapNamespace, "SalesRating", entry.salesRating);
            writer.writeEndElement();
        }
    });
}

QByteArray AutopiterSimulator::priceAnswer(const QList<AutopiterPriceEntry>& entries,
                                           const QString& soapNamespace)
{
    return responseDocument(getPriceIdAction, soapNamespace, [&](QXmlStreamWriter& writer) {
        for (const AutopiterPriceEntry& entry : entries) {
            writer.writeStartElement(soapNamespace, QStringLiteral("PriceSearchModel"));
            writeIfPresent(writer, soapNamespace, "DetailUid", entry.detailUid);
            writeIfPresent(writer, soapNamespace, "SellerId", entry.sellerId);
            writeIfPresent(writer, soapNamespace, "Number", entry.number);
            // The spelling of this name, like that of "SuccessfulOrdersProcent" below, is part of
            // the format: a reader that looks for it finds nothing once it is corrected.
            writeIfPresent(writer, soapNamespace, "ShotNumber", entry.shortNumber);
            writeIfPresent(writer, soapNamespace, "CatalogName", entry.catalogName);
            writeIfPresent(writer, soapNamespace, "Name", entry.name);
            writeIfPresent(writer, soapNamespace, "NumberOfAvailable", entry.numberOfAvailable);
            writeIfPresent(writer, soapNamespace, "MinNumberOfSales", entry.minNumberOfSales);
            writeIfPresent(writer, soapNamespace, "SalePrice", entry.salePrice);
            writeIfPresent(writer, soapNamespace, "NumberOfDaysSupply", entry.numberOfDaysSupply);
            writeIfPresent(writer, soapNamespace, "DeliveryDate", entry.deliveryDate);
            writeIfPresent(writer, soapNamespace, "Region", entry.region);
            writeIfPresent(writer, soapNamespace, "SuccessfulOrdersProcent", entry.successfulOrdersPercent);
            writeIfPresent(writer, soapNamespace, "CurrencyName", entry.currencyName);
            writer.writeEndElement();
        }
    });
}

QByteArray AutopiterSimulator::fault(const QString& code, const QString& text)
{
    return document([&](QXmlStreamWriter& writer) {
        writer.writeStartElement(soapEnvelopeNamespace, QStringLiteral("Fault"));
        // SOAP 1.1 leaves the children of Fault without a namespace, hence the overload that takes
        // only a name.
        writer.writeTextElement(QStringLiteral("faultcode"), code);
        writer.writeTextElement(QStringLiteral("faultstring"), text);
        writer.writeEmptyElement(QStringLiteral("detail"));
        writer.writeEndElement();
    });
}

// Chooses between a test's answer and the normal one. The article's own answer beats the action's,
// and one with a body ends the matter before handle runs, so it neither uses nor issues a session.
void AutopiterSimulator::serve(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    // Recording comes first, so that tests also see the requests that are refused below.
    const RecordedRequest recorded = m_server.record(request);
    const QString action = actionOf(recorded);
    std::optional<SimulatedAnswer> replaced;
    if (m_answers.contains(action))
        replaced = m_answers.value(action);
    if (action == getPriceIdAction) {
        bool isNumber = false;
        // A missing or malformed ID converts to 0, so the flag, not the value, decides whether an
        // article's answer may be looked up.
        const qint64 articleId =
            elementText(recorded.body, QStringLiteral("ArticleId")).value_or(QString()).toLongLong(&isNumber);
        if (isNumber && m_priceAnswers.contains(articleId))
            replaced = m_priceAnswers.value(articleId);
    }
    if (replaced && (replaced->body || replaced->hugeBodyBytes > 0)) {
        m_server.answer(std::move(responder), *replaced, {}, xmlType);
        return;
    }

    // Runs even when a test only delays or relabels the answer, so a login treated that way still
    // opens its session.
    const Handled handled = handle(recorded, action);
    SimulatedAnswer answer = replaced.value_or(SimulatedAnswer());
    // A replacement status of 200 counts as not chosen: over a fault it leaves 500 standing,
    // whereas a replacement status of 503 is sent whatever handle returned.
    if (!replaced || answer.status == 200)
        answer.status = handled.status;
    if (handled.setCookie.isEmpty())
        m_server.answer(std::move(responder), answer, handled.body, xmlType);
    else
        sendWithCookie(std::move(responder), answer, handled);
}

// The checks run from the outside in: content type, XML, agreement of header and body, then the
// action, and for the two catalog calls the session. A request refused at an early step leaves the
// sessions as they were.
AutopiterSimulator::Handled AutopiterSimulator::handle(const RecordedRequest& request, const QString& action)
{
    // SOAP 1.1 is text/xml; an ASP.NET service refuses anything else before reading the body.
    if (!request.header("Content-Type").value_or(QByteArray()).startsWith("text/xml"))
        return {415, {}, {}};
    const SoapRequest soap = readRequest(request.body);
    if (!soap.readable)
        return {500,
                fault(QStringLiteral("soap:Client"), QStringLiteral("Server was unable to read request.")),
                {}};
    const QString header = QString::fromUtf8(request.header("SOAPAction").value_or(QByteArray()));
    // The namespace and the action are joined with nothing between them, so a namespace given to
    // setNamespace has to bring its own final slash.
    if (soap.actionNamespace != m_namespace || header != m_namespace + soap.action || action != soap.action)
        return {500,
                fault(QStringLiteral("soap:Client"),
                      QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: ") +
                          header + u'.'),
                {}};

    const auto result = [this](const QString& name, bool value) {
        return resultAnswer(name, value ? QStringLiteral("true") : QStringLiteral("false"), m_namespace);
    };
    if (action == isAuthorizationAction) {
        // The session is looked up before servedBy can end it, so the request that uses a session
        // up is still answered with true.
        const std::optional<QByteArray> session = sessionOf(request);
        servedBy(session);
        return {200, result(action, session.has_value()), {}};
    }
    if (action == authorizationAction) {
        const bool accepted = soap.values.value(QStringLiteral("UserID")) == m_userID &&
                              soap.values.value(QStringLiteral("Password")) == m_password;
        // A refused login is an ordinary answer with status 200 and the result false, not a fault,
        // and it leaves existing sessions alone.
        if (!accepted)
            return {200, result(action, false), {}};
        // Only "true" asks for a lasting cookie; "1", "True" or a missing element gives one for
        // the browser session.
        const bool save = soap.values.value(QStringLiteral("Save")).trimmed() == QLatin1String("true");
        return {200, result(action, true), issueSession(save)};
    }
    if (action != findCatalogAction && action != getPriceIdAction)
        return {500,
                fault(QStringLiteral("soap:Client"),
                      QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: ") +
                          header + u'.'),
                {}};
    const std::optional<QByteArray> session = sessionOf(request);
    if (!session)
        return {
            500, fault(QStringLiteral("soap:Server"), QStringLiteral("Пользователь не авторизован.")), {}};
    servedBy(session);
    if (action == findCatalogAction) {
        // The lookup has already passed, so this search is still answered; the next request with
        // the same cookie finds no session.
        if (m_singleSessionExpiring)
            m_sessions.remove(*session);
        return {
            200, catalogAnswer(m_catalog.find(soap.values.value(QStringLiteral("Number"))), m_namespace), {}};
    }
    bool isNumber = false;
    const qint64 articleId = soap.values.value(QStringLiteral("ArticleId")).toLongLong(&isNumber);
    if (!isNumber)
        return {500, fault(QStringLiteral("soap:Client"), QStringLiteral("Неверный ArticleId.")), {}};
    const bool withCrosses = soap.values.value(QStringLiteral("SearchCross")).trimmed() == QLatin1String("1");
    // The key holds both things a request can vary. Whatever else shapes the document has to clear
    // this cache when it changes, as setCatalog and setNamespace do.
    auto rendered = m_renderedPrices.constFind({articleId, withCrosses});
    if (rendered == m_renderedPrices.cend())
        rendered = m_renderedPrices.insert(
            {articleId, withCrosses}, priceAnswer(m_catalog.prices(articleId, withCrosses), m_namespace));
    return {200, *rendered, {}};
}

bool AutopiterSimulator::hasSession(const RecordedRequest& request) const
{
    return sessionOf(request).has_value();
}

// Header names are compared without regard to case, but the cookie's name exactly. A pair with an
// unknown token is passed over, so a stale cookie does not hide a valid one of the same name after
// it.
std::optional<QByteArray> AutopiterSimulator::sessionOf(const RecordedRequest& request) const
{
    const QByteArray name = m_cookieName.toUtf8();
    for (const auto& [headerName, value] : request.headers) {
        if (headerName.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& pair : value.split(';')) {
            const qsizetype equals = pair.indexOf('=');
            const QByteArray token = pair.mid(equals + 1).trimmed();
            // An index above 0 rules out a pair without "=" and one without a name. Trimming is
            // needed because the pairs of a Cookie header are separated by a semicolon and a
            // space.
            if (equals > 0 && pair.left(equals).trimmed() == name && m_sessions.contains(token))
                return token;
        }
    }
    return std::nullopt;
}

QByteArray AutopiterSimulator::issueSession(bool save)
{
    // Two 64-bit numbers in hexadecimal, each padded with zeros to 16 digits, make a token of 32
    // characters.
    QRandomGenerator* random = QRandomGenerator::system();
    // Of one length, as the service's: a cookie file then keeps its size from one session to the next.
    const QByteArray token = (QByteArray::number(random->generate64(), 16).rightJustified(16, '0') +
                              QByteArray::number(random->generate64(), 16).rightJustified(16, '0'))
                                 .toUpper();
    // The remembered session may have ended already, for example through expireSessions; removing
    // it again does nothing.
    if (m_oneSessionPerAccount) {
        // Only the accepted account logs in here, so the service's one session per account is one session.
        m_sessions.remove(m_accountSession);
        m_accountSession = token;
    }
    // Has to come before servedBy: a rival login takes the token out of the set, and adding it
    // afterwards would bring the session back.
    m_sessions.insert(token);
    if (m_rivalAfterUses == 0)
        servedBy(token);
    QNetworkCookie cookie(m_cookieName.toUtf8(), token);
    cookie.setPath(QStringLiteral("/"));
    cookie.setHttpOnly(true);
    // Without an expiry date the cookie lasts for the browser session. With a clock offset of
    // minus 30 days the date comes out as this machine's present time.
    if (save)
        cookie.setExpirationDate(
            QDateTime::currentDateTimeUtc().addSecs(qint64(m_clockOffset.count())).addDays(30));
    return cookie.toRawForm(QNetworkCookie::Full);
}

// Counts uses only while rival logins are left. With m_rivalAfterUses at 2, the first use compares
// 0 with 1 and passes, and the second compares 1 with 1 and ends the session.
void AutopiterSimulator::servedBy(const std::optional<QByteArray>& session)
{
    if (!session || m_rivalLogins <= 0)
        return;
    // A session not seen before starts at 0 here. The reference is dead once rivalLogin has
    // removed the entry, so it must not be used after that call.
    int& uses = m_sessionUses[*session];
    if (uses++ >= m_rivalAfterUses - 1)
        rivalLogin(*session);
}

// Uses up one of the planned logins and forgets the session and its count. The request being
// served still gets its answer; only later ones are refused.
void AutopiterSimulator::rivalLogin(const QByteArray& session)
{
    --m_rivalLogins;
    m_sessions.remove(session);
    m_sessionUses.remove(session);
    // The rival's own session is the account's now; nobody here holds its cookie.
    if (m_accountSession == session)
        m_accountSession.clear();
}

void AutopiterSimulator::sendWithCookie(QHttpServerResponder&& responder, const SimulatedAnswer& answer,
                                        const Handled& handled)
{
    // The callback holds copies of the status, body and cookie, because a delayed answer is
    // written after serve and its locals are gone.
    m_server.deliver(
        std::move(responder), answer.delay, answer.stalls,
        [status = answer.status, body = handled.body, cookie = handled.setCookie](QHttpServerResponder& to) {
            to.write(
                body,
                {{QByteArrayLiteral("Content-Type"), xmlType}, {QByteArrayLiteral("Set-Cookie"), cookie}},
                static_cast<QHttpServerResponder::StatusCode>(status));
        });
}
