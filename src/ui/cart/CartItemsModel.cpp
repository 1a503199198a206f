/*
 * Mirrors the cart as a list model that changes row by row, so a view can keep its place. Each row
 * holds a copy of its offer, while quantities and freshness are read from the cart whenever a role
 * is asked for. Edits go to the cart alone; the rows follow when the cart signals a change. Open
 * details are remembered by offer id, so they stay with their offer when rows shift.
 */
#include "ui/cart/CartItemsModel.h"

#include "cart/CartOrder.h"
#include "cart/CartStore.h"
#include "cart/FreshnessBadge.h"
#include "cart/FreshnessDetail.h"
#include "ui/ResultsTable.h"
#include "ui/RowStyle.h"

#include <QSet>
#include <algorithm>

CartItemsModel::CartItemsModel(CartStore* cart, QObject* parent)
    : QAbstractListModel(parent)
    , m_cart(cart)
{
    connect(cart, &CartStore::cartChanged, this, &CartItemsModel::followItems);
    // A freshness check changes no offer or quantity, so only the four roles computed from it are
    // announced.
    connect(cart, &CartStore::freshnessChanged, this, [this] {
        refreshAll({HasVerdictRole, VerdictTextRole, VerdictToneRole, StatusDetailRole});
    });
    // A cart filled before this model was made sends no signal for it, so the first fill is done
    // here.
    followItems();
}

int CartItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CartItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || !m_cart)
        return {};
    const Entry& entry = m_entries[index.row()];
    const QString id = entry.offer.id();
    // Called only by the roles that need the converted offer, so the others never pay for the
    // conversion.
    const auto row = [&entry]() -> const PartOffer& { return entry.shown(); };
    const int quantity = m_cart->quantity(id);
    switch (role) {
    case OfferIdRole:
        return id;
    case HeadlineRole:
        return row().manufacturer + QStringLiteral(" · ") + row().article;
    case PriceTextRole:
        return ResultsTable::formatPrice(row().price);
    case SupplierRole:
        return row().supplier;
    case SupplierColorRole:
        return RowStyle::supplierColor(row().supplier, Appearance::light);
    case SupplierColorDarkRole:
        return RowStyle::supplierColor(row().supplier, Appearance::dark);
    case SupplierItalicRole:
        return RowStyle::supplierItalic(row().supplier);
    case QuantityRole:
        return quantity;
    case QuantityTextRole:
        return QStringLiteral("Количество: ") + QString::number(quantity);
    case CanDecreaseRole:
        return quantity > CartStore::minimumQuantity;
    case CanIncreaseRole:
        return quantity < CartStore::maximumQuantity;
    case SumTextRole:
        // Uses the offer as it lies in the cart, not the converted row, since the sum needs its
        // price and currency.
        return sumText(entry.offer, quantity);
    case DeliveryTextRole:
        return CartOrder::deliveryLine(entry.offer).value_or(QString());
    case HasVerdictRole:
        return m_cart->freshness(id).has_value();
    case VerdictTextRole: {
        const std::optional<QString> status = m_cart->freshness(id);
        return status ? freshnessBadge(*status).text : QString();
    }
    case VerdictToneRole: {
        const std::optional<QString> status = m_cart->freshness(id);
        if (!status)
            return QVariant::fromValue(VerdictTone::None);
        switch (freshnessBadge(*status).verdict) {
        case FreshnessVerdict::current:
            return QVariant::fromValue(VerdictTone::Current);
        case FreshnessVerdict::notCurrent:
            return QVariant::fromValue(VerdictTone::NotCurrent);
        // An unconfirmed verdict leaves the inner switch and shares the return below it; None is
        // kept for offers with no status at all.
        case FreshnessVerdict::unconfirmed:
            break;
        }
        return QVariant::fromValue(VerdictTone::Unconfirmed);
    }
    case StatusDetailRole: {
        const std::optional<QString> status = m_cart->freshness(id);
        return status ? freshnessDetail(*status).join(u'\n') : QString();
    }
    case StockWarningRole: {
        // Said, not enforced: the supplier may have more by the time of the order.
        const std::optional<qint64> stock = entry.offer.availableQuantity;
        // An unknown stock gives no warning. With 5 in stock, a quantity of 5 is silent and 6
        // gives the text with "(5)".
        if (!stock || quantity <= *stock)
            return QString();
        return QStringLiteral("больше, чем в наличии (") + QString::number(*stock) + u')';
    }
    case DetailShownRole:
        return m_openDetails.contains(id);
    default:
        return {};
    }
}

QHash<int, QByteArray> CartItemsModel::roleNames() const
{
    return {
        {OfferIdRole, "offerId"},
        {HeadlineRole, "headline"},
        {PriceTextRole, "priceText"},
        {SupplierRole, "supplier"},
        {SupplierColorRole, "supplierColor"},
        {SupplierColorDarkRole, "supplierColorDark"},
        {SupplierItalicRole, "supplierItalic"},
        {QuantityRole, "quantity"},
        {QuantityTextRole, "quantityText"},
        {CanDecreaseRole, "canDecrease"},
        {CanIncreaseRole, "canIncrease"},
        {SumTextRole, "sumText"},
        {DeliveryTextRole, "deliveryText"},
        {HasVerdictRole, "hasVerdict"},
        {VerdictTextRole, "verdictText"},
        {VerdictToneRole, "verdictTone"},
        {StatusDetailRole, "statusDetail"},
        {StockWarningRole, "stockWarning"},
        {DetailShownRole, "detailShown"},
    };
}

int CartItemsModel::rowOf(const QString& id) const
{
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].offer.id() == id)
            return row;
    }
    return -1;
}

QVariant CartItemsModel::value(const QString& id, Role role) const
{
    // An id that is not in the list gives an invalid QVariant, which differs from the empty text a
    // role may return.
    const int row = rowOf(id);
    return row < 0 ? QVariant() : data(index(row), role);
}

QString CartItemsModel::sumText(const SupplierOffer& offer, int quantity)
{
    return QStringLiteral("Сумма: ") + CartOrder::money(offer.price.toDouble() * quantity, offer.currency);
}

void CartItemsModel::decrease(const QString& id)
{
    // An id no longer in the cart is ignored. The limits are not tested here: canDecrease and
    // canIncrease tell the view when a step is possible.
    if (m_cart && m_cart->contains(id))
        m_cart->setCartQuantity(id, m_cart->quantity(id) - 1);
}

void CartItemsModel::increase(const QString& id)
{
    if (m_cart && m_cart->contains(id))
        m_cart->setCartQuantity(id, m_cart->quantity(id) + 1);
}

bool CartItemsModel::enterQuantity(const QString& id, const QString& typed)
{
    const QString digits = typed.trimmed();
    // Only the digits 0 to 9 pass, so "-3", "1.5" and an empty field are refused and the cart
    // keeps its quantity. QChar::isDigit would also let digits of other scripts through.
    if (!m_cart || !m_cart->contains(id) || digits.isEmpty() ||
        !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    // More digits than an int holds is still "as many as can be": the cart takes 999.
    const qlonglong value = digits.size() > 9 ? CartStore::maximumQuantity : digits.toLongLong();
    // A number outside the limits is moved to the nearest one instead of being refused: "1500"
    // becomes 999.
    const int quantity =
        int(std::clamp<qlonglong>(value, CartStore::minimumQuantity, CartStore::maximumQuantity));
    return m_cart->setCartQuantity(id, quantity);
}

void CartItemsModel::toggleDetail(const QString& id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    // remove() tells whether the id was there, so one call both tests for an open detail and
    // closes it.
    if (!m_openDetails.remove(id))
        m_openDetails.insert(id);
    Q_EMIT dataChanged(index(row), index(row), {DetailShownRole});
}

const PartOffer& CartItemsModel::Entry::shown() const
{
    // Converted on first use and then kept. Replacing the whole Entry is what discards a
    // conversion that no longer fits its offer.
    if (!row)
        row = PartOffer::fromSupplierOffer(offer);
    return *row;
}

void CartItemsModel::followItems()
{
    // Without a cart the list counts as empty, so the steps below take away every row.
    const QList<SupplierOffer> items = m_cart ? m_cart->cartItems() : QList<SupplierOffer>{};
    // The first fill (a long cart when the sheet first opens) comes in one piece.
    if (m_entries.isEmpty()) {
        if (items.isEmpty())
            return;
        // The last row is inclusive, which is why an empty cart has to return before this: it
        // would ask for rows 0 to -1.
        beginInsertRows({}, 0, int(items.size()) - 1);
        m_entries.reserve(items.size());
        for (const SupplierOffer& offer : items)
            m_entries.append(Entry{offer, std::nullopt});
        endInsertRows();
        return;
    }
    QSet<QString> ids;
    for (const SupplierOffer& offer : items)
        ids.insert(offer.id());

    // Entries removed and added one by one, so the list keeps its place instead of being rebuilt. Both
    // lists are in the cart's order, so once the removed ones are gone the rest sit where they belong.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        if (ids.contains(m_entries[row].offer.id()))
            continue;
        beginRemoveRows({}, row, row);
        // Must come before removeAt, which takes away the entry the id is read from. An offer put
        // back into the cart later starts with its detail closed.
        m_openDetails.remove(m_entries[row].offer.id());
        m_entries.removeAt(row);
        endRemoveRows();
    }
    // With rows A, C and a cart of A, B, C: row 0 matches, B is inserted at row 1, and C, now at
    // row 2, matches. Every earlier row is in place by then, so the insert position is never past
    // the end.
    for (int row = 0; row < items.size(); ++row) {
        if (row < m_entries.size() && m_entries[row].offer.id() == items[row].id())
            continue;
        beginInsertRows({}, row, row);
        m_entries.insert(row, Entry{items[row], std::nullopt});
        endInsertRows();
    }
    // A reloaded cart may bring other snapshots under the same ids, and any quantity may have changed.
    for (int row = 0; row < items.size(); ++row) {
        // Equal offers keep their entry and with it the conversion already made. Replaced ones
        // need no signal of their own, as the refresh below covers all rows.
        if (!(m_entries[row].offer == items[row]))
            m_entries[row] = Entry{items[row], std::nullopt};
    }
    // An empty role list means in Qt that every role may have changed.
    refreshAll({});
}

void CartItemsModel::refreshAll(const QList<int>& roles)
{
    // An empty list has no first or last index to name in the signal.
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1), roles);
}
