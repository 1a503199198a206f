#pragma once

#include "suppliers/Supplier.h"

class AutoEuroClient;

// AutoEuro as the search and the freshness check call it, over a client that outlives it.
class AutoEuroSupplier final : public Supplier {
public:
    explicit AutoEuroSupplier(AutoEuroClient& client);

    [[nodiscard]] SupplierKind kind() const override { return SupplierKind::autoEuro; }
    QCoro::Task<QList<SupplierOffer>> search(QString article, QFuture<QString> brandHint) override;
    QCoro::Task<std::optional<QString>> checkFreshness(SupplierOffer row, CartQuantity quantity) override;
    void preconnect() override;
    void credentialsSaved() override;

private:
    AutoEuroClient& m_client;
};
