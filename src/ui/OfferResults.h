#pragma once

#include "model/PartOffer.h"
#include "model/SupplierOffer.h"
#include "ui/OfferDisplaySnapshot.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

class CartStore;
class ResultFilters;
class ResultRowsModel;
class SearchField;
class SearchViewModel;
Q_MOC_INCLUDE("ui/ResultRowsModel.h")

// The rows of the last search as the screen shows them: the display snapshot under the filters, the
// table's rows, the counters line, the rows whose details are open, and what the content area shows when
// there is no table. The snapshot is computed when first read after one of its inputs changed and kept
// until the next change, so drawing costs nothing.
class OfferResults : public QObject {
    Q_OBJECT
    Q_PROPERTY(ResultRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(int offerCount READ offerCount NOTIFY offersChanged)
    Q_PROPERTY(int total READ total NOTIFY snapshotChanged)
    Q_PROPERTY(int displayedCount READ displayedCount NOTIFY snapshotChanged)
    Q_PROPERTY(int usefulHidden READ usefulHidden NOTIFY snapshotChanged)
    Q_PROPERTY(int riskHidden READ riskHidden NOTIFY snapshotChanged)
    Q_PROPERTY(bool hasFilteredRows READ hasFilteredRows NOTIFY snapshotChanged)
    Q_PROPERTY(QString countersText READ countersText NOTIFY snapshotChanged)
    Q_PROPERTY(QStringList countersParts READ countersParts NOTIFY snapshotChanged)
    Q_PROPERTY(bool countersVisible READ countersVisible NOTIFY presentationChanged)
    Q_PROPERTY(ContentCase contentCase READ contentCase NOTIFY presentationChanged)
    Q_PROPERTY(QString emptyStateTitle READ emptyStateTitle NOTIFY presentationChanged)
    Q_PROPERTY(QString emptyStateSymbol READ emptyStateSymbol NOTIFY presentationChanged)
    Q_PROPERTY(QString emptyStateDescription READ emptyStateDescription NOTIFY presentationChanged)

public:
    // What the area under the controls shows, the first that applies: the waiting phrase while a search
    // runs with no rows yet, the search's error when it left no rows, the table while any row passes
    // the filters, else an empty state that tells whether nothing was found or nothing was searched.
    enum class ContentCase { Progress, SearchFailed, Table, NoOffers, ReadyToSearch };
    Q_ENUM(ContentCase)

    // Every object given must outlive the results.
    OfferResults(SearchViewModel* search, SearchField* field, ResultFilters* filters, CartStore* cart,
                 QObject* parent = nullptr);

    [[nodiscard]] const QList<PartOffer>& allRealOffers() const { return m_offers; }
    void setAllRealOffers(QList<PartOffer> rows);
    // A result published by the search: its offers become the rows, and the useful rows are shown again.
    void receiveSearchOffers(const QList<SupplierOffer>& offers, const QDateTime& now, const QTimeZone& zone);
    void receiveSearchOffers(const QList<SupplierOffer>& offers);
    // The same with the offers' rows made already.
    void receiveSearchRows(QList<PartOffer> rows);
    // A later result of the same search, with more suppliers' offers: its offers become the rows, and
    // the rows opened and the choice to show every offer stay as the user left them.
    void extendWithSearchOffers(const QList<SupplierOffer>& offers, const QDateTime& now,
                                const QTimeZone& zone);
    // A new search starts: its rows replace these, which go now; the useful rows will be shown.
    void clearForNewSearch();
    [[nodiscard]] int offerCount() const { return int(m_offers.size()); }

    [[nodiscard]] const OfferDisplaySnapshot& snapshot() const;
    // Whether the snapshot of the current inputs has been computed already.
    [[nodiscard]] bool snapshotReady() const { return m_snapshot.has_value(); }
    // How often the snapshot was computed, to show that reading it is free.
    [[nodiscard]] int snapshotComputations() const { return m_snapshotComputations; }
    [[nodiscard]] int total() const { return snapshot().total; }
    [[nodiscard]] int displayedCount() const { return int(snapshot().displayed.size()); }
    [[nodiscard]] int usefulHidden() const { return snapshot().usefulHidden; }
    [[nodiscard]] int riskHidden() const { return snapshot().riskHidden; }
    // Whether any row passes the supplier and risk filters: the table is shown, else an empty state.
    [[nodiscard]] bool hasFilteredRows() const;

    // "Найдено: 12 · показано: 7 · скрыто: 4 · по риску: 1"; the hidden counts only when not zero.
    [[nodiscard]] QString countersText() const { return countersText(snapshot()); }
    [[nodiscard]] static QString countersText(const OfferDisplaySnapshot& snapshot);
    // The counters line's items: "Найдено: 12 · показано: 7", then "· скрыто: 4" and "· по риску: 1"
    // when they hide anything.
    [[nodiscard]] QStringList countersParts() const { return countersParts(snapshot()); }
    [[nodiscard]] static QStringList countersParts(const OfferDisplaySnapshot& snapshot);
    // Shown once a search has rows, from its first supplier's on: the table below does not move when the
    // search ends.
    [[nodiscard]] bool countersVisible() const;

    [[nodiscard]] ContentCase contentCase() const;
    // The texts and symbol name of the empty-state view; empty while the case has none.
    [[nodiscard]] QString emptyStateTitle() const;
    [[nodiscard]] QString emptyStateSymbol() const;
    [[nodiscard]] QString emptyStateDescription() const;

    // Ids of the rows whose details are open; a new result closes them all, a later one of the same
    // search keeps them.
    [[nodiscard]] const QSet<QString>& expanded() const { return m_expanded; }
    [[nodiscard]] Q_INVOKABLE bool isExpanded(const QString& id) const { return m_expanded.contains(id); }
    Q_INVOKABLE void toggleExpanded(const QString& id);

    // The rows of the snapshot as the table draws them.
    [[nodiscard]] ResultRowsModel* rows() const { return m_rows; }

Q_SIGNALS:
    void offersChanged();
    // Emitted when an input of the snapshot changed; the next read computes it afresh.
    void snapshotChanged();
    // One of the inputs of the counters line or the content area changed.
    void presentationChanged();
    // The id's details opened or closed; an empty id means every row's closed.
    void expandedChanged(const QString& id);

private:
    void invalidate();
    void clearExpanded();

    SearchViewModel* m_search;
    SearchField* m_field;
    ResultFilters* m_filters;
    ResultRowsModel* m_rows;
    QList<PartOffer> m_offers;
    QSet<QString> m_expanded;
    mutable std::optional<OfferDisplaySnapshot> m_snapshot;
    mutable std::optional<bool> m_hasFilteredRows;
    mutable int m_snapshotComputations = 0;
};
