/*
 * Builds the main screen's objects and handles the actions that span several of them. Search,
 * filters and cart come first because the results, saved results and cart helpers are given
 * pointers to them. Cart buttons load the stored cart before changing it, and switching to the
 * settings or cart sheet reloads what that sheet shows.
 */
#include "ui/ContentView.h"

#include "search/LastSearchStore.h"
#include "search/RecentSearches.h"
#include "suppliers/SupplierPreferences.h"
#include "ui/OfferResults.h"
#include "ui/ResultFilters.h"
#include "ui/RowStyle.h"
#include "ui/SavedResults.h"
#include "ui/SearchField.h"
#include "ui/cart/CartPanelState.h"
#include "ui/cart/CartRemovalUndo.h"
#include "ui/settings/SupplierSettings.h"

ContentView::ContentView(SupplierPreferences& preferences, SupplierList suppliers, QObject* parent)
    : ContentView(preferences, std::move(suppliers), SheetDependencies{}, parent)
{}

// Members initialise in the order the header declares them, and later ones take earlier ones as
// arguments: moving m_cart below m_results there would pass an uninitialised pointer.
ContentView::ContentView(SupplierPreferences& preferences, SupplierList suppliers, SheetDependencies sheets,
                         QObject* parent)
    : QObject(parent)
    , m_search(new SearchViewModel(preferences, std::move(suppliers), this))
    , m_field(new SearchField(m_search, new RecentSearches(preferences.settings(), this), this))
    , m_filters(new ResultFilters(this))
    , m_cart(new CartStore(preferences.settings(), this))
    , m_results(new OfferResults(m_search, m_field, m_filters, m_cart, this))
    , m_savedResults(new SavedResults(LastSearchStore::pathBeside(preferences.settings()), m_search, m_field,
                                      m_results, this))
    , m_cartPanel(new CartPanelState(m_cart, std::move(sheets.freshness), this))
    , m_cartUndo(new CartRemovalUndo(m_cart, this))
{
    if (sheets.credentials)
        m_settings =
            new SupplierSettings(preferences, *sheets.credentials, std::move(sheets.credentialsSaved), this);
    // The badge stores no number of its own: cartBadge() adds up on each read, so passing the
    // signal on is enough.
    connect(m_cart, &CartStore::cartChanged, this, &ContentView::cartBadgeChanged);
}

void ContentView::ensureCartLoaded()
{
    if (m_cartLoaded)
        return;
    // Set before loading, so that a call arriving while loadCart() runs does not start a second
    // load.
    m_cartLoaded = true;
    m_cart->loadCart();
}

bool ContentView::toggleCart(const QString& id)
{
    ensureCartLoaded(); // the tap acts on the cart the user sees, so that one must be the stored one
    if (m_cart->contains(id))
        return m_cartUndo->remove(id, m_search->offers());
    return m_cart->toggleCart(id, m_search->offers());
}

int ContentView::cartBadge() const
{
    return m_cart->totalQuantity();
}

void ContentView::setPanel(AppPanel panel)
{
    // Setting the sheet that is already open neither signals nor reloads; going from Settings
    // straight to Cart does both.
    if (m_panel == panel)
        return;
    // Stored before the signal, so handlers that read panel() see the new sheet; the reloads
    // follow once directly connected handlers have run.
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

QString ContentView::supplierColor(const QString& supplier, bool dark)
{
    return RowStyle::supplierColor(supplier, dark ? Appearance::dark : Appearance::light);
}

bool ContentView::supplierItalic(const QString& supplier)
{
    return RowStyle::supplierItalic(supplier);
}
