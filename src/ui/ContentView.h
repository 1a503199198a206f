#pragma once

#include "cart/CartFreshnessCheck.h"
#include "cart/CartStore.h"
#include "search/SearchViewModel.h"

#include <QObject>
#include <QString>
#include <functional>

class CartPanelState;
class CartRemovalUndo;
class CredentialStore;
class OfferResults;
class ResultFilters;
class SavedResults;
class SearchField;
class SupplierSettings;
Q_MOC_INCLUDE("ui/OfferResults.h")
Q_MOC_INCLUDE("ui/ResultFilters.h")
Q_MOC_INCLUDE("ui/SavedResults.h")
Q_MOC_INCLUDE("ui/SearchField.h")
Q_MOC_INCLUDE("ui/cart/CartPanelState.h")
Q_MOC_INCLUDE("ui/cart/CartRemovalUndo.h")
Q_MOC_INCLUDE("ui/settings/SupplierSettings.h")

// What the screen's two sheets reach beyond the screen's own state. Whatever it refers to or captures must
// outlive the screen.
struct SheetDependencies {
    // What the cart's freshness check asks the suppliers; calls left empty fail their rows with a text.
    CartCheckSuppliers freshness;
    // Where the settings sheet reads and writes credentials; without one the screen has no settings.
    CredentialStore* credentials = nullptr;
    // Told after credentials of a supplier were stored.
    std::function<void(SupplierKind)> credentialsSaved;
};

// The main screen: the search it owns, and the small objects the window binds to — the search field and
// status line, the filters and sort, the results, the cart with its sheet, the settings sheet — and which
// sheet is open. The app's window and the command line both drive the screen through these objects; the
// window only draws what it reads there and forwards taps.
class ContentView : public QObject {
    Q_OBJECT
    Q_PROPERTY(SearchViewModel* search READ search CONSTANT)
    Q_PROPERTY(SearchField* field READ field CONSTANT)
    Q_PROPERTY(ResultFilters* filters READ filters CONSTANT)
    Q_PROPERTY(OfferResults* results READ results CONSTANT)
    Q_PROPERTY(SavedResults* savedResults READ savedResults CONSTANT)
    Q_PROPERTY(CartStore* cart READ cart CONSTANT)
    Q_PROPERTY(CartPanelState* cartPanel READ cartPanel CONSTANT)
    Q_PROPERTY(CartRemovalUndo* cartUndo READ cartUndo CONSTANT)
    Q_PROPERTY(int cartBadge READ cartBadge NOTIFY cartBadgeChanged)
    Q_PROPERTY(SupplierSettings* settings READ settings CONSTANT)
    Q_PROPERTY(AppPanel panel READ panel WRITE setPanel NOTIFY panelChanged)

public:
    // The sheet open over the screen.
    enum class AppPanel { None, Feedback, Settings, Cart, SupplierOutcome };
    Q_ENUM(AppPanel)

    // The preferences (and the settings store under them, which also keeps the cart) must outlive the
    // screen.
    ContentView(SupplierPreferences& preferences, SupplierList suppliers, QObject* parent = nullptr);
    ContentView(SupplierPreferences& preferences, SupplierList suppliers, SheetDependencies sheets,
                QObject* parent = nullptr);

    // The screen's search, owned for the screen's whole life. Every result it publishes becomes the rows.
    [[nodiscard]] SearchViewModel* search() const { return m_search; }
    [[nodiscard]] SearchField* field() const { return m_field; }
    [[nodiscard]] ResultFilters* filters() const { return m_filters; }
    [[nodiscard]] OfferResults* results() const { return m_results; }
    // The last search's offers kept for the next start.
    [[nodiscard]] SavedResults* savedResults() const { return m_savedResults; }
    [[nodiscard]] CartStore* cart() const { return m_cart; }
    // The cart sheet's entries and check button.
    [[nodiscard]] CartPanelState* cartPanel() const { return m_cartPanel; }
    // The snackbar that takes the last removal back, whichever cart button made it.
    [[nodiscard]] CartRemovalUndo* cartUndo() const { return m_cartUndo; }
    // The settings sheet's state; null when the screen was given no credential store.
    [[nodiscard]] SupplierSettings* settings() const { return m_settings; }

    // Loads the saved cart, once, before anything can change it: when the screen is shown, or at the first
    // tap on a cart button, whichever comes first.
    Q_INVOKABLE void ensureCartLoaded();
    // The cart button of a row: adds the offer of the current results with this id, or removes it and
    // offers the removal back for a moment. False when the change could not be stored; the cart says why.
    Q_INVOKABLE bool toggleCart(const QString& id);
    // The cart badge: the quantities of the cart's items added up; 0 hides it. It follows every change of
    // the cart at once, also those made in the cart sheet.
    [[nodiscard]] int cartBadge() const;

    [[nodiscard]] AppPanel panel() const { return m_panel; }
    void setPanel(AppPanel panel);
    Q_INVOKABLE void closePanel() { setPanel(AppPanel::None); }

    // How a supplier's name is drawn wherever it appears: its colour ("#rrggbb") in the light or the dark
    // appearance, and whether in italics.
    [[nodiscard]] Q_INVOKABLE static QString supplierColor(const QString& supplier, bool dark);
    [[nodiscard]] Q_INVOKABLE static bool supplierItalic(const QString& supplier);

Q_SIGNALS:
    void panelChanged();
    void cartBadgeChanged();

private:
    SearchViewModel* m_search;
    SearchField* m_field;
    ResultFilters* m_filters;
    CartStore* m_cart;
    OfferResults* m_results;
    SavedResults* m_savedResults;
    CartPanelState* m_cartPanel;
    CartRemovalUndo* m_cartUndo;
    SupplierSettings* m_settings = nullptr;
    bool m_cartLoaded = false;
    AppPanel m_panel = AppPanel::None;
};
