/*
 * Sends AutoEuro's delivery, brand and item requests and turns the answers into records or typed
 * errors. The member functions take a Call snapshot and pass it to static coroutines, which choose
 * path, query and conversion and all go through request(). That step checks the base URL, obtains
 * the key, builds the URL and sends; the answer is then checked, parsed and converted on a worker.
 * Requests share the key cache through a shared pointer, so one that resumes after the client has
 * ended still writes to live memory.
 */
#include "suppliers/autoeuro/AutoEuroClient.h"

#include "model/SupplierTable.h"
#include "model/TextNormalization.h"
#include "suppliers/BuildSettings.h"
#include "suppliers/CancellationToken.h"
#include "suppliers/CredentialReading.h"
#include "suppliers/CredentialStore.h"
#include "suppliers/ReadOffThread.h"

AutoEuroClient::APIError::APIError(Kind kind, QString description, int statusCode)
    : KorvalaError(std::move(description))
    , m_kind(kind)
    , m_statusCode(statusCode)
{}

AutoEuroClient::APIError AutoEuroClient::APIError::httpStatus(int statusCode)
{
    // A status of 503 gives the text "AutoEuro вернул HTTP 503." and a statusCode() of 503.
    return {Kind::httpStatus, QStringLiteral("AutoEuro вернул HTTP ") + QString::number(statusCode) + u'.',
            statusCode};
}

AutoEuroClient::APIError AutoEuroClient::APIError::api(const QString& text)
{
    // Carries both a refused META.client_state and a decoding failure. The limit is applied to the
    // supplier's text before the prefix is joined on, so the prefix does not count towards it.
    return {Kind::api,
            QStringLiteral("Ошибка AutoEuro: ") + TextNormalization::excerpt(text, supplierTextLimit)};
}

AutoEuroClient::APIError AutoEuroClient::APIError::missingAPIKey()
{
    return {Kind::missingAPIKey, QStringLiteral("API-key AutoEuro не настроен.")};
}

AutoEuroClient::APIError AutoEuroClient::APIError::invalidURL()
{
    return {Kind::invalidURL, QStringLiteral("Не удалось сформировать URL AutoEuro.")};
}

AutoEuroClient::APIError AutoEuroClient::APIError::invalidResponse()
{
    return {Kind::invalidResponse, QStringLiteral("AutoEuro вернул некорректный ответ.")};
}

AutoEuroClient::APIError AutoEuroClient::APIError::chelyabinskNotFound()
{
    return {Kind::chelyabinskNotFound, QStringLiteral("В AutoEuro не найдена точка доставки в Челябинске.")};
}

AutoEuroClient::AutoEuroClient(std::unique_ptr<HttpSession> session, QUrl baseURL,
                               CredentialStore& credentials, std::chrono::milliseconds timeout,
                               std::chrono::milliseconds totalTimeout)
    : m_session(std::move(session))
    , m_baseURL(std::move(baseURL))
    , m_credentials(credentials)
    , m_timeout(timeout)
    , m_totalTimeout(totalTimeout)
{}

AutoEuroClient::Call AutoEuroClient::call() const
{
    // The values follow the order in which Call declares its members. The cache pointer is copied,
    // not the key: a key loaded or reset later is seen by calls taken earlier.
    return {m_session->sender(), m_baseURL, m_timeout, m_totalTimeout, m_cachedAPIKey, &m_credentials};
}

QCoro::Task<AutoEuroDelivery> AutoEuroClient::chelyabinskDelivery(QPointer<CancellationToken> cancellation)
{
    // This overload is no coroutine, so call() runs before it returns and the task keeps its own
    // copies instead of a pointer to the client. The two overloads below work the same way.
    return chelyabinskDelivery(call(), std::move(cancellation));
}

QCoro::Task<QList<AutoEuroBrand>> AutoEuroClient::searchBrands(QString code,
                                                               QPointer<CancellationToken> cancellation)
{
    return searchBrands(call(), std::move(code), std::move(cancellation));
}

QCoro::Task<QList<AutoEuroOffer>> AutoEuroClient::searchItems(QString brand, QString code,
                                                              QString deliveryKey,
                                                              QPointer<CancellationToken> cancellation)
{
    return searchItems(call(), std::move(brand), std::move(code), std::move(deliveryKey),
                       std::move(cancellation));
}

QCoro::Task<AutoEuroDelivery> AutoEuroClient::chelyabinskDelivery(Call call,
                                                                  QPointer<CancellationToken> cancellation)
{
    // A missing DATA arrives here as an empty list. It therefore ends in chelyabinskNotFound, just
    // like a list in which no name matches.
    const QList<AutoEuroDelivery> deliveries = co_await request<AutoEuroDelivery>(
        std::move(call), QStringLiteral("get_deliveries/"), QList<QueryItem>(), cancellation, asRead);
    for (const AutoEuroDelivery& delivery : deliveries)
        if (delivery.deliveryName.contains(QStringLiteral("Челябинск"), Qt::CaseInsensitive))
            co_return delivery;
    throw APIError::chelyabinskNotFound();
}

QCoro::Task<QList<AutoEuroBrand>> AutoEuroClient::searchBrands(Call call, QString code,
                                                               QPointer<CancellationToken> cancellation)
{
    // Built apart: GCC 12 miscompiles an initializer list inside a co_await expression.
    QList<QueryItem> query{{QStringLiteral("code"), code}};
    co_return co_await request<AutoEuroBrand>(std::move(call), QStringLiteral("search_brands/"), std::move(query),
                                              cancellation, asRead);
}

QCoro::Task<QList<AutoEuroOffer>> AutoEuroClient::searchItems(Call call, QString brand, QString code,
                                                              QString deliveryKey,
                                                              QPointer<CancellationToken> cancellation)
{
    QList<QueryItem> query = itemsQuery(brand, code, deliveryKey);
    co_return co_await request<AutoEuroOffer>(std::move(call), QStringLiteral("search_items/"), std::move(query),
                                              cancellation, asRead);
}

// Sends the same request as searchItems; the difference is that the caller's convert takes the
// place of asRead, which also changes the type of the result.
QCoro::Task<QList<SupplierOffer>> AutoEuroClient::searchOffers(Call call, QString brand, QString code,
                                                               QString deliveryKey, OfferConversion convert,
                                                               QPointer<CancellationToken> cancellation)
{
    QList<QueryItem> query = itemsQuery(brand, code, deliveryKey);
    co_return co_await request<AutoEuroOffer>(std::move(call), QStringLiteral("search_items/"), std::move(query),
                                              cancellation, std::move(convert));
}

QList<AutoEuroClient::QueryItem> AutoEuroClient::itemsQuery(const QString& brand, const QString& code,
                                                            const QString& deliveryKey)
{
    // Shared by searchItems and searchOffers, so a change here alters what both ask for.
    return {
        {QStringLiteral("brand"), brand},
        {QStringLiteral("code"), code},
        {QStringLiteral("delivery_key"), deliveryKey},
        {QStringLiteral("with_crosses"), QStringLiteral("1")},
        {QStringLiteral("with_offers"), QStringLiteral("1")},
    };
}

// The Call is taken by value so that it lives in the coroutine's own frame while the store is
// being read. Requests started together can each find the cache empty and each read the store;
// both then fill the same cache.
QCoro::Task<QString> AutoEuroClient::loadAPIKey(Call call)
{
    // The pointer is set for the client's whole life, the optional inside it may be empty. An
    // empty key counts as not cached and leads to a new read of the store.
    if (*call.cachedAPIKey && !call.cachedAPIKey->value().isEmpty()) {
        // A copy: QCoro 0.8 moves from a co_returned non-const lvalue, which would empty the cache.
        const QString cached = call.cachedAPIKey->value();
        co_return cached;
    }
    // A store failure (KeychainError) passes through as it is.
    const std::optional<QString> stored =
        co_await CredentialReading::trimmed(call.credentials, CredentialAccounts::autoEuroAPIKey());
    // Nothing is cached on this path, so the next request asks the store again and finds a key
    // saved in the meantime.
    if (!stored)
        throw APIError::missingAPIKey();
    // Const for the same reason as the cached copy above: co_return must not move from it.
    const QString key = *stored;
    *call.cachedAPIKey = key;
    co_return key;
}

// The result type follows from convert: asRead over AutoEuroBrand gives QList<AutoEuroBrand>, an
// OfferConversion gives QList<SupplierOffer>. The definition can stay in this source file because
// the functions that use the template are here too.
template<typename Payload, typename Convert>
QCoro::Task<std::invoke_result_t<Convert&, QList<Payload>>>
AutoEuroClient::request(Call call, QString path, QList<QueryItem> query, QPointer<CancellationToken> cancellation,
                        Convert convert)
{
    // The key goes with every request, so plain http is refused unless the host is this machine, and
    // before the key is even read.
    if (!BuildSettings::isAllowedSupplierUrl(call.baseURL))
        throw APIError::invalidURL();
    // Passed as a copy, because the base URL, the sender and the time limits are still needed
    // after this suspension.
    const QString apiKey = co_await loadAPIKey(call);
    const std::optional<QUrl> url = HttpUrls::endpoint(call.baseURL, path, query);
    if (!url)
        throw APIError::invalidURL();
    // The cancellation token goes to the send alone; neither the key lookup before it nor the
    // reading after it looks at the token.
    HttpResponse response = co_await call.sender.send(makeRequest(*url, apiKey, call), std::move(cancellation));
    // The only place an answer is read: a worker checks it, reads its records and converts them, so a
    // large answer never holds up the main thread.
    const auto read = [convert = std::move(convert)](HttpResponse answer) {
        // An answer without DATA is treated as one with no records, so convert gets an empty list.
        // The closure is const, so convert has to be callable as a const object.
        return convert(readResponse<Payload>(answer).data.value_or(QList<Payload>()));
    };
    co_return co_await readOffThread(read, std::move(response));
}

HttpRequest AutoEuroClient::makeRequest(QUrl url, const QString& apiKey, const Call& call)
{
    HttpRequest request;
    request.url = std::move(url);
    request.headers = {
        {QByteArrayLiteral("key"), apiKey.toUtf8()},
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
    };
    request.idleTimeout = call.timeout;
    request.totalTimeout = call.totalTimeout;
    return request;
}

// The order of the checks decides which error the user sees: an HTTP error is reported by its
// number even if its body is oversized or not JSON. The comparison of client_state is
// case-sensitive, so "ok" would be taken as a failure and shown as the supplier's text.
template<typename Payload>
AutoEuroEnvelope<Payload> AutoEuroClient::readResponse(const HttpResponse& response)
{
    // Has to come first, since the status is dereferenced below.
    if (!response.statusCode)
        throw APIError::invalidResponse();
    if (!response.isSuccess())
        throw APIError::httpStatus(*response.statusCode);
    // Tested before parsing, so that an oversized body is reported as such and not as a JSON
    // syntax error.
    if (response.bodyTooLarge)
        throw APIError::invalidResponse();

    // Declared outside the try block because it is still needed after it. Just the decoding error
    // is translated; other exceptions leave unchanged.
    AutoEuroEnvelope<Payload> envelope;
    try {
        envelope = AutoEuroReader::parseEnvelope<Payload>(response.body);
    } catch (const AutoEuroDecodingError& error) {
        throw APIError::api(error.description());
    }
    // META's other members are read but not examined; a missing META or client_state passes.
    if (envelope.meta && envelope.meta->clientState && *envelope.meta->clientState != QLatin1String("OK"))
        throw APIError::api(*envelope.meta->clientState);
    return envelope;
}
