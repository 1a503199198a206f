#pragma once

#include "cart/CartFreshnessCheck.h"
#include "cart/CartStore.h"
#include "model/PartOffer.h"
#include "model/SupplierOffer.h"
#include "search/SearchViewModel.h"
#include "ui/KVSortRule.h"
#include "ui/OfferDisplaySnapshot.h"
#include "ui/SearchMood.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CartPanelState;
class CredentialStore;
class ResultRowsModel;
class SupplierSettings;
Q_MOC_INCLUDE("ui/ResultRowsModel.h")
Q_MOC_INCLUDE("ui/cart/CartPanelState.h")
Q_MOC_INCLUDE("ui/settings/SupplierSettings.h")

// What the screen's two sheets reach beyond the screen's own state. Whatever it refers to or captures must
// outlive the screen.
struct SheetDependencies {
    // What the cart's freshness check asks the suppliers; calls left empty fail their rows with a text.
    CartFreshnessCalls freshness;
    // Where the settings sheet reads and writes credentials; without one the screen has no settings.
    CredentialStore* credentials = nullptr;
    // Told after credentials of a supplier were stored.
    std::function<void(SupplierKind)> credentialsSaved;
};

// The main screen's state: the search it owns and shows, the rows of the last search, the supplier and
// risk filters, the sort priorities and the choice between useful and all offers, the search field, the
// open panel and every text the screen shows. The app's window and the command line both drive the screen
// through this object; the window only draws what it reads here and forwards taps. The display snapshot is
// computed when first read after one of its inputs changed and kept until the next change, so drawing
// costs nothing.
class ContentView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searchFieldFocused READ searchFieldFocused WRITE setSearchFieldFocused NOTIFY
                   searchFieldFocusedChanged)
    Q_PROPERTY(bool canSearch READ canSearch NOTIFY canSearchChanged)
    Q_PROPERTY(bool hasSearched READ hasSearched NOTIFY hasSearchedChanged)
    Q_PROPERTY(AppPanel panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(bool supplierMenuPresented READ supplierMenuPresented WRITE setSupplierMenuPresented NOTIFY
                   supplierMenuPresentedChanged)
    Q_PROPERTY(QStringList suppliers READ supplierChoices CONSTANT)
    Q_PROPERTY(int searchMoodIndex READ searchMoodIndex NOTIFY searchMoodIndexChanged)
    Q_PROPERTY(QString searchMoodPhrase READ searchMoodPhrase NOTIFY searchMoodIndexChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY presentationChanged)
    Q_PROPERTY(bool countersVisible READ countersVisible NOTIFY presentationChanged)
    Q_PROPERTY(QStringList countersParts READ countersParts NOTIFY presentationChanged)
    Q_PROPERTY(QString allOffersButtonText READ allOffersButtonText NOTIFY showAllOffersChanged)
    Q_PROPERTY(
        QString allOffersButtonAccessibleName READ allOffersButtonAccessibleName NOTIFY showAllOffersChanged)
    Q_PROPERTY(ContentCase contentCase READ contentCase NOTIFY presentationChanged)
    Q_PROPERTY(QString emptyStateTitle READ emptyStateTitle NOTIFY presentationChanged)
    Q_PROPERTY(QString emptyStateSymbol READ emptyStateSymbol NOTIFY presentationChanged)
    Q_PROPERTY(QString emptyStateDescription READ emptyStateDescription NOTIFY presentationChanged)
    Q_PROPERTY(int cartBadge READ cartBadge NOTIFY cartBadgeChanged)
    Q_PROPERTY(QStringList portraitTitles READ portraitTitles CONSTANT)
    Q_PROPERTY(QStringList portraitHeader READ portraitHeader NOTIFY kvSortRulesChanged)
    Q_PROPERTY(QStringList wideTitles READ wideTitles CONSTANT)
    Q_PROPERTY(QStringList wideHeader READ wideHeader NOTIFY kvSortRulesChanged)
    Q_PROPERTY(QString riskSortTitle READ riskSortTitle NOTIFY kvSortRulesChanged)
    Q_PROPERTY(
        double riskSliderPosition READ riskSliderPosition WRITE setRiskSliderPosition NOTIFY maxRiskChanged)
    Q_PROPERTY(QString riskThresholdText READ riskThresholdText NOTIFY maxRiskChanged)
    Q_PROPERTY(ResultRowsModel* rows READ rows CONSTANT)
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
    Q_PROPERTY(CartPanelState* cartPanel READ cartPanel CONSTANT)
    Q_PROPERTY(SupplierSettings* settings READ settings CONSTANT)

public:
    // The sheet open over the screen.
    enum class AppPanel { None, Feedback, Settings, Cart };
    Q_ENUM(AppPanel)

    // What the area under the controls shows, the first that applies: the waiting phrase while a search
    // runs with no rows yet, the search's error when it left no rows, the table while any row passes
    // the filters, else an empty state that tells whether nothing was found or nothing was searched.
    enum class ContentCase { Progress, SearchFailed, Table, NoOffers, ReadyToSearch };
    Q_ENUM(ContentCase)

    // The preferences (and the settings store under them, which also keeps the cart) must outlive the
    // screen.
    ContentView(SupplierPreferences& preferences, SupplierSearchCalls suppliers, QObject* parent = nullptr);
    ContentView(SupplierPreferences& preferences, SupplierSearchCalls suppliers, SheetDependencies sheets,
                QObject* parent = nullptr);

    // The screen's search, owned for the screen's whole life. Every result it publishes becomes the rows.
    [[nodiscard]] SearchViewModel* search() const { return m_search; }
    [[nodiscard]] CartStore* cart() const { return m_cart; }
    // The cart sheet's entries and check button.
    [[nodiscard]] CartPanelState* cartPanel() const { return m_cartPanel; }
    // The settings sheet's state; null when the screen was given no credential store.
    [[nodiscard]] SupplierSettings* settings() const { return m_settings; }

    // Loads the saved cart, once, before anything can change it: when the screen is shown, or at the first
    // tap on a cart button, whichever comes first.
    Q_INVOKABLE void ensureCartLoaded();
    // The cart button of a row: adds the offer of the current results with this id, or removes it.
    // False when the change could not be stored; the cart says why.
    Q_INVOKABLE bool toggleCart(const QString& id);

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
    // Whether the snapshot of the current inputs has been computed already.
    [[nodiscard]] bool snapshotReady() const { return m_snapshot.has_value(); }
    [[nodiscard]] int total() const { return snapshot().total; }
    [[nodiscard]] int displayedCount() const { return int(snapshot().displayed.size()); }
    [[nodiscard]] int usefulHidden() const { return snapshot().usefulHidden; }
    [[nodiscard]] int riskHidden() const { return snapshot().riskHidden; }
    // Whether any row passes the supplier and risk filters: the table is shown, else an empty state.
    [[nodiscard]] bool hasFilteredRows() const;

    // "Найдено: 12 · показано: 7 · скрыто: 4 · по риску: 1"; the hidden counts only when not zero.
    [[nodiscard]] QString countersText() const { return countersText(snapshot()); }
    [[nodiscard]] static QString countersText(const OfferDisplaySnapshot& snapshot);
    [[nodiscard]] static QStringList countersParts(const OfferDisplaySnapshot& snapshot);

    // The search field, its "Найти" button and the keyboard's search key.
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString& query);
    [[nodiscard]] bool searchFieldFocused() const { return m_searchFieldFocused; }
    void setSearchFieldFocused(bool focused);
    // "Найти" is off while searching and for a query of white space; the keyboard's key is never off.
    [[nodiscard]] bool canSearch() const;
    [[nodiscard]] bool hasSearched() const { return m_hasSearched; }
    // Starts a search for the query as typed; the search model trims it and refuses an empty one, but
    // the screen still counts it as searched and clears its rows.
    Q_INVOKABLE void runSearch();

    [[nodiscard]] AppPanel panel() const { return m_panel; }
    void setPanel(AppPanel panel);
    Q_INVOKABLE void closePanel() { setPanel(AppPanel::None); }
    [[nodiscard]] bool supplierMenuPresented() const { return m_supplierMenuPresented; }
    void setSupplierMenuPresented(bool presented);
    // An entry of the supplier menu: filters by it and closes the menu.
    Q_INVOKABLE void chooseSupplier(const QString& supplier);

    [[nodiscard]] SearchMood* searchMood() const { return m_mood; }
    [[nodiscard]] int searchMoodIndex() const { return m_mood->index(); }
    [[nodiscard]] QString searchMoodPhrase() const { return m_mood->phrase(); }

    // The status line: the waiting phrase while searching, else the duration, if any, and what the last
    // search said.
    [[nodiscard]] QString statusText() const;
    // Shown once a search has rows and has ended.
    [[nodiscard]] bool countersVisible() const;
    // The counters line's items: "Найдено: 12 · показано: 7", then "· скрыто: 4" and "· по риску: 1"
    // when they hide anything.
    [[nodiscard]] QStringList countersParts() const;
    Q_INVOKABLE void toggleShowAllOffers() { setShowAllOffers(!showAllOffers()); }
    [[nodiscard]] QString allOffersButtonText() const;
    [[nodiscard]] QString allOffersButtonAccessibleName() const;

    [[nodiscard]] ContentCase contentCase() const;
    // The texts and symbol name of the empty-state view; empty while the case has none.
    [[nodiscard]] QString emptyStateTitle() const;
    [[nodiscard]] QString emptyStateSymbol() const;
    [[nodiscard]] QString emptyStateDescription() const;

    // The cart badge: the quantities of the cart's items added up; 0 hides it. It follows every change of
    // the cart at once, also those made in the cart sheet.
    [[nodiscard]] int cartBadge() const { return m_cart->totalQuantity(); }

    // Ids of the rows whose details are open; a new result closes them all.
    [[nodiscard]] const QSet<QString>& expanded() const { return m_expanded; }
    [[nodiscard]] Q_INVOKABLE bool isExpanded(const QString& id) const { return m_expanded.contains(id); }
    Q_INVOKABLE void toggleExpanded(const QString& id);

    // Header titles of the two table forms as tapped, and as shown with their sort priorities.
    [[nodiscard]] static QStringList portraitTitles();
    [[nodiscard]] QStringList portraitHeader() const;
    [[nodiscard]] static QStringList wideTitles();
    [[nodiscard]] QStringList wideHeader() const;
    [[nodiscard]] QString riskSortTitle() const { return sortHeaderTitle(QStringLiteral("Риск")); }
    Q_INVOKABLE void toggleRiskSortRule() { toggleSortRule(KVSortColumn::risk); }

    Q_INVOKABLE void toggleHideHighRisk() { setHideHighRisk(!hideHighRisk()); }
    // The slider runs the other way from the threshold: its right end is the strictest, 0 %.
    [[nodiscard]] double riskSliderPosition() const { return 100.0 - maxRisk(); }
    void setRiskSliderPosition(double position) { setMaxRisk(100.0 - position); }
    // "≤ 1%": the threshold without its fraction.
    [[nodiscard]] QString riskThresholdText() const;

    // The rows of the snapshot as the table draws them.
    [[nodiscard]] ResultRowsModel* rows() const { return m_rows; }

    // How a supplier's name is drawn wherever it appears: its colour ("#rrggbb") and whether in italics.
    [[nodiscard]] Q_INVOKABLE static QString supplierColor(const QString& supplier);
    [[nodiscard]] Q_INVOKABLE static bool supplierItalic(const QString& supplier);

    // Landscape when wider than high; the table then has all its columns.
    [[nodiscard]] Q_INVOKABLE static bool isLandscape(double width, double height) { return width > height; }
    [[nodiscard]] Q_INVOKABLE static double tableWidth(double screenWidth, double screenHeight);

    // How often the snapshot was computed, to show that reading it is free.
    [[nodiscard]] int snapshotComputations() const { return m_snapshotComputations; }

Q_SIGNALS:
    void queryChanged();
    void searchFieldFocusedChanged();
    void canSearchChanged();
    void hasSearchedChanged();
    void panelChanged();
    void supplierMenuPresentedChanged();
    void searchMoodIndexChanged();
    // One of the inputs of the status line, the counters line or the content area changed.
    void presentationChanged();
    void cartBadgeChanged();
    // The id's details opened or closed; an empty id means every row's closed.
    void expandedChanged(const QString& id);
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
    void clearExpanded();
    void setHasSearched(bool searched);

    SearchViewModel* m_search;
    CartStore* m_cart;
    CartPanelState* m_cartPanel;
    SupplierSettings* m_settings = nullptr;
    ResultRowsModel* m_rows;
    SearchMood* m_mood;
    bool m_cartLoaded = false;
    QString m_query;
    bool m_searchFieldFocused = false;
    bool m_hasSearched = false;
    AppPanel m_panel = AppPanel::None;
    bool m_supplierMenuPresented = false;
    QSet<QString> m_expanded;
    ResultsState m_state;
    mutable std::optional<OfferDisplaySnapshot> m_snapshot;
    mutable std::optional<bool> m_hasFilteredRows;
    mutable int m_snapshotComputations = 0;
};
