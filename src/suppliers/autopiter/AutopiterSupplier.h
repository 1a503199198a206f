#pragma once

#include "suppliers/Supplier.h"

class AutopiterClient;
class AutopiterProvider;

// Autopiter as the search and the freshness check call it (the check runs the same search again), over a
// provider and client that outlive it. Without the client nothing is opened ahead or forgotten.
class AutopiterSupplier final : public Supplier {
public:
    AutopiterSupplier(AutopiterProvider& provider, AutopiterClient* client);

    [[nodiscard]] SupplierKind kind() const override { return SupplierKind::autopiter; }
    QCoro::Task<QList<SupplierOffer>> search(QString article, QFuture<QString> brandHint) override;
    QCoro::Task<std::optional<QString>> checkFreshness(SupplierOffer row, CartQuantity quantity) override;
    void preconnect() override;
    void credentialsSaved() override;

private:
    AutopiterProvider& m_provider;
    AutopiterClient* m_client;
};
