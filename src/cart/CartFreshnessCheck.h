#pragma once

#include "model/SupplierOffer.h"
#include "suppliers/autoeuro/AutoEuroRecords.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AutoEuroClient;
class CartStore;

// The supplier calls a freshness check makes. The app wires the real clients; tests wire fakes. A call
// that is not wired fails its rows with a text instead of contacting anybody. Whatever a call captures
// must outlive every check (the process-wide clients do).
struct CartFreshnessCalls {
    using DeliveryPoint = std::function<QCoro::Task<AutoEuroDelivery>()>;
    using ItemSearch =
        std::function<QCoro::Task<QList<AutoEuroOffer>>(QString brand, QString code, QString deliveryKey)>;
    using ArticleSearch = std::function<QCoro::Task<QList<SupplierOffer>>(QString article)>;
    using PortalSearch = std::function<QCoro::Task<QList<SupplierOffer>>(QString article, QString brand)>;
    using OriginLookup = std::function<std::optional<AutoligaPortalSearchContext::Origin>(QString offerKey)>;

    DeliveryPoint autoEuroDelivery; // the Chelyabinsk delivery point
    ItemSearch autoEuroItems;       // one brand's offers of an article at that point
    ArticleSearch autopiter;        // the Autopiter search flow for an article
    PortalSearch autoligaPortal;    // the portal search (article, brand)
    OriginLookup autoligaOrigin;    // the query that last returned a portal offer key
    // When a row's verdict is reached; the wall clock when not wired.
    std::function<QDateTime()> clock;

    // Fills the two AutoEuro calls from the client.
    void useAutoEuroClient(AutoEuroClient& client);
    // Fills the origin lookup from the context.
    void useOrigins(const AutoligaPortalSearchContext& origins);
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
                                 CartFreshnessCalls calls);

// The check button: nothing when a check is already running. Otherwise raises the checking flag, marks
// every item of the cart as being checked and starts the check over them. The check runs on its own to
// its end whether or not the returned task is awaited or kept.
std::optional<QCoro::Task<>> startCartCheck(CartStore& cart, CartFreshnessCalls calls);

} // namespace CartFreshnessCheck
