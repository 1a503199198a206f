/*
 * Holds the rows of the last search and answers what the screen should show for them. Search
 * signals feed rows in, either as a fresh result that resets the opened rows and the show-all
 * choice or as an extension that keeps both, and each path ends in setAllRealOffers. That call and
 * filter changes go through invalidate, which drops two lazily filled caches and signals. The
 * getters refill them on the next read, so code that changes the rows must end in invalidate or
 * readers keep the old answer.
 */
#include "ui/OfferResults.h"

#include "model/FreedOffThread.h"
#include "search/SearchViewModel.h"
#include "ui/ResultFilters.h"
#include "ui/ResultRowsModel.h"
#include "ui/SearchField.h"

// The rows model gets this object before m_offers, m_expanded and the caches are constructed, as
// they are declared after m_rows; its constructor must not read them.
OfferResults::OfferResults(SearchViewModel* search, SearchField* field, ResultFilters* filters,
                           CartStore* cart, QObject* parent)
    : QObject(parent)
    , m_search(search)
    , m_field(field)
    , m_filters(filters)
    , m_rows(new ResultRowsModel(this, cart))
{
    // Ready-made rows are taken as they are; otherwise the offers are converted here with the
    // current time and system zone.
    connect(m_search, &SearchViewModel::offersChanged, this, [this] {
        if (m_search->offersExtendEarlier() && m_search->offerRows())
            setAllRealOffers(*m_search->offerRows());
        else if (m_search->offersExtendEarlier())
            extendWithSearchOffers(m_search->offers(), QDateTime::currentDateTime(),
                                   QTimeZone::systemTimeZone());
        else if (m_search->offerRows())
            receiveSearchRows(*m_search->offerRows());
        else
            receiveSearchOffers(m_search->offers());
    });
    // These change only the content area and its texts, not the rows or filters, so the cached
    // snapshot is kept.
    for (const auto signal : {&SearchViewModel::isLoadingChanged, &SearchViewModel::errorMessageChanged,
                              &SearchViewModel::statusMessageChanged})
        connect(m_search, signal, this, &OfferResults::presentationChanged);
    connect(m_field, &SearchField::hasSearchedChanged, this, &OfferResults::presentationChanged);
    connect(m_field, &SearchField::searchStarting, this, &OfferResults::clearForNewSearch);
    connect(m_filters, &ResultFilters::changed, this, &OfferResults::invalidate);
}

void OfferResults::setAllRealOffers(QList<PartOffer> rows)
{
    // Every published result counts as new, even when it equals the last one.
    freeOffThread(std::exchange(m_offers, std::move(rows)));
    Q_EMIT offersChanged();
    invalidate();
}

void OfferResults::receiveSearchOffers(const QList<SupplierOffer>& offers, const QDateTime& now,
                                       const QTimeZone& zone)
{
    receiveSearchRows(PartOffer::fromSupplierOffers(offers, now, zone));
}

void OfferResults::receiveSearchRows(QList<PartOffer> rows)
{
    clearExpanded();
    // If this makes the filters emit changed, invalidate runs for the old rows first and again for
    // the new ones below; a snapshot is computed in between only if a slot reads it.
    m_filters->setShowAllOffers(false);
    setAllRealOffers(std::move(rows));
}

void OfferResults::extendWithSearchOffers(const QList<SupplierOffer>& offers, const QDateTime& now,
                                          const QTimeZone& zone)
{
    setAllRealOffers(PartOffer::fromSupplierOffers(offers, now, zone));
}

void OfferResults::receiveSearchOffers(const QList<SupplierOffer>& offers)
{
    receiveSearchOffers(offers, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

void OfferResults::clearForNewSearch()
{
    clearExpanded();
    m_filters->setShowAllOffers(false);
    setAllRealOffers({});
}

const OfferDisplaySnapshot& OfferResults::snapshot() const
{
    // The reference returned points into the cache and dies at the next invalidate, so callers
    // must not keep it across a change of rows or filters.
    if (!m_snapshot) {
        m_snapshot = makeDisplaySnapshot(m_filters->applyTo(m_offers));
        ++m_snapshotComputations;
    }
    return *m_snapshot;
}

bool OfferResults::hasFilteredRows() const
{
    // Cached apart from the snapshot, so choosing the content case doesn't build one. A stored
    // false counts as an answer too; only an empty optional triggers the scan.
    if (!m_hasFilteredRows)
        m_hasFilteredRows = anyFilteredRow(m_filters->applyTo(m_offers));
    return *m_hasFilteredRows;
}

QString OfferResults::countersText(const OfferDisplaySnapshot& snapshot)
{
    return countersParts(snapshot).join(u' ');
}

QStringList OfferResults::countersParts(const OfferDisplaySnapshot& snapshot)
{
    // In a snapshot from makeDisplaySnapshot the numbers add up: 12 found = 7 shown + 4 not useful
    // + 1 over the risk limit.
    QStringList parts{QStringLiteral("Найдено: ") + QString::number(snapshot.total) +
                      QStringLiteral(" · показано: ") + QString::number(snapshot.displayed.size())};
    if (snapshot.usefulHidden >= 1)
        parts.append(QStringLiteral("· скрыто: ") + QString::number(snapshot.usefulHidden));
    if (snapshot.riskHidden >= 1)
        parts.append(QStringLiteral("· по риску: ") + QString::number(snapshot.riskHidden));
    return parts;
}

bool OfferResults::countersVisible() const
{
    // Tests the unfiltered rows, so the counters stay visible when the filters hide everything.
    return m_field->hasSearched() && !m_offers.isEmpty();
}

OfferResults::ContentCase OfferResults::contentCase() const
{
    const bool noRows = m_offers.isEmpty();
    // Loading and errors count only without rows: if a search fails after 5 rows arrived and 2
    // pass the filters, the table stays.
    if (m_search->isLoading() && noRows)
        return ContentCase::Progress;
    if (m_search->errorMessage() && noRows)
        return ContentCase::SearchFailed;
    if (hasFilteredRows())
        return ContentCase::Table;
    // NoOffers also covers rows that exist but are all filtered out.
    return m_field->hasSearched() ? ContentCase::NoOffers : ContentCase::ReadyToSearch;
}

QString OfferResults::emptyStateTitle() const
{
    // Every case is named and there is no default, so compilers that check enum switches can
    // report a case added later.
    switch (contentCase()) {
    case ContentCase::SearchFailed:
        return QStringLiteral("Поиск не выполнен");
    case ContentCase::NoOffers:
        return QStringLiteral("Предложения не найдены");
    case ContentCase::ReadyToSearch:
        return QStringLiteral("Готово к поиску");
    case ContentCase::Progress:
    case ContentCase::Table:
        break;
    }
    return {};
}

QString OfferResults::emptyStateSymbol() const
{
    switch (contentCase()) {
    case ContentCase::SearchFailed:
        return QStringLiteral("exclamationmark.triangle");
    case ContentCase::NoOffers:
        return QStringLiteral("line.3.horizontal.decrease.circle");
    case ContentCase::ReadyToSearch:
        return QStringLiteral("magnifyingglass");
    case ContentCase::Progress:
    case ContentCase::Table:
        break;
    }
    return {};
}

QString OfferResults::emptyStateDescription() const
{
    switch (contentCase()) {
    case ContentCase::SearchFailed:
        return m_search->errorMessage().value_or(QString());
    case ContentCase::NoOffers:
        // The search's own status message wins; the fallback suits rows hidden by the filters.
        return m_search->statusMessage().value_or(QStringLiteral("Измените поставщиков или фильтр риска."));
    case ContentCase::ReadyToSearch:
        return QStringLiteral("Введите учётные данные поставщиков в настройках, чтобы начать поиск.");
    case ContentCase::Progress:
    case ContentCase::Table:
        break;
    }
    return {};
}

void OfferResults::toggleExpanded(const QString& id)
{
    // remove tells whether the id was there, so a failed removal means the row was closed and is
    // now opened.
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    Q_EMIT expandedChanged(id);
}

void OfferResults::clearExpanded()
{
    if (m_expanded.isEmpty())
        return;
    // Cleared before the signal, so slots already see every row closed.
    m_expanded.clear();
    Q_EMIT expandedChanged(QString());
}

void OfferResults::invalidate()
{
    // Both caches go before either signal, since a slot may read at once and would otherwise get
    // the old result.
    m_snapshot.reset();
    m_hasFilteredRows.reset();
    Q_EMIT snapshotChanged();
    Q_EMIT presentationChanged();
}
