#pragma once

#include "search/LastSearchStore.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <optional>

class OfferResults;
class SearchField;
class SearchViewModel;

// The last search that found offers, kept for the next start: the ready screen offers
// "Последний поиск: OC90 · 15:32", and one tap shows those rows, marked as saved with their time, until a
// new search runs. Every search that finds offers replaces the saved one; one that finds none or fails
// leaves it, since that is when the saved rows are wanted. The file is read and written on a thread of
// its own (thousands of offers take tens of milliseconds), one step after the other; the object waits
// for a write under way before it goes, so the last search is never lost to a quick exit.
class SavedResults : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY savedChanged)
    Q_PROPERTY(QString offerText READ offerText NOTIFY savedChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)
    Q_PROPERTY(QString label READ label NOTIFY showingChanged)
    Q_PROPERTY(QString writeError READ writeError NOTIFY writeErrorChanged)

public:
    // The objects given must outlive this one; the saved search lives in the file at `path`.
    SavedResults(QString path, SearchViewModel* search, SearchField* field, OfferResults* results,
                 QObject* parent = nullptr);
    ~SavedResults() override;

    // Where the saved search is kept; empty when nothing is.
    [[nodiscard]] QString path() const { return m_path; }
    // Reads the saved search; a missing or damaged file leaves nothing to offer.
    Q_INVOKABLE void load();
    // The same on the thread that writes the file, so that the start of the app does not wait for it;
    // `savedChanged` tells when it is read.
    Q_INVOKABLE void loadInBackground();
    [[nodiscard]] bool available() const { return m_saved.has_value(); }
    // "Последний поиск: OC90 · 15:32" (the date too when not today); empty when nothing is saved.
    [[nodiscard]] QString offerText() const;
    // Shows the saved rows in the table, with their article in the search field.
    Q_INVOKABLE void show();
    [[nodiscard]] bool showing() const { return m_showing; }
    // "Сохранённые результаты · OC90 · 15:32" while they are shown.
    [[nodiscard]] QString label() const;
    // Why the last search's offers could not be kept; empty when they were.
    [[nodiscard]] QString writeError() const { return m_writeError; }

    // "15:32" today, "12.12.2026 15:32" another day, in the local time zone.
    [[nodiscard]] static QString timeText(const QDateTime& time, const QDateTime& now);

Q_SIGNALS:
    void savedChanged();
    void showingChanged();
    void writeErrorChanged();

private:
    void keepFinishedSearch();
    void written(SavedSearch search, std::optional<QString> failure);
    void setShowing(bool showing);

    QString m_path;
    SearchViewModel* m_search;
    OfferResults* m_results;
    SearchField* m_field;
    std::optional<SavedSearch> m_saved;
    bool m_showing = false;
    QString m_writeError;
    // Reads and writes the file, one after the other and in the order asked.
    QThreadPool m_fileWork;
};
