#include "ui/SupplierOutcomes.h"

#include "model/SupplierTable.h"
#include "search/SearchViewModel.h"
#include "ui/RowStyle.h"

SupplierOutcomes::SupplierOutcomes(SearchViewModel* search, QObject* parent)
    : QAbstractListModel(parent)
    , m_search(search)
{
    connect(m_search, &SearchViewModel::supplierOutcomesChanged, this, &SupplierOutcomes::rebuild);
}

void SupplierOutcomes::rebuild()
{
    const qsizetype countBefore = m_entries.size();
    beginResetModel();
    m_entries.clear();
    for (const SupplierOutcome& outcome : m_search->supplierOutcomes()) {
        const QString name = SupplierTable::entry(outcome.supplier).displayName;
        // The failing layer's own words go under the Russian text, never in its place.
        const QString text = outcome.detail.isEmpty() || outcome.problem.isEmpty()
                                 ? outcome.problem
                                 : outcome.problem + u'\n' + outcome.detail;
        m_entries.append({name, RowStyle::supplierColor(name), RowStyle::supplierItalic(name),
                          int(outcome.offerCount), outcome.failed, text});
    }
    endResetModel();
    if (m_entries.size() != countBefore)
        Q_EMIT countChanged();
    if (m_opened >= 0) {
        m_opened = -1;
        Q_EMIT openedChanged();
    }
}

int SupplierOutcomes::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SupplierOutcomes::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = m_entries.at(index.row());
    switch (Role(role)) {
    case NameRole:
        return entry.name;
    case ColorRole:
        return entry.color;
    case ItalicRole:
        return entry.italic;
    case OfferCountRole:
        return entry.offerCount;
    case FailedRole:
        return entry.failed;
    case WarningRole:
        return entry.failed || !entry.text.isEmpty();
    case TextRole:
        return entry.text;
    case SummaryRole:
        return entry.name + QStringLiteral(": ") +
               (entry.failed ? QStringLiteral("ошибка") : QString::number(entry.offerCount));
    }
    return {};
}

QHash<int, QByteArray> SupplierOutcomes::roleNames() const
{
    return {
        {NameRole, "name"},     {ColorRole, "color"},
        {ItalicRole, "italic"}, {OfferCountRole, "offerCount"},
        {FailedRole, "failed"}, {WarningRole, "warning"},
        {TextRole, "fullText"}, {SummaryRole, "summary"},
    };
}

QString SupplierOutcomes::textAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row).text : QString();
}

void SupplierOutcomes::open(int index)
{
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
