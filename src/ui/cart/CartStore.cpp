/*
 * Holds the cart in memory and mirrors it to the settings store as one document. toggleCart and
 * setCartQuantity change the items, send the signals and then save; loadCart goes the other way
 * and replaces the items with the stored ones. Freshness texts sit in a second hash under the same
 * ids: toggling an id drops its text, and each loaded item starts with the recheck text. Reads
 * that need a fixed order go through sortedById, because the hash has none.
 */
#include "ui/cart/CartStore.h"

#include "suppliers/PrivateSettingsFile.h"
#include "ui/cart/StoredCart.h"

#include <algorithm>

namespace {

// Takes 64 bits because a stored quantity may not fit an int. Clamping comes before the cast, so
// 5000000000 becomes 999 instead of a wrapped number, and 0 becomes 1.
int clampedQuantity(qint64 quantity)
{
    return int(std::clamp<qint64>(quantity, CartStore::minimumQuantity, CartStore::maximumQuantity));
}

// Ids compare by Unicode code point, so an id outside the Basic Multilingual Plane does not sort
// before U+E000…U+FFFF as its UTF-16 surrogates would.
bool codePointLess(const QString& a, const QString& b)
{
    auto left = a.cbegin();
    auto right = b.cbegin();
    // Reads one code point and moves the iterator past it: two units for a surrogate pair,
    // otherwise one. U+1F600 is stored as D83D DE00, so by units it would sort before U+E000; as a
    // code point it sorts after. A lone surrogate counts as its own value.
    const auto next = [](QString::const_iterator& it, QString::const_iterator end) -> char32_t {
        const QChar first = *it++;
        if (first.isHighSurrogate() && it != end && it->isLowSurrogate())
            return QChar::surrogateToUcs4(first, *it++);
        return first.unicode();
    };
    while (left != a.cend() && right != b.cend()) {
        const char32_t l = next(left, a.cend());
        const char32_t r = next(right, b.cend());
        if (l != r)
            return l < r;
    }
    // All compared code points were equal, so the shorter id comes first: "ab" before "abc". Equal
    // ids give false, as std::sort requires of its comparison.
    return left == a.cend() && right != b.cend();
}

QList<SupplierOffer> sortedById(QList<SupplierOffer> offers)
{
    std::sort(offers.begin(), offers.end(),
              [](const SupplierOffer& a, const SupplierOffer& b) { return codePointLess(a.id(), b.id()); });
    return offers;
}

} // namespace

QString CartStore::recheckNeededText()
{
    return QStringLiteral("Требуется новая проверка актуальности");
}

CartStore::CartStore(QSettings& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{}

QSet<QString> CartStore::cartIDs() const
{
    QSet<QString> ids;
    ids.reserve(m_items.size());
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

QHash<QString, SupplierOffer> CartStore::cartSnapshots() const
{
    QHash<QString, SupplierOffer> snapshots;
    snapshots.reserve(m_items.size());
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        snapshots.insert(it.key(), it->snapshot);
    return snapshots;
}

QHash<QString, int> CartStore::cartQuantities() const
{
    QHash<QString, int> quantities;
    quantities.reserve(m_items.size());
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        quantities.insert(it.key(), it->quantity);
    return quantities;
}

int CartStore::quantity(const QString& id) const
{
    const auto it = m_items.constFind(id);
    return it == m_items.cend() ? minimumQuantity : it->quantity;
}

std::optional<SupplierOffer> CartStore::snapshot(const QString& id) const
{
    const auto it = m_items.constFind(id);
    if (it == m_items.cend())
        return std::nullopt;
    return it->snapshot;
}

std::optional<QString> CartStore::freshness(const QString& id) const
{
    const auto it = m_freshness.constFind(id);
    if (it == m_freshness.cend())
        return std::nullopt;
    return *it;
}

int CartStore::totalQuantity() const
{
    int total = 0;
    for (const Item& item : m_items)
        total += item.quantity;
    return total;
}

QList<SupplierOffer> CartStore::cartItems() const
{
    QList<SupplierOffer> items;
    items.reserve(m_items.size());
    for (const Item& item : m_items)
        items.append(item.snapshot);
    return sortedById(std::move(items));
}

void CartStore::toggleCart(const QString& id, const QList<SupplierOffer>& currentOffers)
{
    bool changed = false;
    // remove reports whether the id was there, so one call both tests for the item and takes it
    // out.
    if (m_items.remove(id)) {
        changed = true;
    } else {
        const auto found = std::find_if(currentOffers.cbegin(), currentOffers.cend(),
                                        [&id](const SupplierOffer& offer) { return offer.id() == id; });
        if (found != currentOffers.cend()) {
            // The offer is copied, so the item stays as it was when the search results are
            // replaced.
            m_items.insert(id, Item{*found, minimumQuantity});
            changed = true;
        }
    }
    if (changed)
        Q_EMIT cartChanged();
    if (m_freshness.remove(id))
        Q_EMIT freshnessChanged();
    saveCart();
}

void CartStore::setCartQuantity(const QString& id, int quantity)
{
    const auto it = m_items.find(id);
    if (it == m_items.end())
        return;
    // A request for 0 is stored as 1, and one for 1200 as 999.
    const int clamped = clampedQuantity(quantity);
    const bool changed = it->quantity != clamped;
    it->quantity = clamped;
    // The clamped value decides: minus at quantity 1 changes nothing and sends no signal, though
    // the cart is still saved below.
    if (changed)
        Q_EMIT cartChanged();
    saveCart();
}

void CartStore::setFreshness(const QString& id, const QString& text)
{
    if (!m_items.contains(id))
        return;
    const auto it = m_freshness.constFind(id);
    // Setting the same text again sends no signal, which spares the views a needless refresh.
    if (it != m_freshness.cend() && *it == text)
        return;
    m_freshness.insert(id, text);
    Q_EMIT freshnessChanged();
}

void CartStore::setIsCheckingCart(bool checking)
{
    if (m_isCheckingCart == checking)
        return;
    m_isCheckingCart = checking;
    Q_EMIT isCheckingCartChanged();
}

void CartStore::loadCart()
{
    const QVariant stored = m_defaults.value(QLatin1String(cartStorageKey));
    if (!stored.isValid())
        return;
    const std::optional<StoredCart> cart = StoredCart::decode(stored.toByteArray());
    if (!cart)
        return;

    // Items and texts are built aside and moved in together, so a handler of either signal below
    // finds a text for every item.
    QHash<QString, Item> items;
    for (const SupplierOffer& offer : cart->offers) {
        const QString id = offer.id();
        // When the document holds two offers with one id, the first is kept.
        if (items.contains(id))
            continue;
        // An offer without a stored quantity gets 1. A stored quantity without an offer is never
        // looked up and so disappears with the next save.
        const auto quantity = cart->quantities.constFind(id);
        items.insert(id, Item{offer, quantity == cart->quantities.cend() ? minimumQuantity
                                                                         : clampedQuantity(*quantity)});
    }
    QHash<QString, QString> freshness;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        freshness.insert(it.key(), recheckNeededText());

    m_items = std::move(items);
    m_freshness = std::move(freshness);
    Q_EMIT cartChanged();
    Q_EMIT freshnessChanged();
}

void CartStore::saveCart()
{
    StoredCart cart;
    cart.offers.reserve(m_items.size());
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        cart.offers.append(it->snapshot);
        cart.quantities.insert(it.key(), it->quantity);
    }
    // Sorting gives the same cart the same order of offers in the document, whatever order the
    // hash yields.
    cart.offers = sortedById(std::move(cart.offers));
    const std::optional<QByteArray> bytes = cart.encode();
    if (!bytes)
        return;
    // What the user ordered is nobody else's business: the file is the owner's alone before it holds it.
    PrivateSettingsFile::restrictToOwner(m_defaults);
    m_defaults.setValue(QLatin1String(cartStorageKey), *bytes);
    // setValue alone may leave the change in memory until the event loop writes it; sync writes it
    // out now.
    m_defaults.sync();
}
