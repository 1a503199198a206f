#pragma once

#include "model/PartOffer.h"
#include "model/SupplierOffer.h"
#include "search/SearchViewModel.h"
#include "ui/KVSortRule.h"
#include "ui/OfferDisplaySnapshot.h"
#include "ui/cart/CartStore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The main screen's state: the search it owns and shows, the rows of the last search, the supplier and
// risk filters, the sort priorities and the choice between useful and all offers. The app's window and
// the command line both drive the screen through this object. The display snapshot is computed when first
// read after one of these changed and kept until the next change, so drawing costs nothing.
class ContentView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selectedSupplier READ selectedSupplier WRITE setSelectedSupplier NOTIFY
                   selectedSupplierChanged)
    Q_PROPERTY(bool hideHighRisk READ hideHighRisk WRITE setHideHighRisk NOTIFY hideHighRiskChanged)
    Q_PROPERTY(double maxRisk READ maxRisk WRITE setMaxRisk NOTIFY maxRiskChanged)
    Q_PROPERTY(bool showAllOffers READ showAllOffers WRITE setShowAllOffers NOTIFY showAllOffersChanged)
    Q_PROPERTY(int offerCount READ offerCount NOTIFY allRealOffersChanged)
    Q_PROPERTY(bool hasSortRules READ hasSortRules NOTIFY kvSortRulesChanged)
    Q_PROPERTY(int total READ total NOTIFY snapshotChanged)
    Q_PROPERTY(int displayedCount READ displayedCount NOTIFY snapshotChanged)
    Q_PROPERTY(int usefulHidden READ usefulHidden NOTIFY snapshotChanged)
    Q_PROPERTY(int riskHidden READ riskHidden NOTIFY snapshotChanged)
    Q_PROPERTY(QString countersText READ countersText NOTIFY snapshotChanged)
    Q_PROPERTY(bool hasFilteredRows READ hasFilteredRows NOTIFY snapshotChanged)
    Q_PROPERTY(SearchViewModel* search READ search CONSTANT)
    Q_PROPERTY(CartStore* cart READ cart CONSTANT)

public:
    // The preferences (and the settings store under them, which also keeps the cart) must outlive the
    // screen.
    ContentView(SupplierPreferences& preferences, SupplierSearchCalls suppliers, QObject* parent = nullptr);

    // The screen's search, owned for the screen's whole life. Every result it publishes becomes the rows.
    [[nodiscard]] SearchViewModel* search() const { return m_search; }
    [[nodiscard]] CartStore* cart() const { return m_cart; }

    // The screen is shown: the saved cart is loaded, once, before anything can change it.
    Q_INVOKABLE void appear();
    // The cart button of a row: adds the offer of the current results with this id, or removes it.
    Q_INVOKABLE void toggleCart(const QString& id);

    // Choices of the supplier filter, in menu order.
    [[nodiscard]] static const QStringList& supplierChoices();

    [[nodiscard]] const QList<PartOffer>& allRealOffers() const { return m_state.allRealOffers; }
    void setAllRealOffers(QList<PartOffer> rows);
    // A result published by the search: its offers become the rows, and the useful rows are shown again.
    void receiveSearchOffers(const QList<SupplierOffer>& offers, const QDateTime& now, const QTimeZone& zone);
    void receiveSearchOffers(const QList<SupplierOffer>& offers);
    [[nodiscard]] int offerCount() const { return int(m_state.allRealOffers.size()); }

    [[nodiscard]] QString selectedSupplier() const { return m_state.selectedSupplier; }
    void setSelectedSupplier(const QString& supplier);
    [[nodiscard]] bool hideHighRisk() const { return m_state.hideHighRisk; }
    void setHideHighRisk(bool hide);
    [[nodiscard]] double maxRisk() const { return m_state.maxRisk; }
    void setMaxRisk(double percent);
    [[nodiscard]] bool showAllOffers() const { return m_state.showAllOffers; }
    void setShowAllOffers(bool showAll);

    [[nodiscard]] const QList<KVSortRule>& kvSortRules() const { return m_state.kvSortRules; }
    [[nodiscard]] bool hasSortRules() const { return !m_state.kvSortRules.isEmpty(); }
    void toggleSortRule(KVSortColumn column);
    // A tap on a header title; titles of columns that do not sort change nothing.
    Q_INVOKABLE void toggleSortRuleForTitle(const QString& title);
    Q_INVOKABLE void resetSortRules();
    [[nodiscard]] Q_INVOKABLE QString sortHeaderTitle(const QString& title) const;

    [[nodiscard]] const OfferDisplaySnapshot& snapshot() const;
    [[nodiscard]] int total() const { return snapshot().total; }
    [[nodiscard]] int displayedCount() const { return int(snapshot().displayed.size()); }
    [[nodiscard]] int usefulHidden() const { return snapshot().usefulHidden; }
    [[nodiscard]] int riskHidden() const { return snapshot().riskHidden; }
    // Whether any row passes the supplier and risk filters: the table is shown, else an empty state.
    [[nodiscard]] bool hasFilteredRows() const;

    // "Найдено: 12 · показано: 7 · скрыто: 4 · по риску: 1"; the hidden counts only when not zero.
    [[nodiscard]] QString countersText() const { return countersText(snapshot()); }
    [[nodiscard]] static QString countersText(const OfferDisplaySnapshot& snapshot);

    // How often the snapshot was computed, to show that reading it is free.
    [[nodiscard]] int snapshotComputations() const { return m_snapshotComputations; }

Q_SIGNALS:
    void allRealOffersChanged();
    void selectedSupplierChanged();
    void hideHighRiskChanged();
    void maxRiskChanged();
    void showAllOffersChanged();
    void kvSortRulesChanged();
    // Emitted when an input of the snapshot changed; the next read computes it afresh.
    void snapshotChanged();

private:
    void invalidate();

    SearchViewModel* m_search;
    CartStore* m_cart;
    bool m_appeared = false;
    ResultsState m_state;
    mutable std::optional<OfferDisplaySnapshot> m_snapshot;
    mutable std::optional<bool> m_hasFilteredRows;
    mutable int m_snapshotComputations = 0;
};
