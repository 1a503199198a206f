/*
 * Serves the displayed rows of OfferResults to a list view and turns a new snapshot into row
 * signals. A snapshot change lands in follow(), which merges it through changeInPlace() or, where
 * that cannot work, drops the rows with reset(). rowCount(), data() and rowOf() read through
 * size() and rowAt(), which answer from the transition while a merge is being announced and from
 * the model's own copy otherwise. Expansion and cart changes leave the rows as they are and report
 * a single role.
 */
#include "ui/ResultRowsModel.h"

#include "cart/CartStore.h"
#include "ui/OfferResults.h"
#include "ui/ResultsTable.h"
#include "ui/RowStyle.h"

#include <QSet>
#include <QTimer>
#include <vector>

// The results object is also the QObject parent, so it deletes the model with itself.
ResultRowsModel::ResultRowsModel(OfferResults* results, CartStore* cart)
    : QAbstractListModel(results)
    , m_results(results)
    , m_cart(cart)
{
    connect(results, &OfferResults::snapshotChanged, this, &ResultRowsModel::follow);
    connect(results, &OfferResults::expandedChanged, this,
            [this](const QString& id) { rowsChanged(id, {ExpandedRole}); });
    // The handler does not learn which offer changed, so the cart state of all rows is announced.
    connect(cart, &CartStore::cartChanged, this, [this] { rowsChanged({}, {InCartRole}); });
}

int ResultRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(size());
}

QVariant ResultRowsModel::data(const QModelIndex& index, int role) const
{
    // rowAt() does not check its position, so a stale or foreign index has to stop here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PartOffer& row = rowAt(index.row());
    switch (Role(role)) {
    case OfferIdRole:
        return row.id;
    case ManufacturerRole:
        return row.manufacturer;
    case ArticleRole:
        return row.article;
    case NameRole:
        return row.name;
    case PriceTextRole:
        return ResultsTable::formatPrice(row.price);
    case QuantityTextRole:
        return QString::number(row.quantity);
    case DeliveryTextRole:
        return ResultsTable::formatDelivery(row);
    case DeliveryDayTextRole:
        return ResultsTable::formatDeliveryDay(row);
    case DeliveryDetailRole:
        return ResultsTable::deliveryDetail(row);
    case RiskTextRole:
        return ResultsTable::formatRisk(row.riskPercent);
    case SupplierRole:
        return row.supplier;
    case SupplierColorRole:
        return RowStyle::supplierColor(row.supplier, Appearance::light);
    case SupplierColorDarkRole:
        return RowStyle::supplierColor(row.supplier, Appearance::dark);
    case SupplierItalicRole:
        return RowStyle::supplierItalic(row.supplier);
    case BackgroundRole:
        return RowStyle::rowBackground(row.colorGroup, index.row(), Appearance::light);
    case BackgroundDarkRole:
        return RowStyle::rowBackground(row.colorGroup, index.row(), Appearance::dark);
    case TextColorRole:
        return RowStyle::rowTextColor(row.colorGroup, Appearance::light);
    case TextColorDarkRole:
        return RowStyle::rowTextColor(row.colorGroup, Appearance::dark);
    case ExpandedRole:
        return m_results->isExpanded(row.id);
    case InCartRole:
        return m_cart->contains(row.id);
    case CartAccessibleNameRole:
        return QStringLiteral("Корзина: ") + row.manufacturer + QStringLiteral(", ") + row.article;
    case ArrivedRole:
        // Marks are kept by id, so they stay with their row when others shift it.
        return m_arrived.contains(row.id);
    case CopyLineRole:
        return ResultsTable::copyLine(row);
    }
    return {};
}

QHash<int, QByteArray> ResultRowsModel::roleNames() const
{
    // The base class's names are not merged in: QML sees just these, and data() answers other
    // roles with an invalid value.
    return {
        {OfferIdRole, "offerId"},
        {ManufacturerRole, "manufacturer"},
        {ArticleRole, "article"},
        {NameRole, "name"},
        {PriceTextRole, "priceText"},
        {QuantityTextRole, "quantityText"},
        {DeliveryTextRole, "deliveryText"},
        {DeliveryDayTextRole, "deliveryDayText"},
        {DeliveryDetailRole, "deliveryDetail"},
        {RiskTextRole, "riskText"},
        {SupplierRole, "supplier"},
        {SupplierColorRole, "supplierColor"},
        {SupplierColorDarkRole, "supplierColorDark"},
        {SupplierItalicRole, "supplierItalic"},
        {BackgroundRole, "background"},
        {BackgroundDarkRole, "backgroundDark"},
        {TextColorRole, "textColor"},
        {TextColorDarkRole, "textColorDark"},
        {ExpandedRole, "expanded"},
        {InCartRole, "inCart"},
        {CartAccessibleNameRole, "cartAccessibleName"},
        {ArrivedRole, "arrived"},
        {CopyLineRole, "copyLine"},
    };
}

void ResultRowsModel::setHeld(bool held)
{
    if (m_held == held)
        return;
    m_held = held;
    Q_EMIT heldChanged();
    // m_held is read again because a slot of heldChanged may have held the rows once more; the
    // change then stays pending.
    if (!m_held && m_pending)
        follow();
}

void ResultRowsModel::follow()
{
    // A change that comes while the rows are held, or while another is being announced (from a slot of
    // the model's own signals), waits for it.
    m_pending = true;
    if (m_held || m_announcing)
        return;
    m_announcing = true;
    // A follow() called from a slot during the announcement just sets m_pending, and this loop
    // takes it up afterwards. If a slot holds the rows, the loop ends with m_pending still set,
    // and the release resumes it.
    while (m_pending && !m_held) {
        m_pending = false;
        // The order of the tests matters: a model nobody has read since its last reset is reset
        // again without asking for the snapshot, which might have to be computed.
        if (!m_loaded || m_shown.isEmpty() || !changeInPlace(m_results->snapshot().displayed))
            reset();
    }
    m_announcing = false;
}

void ResultRowsModel::reset()
{
    // The new rows are not fetched here; the next read loads the snapshot current at that time.
    // Batches whose marks are cleared here leave their timers nothing to do.
    beginResetModel();
    m_shown = {};
    m_loaded = false;
    m_arrived.clear();
    endResetModel();
}

// Decides first and announces second: each false return comes before the first signal, with the
// model untouched, so the caller can still reset. For shown A B C and next A X C, shownTo is 0,
// -1, 2 and kept is true, false, true: two runs, the removal of B and the insertion of X.
bool ResultRowsModel::changeInPlace(DisplayedRows next)
{
    const qsizetype shownCount = m_shown.size();
    const qsizetype nextCount = next.size();
    if (nextCount == 0)
        return false;
    QHash<QString, qsizetype> nextPosition;
    nextPosition.reserve(nextCount);
    for (qsizetype position = 0; position < nextCount; ++position) {
        nextPosition.insert(next[position].id, position);
        if (nextPosition.size() != position + 1)
            return false; // the same id twice: rows cannot be told apart
    }
    // Where each shown row goes (-1: it goes away), and which of the next rows were shown already.
    std::vector<qsizetype> shownTo(std::size_t(shownCount), -1);
    std::vector<bool> kept(std::size_t(nextCount), false);
    qsizetype lastKept = -1;
    qsizetype keptCount = 0;
    int runs = 0;
    for (qsizetype position = 0; position < shownCount; ++position) {
        const auto found = nextPosition.constFind(m_shown[position].id);
        if (found == nextPosition.cend()) {
            // Counts a run at its first row only, so neighbouring removed rows make one run.
            if (position == 0 || shownTo[std::size_t(position - 1)] >= 0)
                ++runs;
            continue;
        }
        // Positions must strictly rise. Shown A B against next B A gives 1, then 0, and fails; an
        // equal position means an id stands twice among the shown rows.
        if (*found <= lastKept)
            return false; // kept rows in another order: there is no place to keep
        lastKept = *found;
        shownTo[std::size_t(position)] = *found;
        kept[std::size_t(*found)] = true;
        ++keptCount;
    }
    for (qsizetype position = 0; position < nextCount; ++position) {
        if (!kept[std::size_t(position)] && (position == 0 || kept[std::size_t(position - 1)]))
            ++runs;
    }
    if (keptCount == 0 || runs > maxChangeRuns)
        return false;

    // One pass over both lists, announcing each run of removed or inserted rows as the model takes it in:
    // rowCount and data answer for what has been announced at every step.
    // The transition owns the next rows: the snapshot may be recomputed meanwhile by whoever the signals
    // reach.
    Q_EMIT rowsAboutToShift();
    // With both counters at 0 the model still reads as the old rows. The parameter is empty after
    // the move, so the code below uses nextCount.
    m_transition = Transition{std::move(next), 0, 0};
    Transition& step = *m_transition;
    // The number ties a timer to its own insertions: an id inserted again later carries a newer
    // batch, which the older timer leaves alone.
    const quint64 batch = ++m_lastBatch;
    bool arrived = false;
    qsizetype firstChange = -1;
    std::vector<bool> contentChanged(std::size_t(nextCount), false);
    while (step.done < nextCount || step.shownFrom < shownCount) {
        if (step.shownFrom < shownCount && shownTo[std::size_t(step.shownFrom)] < 0) {
            qsizetype end = step.shownFrom;
            while (end < shownCount && shownTo[std::size_t(end)] < 0)
                ++end;
            if (firstChange < 0)
                firstChange = step.done;
            // Signals take positions in the list as it reads now, where the shown row shownFrom
            // stands at row done. With done 3, shownFrom 5 and end 7, rows 3 to 4 go.
            beginRemoveRows({}, int(step.done), int(step.done + end - step.shownFrom - 1));
            // This step is the removal itself, as size() shrinks by it, so it belongs between the
            // begin and end calls.
            step.shownFrom = end;
            endRemoveRows();
        } else if (step.done < nextCount && !kept[std::size_t(step.done)]) {
            qsizetype end = step.done;
            while (end < nextCount && !kept[std::size_t(end)])
                ++end;
            if (firstChange < 0)
                firstChange = step.done;
            beginInsertRows({}, int(step.done), int(end - 1));
            // Marked before endInsertRows(), so a delegate created on that signal already reads
            // the row as arrived.
            for (qsizetype position = step.done; position < end; ++position)
                m_arrived.insert(step.next[position].id, batch);
            arrived = true;
            step.done = end;
            endInsertRows();
        } else {
            // Neither side has a run to announce here, so both stand at the same kept row; the
            // rising order checked above guarantees it.
            Q_ASSERT(shownTo[std::size_t(step.shownFrom)] == step.done);
            if (!(m_shown[step.shownFrom] == step.next[step.done]))
                contentChanged[std::size_t(step.done)] = true;
            ++step.done;
            ++step.shownFrom;
        }
    }
    // Both lists are used up, so the next rows become the shown ones. The move comes before the
    // transition is dropped because step refers into it.
    m_shown = std::move(step.next);
    m_transition.reset();

    // Kept rows past the first change stood at other positions meanwhile, and a plain row's background
    // alternates by position.
    if (firstChange >= 0) {
        // In A B C to A X C, C stands at row 1 after the removal and returns to row 2, so even a
        // row that ends where it began may have been drawn with the other background.
        std::vector<bool> moved(std::size_t(nextCount), false);
        for (qsizetype position = firstChange; position < nextCount; ++position)
            moved[std::size_t(position)] = kept[std::size_t(position)];
        emitChangedRuns(moved, {BackgroundRole});
    }
    // An empty role list tells views that any role may have changed.
    emitChangedRuns(contentChanged, {});
    Q_EMIT rowsShifted();
    if (arrived)
        QTimer::singleShot(arrivalMarkDuration, this, [this, batch] { clearArrived(batch); });
    return true;
}

int ResultRowsModel::rowOf(const QString& id) const
{
    // Goes through size() and rowAt(), so the answer also fits the list halfway through a merge.
    for (qsizetype position = 0; position < size(); ++position) {
        if (rowAt(position).id == id)
            return int(position);
    }
    return -1;
}

void ResultRowsModel::clearArrived(quint64 batch)
{
    QSet<QString> cleared;
    for (auto entry = m_arrived.begin(); entry != m_arrived.end();) {
        if (entry.value() == batch) {
            cleared.insert(entry.key());
            entry = m_arrived.erase(entry);
        } else {
            ++entry;
        }
    }
    // Nothing is left to announce when a reset or a newer batch has taken over the marks.
    if (cleared.isEmpty() || !m_loaded)
        return;
    std::vector<bool> changed(std::size_t(m_shown.size()), false);
    for (qsizetype position = 0; position < m_shown.size(); ++position)
        changed[std::size_t(position)] = cleared.contains(m_shown[position].id);
    emitChangedRuns(changed, {ArrivedRole});
}

void ResultRowsModel::emitChangedRuns(const std::vector<bool>& changed, const QList<int>& roles)
{
    const auto count = qsizetype(changed.size());
    // Flags 0 1 1 0 1 give two signals, for rows 1 to 2 and for row 4.
    for (qsizetype first = 0; first < count; ++first) {
        if (!changed[std::size_t(first)])
            continue;
        qsizetype last = first;
        while (last + 1 < count && changed[std::size_t(last + 1)])
            ++last;
        Q_EMIT dataChanged(index(int(first)), index(int(last)), roles);
        first = last;
    }
}

const PartOffer& ResultRowsModel::rowAt(qsizetype position) const
{
    if (m_transition) {
        const Transition& step = *m_transition;
        // With done 2 and shownFrom 3, position 4 is the shown row 5.
        return position < step.done ? step.next[position] : m_shown[step.shownFrom + position - step.done];
    }
    load();
    return m_shown[position];
}

qsizetype ResultRowsModel::size() const
{
    if (m_transition)
        return m_transition->done + m_shown.size() - m_transition->shownFrom;
    load();
    return m_shown.size();
}

void ResultRowsModel::load() const
{
    if (m_loaded)
        return;
    // Called from const readers, hence the mutable members. The separate flag keeps an empty
    // snapshot from being fetched on each read.
    m_shown = m_results->snapshot().displayed;
    m_loaded = true;
}

void ResultRowsModel::rowsChanged(const QString& id, const QList<int>& roles)
{
    // An empty id stands for every row. Rows nobody has read yet need no news.
    if (!m_loaded || m_shown.isEmpty())
        return;
    if (id.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1), roles);
        return;
    }
    // Does not stop at the first match: after a reset the list may hold the same id twice.
    for (qsizetype position = 0; position < m_shown.size(); ++position) {
        if (m_shown[position].id == id)
            Q_EMIT dataChanged(index(int(position)), index(int(position)), roles);
    }
}
