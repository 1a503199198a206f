#include "cart/CartFreshnessCheck.h"

#include "cart/CartStore.h"
#include "model/Currency.h"
#include "model/DeliveryDate.h"
#include "model/KorvalaError.h"
#include "model/SupplierTable.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autoeuro/AutoEuroProvider.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>

namespace {

const QString failedPrefix = QStringLiteral("Не удалось подтвердить: ");
const QString arrow = QStringLiteral(" → ");
const QString missingOld = QStringLiteral("—");
const QString findingSeparator = QStringLiteral("; ");
const QString portalKeyPrefix = QStringLiteral("portal-selection:");
// Prices closer than this are the same price for the APIs that send doubles.
constexpr double priceTolerance = 0.005;

QString failed(const QString& description)
{
    return failedPrefix + description;
}

// The shortest text that reads back as the same double, in plain notation and always with a fraction
// digit: 125.0, 125.5.
QString priceText(double value)
{
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    QString text = error == std::errc() ? QString::fromLatin1(buffer.data(), end - buffer.data())
                                        : QString::number(value, 'f', 1);
    if (std::isfinite(value) && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

bool equalIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString number(qint64 value)
{
    return QString::number(value);
}

// The findings of one comparison, and whether something it relies on was not confirmed.
struct Findings {
    QStringList texts;
    bool incomplete = false;

    void add(const QString& text) { texts.append(text); }
    [[nodiscard]] QString joined() const { return texts.join(findingSeparator); }
};

// The stock and delivery steps the two API comparisons share.
void compareStock(const SupplierOffer& row, std::optional<qint64> fresh, int quantity, Findings& findings)
{
    if (!fresh) {
        findings.add(QStringLiteral("Остаток не подтверждён"));
        findings.incomplete = true;
        return;
    }
    const qint64 n = *fresh;
    if (n >= quantity) {
        if (row.availableQuantity != n)
            findings.add(QStringLiteral("Остаток: ") +
                         (row.availableQuantity ? number(*row.availableQuantity) : missingOld) + arrow +
                         number(n));
        return;
    }
    findings.add(QStringLiteral("Доступно ") + number(n) + QStringLiteral(" шт., в корзине ") +
                 number(quantity) + QStringLiteral(" шт."));
    findings.incomplete = true;
}

void compareDelivery(const SupplierOffer& row, const QString& freshText, Findings& findings)
{
    const QString old = row.deliveryDescription.value_or(QString()).trimmed();
    const QString fresh = freshText.trimmed();
    if (fresh.isEmpty()) {
        findings.add(QStringLiteral("Срок доставки не подтверждён"));
        findings.incomplete = true;
        return;
    }
    if (fresh != old)
        findings.add(QStringLiteral("Срок доставки: ") + (old.isEmpty() ? missingOld : old) + arrow + fresh);
}

QString apiVerdict(const Findings& findings, const QString& supplierName)
{
    if (findings.incomplete)
        return QStringLiteral("Не подтверждено полностью — ") + findings.joined();
    if (!findings.texts.isEmpty())
        return QStringLiteral("Изменилось по ") + supplierName + QStringLiteral(" API — ") +
               findings.joined();
    return QStringLiteral("Совпадает по ") + supplierName + QStringLiteral(" API (не гарантия заказа)");
}

// A delivery stated as a date is compared as the date: the stored row and the fresh answer may spell it
// differently (a cart kept from before the dates were read, another reading of the same minute).
void compareAutoEuroDelivery(const SupplierOffer& row, const AutoEuroProvider::Delivery& fresh,
                             int hoursFromMoscow, Findings& findings)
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
            findings.add(QStringLiteral("Срок доставки: ") + old + arrow +
                         fresh.description.value_or(missingOld));
        }
        return;
    }
    compareDelivery(row, fresh.description.value_or(QString()), findings);
}

QString compareAutoEuro(const SupplierOffer& row, const QList<AutoEuroOffer>& fresh, int quantity,
                        int hoursFromMoscow)
{
    QList<const AutoEuroOffer*> matches;
    for (const AutoEuroOffer& offer : fresh) {
        if (offer.offerKey == row.supplierOfferKey &&
            equalIgnoringCase(offer.brand.value_or(QString()), row.brand) &&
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
        const QString currency =
            match.currency ? Currency::normalized(*match.currency) : QString(Currency::rouble);
        if (std::abs(now - old) >= priceTolerance || !match.currency ||
            currency != Currency::normalized(row.currency))
            findings.add(QStringLiteral("Цена: ") + priceText(old) + arrow + priceText(now) + u' ' +
                         currency);
    }
    compareStock(row, match.amount ? std::optional<qint64>(match.amount->value) : std::nullopt, quantity,
                 findings);
    compareAutoEuroDelivery(row, AutoEuroProvider::delivery(match, hoursFromMoscow), hoursFromMoscow,
                            findings);
    if (row.warehouse != match.warehouseName)
        findings.add(QStringLiteral("Склад изменился"));
    return apiVerdict(findings, SupplierTable::entry(SupplierKind::autoEuro).displayName);
}

QString compareAutopiter(const SupplierOffer& row, const QList<SupplierOffer>& fresh, int quantity)
{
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
    if (std::abs(now - old) >= priceTolerance || match.currency != row.currency)
        findings.add(QStringLiteral("Цена: ") + priceText(old) + arrow + priceText(now) + u' ' +
                     match.currency);
    compareStock(row, match.availableQuantity, quantity, findings);
    compareDelivery(row, match.deliveryDescription.value_or(QString()), findings);
    return apiVerdict(findings, SupplierTable::entry(SupplierKind::autopiter).displayName);
}

// The portal gave the row no id of its own: its selection id is its group and position, which another
// answer may give to a different offer.
bool isUnstableSelectionID(const QString& selectionID)
{
    // \d is any Unicode decimal digit here, not only 0-9.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]+:\\d+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(selectionID).hasMatch();
}

QString comparePortal(const SupplierOffer& row, const QList<SupplierOffer>& fresh, int quantity)
{
    if (!row.supplierOfferKey.startsWith(portalKeyPrefix))
        return failed(QStringLiteral("требуется проверка TradeSoft"));
    if (isUnstableSelectionID(row.supplierOfferKey.mid(portalKeyPrefix.size())))
        return failed(QStringLiteral("портал вернул нестабильный ID"));
    if (!row.portalIdentityKey || !row.portalIdentityUniqueInResponse)
        return failed(QStringLiteral("нет однозначного ключа исходного предложения"));

    QList<const SupplierOffer*> matches;
    for (const SupplierOffer& offer : fresh) {
        if (offer.portalIdentityKey == row.portalIdentityKey)
            matches.append(&offer);
    }
    if (matches.isEmpty())
        return failed(QStringLiteral("составной ключ отсутствует в новом ответе"));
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
        if (row.availableQuantity != n)
            findings.add(QStringLiteral("Остаток: ") +
                         (row.availableQuantity ? number(*row.availableQuantity) : missingOld) + arrow +
                         number(*n) + QStringLiteral(" шт."));
        if (*n < 1)
            findings.add(QStringLiteral("Позиция сейчас недоступна"));
    }
    const bool deliveryConfirmed = match.deliveryDescription && !match.deliveryDescription->isEmpty();
    if (!deliveryConfirmed) {
        findings.add(QStringLiteral("Поставщик не подтвердил срок доставки"));
    } else if (!row.deliveryDescription || *row.deliveryDescription != *match.deliveryDescription ||
               row.deliveryDate != match.deliveryDate) {
        findings.add(QStringLiteral("Срок доставки изменился"));
    }
    if (!equalIgnoringCase(row.name, match.name))
        findings.add(QStringLiteral("Наименование изменилось"));
    if (row.minimumQuantity != match.minimumQuantity)
        findings.add(QStringLiteral("Минимальное количество заказа изменилось"));
    if (n && *n < quantity)
        findings.add(QStringLiteral("Недостаточно остатка для количества в корзине"));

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

[[noreturn]] void notWired()
{
    throw KorvalaError(QStringLiteral("поставщик пока не подключён к проверке."));
}

// The cart still holds this very row: same id and same snapshot. An item removed and added again from
// newer results is another offer, and a verdict about the old snapshot must not land on it.
bool cartStillHolds(const CartStore& cart, const SupplierOffer& row)
{
    return cart.snapshot(row.id()) == row;
}

// One row's verdict; nothing when the cart went away while its supplier was asked. The quantity is read
// only once the supplier has answered, so a change made meanwhile counts.
QCoro::Task<std::optional<QString>> verdictFor(QPointer<CartStore> cart, SupplierOffer row,
                                               CartFreshnessCalls calls)
{
    const QString id = row.id();
    const std::optional<SupplierKind> supplier = SupplierTable::kindForId(row.supplierID);
    if (!supplier)
        co_return failed(QStringLiteral("неизвестный поставщик"));
    try {
        switch (*supplier) {
        case SupplierKind::autoEuro: {
            if (row.supplierOfferKey.isEmpty())
                co_return QStringLiteral("Не подтверждено: отсутствует offerKey");
            if (!calls.autoEuroDelivery || !calls.autoEuroItems)
                notWired();
            const AutoEuroDelivery delivery = co_await calls.autoEuroDelivery();
            if (!cart)
                co_return std::nullopt;
            const QList<AutoEuroOffer> fresh =
                co_await calls.autoEuroItems(row.brand, row.article, delivery.deliveryKey);
            if (!cart)
                co_return std::nullopt;
            co_return compareAutoEuro(
                row, fresh, cart->quantity(id),
                delivery.hoursFromMoscow().value_or(DeliveryDate::chelyabinskHoursFromMoscow));
        }
        case SupplierKind::autopiter: {
            if (row.supplierOfferKey.isEmpty())
                co_return QStringLiteral("Не подтверждено: отсутствует detailUID");
            if (!calls.autopiter)
                notWired();
            const QList<SupplierOffer> fresh = co_await calls.autopiter(row.article);
            if (!cart)
                co_return std::nullopt;
            co_return compareAutopiter(row, fresh, cart->quantity(id));
        }
        case SupplierKind::autoliga: {
            if (!calls.autoligaOrigin || !calls.autoligaPortal)
                notWired();
            const std::optional<AutoligaPortalSearchContext::Origin> origin =
                calls.autoligaOrigin(row.supplierOfferKey);
            const QString article = row.portalQueryArticle ? *row.portalQueryArticle
                                    : origin               ? origin->article
                                                           : row.article;
            const QString brand = row.portalQueryBrand ? *row.portalQueryBrand
                                  : origin             ? origin->brand
                                                       : row.brand;
            const QList<SupplierOffer> fresh = co_await calls.autoligaPortal(article, brand);
            if (!cart)
                co_return std::nullopt;
            co_return comparePortal(row, fresh, cart->quantity(id));
        }
        }
        co_return failed(QStringLiteral("неизвестный поставщик"));
    } catch (const std::exception& error) {
        co_return failed(describeError(error));
    } catch (...) {
        co_return failed(QStringLiteral("Неизвестная ошибка."));
    }
}

} // namespace

void CartFreshnessCalls::useAutoEuroClient(AutoEuroClient& client)
{
    AutoEuroClient* const target = &client;
    autoEuroDelivery = [target] { return target->chelyabinskDelivery(); };
    autoEuroItems = [target](QString brand, QString code, QString deliveryKey) {
        return target->searchItems(std::move(brand), std::move(code), std::move(deliveryKey));
    };
}

void CartFreshnessCalls::useOrigins(const AutoligaPortalSearchContext& origins)
{
    const AutoligaPortalSearchContext* const context = &origins;
    autoligaOrigin = [context](QString offerKey) { return context->origin(offerKey); };
}

namespace CartFreshnessCheck {

QString checkingText()
{
    return QStringLiteral("Проверяется…");
}

QCoro::Task<> checkCartFreshness(QPointer<CartStore> cart, QList<SupplierOffer> rows,
                                 CartFreshnessCalls calls)
{
    for (const SupplierOffer& row : rows) {
        if (!cart)
            co_return;
        if (!cartStillHolds(*cart, row))
            continue;
        const std::optional<QString> verdict = co_await verdictFor(cart, row, calls);
        if (!cart || !verdict)
            co_return;
        if (cartStillHolds(*cart, row))
            cart->setCheckResult(row.id(),
                                 {*verdict, calls.clock ? calls.clock() : QDateTime::currentDateTime()});
    }
    if (cart)
        cart->setIsCheckingCart(false);
}

std::optional<QCoro::Task<>> startCartCheck(CartStore& cart, CartFreshnessCalls calls)
{
    if (cart.isCheckingCart())
        return std::nullopt;
    cart.setIsCheckingCart(true);
    QList<SupplierOffer> rows = cart.cartItems();
    for (const SupplierOffer& row : rows)
        cart.setFreshness(row.id(), checkingText());
    return checkCartFreshness(QPointer<CartStore>(&cart), std::move(rows), std::move(calls));
}

} // namespace CartFreshnessCheck
