#include "ui/SearchField.h"

#include "model/SupplierTable.h"
#include "model/TextNormalization.h"
#include "search/RecentSearches.h"
#include "search/SearchViewModel.h"
#include "ui/SearchMood.h"
#include "ui/SupplierOutcomes.h"

SearchField::SearchField(SearchViewModel* search, RecentSearches* recent, QObject* parent)
    : QObject(parent)
    , m_search(search)
    , m_recent(recent)
    , m_mood(new SearchMood(this))
    , m_outcomes(new SupplierOutcomes(search, this))
{
    connect(m_search, &SearchViewModel::isLoadingChanged, this, [this] {
        m_mood->restart(m_search->isLoading());
        Q_EMIT canSearchChanged();
        Q_EMIT statusTextChanged();
    });
    for (const auto signal :
         {&SearchViewModel::statusMessageChanged, &SearchViewModel::searchDurationDisplayChanged,
          &SearchViewModel::offersChanged})
        connect(m_search, signal, this, &SearchField::statusTextChanged);
    connect(m_mood, &SearchMood::indexChanged, this, [this] {
        Q_EMIT moodChanged();
        Q_EMIT statusTextChanged();
    });
}

void SearchField::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    Q_EMIT canSearchChanged();
}

void SearchField::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    // The recent searches are offered on focus (the CLI may have searched since), and the suppliers'
    // connections are opened while the user types.
    if (focused) {
        m_recent->reload();
        m_search->preconnect();
    }
    Q_EMIT focusedChanged();
}

bool SearchField::canSearch() const
{
    return !m_query.trimmed().isEmpty();
}

bool SearchField::offersCancel() const
{
    return m_search->isBusy() &&
           TextNormalization::trimmedUpper(TextNormalization::withoutFormatCharacters(m_query)) ==
               m_search->article();
}

void SearchField::cancelSearch()
{
    m_search->cancel();
    Q_EMIT canSearchChanged();
}

void SearchField::runSearch()
{
    setFocused(false);
    // The keyboard's key on an emptied field leaves a running search and its rows alone.
    if (m_search->isBusy() && !canSearch())
        return;
    // What is searched for is what the field shows: invisible format characters go from both.
    if (const QString cleaned = TextNormalization::withoutFormatCharacters(m_query); cleaned != m_query)
        setQuery(cleaned);
    setHasSearched(true);
    Q_EMIT searchStarting();
    m_search->setArticle(m_query);
    if (m_search->search()) {
        m_recent->record(m_search->article());
        Q_EMIT canSearchChanged();
    }
}

void SearchField::searchAgain(const QString& article)
{
    // Set first, because runSearch takes its article from the query.
    setQuery(article);
    runSearch();
}

void SearchField::setHasSearched(bool searched)
{
    if (m_hasSearched == searched)
        return;
    m_hasSearched = searched;
    Q_EMIT hasSearchedChanged();
    Q_EMIT statusTextChanged();
}

int SearchField::moodIndex() const
{
    return m_mood->index();
}

QString SearchField::moodPhrase() const
{
    return m_mood->phrase();
}

QString SearchField::statusText() const
{
    // The waiting phrases stay until the first rows come; then the status says who is still answering.
    if (m_search->isLoading() && (m_search->offers().isEmpty() || !m_search->statusMessage()))
        return m_mood->phrase();
    QString text;
    if (const auto& duration = m_search->searchDurationDisplay())
        text = *duration + QStringLiteral(" · ");
    if (const auto& status = m_search->statusMessage())
        return text + *status;
    if (m_hasSearched)
        return text + QStringLiteral("Поиск завершён");
    QStringList names;
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        names.append(supplier.displayName);
    return text + QStringLiteral("Реальный поиск · ") + names.join(QStringLiteral(" / "));
}
