#include "suppliers/autoeuro/AutoEuroClient.h"

#include "model/PerformanceLog.h"
#include "model/SupplierTable.h"
#include "model/TextNormalization.h"
#include "suppliers/BuildSettings.h"
#include "suppliers/CancellationToken.h"
#include "suppliers/CredentialReading.h"
#include "suppliers/CredentialStore.h"
#include "suppliers/ReadOffThread.h"

AutoEuroClient::APIError::APIError(Kind kind, QString description, int statusCode, QString detail)
    : KorvalaError(std::move(description), std::move(detail))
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

AutoEuroClient::APIError AutoEuroClient::APIError::service(const AutoEuroServiceError& error)
{
    // The service says what went wrong in words meant for its customers ("Неверный API-ключ"); they are
    // shown as they are. Without words, its code is all there is to say.
    const QString code = error.code ? QString::number(*error.code) : QStringLiteral("без кода");
    QString description = error.message.isEmpty()
                              ? QStringLiteral("сервис сообщил об ошибке (") + code + u')'
                              : TextNormalization::excerpt(error.message, supplierTextLimit);
    return {Kind::service, std::move(description), 0,
            error.code ? QStringLiteral("ERROR ") + code : QString()};
}

AutoEuroClient::APIError AutoEuroClient::APIError::unreadableAnswer(const QString& readerText)
{
    return {Kind::unreadableAnswer, QStringLiteral("ответ не удалось прочитать"), 0, readerText};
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

AutoEuroClient::RequestContext AutoEuroClient::requestContext() const
{
    return {m_session->sender(), m_baseURL, m_timeout, m_totalTimeout, m_cachedAPIKey, &m_credentials};
}

QCoro::Task<AutoEuroDelivery> AutoEuroClient::chelyabinskDelivery(QPointer<CancellationToken> cancellation)
{
    return chelyabinskDelivery(requestContext(), std::move(cancellation));
}

QCoro::Task<QList<AutoEuroBrand>> AutoEuroClient::searchBrands(QString code,
                                                               QPointer<CancellationToken> cancellation)
{
    return searchBrands(requestContext(), std::move(code), std::move(cancellation));
}

QCoro::Task<QList<AutoEuroOffer>> AutoEuroClient::searchItems(QString brand, QString code,
                                                              QString deliveryKey,
                                                              QPointer<CancellationToken> cancellation)
{
    return searchItems(requestContext(), std::move(brand), std::move(code), std::move(deliveryKey),
                       std::move(cancellation));
}

QCoro::Task<AutoEuroDelivery> AutoEuroClient::chelyabinskDelivery(RequestContext context,
                                                                  QPointer<CancellationToken> cancellation)
{
    const QList<AutoEuroDelivery> deliveries = co_await request<AutoEuroDelivery>(
        std::move(context), QStringLiteral("get_deliveries/"), QList<QueryItem>(), cancellation, asRead);
    for (const AutoEuroDelivery& delivery : deliveries)
        if (delivery.deliveryName.contains(QStringLiteral("Челябинск"), Qt::CaseInsensitive))
            co_return delivery;
    throw APIError::chelyabinskNotFound();
}

QCoro::Task<QList<AutoEuroBrand>> AutoEuroClient::searchBrands(RequestContext context, QString code,
                                                               QPointer<CancellationToken> cancellation)
{
    // Workaround for GCC 12 (12.2): built apart, as it miscompiles an initializer list inside a co_await
    // expression. Remove once GCC 12 is no longer a compiler we build with.
    QList<QueryItem> query{{QStringLiteral("code"), code}};
    co_return co_await request<AutoEuroBrand>(std::move(context), QStringLiteral("search_brands/"),
                                              std::move(query), cancellation, asRead);
}

QCoro::Task<QList<AutoEuroOffer>> AutoEuroClient::searchItems(RequestContext context, QString brand,
                                                              QString code, QString deliveryKey,
                                                              QPointer<CancellationToken> cancellation)
{
    QList<QueryItem> query = itemsQuery(brand, code, deliveryKey);
    co_return co_await request<AutoEuroOffer>(std::move(context), QStringLiteral("search_items/"),
                                              std::move(query), cancellation, asRead);
}

QCoro::Task<AutoEuroClient::ConvertedOffers>
AutoEuroClient::searchOffers(RequestContext context, QString brand, QString code, QString deliveryKey,
                             OfferConversion convert, QPointer<CancellationToken> cancellation)
{
    QList<QueryItem> query = itemsQuery(brand, code, deliveryKey);
    co_return co_await request<AutoEuroOffer>(std::move(context), QStringLiteral("search_items/"),
                                              std::move(query), cancellation, std::move(convert));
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

QCoro::Task<QString> AutoEuroClient::loadAPIKey(RequestContext context)
{
    if (*context.cachedAPIKey && !context.cachedAPIKey->value().isEmpty()) {
        // Workaround for QCoro 0.8: a copy, as it moves from a co_returned non-const lvalue, which would
        // empty the cache. Remove once the oldest QCoro we build with copies an lvalue that is co_returned
        // (AutoEuroClientTest::sendsTheTrimmedKeyAndKeepsItUntilReset passes when the value is returned
        // directly).
        const QString cached = context.cachedAPIKey->value();
        co_return cached;
    }
    // A store failure (KeychainError) passes through as it is.
    const std::optional<QString> stored =
        co_await CredentialReading::trimmed(context.credentials, CredentialAccounts::autoEuroAPIKey());
    if (!stored)
        throw APIError::missingAPIKey();
    const QString key = *stored;
    *context.cachedAPIKey = key;
    co_return key;
}

template<typename Payload, typename Convert>
QCoro::Task<std::invoke_result_t<Convert&, QList<Payload>>>
AutoEuroClient::request(RequestContext context, QString path, QList<QueryItem> query,
                        QPointer<CancellationToken> cancellation, Convert convert)
{
    // The key goes with every request, so plain http is refused unless the host is this machine, and
    // before the key is even read.
    if (!BuildSettings::isAllowedSupplierUrl(context.baseURL))
        throw APIError::invalidURL();
    const QString apiKey = co_await loadAPIKey(context);
    const std::optional<QUrl> url = HttpUrls::endpoint(context.baseURL, path, query);
    if (!url)
        throw APIError::invalidURL();
    HttpResponse response =
        co_await context.sender.send(makeRequest(*url, apiKey, context), std::move(cancellation));
    // The only place an answer is read: a worker checks it, reads its records and converts them, so a
    // large answer never holds up the main thread.
    const auto read = [convert = std::move(convert)](HttpResponse answer) {
        AutoEuroEnvelope<Payload> envelope = readResponse<Payload>(answer);
        return std::pair(convert(std::move(envelope.data).value_or(QList<Payload>())), envelope.counts);
    };
    auto [result, counts] = co_await readOffThread(read, std::move(response));
    if (!counts.isEmpty())
        logLeftOut(path, counts);
    co_return std::move(result);
}

void AutoEuroClient::logLeftOut(const QString& path, const AutoEuroReadCounts& counts)
{
    PerformanceLog::append(QStringLiteral("⚠️ ") + SupplierTable::entry(SupplierKind::autoEuro).runName +
                           QStringLiteral(" · ") + path + QStringLiteral(": пропущено записей: ") +
                           QString::number(counts.skippedEntries) +
                           QStringLiteral(", нечитаемых значений: ") + QString::number(counts.oddValues));
}

HttpRequest AutoEuroClient::makeRequest(QUrl url, const QString& apiKey, const RequestContext& context)
{
    HttpRequest request;
    request.url = std::move(url);
    request.headers = {
        {QByteArrayLiteral("key"), apiKey.toUtf8()},
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
    };
    request.idleTimeout = context.timeout;
    request.totalTimeout = context.totalTimeout;
    return request;
}

template<typename Payload>
AutoEuroEnvelope<Payload> AutoEuroClient::readResponse(const HttpResponse& response)
{
    if (!response.statusCode)
        throw APIError::invalidResponse();
    // The service states its failures in an ERROR object, at 200 (a request limit) as well as at a 4xx (a
    // wrong key): read first, at any status, so the user reads the service's words rather than a code.
    // A page that is no JSON (a proxy's error page at 502) leaves the status to speak.
    std::optional<QJsonObject> top;
    if (!response.bodyTooLarge) {
        try {
            top = AutoEuroReader::parseTopLevel(response.body);
        } catch (const AutoEuroDecodingError& error) {
            if (response.isSuccess())
                throw APIError::unreadableAnswer(error.description());
        }
    }
    if (top) {
        if (const std::optional<AutoEuroServiceError> error = AutoEuroReader::serviceError(*top))
            throw APIError::service(*error);
    }
    if (!response.isSuccess())
        throw APIError::httpStatus(*response.statusCode);
    if (!top)
        throw APIError::invalidResponse();

    AutoEuroEnvelope<Payload> envelope;
    try {
        envelope = AutoEuroEnvelope<Payload>::read(*top);
    } catch (const AutoEuroDecodingError& error) {
        throw APIError::unreadableAnswer(error.description());
    }
    // META's other members are read but not examined; a missing META or client_state passes.
    if (envelope.meta && envelope.meta->clientState && *envelope.meta->clientState != QLatin1String("OK"))
        throw APIError::api(*envelope.meta->clientState);
    return envelope;
}
