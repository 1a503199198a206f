#pragma once

#include "model/SupplierOffer.h"

#include <QList>
#include <QString>
#include <variant>

// The outcome of one supplier's run in a search: its offers, or "run name: description". The detail
// beside either text is the failing layer's own words (Qt's, a reader's), for the supplier's full error
// only: the status and error lines carry the texts alone.
struct SupplierSearchSuccess {
    QList<SupplierOffer> offers;
    // "run name: what is missing" when the supplier answered only in part; empty otherwise.
    QString shortfall;
    QString shortfallDetail;
};

struct SupplierSearchFailure {
    QString text;
    QString detail;
};

using SupplierSearchResult = std::variant<SupplierSearchSuccess, SupplierSearchFailure>;
