#pragma once

#include "model/SupplierOffer.h"
#include "suppliers/Supplier.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class CartStore;

// Whom a freshness check asks, and its clock. The app gives the process's suppliers; tests give stand-ins.
// A row whose supplier is not in the list gets the "not connected" text instead of contacting anybody.
struct CartCheckSuppliers {
    SupplierList suppliers;
    // When a row's verdict is reached; the wall clock when not given.
    std::function<QDateTime()> clock;
};

namespace CartFreshnessCheck {

// The text every row of a starting check shows until its verdict is written.
[[nodiscard]] QString checkingText();

// Asks each row's supplier again, one row after another in list order, and writes one verdict text per
// row into the cart; clears the cart's checking flag at the end. A row no longer in the cart when its
// turn comes (or whose verdict arrives after it left) gets no text; its quantity is read when its
// supplier has answered. Supplier failures become the row's text; nothing escapes. When the cart goes
// away meanwhile, the check stops without touching it again.
QCoro::Task<> checkCartFreshness(QPointer<CartStore> cart, QList<SupplierOffer> rows,
                                 CartCheckSuppliers suppliers);

// The check button: nothing when a check is already running. Otherwise raises the checking flag, marks
// every item of the cart as being checked and starts the check over them. The check runs on its own to
// its end whether or not the returned task is awaited or kept.
std::optional<QCoro::Task<>> startCartCheck(CartStore& cart, CartCheckSuppliers suppliers);

} // namespace CartFreshnessCheck
