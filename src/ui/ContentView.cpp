#include "ui/ContentView.h"

#include "model/SupplierTable.h"
#include "suppliers/SupplierPreferences.h"
#include "ui/ResultRowsModel.h"
#include "ui/ResultsTable.h"
#include "ui/RowStyle.h"
#include "ui/cart/CartPanelState.h"
#include "ui/settings/SupplierSettings.h"

#include <algorithm>
#include <cmath>

ContentView::ContentView(SupplierPreferences& preferences, SupplierSearchCalls suppliers, QObject* parent)
    : ContentView(preferences, std::move(suppliers), SheetDependencies{}, parent)
{}

ContentView::ContentView(SupplierPreferences& preferences, SupplierSearchCalls suppliers,
                         SheetDependencies sheets, QObject* parent)
    : QObject(parent)
    , m_search(new SearchViewModel(preferences, std::move(suppliers), this))
    , m_cart(new CartStore(preferences.settings(), this))
    , m_cartPanel(new CartPanelState(m_cart, std::move(sheets.freshness), this))
    , m_rows(new ResultRowsModel(this))
    , m_mood(new SearchMood(this))
{
    if (sheets.credentials)
        m_settings =
            new SupplierSettings(preferences, *sheets.credentials, std::move(sheets.credentialsSaved), this);
    connect(m_search, &SearchViewModel::offersChanged, this,
            [this] { receiveSearchOffers(m_search->offers()); });
    connect(m_search, &SearchViewModel::isLoadingChanged, this, [this] {
        m_mood->restart(m_search->isLoading());
        Q_EMIT canSearchChanged();
        Q_EMIT presentationChanged();
    });
    for (const auto signal : {&SearchViewModel::errorMessageChanged, &SearchViewModel::statusMessageChanged,
                              &SearchViewModel::searchDurationDisplayChanged})
        connect(m_search, signal, this, &ContentView::presentationChanged);
    connect(m_mood, &SearchMood::indexChanged, this, [this] {
        Q_EMIT searchMoodIndexChanged();
        Q_EMIT presentationChanged();
    });
    connect(m_cart, &CartStore::cartChanged, this, &ContentView::cartBadgeChanged);
}

void ContentView::ensureCartLoaded()
{
    if (m_cartLoaded)
        return;
    m_cartLoaded = true;
    m_cart->loadCart();
}

bool ContentView::toggleCart(const QString& id)
{
    ensureCartLoaded(); // the tap acts on the cart the user sees, so that one must be the stored one
    return m_cart->toggleCart(id, m_search->offers());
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
    clearExpanded();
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
    return countersParts(snapshot).join(u' ');
}

QStringList ContentView::countersParts(const OfferDisplaySnapshot& snapshot)
{
    QStringList parts{QStringLiteral("Найдено: ") + QString::number(snapshot.total) +
                      QStringLiteral(" · показано: ") + QString::number(snapshot.displayed.size())};
    if (snapshot.usefulHidden >= 1)
        parts.append(QStringLiteral("· скрыто: ") + QString::number(snapshot.usefulHidden));
    if (snapshot.riskHidden >= 1)
        parts.append(QStringLiteral("· по риску: ") + QString::number(snapshot.riskHidden));
    return parts;
}

void ContentView::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    Q_EMIT canSearchChanged();
}

void ContentView::setSearchFieldFocused(bool focused)
{
    if (m_searchFieldFocused == focused)
        return;
    m_searchFieldFocused = focused;
    Q_EMIT searchFieldFocusedChanged();
}

bool ContentView::canSearch() const
{
    return !m_search->isBusy() && !m_query.trimmed().isEmpty();
}

void ContentView::runSearch()
{
    setSearchFieldFocused(false);
    // An accepted search counts as running before its isLoading turns true: a second tap in between
    // must leave its rows and article alone, as a tap during the search does.
    if (m_search->isBusy())
        return;
    setHasSearched(true);
    clearExpanded();
    setShowAllOffers(false);
    setAllRealOffers({});
    m_search->setArticle(m_query);
    if (m_search->search())
        Q_EMIT canSearchChanged();
}

void ContentView::setHasSearched(bool searched)
{
    if (m_hasSearched == searched)
        return;
    m_hasSearched = searched;
    Q_EMIT hasSearchedChanged();
    Q_EMIT presentationChanged();
}

void ContentView::setPanel(AppPanel panel)
{
    if (m_panel == panel)
        return;
    m_panel = panel;
    Q_EMIT panelChanged();
    // The statuses, switches and cart are read afresh every time their sheet opens: the CLI may have
    // changed the store.
    if (panel == AppPanel::Settings && m_settings) {
        m_settings->preferences()->reload();
        m_settings->requestStatusRefresh();
    }
    if (panel == AppPanel::Cart)
        m_cart->reloadCart();
}

void ContentView::setSupplierMenuPresented(bool presented)
{
    if (m_supplierMenuPresented == presented)
        return;
    m_supplierMenuPresented = presented;
    Q_EMIT supplierMenuPresentedChanged();
}

void ContentView::chooseSupplier(const QString& supplier)
{
    setSelectedSupplier(supplier);
    setSupplierMenuPresented(false);
}

QString ContentView::statusText() const
{
    if (m_search->isLoading())
        return m_mood->phrase();
    QString text;
    if (const auto& duration = m_search->searchDurationDisplay())
        text = *duration + QStringLiteral(" · ");
    if (const auto& status = m_search->statusMessage())
        return text + *status;
    return text + (m_hasSearched ? QStringLiteral("Поиск завершён")
                                 : QStringLiteral("Реальный поиск · AutoEuro / Autopiter / Автолига"));
}

bool ContentView::countersVisible() const
{
    return m_hasSearched && !m_search->isLoading() && !m_state.allRealOffers.isEmpty();
}

QStringList ContentView::countersParts() const
{
    return countersParts(snapshot());
}

QString ContentView::allOffersButtonText() const
{
    return showAllOffers() ? QStringLiteral("Лучшие") : QStringLiteral("Все предложения");
}

QString ContentView::allOffersButtonAccessibleName() const
{
    return showAllOffers() ? QStringLiteral("Показать лучшие предложения")
                           : QStringLiteral("Показать все предложения");
}

ContentView::ContentCase ContentView::contentCase() const
{
    const bool noRows = m_state.allRealOffers.isEmpty();
    if (m_search->isLoading() && noRows)
        return ContentCase::Progress;
    if (m_search->errorMessage() && noRows)
        return ContentCase::SearchFailed;
    if (hasFilteredRows())
        return ContentCase::Table;
    return m_hasSearched ? ContentCase::NoOffers : ContentCase::ReadyToSearch;
}

QString ContentView::emptyStateTitle() const
{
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

QString ContentView::emptyStateSymbol() const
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

QString ContentView::emptyStateDescription() const
{
    switch (contentCase()) {
    case ContentCase::SearchFailed:
        return m_search->errorMessage().value_or(QString());
    case ContentCase::NoOffers:
        return m_search->statusMessage().value_or(QStringLiteral("Измените поставщиков или фильтр риска."));
    case ContentCase::ReadyToSearch:
        return QStringLiteral("Введите учётные данные поставщиков в настройках, чтобы начать поиск.");
    case ContentCase::Progress:
    case ContentCase::Table:
        break;
    }
    return {};
}

void ContentView::toggleExpanded(const QString& id)
{
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    Q_EMIT expandedChanged(id);
}

void ContentView::clearExpanded()
{
    if (m_expanded.isEmpty())
        return;
    m_expanded.clear();
    Q_EMIT expandedChanged(QString());
}

QStringList ContentView::portraitTitles()
{
    return {QStringLiteral("Производитель"), QStringLiteral("Артикул"), QStringLiteral("Цена"),
            QStringLiteral("Срок")};
}

QStringList ContentView::portraitHeader() const
{
    QStringList header;
    for (const QString& title : portraitTitles())
        header.append(sortHeaderTitle(title));
    return header;
}

QStringList ContentView::wideTitles()
{
    return ResultsTable::wideTitles();
}

QStringList ContentView::wideHeader() const
{
    QStringList header;
    for (const QString& title : wideTitles())
        header.append(sortHeaderTitle(title));
    return header;
}

QString ContentView::riskThresholdText() const
{
    return QStringLiteral("≤ ") + QString::number(qint64(std::trunc(maxRisk()))) + u'%';
}

QString ContentView::supplierColor(const QString& supplier)
{
    return RowStyle::supplierColor(supplier);
}

bool ContentView::supplierItalic(const QString& supplier)
{
    return RowStyle::supplierItalic(supplier);
}

double ContentView::tableWidth(double screenWidth, double screenHeight)
{
    return isLandscape(screenWidth, screenHeight) ? std::max(screenWidth - 24, 650.0)
                                                  : std::max(screenWidth - 24, 300.0);
}

void ContentView::invalidate()
{
    m_snapshot.reset();
    m_hasFilteredRows.reset();
    Q_EMIT snapshotChanged();
    Q_EMIT presentationChanged();
}
