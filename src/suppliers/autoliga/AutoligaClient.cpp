#include "suppliers/autoliga/AutoligaClient.h"

#include "model/SupplierTable.h"
#include "suppliers/BuildSettings.h"
#include "suppliers/CredentialReading.h"
#include "suppliers/CredentialStore.h"
#include "suppliers/ReadOffThread.h"
#include "suppliers/autoliga/AutoligaPortalError.h"
#include "suppliers/autoliga/AutoligaReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {

HttpRequest portalRequest(const AutoligaClient::RequestContext& context, QUrl url)
{
    HttpRequest built;
    built.url = std::move(url);
    built.idleTimeout = context.idleTimeout;
    built.totalTimeout = context.totalTimeout;
    return built;
}

// The body of an answer whose status lies in [lowest, belowHighest); any other status fails with it.
QCoro::Task<QByteArray> sendChecked(HttpSession::Sender sender, HttpRequest request, int lowest,
                                    int belowHighest)
{
    const HttpResponse response = co_await sender.send(std::move(request));
    if (!response.statusCode)
        throw AutoligaPortalError::invalidResponse();
    if (!response.hasStatusIn(lowest, belowHighest))
        throw AutoligaPortalError::http(*response.statusCode);
    // A body past the session's cap was dropped; what is left is no answer at all.
    if (response.bodyTooLarge)
        throw AutoligaPortalError::invalidResponse();
    co_return response.body;
}

} // namespace

std::unique_ptr<HttpSession> AutoligaClient::ownSession()
{
    return std::make_unique<HttpSession>();
}

AutoligaClient::AutoligaClient(QUrl baseURL, CredentialStore& credentials,
                               std::chrono::milliseconds idleTimeout, std::chrono::milliseconds totalTimeout,
                               SessionFactory newSession)
    : m_baseURL(std::move(baseURL))
    , m_credentials(credentials)
    , m_idleTimeout(idleTimeout)
    , m_totalTimeout(totalTimeout)
    , m_newSession(std::move(newSession))
{}

AutoligaClient::RequestContext AutoligaClient::requestContext() const
{
    return {m_baseURL, &m_credentials, m_idleTimeout, m_totalTimeout, m_newSession};
}

QCoro::Task<AutoligaClient::Session> AutoligaClient::openSession(RequestContext context)
{
    // The login and the search carry the password and the session's cookies, hence the same rule as for
    // every supplier: https, or plain http to this machine only.
    if (!BuildSettings::isAllowedSupplierUrl(context.baseURL))
        throw AutoligaPortalError::invalidAddress();
    // Store failures pass through as they are; an absent item reads as empty.
    const std::optional<CredentialReading::Login> credentials = co_await CredentialReading::login(
        context.credentials, CredentialAccounts::autoligaLogin(), CredentialAccounts::autoligaPassword());
    if (!credentials)
        throw AutoligaPortalError::missingCredentials();

    // Both addresses, and the search's, come from the base alone, so a bad one is found here before any
    // request and never leaves a half-done login behind.
    const std::optional<QUrl> warmUpUrl = HttpUrls::endpoint(context.baseURL, QString());
    const std::optional<QUrl> loginUrl = HttpUrls::endpoint(context.baseURL, loginPath);
    if (!warmUpUrl || !loginUrl || !HttpUrls::endpoint(context.baseURL, searchPath))
        throw AutoligaPortalError::invalidAddress();

    // A jar of this call's own: its cookies end with the session and never meet those of another call.
    const Session session(std::shared_ptr<const HttpSession>(context.newSession()));
    const HttpSession::Sender sender = session.sender();

    // The front page is asked only for the cookies it sets, which the login needs. It carries nothing of
    // the user's, so it may follow the portal wherever it redirects.
    HttpRequest warmUp = portalRequest(context, *warmUpUrl);
    warmUp.carriesCredential = false;
    co_await sendChecked(sender, std::move(warmUp), 200, 400);

    HttpRequest login = portalRequest(context, *loginUrl);
    login.method = HttpRequest::Method::post;
    login.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    login.body = QJsonDocument(QJsonObject{{QStringLiteral("login"), credentials->user},
                                           {QStringLiteral("password"), credentials->password}})
                     .toJson(QJsonDocument::Compact);
    // Whatever the login answers, the session cookie it sets is all the search needs.
    co_await sendChecked(sender, std::move(login), 200, 300);
    co_return session;
}

QCoro::Task<AutoligaClient::ConvertedAnswer> AutoligaClient::searchOffers(RequestContext context,
                                                                          Session session, QString article,
                                                                          QString brand,
                                                                          OfferConversion convert)
{
    QList<HttpUrls::QueryItem> query{
        {QStringLiteral("article"), article},
        {QStringLiteral("withAnalogs"), QStringLiteral("1")},
    };
    if (!brand.isEmpty())
        query.append({QStringLiteral("brand"), brand});
    const std::optional<QUrl> url = HttpUrls::endpoint(context.baseURL, searchPath, query);
    if (!url)
        throw AutoligaPortalError::invalidAddress();
    QByteArray body = co_await sendChecked(session.sender(), portalRequest(context, *url), 200, 300);
    // The only place an answer is read: a worker reads its rows and converts them, so a large answer never
    // holds up the main thread.
    const auto read = [convert = std::move(convert)](QByteArray answer) {
        AutoligaReader::Answer rows = AutoligaReader::readAnswer(answer);
        return ConvertedAnswer{convert(std::move(rows.rows)), std::move(rows.identities)};
    };
    co_return co_await readOffThread(read, std::move(body));
}
