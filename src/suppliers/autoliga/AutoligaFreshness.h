#pragma once

#include "model/SupplierOffer.h"
#include "suppliers/Supplier.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The portal's freshness rules: a cart row is asked again with the query (article, brand) that found it,
// and found again by its composite identity key, which must be unique in both answers.
namespace AutoligaFreshness {

struct Requests {
    // The portal search (article, brand).
    std::function<QCoro::Task<QList<SupplierOffer>>(QString article, QString brand)> search;
    // The query that last returned a portal offer key.
    std::function<std::optional<AutoligaPortalSearchContext::Origin>(QString offerKey)> origin;
};
// The origins from the context, which must outlive every check.
[[nodiscard]] std::function<std::optional<AutoligaPortalSearchContext::Origin>(QString offerKey)>
originsFrom(const AutoligaPortalSearchContext& context);

[[nodiscard]] QString compare(const SupplierOffer& row, const QList<SupplierOffer>& fresh, int quantity);

QCoro::Task<std::optional<QString>> check(Requests requests, SupplierOffer row, Supplier::CartQuantity quantity);

} // namespace AutoligaFreshness
