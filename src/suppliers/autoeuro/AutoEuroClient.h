#pragma once

#include "model/KorvalaError.h"
#include "model/SupplierOffer.h"
#include "suppliers/HttpSession.h"
#include "suppliers/autoeuro/AutoEuroReader.h"
#include "suppliers/autoeuro/AutoEuroRecords.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class CancellationToken;
class CredentialStore;

// The AutoEuro JSON API: authenticated GET requests under the base URL, answers checked (transport, the
// service's ERROR object at any status, status, envelope, META.client_state) and read into records. Every
// failure of its own is an APIError; network failures (TransportError) and credential-store failures pass
// through unchanged.
//
// Lives on the main thread; requests are suspensions, so many of them are in flight at once. The API key
// is read from the credential store on first use and kept until resetCachedAPIKey; it travels only in
// the "key" header and is never logged.
class AutoEuroClient {
public:
    class APIError : public KorvalaError {
    public:
        enum class Kind {
            httpStatus,
            api,
            missingAPIKey,
            invalidURL,
            invalidResponse,
            chelyabinskNotFound,
            // The service's own ERROR object: its message is the description.
            service,
            // A body that is no envelope at all: the reader's complaint is the detail.
            unreadableAnswer,
        };

        [[nodiscard]] static APIError httpStatus(int statusCode);
        [[nodiscard]] static APIError api(const QString& text);
        [[nodiscard]] static APIError service(const AutoEuroServiceError& error);
        [[nodiscard]] static APIError unreadableAnswer(const QString& readerText);
        [[nodiscard]] static APIError missingAPIKey();
        [[nodiscard]] static APIError invalidURL();
        [[nodiscard]] static APIError invalidResponse();
        [[nodiscard]] static APIError chelyabinskNotFound();

        [[nodiscard]] Kind kind() const { return m_kind; }
        // The status of httpStatus, 0 otherwise.
        [[nodiscard]] int statusCode() const { return m_statusCode; }

    private:
        APIError(Kind kind, QString description, int statusCode = 0, QString detail = {});

        Kind m_kind;
        int m_statusCode;
    };

    using QueryItem = HttpUrls::QueryItem;

    // No answer byte for this long, once a request is on its way, fails it.
    static constexpr std::chrono::milliseconds defaultTimeout{30'000};
    // A request may take no longer than this in all: the idle limit alone lets a server that sends one
    // byte now and then hold a search for ever.
    static constexpr std::chrono::milliseconds defaultTotalTimeout{60'000};

    // The client sends through the session, which it owns: ending the client cancels its requests. The
    // credential store must outlive every request.
    AutoEuroClient(std::unique_ptr<HttpSession> session, QUrl baseURL, CredentialStore& credentials,
                   std::chrono::milliseconds timeout = defaultTimeout,
                   std::chrono::milliseconds totalTimeout = defaultTotalTimeout);

    AutoEuroClient(const AutoEuroClient&) = delete;
    AutoEuroClient& operator=(const AutoEuroClient&) = delete;

    [[nodiscard]] const QUrl& baseURL() const { return m_baseURL; }

    // The first delivery point whose name contains "Челябинск" in any letter case.
    QCoro::Task<AutoEuroDelivery> chelyabinskDelivery(QPointer<CancellationToken> cancellation = {});
    // The brands that carry the article; the code is sent as given.
    QCoro::Task<QList<AutoEuroBrand>> searchBrands(QString code,
                                                   QPointer<CancellationToken> cancellation = {});
    // The offers of one brand's article, with cross-references, at one delivery point.
    QCoro::Task<QList<AutoEuroOffer>> searchItems(QString brand, QString code, QString deliveryKey,
                                                  QPointer<CancellationToken> cancellation = {});

    // Everything a request needs, taken out of the client before the first suspension, so that a request
    // never touches the client after it has waited. The session's end still cancels it (the sender does
    // not keep the session alive); the key cache is shared with the client.
    struct RequestContext {
        HttpSession::Sender sender;
        QUrl baseURL;
        std::chrono::milliseconds timeout;
        std::chrono::milliseconds totalTimeout;
        std::shared_ptr<std::optional<QString>> cachedAPIKey;
        CredentialStore* credentials;
    };

    [[nodiscard]] RequestContext requestContext() const;

    // The requests above over a request context taken earlier, for a caller that suspends in between.
    static QCoro::Task<AutoEuroDelivery> chelyabinskDelivery(RequestContext context,
                                                             QPointer<CancellationToken> cancellation);
    static QCoro::Task<QList<AutoEuroBrand>> searchBrands(RequestContext context, QString code,
                                                          QPointer<CancellationToken> cancellation = {});
    static QCoro::Task<QList<AutoEuroOffer>> searchItems(RequestContext context, QString brand, QString code,
                                                         QString deliveryKey,
                                                         QPointer<CancellationToken> cancellation = {});

    // The offers convert made of an answer's records, and how many records it could make none of.
    struct ConvertedOffers {
        QList<SupplierOffer> offers;
        qsizetype dropped = 0;
    };
    // The offers of one brand's article as convert makes them. convert runs on a worker thread, on the
    // records of the answer it has just read there: it must touch nothing but its own captures.
    using OfferConversion = std::function<ConvertedOffers(QList<AutoEuroOffer>)>;
    static QCoro::Task<ConvertedOffers> searchOffers(RequestContext context, QString brand, QString code,
                                                     QString deliveryKey, OfferConversion convert,
                                                     QPointer<CancellationToken> cancellation = {});

    // Makes the next request read the key from the credential store again (after the user saved a new one).
    void resetCachedAPIKey() { m_cachedAPIKey->reset(); }
    // Opens the connection to the API ahead of a search.
    void preconnect() const { m_session->preconnect(m_baseURL); }

private:
    static QCoro::Task<QString> loadAPIKey(RequestContext context);
    // The records of the answer, handed to convert; both steps run on a worker thread.
    template<typename Payload, typename Convert>
    static QCoro::Task<std::invoke_result_t<Convert&, QList<Payload>>>
    request(RequestContext context, QString path, QList<QueryItem> query,
            QPointer<CancellationToken> cancellation, Convert convert);
    // The records as read.
    static constexpr auto asRead = [](auto records) { return records; };
    [[nodiscard]] static QList<QueryItem> itemsQuery(const QString& brand, const QString& code,
                                                     const QString& deliveryKey);
    [[nodiscard]] static HttpRequest makeRequest(QUrl url, const QString& apiKey,
                                                 const RequestContext& context);
    template<typename Payload>
    [[nodiscard]] static AutoEuroEnvelope<Payload> readResponse(const HttpResponse& response);
    // Leaves a line in the performance log when an answer's reading left something out.
    static void logLeftOut(const QString& path, const AutoEuroReadCounts& counts);

    std::unique_ptr<HttpSession> m_session;
    QUrl m_baseURL;
    CredentialStore& m_credentials;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_totalTimeout;
    std::shared_ptr<std::optional<QString>> m_cachedAPIKey = std::make_shared<std::optional<QString>>();
};
