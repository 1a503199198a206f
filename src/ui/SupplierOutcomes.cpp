/*
 * Turns the search's per-supplier outcomes into rows for a QML list and keeps track of the one row
 * whose full text is open. A change of outcomes rebuilds all rows, while a waiting tick only
 * announces new values for the pending ones. The seconds waited are not stored in the rows: each
 * read takes them from the search, so a tick has nothing to update here. The opened entry is held
 * as a row number and must be found again by supplier after a rebuild.
 */
#include "ui/SupplierOutcomes.h"

#include "model/SupplierTable.h"
#include "search/SearchViewModel.h"
#include "ui/RowStyle.h"

#include <optional>

SupplierOutcomes::SupplierOutcomes(SearchViewModel* search, QObject* parent)
    : QAbstractListModel(parent)
    , m_search(search)
{
    connect(m_search, &SearchViewModel::supplierOutcomesChanged, this, &SupplierOutcomes::rebuild);
    connect(m_search, &SearchViewModel::waitingTick, this, &SupplierOutcomes::refreshPending);
}

void SupplierOutcomes::rebuild()
{
    const qsizetype countBefore = m_entries.size();
    // The entry the user opened stays open while its search goes on, with its text brought up to date.
    const std::optional<SupplierKind> opened =
        m_opened >= 0 ? std::optional(m_entries.at(m_opened).kind) : std::nullopt;
    // A reset makes views drop everything they hold about the old rows, so no row-by-row
    // comparison is needed.
    beginResetModel();
    m_entries.clear();
    for (const SupplierOutcome& outcome : m_search->supplierOutcomes()) {
        const QString name = SupplierTable::entry(outcome.supplier).displayName;
        // The failing layer's own words go under the Russian text, never in its place.
        const QString text = outcome.detail.isEmpty() || outcome.problem.isEmpty()
                                 ? outcome.problem
                                 : outcome.problem + u'\n' + outcome.detail;
        m_entries.append({outcome.supplier, outcome.pending, name, RowStyle::supplierColor(name, Appearance::light),
                          RowStyle::supplierColor(name, Appearance::dark),
                          RowStyle::supplierItalic(name), int(outcome.offerCount), outcome.failed, text});
    }
    endResetModel();
    if (m_entries.size() != countBefore)
        Q_EMIT countChanged();
    // With row 2 open and its supplier now on row 1, this ends as 1; a supplier that is gone
    // leaves -1, which closes the text.
    int reopened = -1;
    for (int i = 0; opened && i < m_entries.size(); ++i) {
        if (m_entries.at(i).kind == *opened)
            reopened = i;
    }
    // Signalled even when the row number stays the same, because the text or the pending state
    // behind it may have changed.
    if (m_opened >= 0 || reopened >= 0) {
        m_opened = reopened;
        Q_EMIT openedChanged();
    }
}

void SupplierOutcomes::refreshPending()
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).pending)
            Q_EMIT dataChanged(index(i), index(i), {TextRole, SummaryRole, WaitedRole});
    }
    // The opened text is a property and not a role, so dataChanged does not reach its readers.
    if (openedPending())
        Q_EMIT openedChanged();
}

QString SupplierOutcomes::pendingText(const Entry& entry) const
{
    return entry.name + QStringLiteral(" · ") + QString::number(m_search->secondsAsked()) +
           QStringLiteral(" с");
}

int SupplierOutcomes::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SupplierOutcomes::data(const QModelIndex& index, int role) const
{
    // Rejects rows out of range and indexes of another model, which keeps the at() below within
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = m_entries.at(index.row());
    switch (Role(role)) {
    case NameRole:
        return entry.name;
    case ColorRole:
        return entry.color;
    case ColorDarkRole:
        return entry.darkColor;
    case ItalicRole:
        return entry.italic;
    case OfferCountRole:
        return entry.offerCount;
    case FailedRole:
        return entry.failed;
    case WarningRole:
        // A supplier that gave offers still warns when it has a text, so this can be true while
        // failed is false.
        return entry.failed || !entry.text.isEmpty();
    case TextRole:
        return textAt(index.row());
    case PendingRole:
        return entry.pending;
    case WaitedRole:
        return entry.pending ? QString::number(m_search->secondsAsked()) + QStringLiteral(" с") : QString();
    case SummaryRole:
        // Pending is tested first: until the supplier has answered, the summary shows the wait in
        // place of a count or an error.
        if (entry.pending)
            return pendingText(entry);
        return entry.name + QStringLiteral(": ") +
               (entry.failed ? QStringLiteral("ошибка") : QString::number(entry.offerCount));
    }
    return {};
}

QHash<int, QByteArray> SupplierOutcomes::roleNames() const
{
    return {
        {NameRole, "name"},       {ColorRole, "color"},           {ColorDarkRole, "colorDark"},
        {ItalicRole, "italic"},   {OfferCountRole, "offerCount"}, {FailedRole, "failed"},
        {WarningRole, "warning"}, {TextRole, "fullText"},         {SummaryRole, "summary"},
        {PendingRole, "pending"}, {WaitedRole, "waited"},
    };
}

QString SupplierOutcomes::textAt(int row) const
{
    // openedText() passes -1 here when nothing is open and relies on getting an empty text.
    if (row < 0 || row >= m_entries.size())
        return {};
    const Entry& entry = m_entries.at(row);
    return entry.pending ? QStringLiteral("ещё отвечает: ") + pendingText(entry) : entry.text;
}

bool SupplierOutcomes::openedPending() const
{
    return m_opened >= 0 && m_entries.at(m_opened).pending;
}

bool SupplierOutcomes::stopWaitingForOpened()
{
    // The check comes first because at() must not be reached with -1. The row itself is untouched
    // and stays pending until the next rebuild.
    return openedPending() && m_search->stopWaitingFor(m_entries.at(m_opened).kind);
}

void SupplierOutcomes::open(int index)
{
    // Any index outside the list closes the opened entry: with three rows, both -1 and 3 give -1.
    const int opened = index >= 0 && index < m_entries.size() ? index : -1;
    if (opened == m_opened)
        return;
    m_opened = opened;
    Q_EMIT openedChanged();
}

QString SupplierOutcomes::openedName() const
{
    return m_opened < 0 ? QString() : m_entries.at(m_opened).name;
}

QString SupplierOutcomes::openedText() const
{
    return textAt(m_opened);
}
