#include "cart/CartFreshnessCheck.h"

#include "cart/CartStore.h"
#include "model/KorvalaError.h"
#include "model/SupplierTable.h"

#include <QStringList>
#include <exception>

namespace {

QString failed(const QString& description)
{
    return QStringLiteral("Не удалось подтвердить: ") + description;
}

// The cart still holds this very row: same id and same snapshot. An item removed and added again from
// newer results is another offer, and a verdict about the old snapshot must not land on it.
bool cartStillHolds(const CartStore& cart, const SupplierOffer& row)
{
    return cart.snapshot(row.id()) == row;
}

// One row's verdict from its supplier; nothing when the cart went away while the supplier was asked. The
// quantity is read only once the supplier has answered, so a change made meanwhile counts.
QCoro::Task<std::optional<QString>> verdictFor(QPointer<CartStore> cart, SupplierOffer row,
                                               std::shared_ptr<Supplier> supplier)
{
    const QString id = row.id();
    Supplier::CartQuantity quantity = [cart, id]() -> std::optional<int> {
        if (!cart)
            return std::nullopt;
        return cart->quantity(id);
    };
    try {
        if (!supplier)
            throwNotConnectedToCheck();
        co_return co_await supplier->checkFreshness(std::move(row), std::move(quantity));
    } catch (const std::exception& error) {
        co_return failed(describeError(error));
    } catch (...) {
        co_return failed(QStringLiteral("Неизвестная ошибка."));
    }
}

} // namespace

namespace CartFreshnessCheck {

// Stands in the row from the start of the check until a verdict arrives for it.
QString checkingText()
{
    return QStringLiteral("Проверяется…");
}

QCoro::Task<> checkCartFreshness(QPointer<CartStore> cart, QList<SupplierOffer> rows, CartCheckSuppliers suppliers)
{
    for (const SupplierOffer& row : rows) {
        if (!cart)
            co_return;
        if (!cartStillHolds(*cart, row))
            continue;
        const std::optional<SupplierKind> kind = SupplierTable::kindForId(row.supplierID);
        if (!kind) {
            cart->setCheckResult(row.id(), {failed(QStringLiteral("неизвестный поставщик")),
                                            suppliers.clock ? suppliers.clock() : QDateTime::currentDateTime()});
            continue;
        }
        const std::optional<QString> verdict = co_await verdictFor(cart, row, suppliers.suppliers.find(*kind));
        if (!cart || !verdict)
            co_return;
        if (cartStillHolds(*cart, row))
            cart->setCheckResult(row.id(),
                                 {*verdict, suppliers.clock ? suppliers.clock() : QDateTime::currentDateTime()});
    }
    if (cart)
        cart->setIsCheckingCart(false);
}

std::optional<QCoro::Task<>> startCartCheck(CartStore& cart, CartCheckSuppliers suppliers)
{
    if (cart.isCheckingCart())
        return std::nullopt;
    cart.setIsCheckingCart(true);
    QList<SupplierOffer> rows = cart.cartItems();
    for (const SupplierOffer& row : rows)
        cart.setFreshness(row.id(), checkingText());
    return checkCartFreshness(QPointer<CartStore>(&cart), std::move(rows), std::move(suppliers));
}

} // namespace CartFreshnessCheck
