/*
 * Judges whether a cart row still stands at the portal and words the verdict as one text. check
 * settles which article and brand to ask for, waits for the search, then hands the fresh offers
 * and the cart quantity to compare. compare first turns away rows that cannot be identified, then
 * gathers differences from the single matching offer, and last picks the verdict by severity.
 */
#include "suppliers/autoliga/AutoligaFreshness.h"

#include "suppliers/FreshnessFindings.h"

#include <QRegularExpression>

using namespace FreshnessFindings;

namespace {

// The same text that AutoligaOfferConverter puts before the selection id; changed here alone,
// compare would turn those rows away at its first test.
const QString portalKeyPrefix = QStringLiteral("portal-selection:");

// The portal gave the row no id of its own: its selection id is its group and position, which another
// answer may give to a different offer.
bool isUnstableSelectionID(const QString& selectionID)
{
    // \d is any Unicode decimal digit here, not only 0-9.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]+:\\d+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // "orig:3" matches; "784512" has no colon and does not.
    return pattern.match(selectionID).hasMatch();
}

} // namespace

namespace AutoligaFreshness {

std::function<std::optional<AutoligaPortalSearchContext::Origin>(QString offerKey)>
originsFrom(const AutoligaPortalSearchContext& context)
{
    // The function holds a pointer, not a copy of the map, so each call sees the origins recorded
    // up to then.
    const AutoligaPortalSearchContext* const origins = &context;
    return [origins](QString offerKey) { return origins->origin(offerKey); };
}

QString compare(const SupplierOffer& row, const QList<SupplierOffer>& fresh, int quantity)
{
    if (!row.supplierOfferKey.startsWith(portalKeyPrefix))
        return failed(QStringLiteral("требуется проверка TradeSoft"));
    if (isUnstableSelectionID(row.supplierOfferKey.mid(portalKeyPrefix.size())))
        return failed(QStringLiteral("портал вернул нестабильный ID"));
    // The key must be present: two absent keys compare equal, so a row without one would match
    // each fresh offer that lacks one too.
    if (!row.portalIdentityKey || !row.portalIdentityUniqueInResponse)
        return failed(QStringLiteral("нет однозначного ключа исходного предложения"));

    QList<const SupplierOffer*> matches;
    for (const SupplierOffer& offer : fresh) {
        if (offer.portalIdentityKey == row.portalIdentityKey)
            matches.append(&offer);
    }
    if (matches.isEmpty())
        return failed(QStringLiteral("составной ключ отсутствует в новом ответе"));
    // One match is not proof enough. The reader counts identities over the whole answer, while the
    // converter drops rows without a usable price, so a twin may be missing from fresh; the flag
    // still tells of it.
    if (matches.size() > 1 || !matches.first()->portalIdentityUniqueInResponse)
        return failed(QStringLiteral("неоднозначное предложение"));
    const SupplierOffer& match = *matches.first();

    Findings findings;
    if (match.price != row.price || match.currency != row.currency)
        findings.add(QStringLiteral("Цена: ") + row.price.toString() + u' ' + row.currency + arrow +
                     match.price.toString() + u' ' + match.currency);
    const std::optional<qint64> n = match.availableQuantity;
    if (!n) {
        findings.add(QStringLiteral("Поставщик не подтвердил остаток"));
    } else {
        // An old row without a stored stock differs from any confirmed number and is shown with
        // missingOld on the left.
        if (row.availableQuantity != n)
            findings.add(QStringLiteral("Остаток: ") +
                         (row.availableQuantity ? QString::number(*row.availableQuantity) : missingOld) + arrow +
                         QString::number(*n) + QStringLiteral(" шт."));
        if (*n < 1)
            findings.add(QStringLiteral("Позиция сейчас недоступна"));
    }
    const bool deliveryConfirmed = match.deliveryDescription && !match.deliveryDescription->isEmpty();
    if (!deliveryConfirmed) {
        // The old term is tested for presence before it is dereferenced.
        findings.add(QStringLiteral("Поставщик не подтвердил срок доставки"));
    } else if (!row.deliveryDescription || *row.deliveryDescription != *match.deliveryDescription ||
               row.deliveryDate != match.deliveryDate) {
        findings.add(QStringLiteral("Срок доставки изменился"));
    }
    if (!equalIgnoringCase(row.name, match.name))
        findings.add(QStringLiteral("Наименование изменилось"));
    if (row.minimumQuantity != match.minimumQuantity)
        findings.add(QStringLiteral("Минимальное количество заказа изменилось"));
    // Stock 3 then and now with 5 in the cart is no change, yet this finding keeps the row from
    // counting as matching.
    if (n && *n < quantity)
        findings.add(QStringLiteral("Недостаточно остатка для количества в корзине"));

    // Unknown stock comes first because the next test dereferences n. Stock 0 without a delivery
    // term is reported as unavailable, not as unconfirmed.
    if (!n)
        return QStringLiteral("Не удалось подтвердить полностью — ") + findings.joined();
    // A negative stock is as unavailable as none: the findings already say so.
    if (*n < 1)
        return QStringLiteral("Недоступно — ") + findings.joined();
    if (!deliveryConfirmed)
        return QStringLiteral("Не удалось подтвердить полностью — ") + findings.joined();
    if (!findings.texts.isEmpty())
        return QStringLiteral("Изменилось по данным API — ") + findings.joined();
    return QStringLiteral("Совпадает по данным API (не гарантия заказа)");
}

QCoro::Task<std::optional<QString>> check(Requests requests, SupplierOffer row, Supplier::CartQuantity quantity)
{
    if (!requests.origin || !requests.search)
        throwNotConnectedToCheck();
    const std::optional<AutoligaPortalSearchContext::Origin> origin = requests.origin(row.supplierOfferKey);
    // Article and brand fall back separately: the row's own query, then the recorded origin, then
    // the offer's fields. A query brand that is present but empty is used as it is.
    const QString article = row.portalQueryArticle ? *row.portalQueryArticle
                            : origin               ? origin->article
                                                   : row.article;
    const QString brand = row.portalQueryBrand ? *row.portalQueryBrand
                          : origin             ? origin->brand
                                               : row.brand;
    const QList<SupplierOffer> fresh = co_await requests.search(article, brand);
    // Asked after the search, so that compare judges by the quantity of that moment; without one
    // the check ends with no verdict.
    const std::optional<int> inCart = quantity();
    if (!inCart)
        co_return std::nullopt;
    co_return compare(row, fresh, *inCart);
}

} // namespace AutoligaFreshness
