#include "suppliers/autoeuro/AutoEuroFreshness.h"

#include "model/Currency.h"
#include "model/DeliveryDate.h"
#include "suppliers/FreshnessFindings.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroProvider.h"

#include <cmath>

using namespace FreshnessFindings;

namespace {

// A delivery stated as a date is compared as the date: the stored row and the fresh answer may spell it
// differently (a cart kept from before the dates were read, another reading of the same minute).
void compareDelivery(const SupplierOffer& row, const AutoEuroProvider::Delivery& fresh, int hoursFromMoscow,
                     Findings& findings)
{
    // A row kept as the service wrote it ("2027-01-05 09:00") is the same date as the fresh reading.
    const std::optional<double> rowDate =
        row.deliveryDate
            ? row.deliveryDate
            : DeliveryDate::instant(row.deliveryDescription.value_or(QString()), hoursFromMoscow);
    if (fresh.date && rowDate) {
        if (std::llround(*fresh.date / 60) != std::llround(*rowDate / 60)) {
            const QString old = row.deliveryDate ? row.deliveryDescription.value_or(missingOld)
                                                 : DeliveryDate::description(*rowDate, hoursFromMoscow);
            findings.add(QStringLiteral("Срок доставки: ") + old + arrow + fresh.description.value_or(missingOld));
        }
        return;
    }
    FreshnessFindings::compareDelivery(row, fresh.description.value_or(QString()), findings);
}

} // namespace

namespace AutoEuroFreshness {

Requests over(AutoEuroClient& client)
{
    AutoEuroClient* const target = &client;
    Requests requests;
    requests.delivery = [target] { return target->chelyabinskDelivery(); };
    requests.items = [target](QString brand, QString code, QString deliveryKey) {
        return target->searchItems(std::move(brand), std::move(code), std::move(deliveryKey));
    };
    return requests;
}

QString compare(const SupplierOffer& row, const QList<AutoEuroOffer>& fresh, int quantity, int hoursFromMoscow)
{
    QList<const AutoEuroOffer*> matches;
    for (const AutoEuroOffer& offer : fresh) {
        if (offer.offerKey == row.supplierOfferKey && equalIgnoringCase(offer.brand.value_or(QString()), row.brand) &&
            equalIgnoringCase(offer.code.value_or(QString()), row.article))
            matches.append(&offer);
    }
    if (matches.isEmpty())
        return QStringLiteral("Не подтверждено: offerKey отсутствует в новом ответе");
    if (matches.size() > 1)
        return QStringLiteral("Не подтверждено: неоднозначный offerKey");
    const AutoEuroOffer& match = *matches.first();

    Findings findings;
    // A price that is no number at all (an overflowing answer) confirms nothing; compared as a number it
    // would pass for unchanged.
    if (!match.price || !std::isfinite(match.price->value)) {
        findings.add(QStringLiteral("Цена не подтверждена"));
        findings.incomplete = true;
    } else {
        const double old = row.price.toDouble();
        const double now = match.price->value;
        // "руб." in the answer and "RUB" in the cart are one currency.
        const QString currency = match.currency ? Currency::normalized(*match.currency) : QString(Currency::rouble);
        if (std::abs(now - old) >= priceTolerance || !match.currency || currency != Currency::normalized(row.currency))
            findings.add(QStringLiteral("Цена: ") + priceText(old) + arrow + priceText(now) + u' ' + currency);
    }
    compareStock(row, match.amount ? std::optional<qint64>(match.amount->value) : std::nullopt, quantity, findings);
    compareDelivery(row, AutoEuroProvider::delivery(match, hoursFromMoscow), hoursFromMoscow, findings);
    if (row.warehouse != match.warehouseName)
        findings.add(QStringLiteral("Склад изменился"));
    return apiVerdict(findings, SupplierTable::entry(SupplierKind::autoEuro).displayName);
}

QCoro::Task<std::optional<QString>> check(Requests requests, SupplierOffer row, Supplier::CartQuantity quantity)
{
    if (row.supplierOfferKey.isEmpty())
        co_return QStringLiteral("Не подтверждено: отсутствует offerKey");
    if (!requests.delivery || !requests.items)
        throwNotConnectedToCheck();
    const AutoEuroDelivery delivery = co_await requests.delivery();
    if (!quantity())
        co_return std::nullopt;
    const QList<AutoEuroOffer> fresh = co_await requests.items(row.brand, row.article, delivery.deliveryKey);
    const std::optional<int> inCart = quantity();
    if (!inCart)
        co_return std::nullopt;
    co_return compare(row, fresh, *inCart,
                      delivery.hoursFromMoscow().value_or(DeliveryDate::chelyabinskHoursFromMoscow));
}

} // namespace AutoEuroFreshness
