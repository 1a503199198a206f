#pragma once

#include <QObject>
#include <QString>

class RecentSearches;
class SearchMood;
class SearchViewModel;
class SupplierOutcomes;
Q_MOC_INCLUDE("search/RecentSearches.h")
Q_MOC_INCLUDE("ui/SupplierOutcomes.h")

// The search field, its "Найти" button, the keyboard's search key, the recent searches offered under the
// empty field, and the status line with each supplier's outcome under them. It starts the screen's
// search; the rows of the previous search are cleared by whoever listens to searchStarting.
class SearchField : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
    Q_PROPERTY(bool canSearch READ canSearch NOTIFY canSearchChanged)
    Q_PROPERTY(bool offersCancel READ offersCancel NOTIFY canSearchChanged)
    Q_PROPERTY(bool hasSearched READ hasSearched NOTIFY hasSearchedChanged)
    Q_PROPERTY(int moodIndex READ moodIndex NOTIFY moodChanged)
    Q_PROPERTY(QString moodPhrase READ moodPhrase NOTIFY moodChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(SupplierOutcomes* outcomes READ outcomes CONSTANT)
    Q_PROPERTY(RecentSearches* recent READ recent CONSTANT)

public:
    // The search and the recent searches must outlive the field; every search it starts is recorded there.
    SearchField(SearchViewModel* search, RecentSearches* recent, QObject* parent = nullptr);

    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString& query);
    [[nodiscard]] bool focused() const { return m_focused; }
    void setFocused(bool focused);
    // "Найти" is off for a query of white space; the keyboard's key is never off. While a search runs, a
    // new one (the button or the keyboard's key) takes its place.
    [[nodiscard]] bool canSearch() const;
    // While a search runs and the field still shows its article, the button is "Отменить".
    [[nodiscard]] bool offersCancel() const;
    // The button's "Отменить": the running search is given up; the field keeps its text.
    Q_INVOKABLE void cancelSearch();
    [[nodiscard]] bool hasSearched() const { return m_hasSearched; }
    // Starts a search for the query as typed; the search model trims it and refuses an empty one, but
    // the screen still counts it as searched and clears its rows.
    Q_INVOKABLE void runSearch();

    [[nodiscard]] SearchMood* mood() const { return m_mood; }
    [[nodiscard]] int moodIndex() const;
    [[nodiscard]] QString moodPhrase() const;

    // The status line: the waiting phrase while searching, else the duration, if any, and what the last
    // search said.
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] SupplierOutcomes* outcomes() const { return m_outcomes; }
    [[nodiscard]] RecentSearches* recent() const { return m_recent; }
    // A recent article tapped: searched again.
    Q_INVOKABLE void searchAgain(const QString& article);

Q_SIGNALS:
    void queryChanged();
    void focusedChanged();
    void canSearchChanged();
    void hasSearchedChanged();
    void moodChanged();
    void statusTextChanged();
    // A search was accepted and is about to be sent: the previous rows go now.
    void searchStarting();

private:
    void setHasSearched(bool searched);

    SearchViewModel* m_search;
    RecentSearches* m_recent;
    SearchMood* m_mood;
    SupplierOutcomes* m_outcomes;
    QString m_query;
    bool m_focused = false;
    bool m_hasSearched = false;
};
