#pragma once

#include "model/SupplierOffer.h"
#include "suppliers/Supplier.h"
#include "suppliers/autoeuro/AutoEuroRecords.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AutoEuroClient;

// AutoEuro's freshness rules: a cart row is asked again at the delivery point it was found at, by its
// brand and code, and compared with the offer of the same key.
namespace AutoEuroFreshness {

// The requests a check makes; the client's by default, fakes in tests. What they capture must outlive
// every check.
struct Requests {
    std::function<QCoro::Task<AutoEuroDelivery>()> delivery; // the Chelyabinsk delivery point
    // One brand's offers of an article at that point.
    std::function<QCoro::Task<QList<AutoEuroOffer>>(QString brand, QString code, QString deliveryKey)> items;
};
[[nodiscard]] Requests over(AutoEuroClient& client);

// The verdict on the row from the fresh answer; `hoursFromMoscow` is the point's shift, for dates.
[[nodiscard]] QString compare(const SupplierOffer& row, const QList<AutoEuroOffer>& fresh, int quantity,
                              int hoursFromMoscow);

QCoro::Task<std::optional<QString>> check(Requests requests, SupplierOffer row, Supplier::CartQuantity quantity);

} // namespace AutoEuroFreshness
