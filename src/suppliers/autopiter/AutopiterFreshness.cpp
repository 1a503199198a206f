/*
 * Checks a cart row against the offers of a new search. The coroutine rejects a row without a key,
 * awaits the search, then reads the cart quantity and passes everything to the comparison, which
 * needs exactly one matching offer before it gathers price, stock and delivery findings into a
 * verdict.
 */
#include "suppliers/autopiter/AutopiterFreshness.h"

#include "suppliers/FreshnessFindings.h"

#include <cmath>

using namespace FreshnessFindings;

namespace AutopiterFreshness {

QString compare(const SupplierOffer& row, const QList<SupplierOffer>& fresh, int quantity)
{
    // These point into the caller's list, so they must not outlive this call.
    QList<const SupplierOffer*> matches;
    for (const SupplierOffer& offer : fresh) {
        if (offer.supplierOfferKey == row.supplierOfferKey && equalIgnoringCase(offer.brand, row.brand) &&
            equalIgnoringCase(offer.article, row.article))
            matches.append(&offer);
    }
    if (matches.isEmpty())
        return QStringLiteral("Не подтверждено: detailUID отсутствует в новом ответе");
    if (matches.size() > 1)
        return QStringLiteral("Не подтверждено: неоднозначный detailUID");
    const SupplierOffer& match = *matches.first();

    Findings findings;
    const double old = row.price.toDouble();
    const double now = match.price.toDouble();
    // A difference equal to the tolerance already counts, and a currency change is reported even
    // when the number stays the same.
    if (std::abs(now - old) >= priceTolerance || match.currency != row.currency)
        findings.add(QStringLiteral("Цена: ") + priceText(old) + arrow + priceText(now) + u' ' + match.currency);
    compareStock(row, match.availableQuantity, quantity, findings);
    compareDelivery(row, match.deliveryDescription.value_or(QString()), findings);
    return apiVerdict(findings, SupplierTable::entry(SupplierKind::autopiter).displayName);
}

// The parameters are taken by value so that they live in the coroutine's frame across the wait.
QCoro::Task<std::optional<QString>> check(Search search, SupplierOffer row, Supplier::CartQuantity quantity)
{
    if (row.supplierOfferKey.isEmpty())
        co_return QStringLiteral("Не подтверждено: отсутствует detailUID");
    if (!search)
        throwNotConnectedToCheck();
    const QList<SupplierOffer> fresh = co_await search(row.article);
    // Read only after the search, so the comparison uses the quantity as it is then; no value ends
    // the check without a verdict.
    const std::optional<int> inCart = quantity();
    if (!inCart)
        co_return std::nullopt;
    co_return compare(row, fresh, *inCart);
}

} // namespace AutopiterFreshness
