#pragma once

#include "model/SupplierOffer.h"
#include "search/SearchPipeline.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class SupplierPreferences;

// The search the main screen shows: runs the switched-on suppliers for one article, merges, filters and
// publishes their offers with a status or error text, and leaves a timing record in the performance log.
// Results are published as they come: each time a supplier answers while others are still asked, the offers
// so far with the outcomes so far, and the final result when the search ends. One search is shown at a
// time: a new one, or cancel(), ends the wait for the running one, whose answers are then dropped.
class SearchViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString article READ article WRITE setArticle NOTIFY articleChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QString statusMessage READ statusMessageText NOTIFY statusMessageChanged)
    Q_PROPERTY(
        QString searchDurationDisplay READ searchDurationDisplayText NOTIFY searchDurationDisplayChanged)
    Q_PROPERTY(int offerCount READ offerCount NOTIFY offersChanged)

public:
    using Suppliers = SupplierList;

    SearchViewModel(SupplierPreferences& preferences, Suppliers suppliers, QObject* parent = nullptr);

    [[nodiscard]] QString article() const { return m_article; }
    void setArticle(const QString& article);
    [[nodiscard]] const QList<SupplierOffer>& offers() const { return m_offers; }
    [[nodiscard]] int offerCount() const { return int(m_offers.size()); }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const std::optional<QString>& statusMessage() const { return m_statusMessage; }
    [[nodiscard]] const std::optional<QString>& searchDurationDisplay() const
    {
        return m_searchDurationDisplay;
    }
    // How each switched-on supplier's run in the last search ended, those still asked pending; empty
    // before the first search and while a search runs until its first supplier answered.
    [[nodiscard]] const QList<SupplierOutcome>& supplierOutcomes() const { return m_supplierOutcomes; }

    // Whether the offers published last add to the ones before them in the same search (a later supplier
    // answered), rather than starting a new result.
    [[nodiscard]] bool offersExtendEarlier() const { return m_offersExtendEarlier; }
    // The published offers as table rows, when the search made them ahead (on a worker); empty otherwise.
    [[nodiscard]] const std::optional<QList<PartOffer>>& offerRows() const { return m_offerRows; }

    // One published result of the running or last search, before its final one.
    struct ProgressRecord {
        double seconds = 0;       // since the search began
        qsizetype offerCount = 0; // offers published
        QStringList answered;     // display names of the suppliers that had answered, in table order
    };
    [[nodiscard]] const QList<ProgressRecord>& progressRecords() const { return m_progressRecords; }

    // Whole seconds since the running search began: how long a pending supplier has been asked.
    [[nodiscard]] int secondsAsked() const;

    // Starts a search for the current article and returns at once; the search goes on in the event
    // loop, and its outcome is published here unless this object has gone by then, or another search or
    // cancel() came first. A search still running is given up first. False, and nothing changes, for an
    // empty article. False too for an article that cannot be sent (TextNormalization::articleRefusal): no
    // supplier is asked, the last result is cleared and the reason becomes the error text.
    Q_INVOKABLE bool search();

    // Stops waiting for the running search: nothing of it is published, the status says it was cancelled
    // and searchCancelled() follows. Nothing happens when no search runs. The suppliers' requests already
    // sent run to their end in the background.
    Q_INVOKABLE void cancel();

    // Stops waiting for one supplier of the running search: it counts as "run name: не дождались ответа"
    // and the search ends with the others. False when it was not being asked.
    bool stopWaitingFor(SupplierKind kind);

    // Opens the connections of the switched-on suppliers ahead of a search: the user is about to type one.
    void preconnect();

    // From the moment search() accepts an article until its outcome is published; isLoading turns true
    // only once the search reaches the event loop, a moment later.
    [[nodiscard]] bool isBusy() const { return m_searchActive; }

    // "Поиск: 2,4 с" — one decimal, decimal comma, negative shown as 0.
    [[nodiscard]] static QString durationDisplay(double seconds);

Q_SIGNALS:
    void articleChanged();
    void offersChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void statusMessageChanged();
    void searchDurationDisplayChanged();
    void supplierOutcomesChanged();
    // Emitted after the last field of a search is published.
    void searchFinished();
    // Emitted each second while a supplier of the running search is pending, for the time it is shown with.
    void waitingTick();
    // Emitted once a search has been given up (cancel()), its texts set; searchFinished() does not follow.
    void searchCancelled();

private:
    void begin(const QString& article, quint64 generation);
    // Ends the running search's claim on this object: whatever it still delivers is dropped.
    void forgetRunningSearch();
    void publish(SearchOutcome outcome);
    void publishProgress(SearchProgress progress);
    void updateProgressStatus();

    void setOffers(QList<SupplierOffer> offers, std::optional<QList<PartOffer>> rows = std::nullopt);
    void setIsLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);
    void setStatusMessage(std::optional<QString> message);
    void setSearchDurationDisplay(std::optional<QString> display);
    void setSupplierOutcomes(QList<SupplierOutcome> outcomes);

    [[nodiscard]] QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    [[nodiscard]] QString statusMessageText() const { return m_statusMessage.value_or(QString()); }
    [[nodiscard]] QString searchDurationDisplayText() const
    {
        return m_searchDurationDisplay.value_or(QString());
    }

    SupplierPreferences& m_preferences;
    // Set from the moment a search is accepted until it ends, so that a second request made before the
    // first has reached the event loop is refused too.
    bool m_searchActive = false;
    // Counts the searches started or given up; a search publishes only while its number is the latest.
    quint64 m_generation = 0;
    Suppliers m_suppliers;
    // The running search's answers, to stop waiting for one of them.
    std::shared_ptr<SupplierAnswers> m_answers;
    QElapsedTimer m_searchClock;
    QTimer m_waitingTicker;
    bool m_offersExtendEarlier = false;
    std::optional<QList<PartOffer>> m_offerRows;
    QList<ProgressRecord> m_progressRecords;
    qsizetype m_progressOfferCount = 0;

    QString m_article;
    QList<SupplierOffer> m_offers;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_statusMessage;
    std::optional<QString> m_searchDurationDisplay;
    QList<SupplierOutcome> m_supplierOutcomes;
};
