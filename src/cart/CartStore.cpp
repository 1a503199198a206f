/*
 * Keeps the cart in memory by offer id and stores it as one value of the settings file. Edits go
 * through change(), which applies them to the value stored at that moment rather than to what is
 * shown; loadCart() and reloadCart() go through read(). Both ways decode the value with
 * readStored() and hand the result to show(), which replaces the shown items and emits the
 * signals. Check texts and results live beside the items in memory only and are not written with
 * the cart. The settings object is held by reference and must outlive the store.
 */
#include "cart/CartStore.h"

#include "cart/StoredCart.h"
#include "suppliers/IniSyntax.h"
#include "suppliers/PrivateCopy.h"
#include "suppliers/SettingsFileFormat.h"
#include "suppliers/SettingsUpdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Takes 64 bits so that a number too large for int is limited before the cast: 3000000000 gives
// the maximum instead of wrapping to a negative value.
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
    const auto next = [](QString::const_iterator& it, QString::const_iterator end) -> char32_t {
        const QChar first = *it++;
        // A valid pair is read as one character: D83D DE00 becomes 1F600, which sorts after E000
        // although D83D alone is smaller. An unpaired surrogate falls through and compares by its
        // own value.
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
    // Reached when one id is the beginning of the other: "ab" sorts before "abc". Equal ids give
    // false, as std::sort requires of its comparison.
    return left == a.cend() && right != b.cend();
}

QList<SupplierOffer> sortedById(QList<SupplierOffer> offers)
{
    std::sort(offers.begin(), offers.end(),
              [](const SupplierOffer& a, const SupplierOffer& b) { return codePointLess(a.id(), b.id()); });
    return offers;
}

} // namespace

// show() gives this text to items it cannot keep a verdict for: all of them on a load, later only
// those that are new or whose snapshot differs.
QString CartStore::recheckNeededText()
{
    return QStringLiteral("Требуется новая проверка актуальности");
}

// Reads nothing yet: the cart stays empty until a load or an edit.
CartStore::CartStore(QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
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

// An id outside the cart gives the minimum quantity, so the result does not tell whether the item
// is there.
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

// Interim texts set with setFreshness() do not appear here; only a result with its time does.
std::optional<CartStore::CheckResult> CartStore::lastCheck(const QString& id) const
{
    const auto it = m_lastChecks.constFind(id);
    if (it == m_lastChecks.cend())
        return std::nullopt;
    return *it;
}

// Must be taken before the item is removed, because toggleCart() drops its text and last check as
// well. restore() puts all four parts back.
std::optional<CartStore::RemovedItem> CartStore::removable(const QString& id) const
{
    const auto it = m_items.constFind(id);
    if (it == m_items.cend())
        return std::nullopt;
    return RemovedItem{it->snapshot, it->quantity, freshness(id), lastCheck(id)};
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

bool CartStore::toggleCart(const QString& id, const QList<SupplierOffer>& currentOffers)
{
    const bool removing = m_items.contains(id);
    std::optional<SupplierOffer> added;
    // An id found neither in the cart nor among the current offers leaves nothing to add, and the
    // edit below then changes nothing.
    if (!removing) {
        const auto found = std::find_if(currentOffers.cbegin(), currentOffers.cend(),
                                        [&id](const SupplierOffer& offer) { return offer.id() == id; });
        if (found != currentOffers.cend())
            added = *found;
    }
    // What the user tapped: taking out what this cart shows, or putting in this offer. Another process
    // may have done the same meanwhile; the stored cart then already says so.
    const bool stored = change([&](Items& items) {
        if (removing)
            return items.remove(id) > 0;
        if (!added || items.contains(id))
            return false;
        items.insert(id, Item{*added, minimumQuantity});
        return true;
    });
    // Has to follow change(): for a newly added item show() has just written the text asking for a
    // new check, which an offer taken from the current results does not need. For a removed item
    // this finds nothing left, as show() has already dropped its entries.
    const bool hadCheck = m_lastChecks.remove(id) > 0;
    if (m_freshness.remove(id) || hadCheck)
        Q_EMIT freshnessChanged();
    return stored;
}

bool CartStore::addOffers(const QList<SupplierOffer>& offers)
{
    if (offers.isEmpty())
        return true;
    const bool stored = change([&](Items& items) {
        // All offers go into one edit and so into one write. An offer already stored keeps its
        // snapshot and quantity, and of two offers with one id in the list the first wins.
        bool added = false;
        for (const SupplierOffer& offer : offers) {
            const QString id = offer.id();
            if (items.contains(id))
                continue;
            items.insert(id, Item{offer, minimumQuantity});
            added = true;
        }
        return added;
    });
    bool cleared = false;
    for (const SupplierOffer& offer : offers) {
        const QString id = offer.id();
        const bool hadCheck = m_lastChecks.remove(id) > 0;
        // Both removals must run for every offer. The last check is therefore removed in a
        // statement of its own, and the flag stands last in the condition: placed first, it would
        // skip the removal as soon as one text had been cleared.
        cleared = m_freshness.remove(id) > 0 || hadCheck || cleared;
    }
    if (cleared)
        Q_EMIT freshnessChanged();
    return stored;
}

bool CartStore::setCartQuantity(const QString& id, int quantity)
{
    // Nothing to set is no failure, so the caller gets true and the settings file is not touched.
    if (!m_items.contains(id))
        return true;
    const int clamped = clampedQuantity(quantity);
    return change([&](Items& items) {
        // The item may be gone from the stored cart although it is still shown here; a new
        // quantity does not bring it back.
        const auto it = items.find(id);
        if (it == items.end() || it->quantity == clamped)
            return false;
        it->quantity = clamped;
        return true;
    });
}

bool CartStore::restore(const RemovedItem& item)
{
    const QString id = item.snapshot.id();
    const bool stored = change([&](Items& items) {
        // An item that is in the cart again keeps what is stored there, including its quantity.
        if (items.contains(id))
            return false;
        items.insert(id, Item{item.snapshot, clampedQuantity(item.quantity)});
        return true;
    });
    // The verdict was reached about this very snapshot; a different one stored meanwhile needs its own.
    if (!stored || snapshot(id) != item.snapshot)
        return stored;
    // The comparison comes after change(), since show() has marked the returned item as needing a
    // check. The remembered state replaces that mark; if the item had no text when it was removed,
    // the mark is taken away too.
    const auto shownFreshness = freshness(id);
    const auto shownCheck = lastCheck(id);
    if (shownFreshness == item.freshness && shownCheck == item.lastCheck)
        return stored;
    if (item.freshness)
        m_freshness.insert(id, *item.freshness);
    else
        m_freshness.remove(id);
    if (item.lastCheck)
        m_lastChecks.insert(id, *item.lastCheck);
    else
        m_lastChecks.remove(id);
    Q_EMIT freshnessChanged();
    return stored;
}

void CartStore::setFreshness(const QString& id, const QString& text)
{
    // Without this guard a late text would leave an entry for an item that is no longer in the
    // cart.
    if (!m_items.contains(id))
        return;
    const auto it = m_freshness.constFind(id);
    if (it != m_freshness.cend() && *it == text)
        return;
    m_freshness.insert(id, text);
    Q_EMIT freshnessChanged();
}

void CartStore::setCheckResult(const QString& id, const CheckResult& result)
{
    if (!m_items.contains(id))
        return;
    const auto it = m_lastChecks.constFind(id);
    // The same verdict reached again at a later time still counts as a change, because the time is
    // part of the result. Whichever parts change, the signal goes out once.
    const bool checkChanged = it == m_lastChecks.cend() || !(*it == result);
    m_lastChecks.insert(id, result);
    const auto shown = m_freshness.constFind(id);
    if (shown != m_freshness.cend() && *shown == result.status) {
        if (checkChanged)
            Q_EMIT freshnessChanged();
        return;
    }
    m_freshness.insert(id, result.status);
    Q_EMIT freshnessChanged();
}

void CartStore::setIsCheckingCart(bool checking)
{
    if (m_isCheckingCart == checking)
        return;
    m_isCheckingCart = checking;
    Q_EMIT isCheckingCartChanged();
}

QString CartStore::unreadableCopyPath(const QByteArray& stored) const
{
    // The copy goes beside the settings file, or into the application's data folder when the
    // settings have no absolute file path.
    const QFileInfo settingsFile(m_settings.fileName());
    const QString folder = settingsFile.isAbsolute()
                               ? settingsFile.absolutePath()
                               : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return PrivateCopy::contentNamedPath(QDir(folder).filePath(QLatin1String(cartStorageKey)), stored,
                                         QStringLiteral(".json"));
}

namespace {

// The cart's bytes as they were stored. A value the settings file could not read is salvaged from its
// text; a value of another type (a list, where a damaged line split the cart at its commas) is taken in
// the form the file has it, so that its copy holds what was there and is never empty.
QByteArray storedBytes(const QVariant& stored)
{
    if (const DamagedSetting* damaged = SettingsFileFormat::damaged(stored))
        return IniSyntax::salvaged(damaged->text).bytes;
    if (stored.typeId() == QMetaType::QByteArray)
        return stored.toByteArray();
    if (stored.typeId() == QMetaType::QString)
        return stored.toString().toUtf8();
    return IniSyntax::encodedValue(stored);
}

} // namespace

// Decodes the stored value into items. A value never stored is an empty cart. An incomplete
// reading is returned only if a copy of the damaged data exists; otherwise the result is nothing,
// which keeps change() from overwriting the only data there is. The warning then says which of
// these happened.
std::optional<CartStore::Items> CartStore::readStored(const QVariant& stored, QString& warning) const
{
    if (!stored.isValid())
        return Items();
    const QByteArray bytes = storedBytes(stored);
    StoredCart::Reading reading = StoredCart::read(bytes);
    // A line of the settings file that did not read as written: whatever was salvaged from it, the
    // copy to keep is the file's own, which its reader made before anything could be written.
    const bool damagedInFile = SettingsFileFormat::damaged(stored) != nullptr;
    // Even if the salvaged text parses without a gap, a damaged line counts as at least one loss,
    // so the reading does not pass for complete.
    if (damagedInFile)
        reading.unreadable = std::max(reading.unreadable, 1);

    Items items;
    for (const SupplierOffer& offer : reading.cart.offers) {
        const QString id = offer.id();
        if (items.contains(id))
            continue; // the first of two offers with one id wins
        // An offer stored without a quantity gets the minimum, and a number out of range is
        // limited. A quantity without an offer is not taken over.
        const auto quantity = reading.cart.quantities.constFind(id);
        items.insert(id,
                     Item{offer, quantity == reading.cart.quantities.cend() ? minimumQuantity
                                                                            : clampedQuantity(*quantity)});
    }
    if (reading.complete()) {
        warning.clear();
        return items;
    }

    QString copy;
    bool copied = false;
    if (damagedInFile) {
        copy = SettingsFileFormat::lastReading(m_settings).copyPath;
        // The path alone is not enough: the copy must still be there as a file. Without a path,
        // the message names the settings file itself.
        copied = !copy.isEmpty() && QFileInfo(copy).isFile();
        if (copy.isEmpty())
            copy = m_settings.fileName();
    } else {
        copy = unreadableCopyPath(bytes);
        copied = PrivateCopy::write(copy, bytes);
    }
    if (!copied) {
        warning = QStringLiteral(
                      "Сохранённую корзину не удалось прочитать полностью, и её копию сделать не удалось "
                      "(%1). Корзина не будет перезаписана, пока копия не сделана.")
                      .arg(QDir::toNativeSeparators(copy));
        return std::nullopt;
    }
    // With a copy in place the next edit may replace the damaged value by what was restored, so
    // the message says where the whole data can be found.
    warning = items.isEmpty()
                  ? QStringLiteral("Сохранённую корзину не удалось прочитать. Копия сохранённых данных: %1")
                        .arg(QDir::toNativeSeparators(copy))
                  : QStringLiteral(
                        "Сохранённая корзина прочитана не полностью: часть данных повреждена, восстановлено "
                        "позиций: %1. Копия сохранённых данных: %2")
                        .arg(items.size())
                        .arg(QDir::toNativeSeparators(copy));
    return items;
}

// Takes both texts together, so that listeners get one signal and do not see a new text beside an
// outdated one.
void CartStore::setMessages(const QString& saveError, const QString& storageWarning)
{
    if (m_saveError == saveError && m_storageWarning == storageWarning)
        return;
    m_saveError = saveError;
    m_storageWarning = storageWarning;
    Q_EMIT storageMessagesChanged();
}

// Replaces the shown cart. With keepFreshness, an item whose snapshot is unchanged keeps its text
// and last check, and one without a text stays without. Every other item loses its last check and
// is marked as needing a new one.
void CartStore::show(Items items, bool keepFreshness)
{
    QHash<QString, QString> freshness;
    QHash<QString, CheckResult> lastChecks;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const auto shown = m_items.constFind(it.key());
        const auto verdict = m_freshness.constFind(it.key());
        // Only the snapshot counts: a different quantity does not cost an item its verdict.
        const bool unchanged = shown != m_items.cend() && shown->snapshot == it->snapshot;
        if (keepFreshness && unchanged) {
            if (verdict != m_freshness.cend())
                freshness.insert(it.key(), *verdict);
            if (const auto check = m_lastChecks.constFind(it.key()); check != m_lastChecks.cend())
                lastChecks.insert(it.key(), *check);
        } else {
            freshness.insert(it.key(), recheckNeededText());
        }
    }
    // Compared before the items are moved into the member below. With equal sizes, finding each
    // new id among the old ones proves that the two sets of ids are the same.
    const bool itemsChanged = [&] {
        if (items.size() != m_items.size())
            return true;
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            const auto shown = m_items.constFind(it.key());
            if (shown == m_items.cend() || shown->quantity != it->quantity ||
                !(shown->snapshot == it->snapshot))
                return true;
        }
        return false;
    }();
    const bool freshnessChanged = freshness != m_freshness || lastChecks != m_lastChecks;
    // All three members are replaced before the first signal, so a slot that reads the store sees
    // items and verdicts that belong together.
    m_items = std::move(items);
    m_freshness = std::move(freshness);
    m_lastChecks = std::move(lastChecks);
    // A load announces the cart even when it holds what was shown: it is the first look at the store.
    if (itemsChanged || !keepFreshness)
        Q_EMIT cartChanged();
    // The local flag hides the signal of the same name, hence the explicit this.
    if (freshnessChanged)
        Q_EMIT this->freshnessChanged();
}

// Drops all earlier verdicts, even for items that have not changed.
void CartStore::loadCart()
{
    read(false);
}

void CartStore::reloadCart()
{
    read(true);
}

void CartStore::read(bool keepFreshness)
{
    // Picks up what other processes have written, and must come before the state of the last
    // reading is asked for.
    m_settings.sync();
    const SettingsFileReading file = SettingsFileFormat::lastReading(m_settings);
    const QString readError =
        file.state == SettingsFileReading::State::unreadable
            ? QStringLiteral("Корзину не удалось прочитать: файл настроек недоступен (%1: %2).")
                  .arg(QDir::toNativeSeparators(m_settings.fileName()), file.reason)
            : QString();
    if (m_readError != readError) {
        m_readError = readError;
        Q_EMIT storageMessagesChanged();
    }
    QString warning;
    std::optional<Items> items = readStored(m_settings.value(QLatin1String(cartStorageKey)), warning);
    // The save error is passed on unchanged: change() sets it just before reloading, and clearing
    // it here would hide why the edit was refused.
    setMessages(m_saveError, warning);
    // When the stored cart could be neither fully read nor copied, the cart shown so far stays.
    if (items)
        show(std::move(*items), keepFreshness);
}

// Applies an edit to the stored cart: with A shown here and B added by another process, adding C
// stores A, B and C. The edit returns whether there is anything to write. True means that no
// failure occurred, even if nothing had to change; false leaves the reason in the save error.
bool CartStore::change(const Edit& edit)
{
    std::optional<Items> result;
    // Returning nothing from the callback also means "no change needed", so these two flags tell a
    // refusal from that harmless case.
    bool unreadableKept = false;
    bool encodingFailed = false;
    QString warning;
    std::optional<QString> failure = SettingsUpdate::apply(
        m_settings, QLatin1String(cartStorageKey), [&](const QVariant& stored) -> std::optional<QVariant> {
            std::optional<Items> items = readStored(stored, warning);
            if (!items) {
                unreadableKept = true;
                return std::nullopt;
            }
            // Set before the edit runs, so that the shown cart catches up with the stored one even
            // when the edit changes nothing.
            result = std::move(*items);
            if (!edit(*result))
                return std::nullopt;
            StoredCart cart;
            cart.offers.reserve(result->size());
            for (auto it = result->cbegin(); it != result->cend(); ++it) {
                cart.offers.append(it->snapshot);
                cart.quantities.insert(it.key(), it->quantity);
            }
            // A fixed order by id makes the list of offers independent of the order in which the
            // items were walked.
            cart.offers = sortedById(std::move(cart.offers));
            const std::optional<QByteArray> bytes = cart.encode();
            if (!bytes) {
                encodingFailed = true;
                return std::nullopt;
            }
            return QVariant(*bytes);
        });
    if (!failure && unreadableKept)
        failure = QStringLiteral("Корзина не сохранена: сохранённую корзину не удалось прочитать полностью, "
                                 "а её копию сделать не удалось.");
    if (!failure && encodingFailed)
        failure = QStringLiteral("Корзина не сохранена: предложение нельзя записать так, чтобы оно читалось "
                                 "обратно.");
    if (failure) {
        setMessages(*failure, warning);
        // Show what the store holds, not the change that was refused.
        reloadCart();
        return false;
    }
    // A success also clears the error left by an earlier refused edit.
    setMessages(QString(), warning);
    if (result)
        show(std::move(*result), true);
    return true;
}
