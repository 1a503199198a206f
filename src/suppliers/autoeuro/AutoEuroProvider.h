#pragma once

#include "model/DeliveryDate.h"
#include "model/ReferenceTime.h"
#include "model/SupplierDescriptor.h"
#include "model/SupplierOffer.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroRecords.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// AutoEuro in a search: the brands that carry the article and the Chelyabinsk delivery point, then every
// brand's offers at that point, asked all at once, converted to SupplierOffer and freed of duplicates.
class AutoEuroProvider {
public:
    // Seconds since the reference date, stamped on every offer as the time it was obtained. Read on the
    // worker thread that converts an answer, so it must be safe to call from any thread.
    using Clock = std::function<double()>;

    explicit AutoEuroProvider(AutoEuroClient& client, Clock clock = &ReferenceTime::now);

    // Fails with the client's error when the brand list or the delivery point fails; a brand whose item
    // search fails only loses its own offers (and leaves a line in the performance log): the search then
    // fails with a PartialOffersError that carries the other brands' offers, says how many brands were
    // lost and has the first failure's description as its detail. When every brand failed the search
    // fails with the first failure, so that a supplier that could not answer is not reported as having
    // found nothing. Offers come in the order the brands' answers finished.
    QCoro::Task<QList<SupplierOffer>> search(QString article);

    // Nothing for an offer without a key (after trimming) or without a price. A delivery time that is a
    // local date-time at the delivery point gives the delivery date, worked out with the point's shift
    // from Moscow (Chelyabinsk's when the point does not say).
    [[nodiscard]] static std::optional<SupplierOffer>
    makeOffer(const AutoEuroOffer& offer, const QString& supplierName, double updatedAt,
              int hoursFromMoscow = DeliveryDate::chelyabinskHoursFromMoscow);

    // An offer's delivery as the record keeps it: a date-time gives the instant and its reading at the
    // point ("5 янв., 09:00"); a day count, the documented form, stays the text it was.
    struct Delivery {
        std::optional<QString> description;
        std::optional<double> date;
    };
    [[nodiscard]] static Delivery delivery(const AutoEuroOffer& offer, int hoursFromMoscow);

    // The deliveries of one answer, each text read once: an answer's offers share a few dates, and reading
    // and spelling a date costs microseconds (a regular expression, a Russian date format).
    class DeliveryReadings {
    public:
        explicit DeliveryReadings(int hoursFromMoscow)
            : m_hoursFromMoscow(hoursFromMoscow)
        {}
        [[nodiscard]] Delivery of(const AutoEuroOffer& offer);

    private:
        int m_hoursFromMoscow;
        QHash<QString, Delivery> m_read;
    };

    // "не получены предложения по 1 из 2 брендов"
    [[nodiscard]] static QString missingBrandsText(qsizetype failed, qsizetype asked);

private:
    [[nodiscard]] static std::optional<SupplierOffer> makeOffer(const AutoEuroOffer& offer,
                                                                const QString& supplierName, double updatedAt,
                                                                DeliveryReadings& deliveries);
    // One brand's offers, over the request context the search took from the client.
    static QCoro::Task<QList<SupplierOffer>> brandOffers(AutoEuroClient::RequestContext context, Clock clock,
                                                         AutoEuroBrand brand, AutoEuroDelivery delivery);
    [[nodiscard]] static QString supplierName();

    AutoEuroClient& m_client;
    Clock m_clock;
};
