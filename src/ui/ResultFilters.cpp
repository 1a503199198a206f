/*
 * Holds the user's choices for the result list and packs them into a ResultsState on request. A
 * setter that finds a new value stores it, emits the signal of its own property and, if the choice
 * affects rows or their order, then emits changed, which tells listeners to ask applyTo() again.
 * Sort rules are edited by free functions, and the header titles are derived from the same rule
 * list.
 */
#include "ui/ResultFilters.h"

#include "model/SupplierTable.h"
#include "ui/ResultsTable.h"

#include <cmath>

ResultFilters::ResultFilters(QObject* parent)
    : QObject(parent)
{}

const QStringList& ResultFilters::supplierChoices()
{
    // "All" first, then the suppliers from the last one a search asks to the first.
    static const QStringList choices = [] {
        QStringList names{allSuppliersChoice};
        const auto& suppliers = SupplierTable::all();
        for (auto supplier = suppliers.crbegin(); supplier != suppliers.crend(); ++supplier)
            names.append(supplier->displayName);
        return names;
    }();
    return choices;
}

void ResultFilters::setSelectedSupplier(const QString& supplier)
{
    // Setting the same value again emits nothing, so listeners of changed don't recompute for it.
    if (m_selectedSupplier == supplier)
        return;
    m_selectedSupplier = supplier;
    Q_EMIT selectedSupplierChanged();
    Q_EMIT changed();
}

void ResultFilters::setSupplierMenuPresented(bool presented)
{
    if (m_supplierMenuPresented == presented)
        return;
    m_supplierMenuPresented = presented;
    // No changed here: the menu's state is not part of what applyTo() passes on.
    Q_EMIT supplierMenuPresentedChanged();
}

void ResultFilters::chooseSupplier(const QString& supplier)
{
    // Choosing the supplier already selected changes no filter and just closes the menu.
    setSelectedSupplier(supplier);
    setSupplierMenuPresented(false);
}

void ResultFilters::setHideHighRisk(bool hide)
{
    if (m_hideHighRisk == hide)
        return;
    m_hideHighRisk = hide;
    Q_EMIT hideHighRiskChanged();
    Q_EMIT changed();
}

void ResultFilters::setMaxRisk(double percent)
{
    if (m_maxRisk == percent)
        return;
    m_maxRisk = percent;
    Q_EMIT maxRiskChanged();
    Q_EMIT changed();
}

QString ResultFilters::riskThresholdText() const
{
    // Only the text drops the fraction: at 2.9 it reads "≤ 2%", while applyTo() still passes 2.9.
    return QStringLiteral("≤ ") + QString::number(qint64(std::trunc(maxRisk()))) + u'%';
}

void ResultFilters::setShowAllOffers(bool showAll)
{
    if (m_showAllOffers == showAll)
        return;
    m_showAllOffers = showAll;
    Q_EMIT showAllOffersChanged();
    Q_EMIT changed();
}

QString ResultFilters::allOffersButtonText() const
{
    // The label names what a tap leads to, not the current state.
    return showAllOffers() ? QStringLiteral("Лучшие") : QStringLiteral("Все предложения");
}

QString ResultFilters::allOffersButtonAccessibleName() const
{
    return showAllOffers() ? QStringLiteral("Показать лучшие предложения")
                           : QStringLiteral("Показать все предложения");
}

void ResultFilters::toggleSortRule(KVSortColumn column)
{
    ::toggleSortRule(m_sortRules, column);
    Q_EMIT sortRulesChanged();
    Q_EMIT changed();
}

void ResultFilters::toggleSortRuleForTitle(const QString& title)
{
    // A title without a sort column gives an empty result, and then no signal is emitted.
    if (const auto column = sortColumnForTitle(title))
        toggleSortRule(*column);
}

void ResultFilters::resetSortRules()
{
    if (m_sortRules.isEmpty())
        return;
    ::resetSortRules(m_sortRules);
    Q_EMIT sortRulesChanged();
    Q_EMIT changed();
}

QString ResultFilters::sortHeaderTitle(const QString& title) const
{
    // The leading :: is needed, as the member of the same name hides the free function.
    return ::sortHeaderTitle(title, m_sortRules);
}

QStringList ResultFilters::portraitTitles()
{
    return {QStringLiteral("Производитель"), QStringLiteral("Артикул"), QStringLiteral("Цена"),
            QStringLiteral("Срок")};
}

QStringList ResultFilters::portraitHeader() const
{
    QStringList header;
    // Keeps the order of portraitTitles(), so the same index gives the shown title and the plain
    // one to tap.
    for (const QString& title : portraitTitles())
        header.append(sortHeaderTitle(title));
    return header;
}

QStringList ResultFilters::wideTitles()
{
    return ResultsTable::wideTitles();
}

QStringList ResultFilters::wideHeader() const
{
    QStringList header;
    for (const QString& title : wideTitles())
        header.append(sortHeaderTitle(title));
    return header;
}

ResultsState ResultFilters::applyTo(QList<PartOffer> offers) const
{
    // The values are matched by position to the fields of ResultsState. Swapping the two bools
    // would still compile and mix up the risk filter with the show-all choice.
    return ResultsState{std::move(offers), m_selectedSupplier, m_sortRules,
                        m_hideHighRisk,    m_maxRisk,          m_showAllOffers};
}
