#pragma once

#include "model/SupplierOffer.h"

#include <QList>
#include <QString>
#include <variant>

// The outcome of one supplier's run in a search: its offers, or "run name: description".
struct SupplierSearchSuccess {
    QList<SupplierOffer> offers;
    // "run name: what is missing" when the supplier answered only in part; empty otherwise.
    QString shortfall;
};

struct SupplierSearchFailure {
    QString text;
};

using SupplierSearchResult = std::variant<SupplierSearchSuccess, SupplierSearchFailure>;
