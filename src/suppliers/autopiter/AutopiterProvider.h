#pragma once

#include "model/ReferenceTime.h"
#include "model/SupplierOffer.h"
#include "model/SupplierDescriptor.h"
#include "model/SupplierTable.h"
#include "suppliers/autopiter/AutopiterClient.h"
#include "suppliers/autopiter/AutopiterRecords.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>

// Autopiter in a search, and in the cart's freshness check, which runs the same search again for the
// article of a cart row: the catalog articles that carry the typed number, the price list of each (with
// cross-references) asked all at once, the offers freed of repeated detail UIDs and converted to
// SupplierOffer.
class AutopiterProvider {
public:
    // Seconds since the reference date, stamped on every offer as the time it was obtained. Read on the
    // worker thread that converts an answer, so it must be safe to call from any thread.
    using Clock = std::function<double()>;

    // The client must outlive every search of the provider.
    explicit AutopiterProvider(AutopiterClient& client, Clock clock = &ReferenceTime::now);

    // Offers for the article (trimmed and upper-cased; blank asks nothing and finds nothing), in the order
    // the price lists finished. Fails with the client's error when the catalog lookup fails or its answer
    // cannot be read. A catalog article whose price list fails for good loses its own offers (and leaves a
    // line in the performance log), and the search then fails with a PartialOffersError that carries the
    // offers of the others and says how many articles went without prices; when every one failed the
    // search fails with the first failure, so that a supplier that could not answer is not reported as
    // having found nothing.
    QCoro::Task<QList<SupplierOffer>> search(QString article);

    // The catalog articles to price: those whose number has the article's matching key, in catalog order;
    // all of them when none has.
    [[nodiscard]] static QList<AutopiterCatalogItem>
    chooseArticles(const QList<AutopiterCatalogItem>& catalog, const QString& article);
    [[nodiscard]] static SupplierOffer makeOffer(const AutopiterPriceItem& item, double updatedAt);
    // "не получены цены по 2 из 6 артикулов"
    [[nodiscard]] static QString missingPricesText(qsizetype failed, qsizetype chosen);

    // searchCross of every price request: the article's own offers and its cross-references'.
    static constexpr int searchCross = 1;

private:
    // One catalog article's offers (price items a double holds exactly), over the request context the
    // search took from the client.
    static QCoro::Task<QList<SupplierOffer>> articlePrices(AutopiterClient::RequestContext context,
                                                           Clock clock, qint64 articleID);
    // Autopiter's entry of the supplier table: its id and name on every offer and log line.
    [[nodiscard]] static const SupplierTableEntry& supplier();

    AutopiterClient& m_client;
    Clock m_clock;
};
