#include "suppliers/autoliga/AutoligaProvider.h"

#include "model/ReferenceTime.h"
#include "model/SupplierTable.h"
#include "suppliers/BuildSettings.h"
#include "suppliers/CredentialReading.h"
#include "suppliers/CredentialStore.h"
#include "suppliers/HttpSession.h"
#include "suppliers/autoliga/AutoligaPortalError.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"
#include "suppliers/autoliga/PortalOfferParser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {

struct PortalUrls {
    QUrl warmUp;
    QUrl login;
    QUrl search;
};

// Everything is built before the first request, so a bad address never leaves a half-done login behind.
// The login and the search carry the password and the session's cookies, hence the same rule as for
// every supplier: https, or plain http to this machine only.
std::optional<PortalUrls> portalUrls(const QUrl& base, const QString& article, const QString& brand)
{
    if (!BuildSettings::isAllowedSupplierUrl(base))
        return std::nullopt;
    QList<HttpUrls::QueryItem> query{
        {QStringLiteral("article"), article},
        {QStringLiteral("withAnalogs"), QStringLiteral("1")},
    };
    if (!brand.isEmpty())
        query.append({QStringLiteral("brand"), brand});
    const std::optional<QUrl> warmUp = HttpUrls::endpoint(base, QString());
    const std::optional<QUrl> login = HttpUrls::endpoint(base, AutoligaProvider::loginPath);
    const std::optional<QUrl> search = HttpUrls::endpoint(base, AutoligaProvider::searchPath, query);
    if (!warmUp || !login || !search)
        return std::nullopt;
    return PortalUrls{*warmUp, *login, *search};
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

AutoligaProvider::AutoligaProvider(QUrl baseURL, CredentialStore& credentials,
                                   KVPortalIDStabilityTracker& tracker,
                                   AutoligaPortalSearchContext& searchContext,
                                   std::chrono::milliseconds idleTimeout,
                                   std::chrono::milliseconds totalTimeout)
    : m_baseURL(std::move(baseURL))
    , m_credentials(credentials)
    , m_tracker(tracker)
    , m_searchContext(searchContext)
    , m_idleTimeout(idleTimeout)
    , m_totalTimeout(totalTimeout)
{}

QCoro::Task<QList<SupplierOffer>> AutoligaProvider::search(QString article, QString brand) const
{
    return run(Call{m_baseURL, &m_credentials, &m_tracker, &m_searchContext, m_idleTimeout, m_totalTimeout},
               std::move(article), std::move(brand));
}

QCoro::Task<QList<SupplierOffer>> AutoligaProvider::run(Call call, QString article, QString brand)
{
    // An address the password must not travel to is refused before the password is even read.
    if (!BuildSettings::isAllowedSupplierUrl(call.baseURL))
        throw AutoligaPortalError::invalidAddress();
    // Store failures pass through as they are; an absent item reads as empty.
    const std::optional<CredentialReading::Login> credentials = co_await CredentialReading::login(
        call.credentials, CredentialAccounts::autoligaLogin(), CredentialAccounts::autoligaPassword());
    if (!credentials)
        throw AutoligaPortalError::missingCredentials();

    const std::optional<PortalUrls> urls = portalUrls(call.baseURL, article.trimmed(), brand);
    if (!urls)
        throw AutoligaPortalError::invalidAddress();

    const auto request = [&call](QUrl url) {
        HttpRequest built;
        built.url = std::move(url);
        built.idleTimeout = call.idleTimeout;
        built.totalTimeout = call.totalTimeout;
        return built;
    };

    // A jar of this call's own: its cookies end with the session, on every way out of this frame, and
    // never meet those of another call.
    const HttpSession session;
    const HttpSession::Sender sender = session.sender();

    // The front page is asked only for the cookies it sets, which the login needs. It carries nothing of
    // the user's, so it may follow the portal wherever it redirects.
    HttpRequest warmUp = request(urls->warmUp);
    warmUp.carriesCredential = false;
    co_await sendChecked(sender, std::move(warmUp), 200, 400);

    HttpRequest loginRequest = request(urls->login);
    loginRequest.method = HttpRequest::Method::post;
    loginRequest.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    loginRequest.body = QJsonDocument(QJsonObject{{QStringLiteral("login"), credentials->user},
                                                  {QStringLiteral("password"), credentials->password}})
                            .toJson(QJsonDocument::Compact);
    // Whatever the login answers, the session cookie it sets is all the search needs.
    co_await sendChecked(sender, std::move(loginRequest), 200, 300);

    const QByteArray body = co_await sendChecked(sender, request(urls->search), 200, 300);
    // Read once: the offers and the tracker take the same document.
    const QJsonDocument answer = parsePortalDocument(body);
    QList<SupplierOffer> offers = parsePortalOffers(answer, ReferenceTime::now());
    for (SupplierOffer& offer : offers) {
        offer.portalQueryArticle = article;
        offer.portalQueryBrand = brand;
    }
    // The tracker sees the answer before the context records its offers.
    call.tracker->record(answer, article + u'|' + brand);
    call.searchContext->record(offers, article, brand);
    co_return offers;
}
