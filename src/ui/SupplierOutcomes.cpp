#include "ui/SupplierOutcomes.h"

#include "model/SupplierTable.h"
#include "search/SearchViewModel.h"
#include "ui/RowStyle.h"

#include <QVariantMap>

SupplierOutcomes::SupplierOutcomes(SearchViewModel* search, QObject* parent)
    : QObject(parent)
    , m_search(search)
{
    connect(m_search, &SearchViewModel::supplierOutcomesChanged, this, &SupplierOutcomes::rebuild);
}

void SupplierOutcomes::rebuild()
{
    m_entries.clear();
    for (const SupplierOutcome& outcome : m_search->supplierOutcomes()) {
        const QString name = SupplierTable::entry(outcome.supplier).displayName;
        // The failing layer's own words go under the Russian text, never in its place.
        const QString text = outcome.detail.isEmpty() || outcome.problem.isEmpty()
                                 ? outcome.problem
                                 : outcome.problem + u'\n' + outcome.detail;
        m_entries.append(QVariantMap{
            {QStringLiteral("name"), name},
            {QStringLiteral("color"), RowStyle::supplierColor(name)},
            {QStringLiteral("italic"), RowStyle::supplierItalic(name)},
            {QStringLiteral("offerCount"), int(outcome.offerCount)},
            {QStringLiteral("failed"), outcome.failed},
            {QStringLiteral("warning"), outcome.failed || !outcome.problem.isEmpty()},
            {QStringLiteral("text"), text},
            {QStringLiteral("summary"),
             name + QStringLiteral(": ") +
                 (outcome.failed ? QStringLiteral("ошибка") : QString::number(outcome.offerCount))},
        });
    }
    Q_EMIT entriesChanged();
    if (m_opened >= 0) {
        m_opened = -1;
        Q_EMIT openedChanged();
    }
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
    return m_opened < 0 ? QString() : m_entries.at(m_opened).toMap().value(QStringLiteral("name")).toString();
}

QString SupplierOutcomes::openedText() const
{
    return m_opened < 0 ? QString() : m_entries.at(m_opened).toMap().value(QStringLiteral("text")).toString();
}
