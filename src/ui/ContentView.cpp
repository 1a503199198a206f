#include "ui/ContentView.h"

#include "suppliers/SupplierPreferences.h"
#include "suppliers/SupplierTable.h"

ContentView::ContentView(SupplierPreferences& preferences, SupplierSearchCalls suppliers, QObject* parent)
    : QObject(parent)
    , m_search(new SearchViewModel(preferences, std::move(suppliers), this))
    , m_cart(new CartStore(preferences.defaults(), this))
{
    connect(m_search, &SearchViewModel::offersChanged, this,
            [this] { receiveSearchOffers(m_search->offers()); });
}

void ContentView::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    m_cart->loadCart();
}

void ContentView::toggleCart(const QString& id)
{
    appear(); // a change made before the saved cart is read would overwrite it
    m_cart->toggleCart(id, m_search->offers());
}

const QStringList& ContentView::supplierChoices()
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

void ContentView::setAllRealOffers(QList<PartOffer> rows)
{
    // Every published result counts as new, even when it equals the last one.
    m_state.allRealOffers = std::move(rows);
    Q_EMIT allRealOffersChanged();
    invalidate();
}

void ContentView::receiveSearchOffers(const QList<SupplierOffer>& offers, const QDateTime& now,
                                      const QTimeZone& zone)
{
    QList<PartOffer> rows;
    rows.reserve(offers.size());
    for (const SupplierOffer& offer : offers)
        rows.append(PartOffer::fromSupplierOffer(offer, now, zone));
    setShowAllOffers(false);
    setAllRealOffers(std::move(rows));
}

void ContentView::receiveSearchOffers(const QList<SupplierOffer>& offers)
{
    receiveSearchOffers(offers, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

void ContentView::setSelectedSupplier(const QString& supplier)
{
    if (m_state.selectedSupplier == supplier)
        return;
    m_state.selectedSupplier = supplier;
    Q_EMIT selectedSupplierChanged();
    invalidate();
}

void ContentView::setHideHighRisk(bool hide)
{
    if (m_state.hideHighRisk == hide)
        return;
    m_state.hideHighRisk = hide;
    Q_EMIT hideHighRiskChanged();
    invalidate();
}

void ContentView::setMaxRisk(double percent)
{
    if (m_state.maxRisk == percent)
        return;
    m_state.maxRisk = percent;
    Q_EMIT maxRiskChanged();
    invalidate();
}

void ContentView::setShowAllOffers(bool showAll)
{
    if (m_state.showAllOffers == showAll)
        return;
    m_state.showAllOffers = showAll;
    Q_EMIT showAllOffersChanged();
    invalidate();
}

void ContentView::toggleSortRule(KVSortColumn column)
{
    ::toggleSortRule(m_state.kvSortRules, column);
    Q_EMIT kvSortRulesChanged();
    invalidate();
}

void ContentView::toggleSortRuleForTitle(const QString& title)
{
    if (const auto column = sortColumnForTitle(title))
        toggleSortRule(*column);
}

void ContentView::resetSortRules()
{
    if (m_state.kvSortRules.isEmpty())
        return;
    ::resetSortRules(m_state.kvSortRules);
    Q_EMIT kvSortRulesChanged();
    invalidate();
}

QString ContentView::sortHeaderTitle(const QString& title) const
{
    return ::sortHeaderTitle(title, m_state.kvSortRules);
}

const OfferDisplaySnapshot& ContentView::snapshot() const
{
    if (!m_snapshot) {
        m_snapshot = makeDisplaySnapshot(m_state);
        ++m_snapshotComputations;
    }
    return *m_snapshot;
}

bool ContentView::hasFilteredRows() const
{
    if (!m_hasFilteredRows)
        m_hasFilteredRows = anyFilteredRow(m_state);
    return *m_hasFilteredRows;
}

QString ContentView::countersText(const OfferDisplaySnapshot& snapshot)
{
    QString text = QStringLiteral("Найдено: ") + QString::number(snapshot.total) +
                   QStringLiteral(" · показано: ") + QString::number(snapshot.displayed.size());
    if (snapshot.usefulHidden >= 1)
        text += QStringLiteral(" · скрыто: ") + QString::number(snapshot.usefulHidden);
    if (snapshot.riskHidden >= 1)
        text += QStringLiteral(" · по риску: ") + QString::number(snapshot.riskHidden);
    return text;
}

void ContentView::invalidate()
{
    m_snapshot.reset();
    m_hasFilteredRows.reset();
    Q_EMIT snapshotChanged();
}
