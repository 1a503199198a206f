/*
 * Gives the application's C++ state classes their names in QML, with one empty gadget struct for
 * each class. The structs hold no data and serve only to carry the macros that the QML type
 * registration reads. Once registered, a class can be used in QML as a property type and its enums
 * can be reached, while creating one as an element fails with the text given to QML_UNCREATABLE.
 * Each class's header is included because registration needs the complete type.
 */
#pragma once

#include "cart/CartStore.h"
#include "search/RecentSearches.h"
#include "search/SearchViewModel.h"
#include "suppliers/SupplierPreferences.h"
#include "ui/ContentView.h"
#include "ui/OfferResults.h"
#include "ui/ResultFilters.h"
#include "ui/ResultRowsModel.h"
#include "ui/SavedResults.h"
#include "ui/SearchField.h"
#include "ui/SupplierOutcomes.h"
#include "ui/cart/CartItemsModel.h"
#include "ui/cart/CartPanelState.h"
#include "ui/cart/CartRemovalUndo.h"
#include "ui/settings/SupplierSettings.h"

#include <QtQml/qqml.h>

// The screen's state types as QML knows them. They live in the core, which does not link QML, so they
// are registered here as foreign types. None is created from QML: the application makes the screen and
// hands it to the window.

struct ContentViewForeign {
    // Q_GADGET gives the plain struct a meta-object to carry the QML macros' class information;
    // without it the class would not be registered.
    Q_GADGET
    QML_FOREIGN(ContentView)
    QML_NAMED_ELEMENT(ContentView)
    QML_UNCREATABLE("The screen is created by the application and given to the window.")
};

struct SearchFieldForeign {
    Q_GADGET
    QML_FOREIGN(SearchField)
    QML_NAMED_ELEMENT(SearchField)
    QML_UNCREATABLE("Owned by the screen.")
};

struct ResultFiltersForeign {
    Q_GADGET
    QML_FOREIGN(ResultFilters)
    QML_NAMED_ELEMENT(ResultFilters)
    QML_UNCREATABLE("Owned by the screen.")
};

struct OfferResultsForeign {
    Q_GADGET
    QML_FOREIGN(OfferResults)
    QML_NAMED_ELEMENT(OfferResults)
    QML_UNCREATABLE("Owned by the screen.")
};

struct SupplierOutcomesForeign {
    Q_GADGET
    QML_FOREIGN(SupplierOutcomes)
    QML_NAMED_ELEMENT(SupplierOutcomes)
    QML_UNCREATABLE("Owned by the screen.")
};

struct RecentSearchesForeign {
    Q_GADGET
    QML_FOREIGN(RecentSearches)
    QML_NAMED_ELEMENT(RecentSearches)
    QML_UNCREATABLE("Owned by the screen.")
};

struct SavedResultsForeign {
    Q_GADGET
    QML_FOREIGN(SavedResults)
    QML_NAMED_ELEMENT(SavedResults)
    QML_UNCREATABLE("Owned by the screen.")
};

struct SearchViewModelForeign {
    Q_GADGET
    QML_FOREIGN(SearchViewModel)
    QML_NAMED_ELEMENT(SearchViewModel)
    QML_UNCREATABLE("Owned by the screen.")
};

// The constructor needs a QSettings reference, so QML could not build a cart by itself. Properties
// and Q_INVOKABLE methods such as setCartQuantity work on the instance QML is handed.
struct CartStoreForeign {
    Q_GADGET
    QML_FOREIGN(CartStore)
    QML_NAMED_ELEMENT(CartStore)
    QML_UNCREATABLE("Owned by the screen.")
};

struct ResultRowsModelForeign {
    Q_GADGET
    QML_FOREIGN(ResultRowsModel)
    QML_NAMED_ELEMENT(ResultRowsModel)
    QML_UNCREATABLE("Owned by the screen.")
};

struct CartPanelStateForeign {
    Q_GADGET
    QML_FOREIGN(CartPanelState)
    QML_NAMED_ELEMENT(CartPanelState)
    QML_UNCREATABLE("Owned by the screen.")
};

// QML can read the offer and call undo or dismiss, but remove is not Q_INVOKABLE, so a removal has
// to start in C++.
struct CartRemovalUndoForeign {
    Q_GADGET
    QML_FOREIGN(CartRemovalUndo)
    QML_NAMED_ELEMENT(CartRemovalUndo)
    QML_UNCREATABLE("Owned by the screen.")
};

// Needed for the items property of CartPanelState, which returns this type, and for enum values
// such as CartItemsModel.VerdictTone.Current.
struct CartItemsModelForeign {
    Q_GADGET
    QML_FOREIGN(CartItemsModel)
    QML_NAMED_ELEMENT(CartItemsModel)
    QML_UNCREATABLE("Owned by the screen.")
};

struct SupplierSettingsForeign {
    Q_GADGET
    QML_FOREIGN(SupplierSettings)
    QML_NAMED_ELEMENT(SupplierSettings)
    QML_UNCREATABLE("Owned by the screen.")
};

struct SupplierPreferencesForeign {
    Q_GADGET
    QML_FOREIGN(SupplierPreferences)
    QML_NAMED_ELEMENT(SupplierPreferences)
    QML_UNCREATABLE("One per process, made by the application.")
};
