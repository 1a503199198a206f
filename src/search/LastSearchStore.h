#pragma once

#include "model/SupplierOffer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class QSettings;

// The offers of the last search that found any, with its article and time, kept in a file of their own
// beside the settings store so that they can be shown again without a connection. The file is the
// owner's alone and replaced as a whole; a damaged one is set aside with a log line, never an error.
struct SavedSearch {
    QString article;
    QDateTime time; // when the search ended
    QList<SupplierOffer> offers;
};

namespace LastSearchStore {

// A search with more offers keeps its first ones, in result order.
constexpr qsizetype maximumOffers = 2000;

// "KorvalaIOS.lastSearch.v1.json" beside the settings file; empty for a store that is not a file, which
// keeps nothing.
[[nodiscard]] QString pathBeside(const QSettings& store);

// Nothing when saved; otherwise why not.
[[nodiscard]] std::optional<QString> save(const QString& path, const SavedSearch& search);

// Nothing when there is no file, or when it cannot be read as a saved search (logged).
[[nodiscard]] std::optional<SavedSearch> load(const QString& path);

} // namespace LastSearchStore
