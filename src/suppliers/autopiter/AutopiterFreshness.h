#pragma once

#include "model/SupplierOffer.h"
#include "suppliers/Supplier.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Autopiter's freshness rules: a cart row is found again in a new search for its article by its detail
// id, brand and article.
namespace AutopiterFreshness {

using Search = std::function<QCoro::Task<QList<SupplierOffer>>(QString article)>;

[[nodiscard]] QString compare(const SupplierOffer& row, const QList<SupplierOffer>& fresh, int quantity);

QCoro::Task<std::optional<QString>> check(Search search, SupplierOffer row, Supplier::CartQuantity quantity);

} // namespace AutopiterFreshness
