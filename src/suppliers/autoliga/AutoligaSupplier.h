#pragma once

#include "suppliers/Supplier.h"

class AutoligaPortalSearchContext;
class AutoligaProvider;

// The portal as the search and the freshness check call it, over a provider and the offers' origins that
// outlive it. Its search waits for the brand hint; its session is opened at once. It keeps no connection
// between searches, so there is nothing to open ahead.
class AutoligaSupplier final : public Supplier {
public:
    // Without the origins, a row is asked again with the query it stored, or its own article and brand.
    AutoligaSupplier(const AutoligaProvider& provider, const AutoligaPortalSearchContext* origins);

    [[nodiscard]] SupplierKind kind() const override { return SupplierKind::autoliga; }
    QCoro::Task<QList<SupplierOffer>> search(QString article, QFuture<QString> brandHint) override;
    QCoro::Task<std::optional<QString>> checkFreshness(SupplierOffer row, CartQuantity quantity) override;

private:
    const AutoligaProvider& m_provider;
    const AutoligaPortalSearchContext* m_origins;
};
