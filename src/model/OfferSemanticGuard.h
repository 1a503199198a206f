#pragma once

#include "model/SupplierOffer.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

// Drops cross-references whose description names a different kind of part than the searched article.
// The kind is decided by majority over the descriptions of the rows whose article is the searched one;
// without a clear answer nothing is dropped, and a description naming no known kind is always kept.
// Words are recognized in Russian and English.
namespace OfferSemanticGuard {

enum class PartType { filter, pump, valve, bearing, mount, bolt, nut, leafSpring };
enum class Purpose { air, oil, fuel, cabin };

[[nodiscard]] QString text(PartType type);
[[nodiscard]] QString text(Purpose purpose);

struct Meaning {
    PartType partType = PartType::filter;
    std::optional<Purpose> purpose;

    friend bool operator==(const Meaning&, const Meaning&) = default;
};

size_t qHash(const Meaning& meaning, size_t seed = 0) noexcept;

// One brand's verdict over its exact-article rows.
struct BrandConsensus {
    QString brand;
    Meaning meaning;
    int votes = 0;      // rows whose description has the winning part type
    int recognized = 0; // rows whose description has any meaning
    int exactRows = 0;  // all exact-article rows of the brand

    friend bool operator==(const BrandConsensus&, const BrandConsensus&) = default;
};

// What the guard reads out of one offer: whether its article is the searched one (the same guard key) and
// what its description means. Reading is the costly part of the guard and needs no other offer, so a
// search reads the offers it already has on a worker while the last supplier answers.
struct OfferReading {
    bool exact = false;
    std::optional<Meaning> meaning;

    friend bool operator==(const OfferReading&, const OfferReading&) = default;
};

// The reading of every offer, in order, for the searched article.
[[nodiscard]] std::vector<OfferReading> read(const QList<SupplierOffer>& offers, QStringView article);

// The offers that survive, in input order. The article is the searched one. A list handed over with
// std::move is filtered in place.
[[nodiscard]] QList<SupplierOffer> apply(QList<SupplierOffer> offers, QStringView article);
// The same, with the offers already read for the same article: readings[i] is the reading of offers[i].
[[nodiscard]] QList<SupplierOffer> apply(QList<SupplierOffer> offers, QStringView article,
                                         const std::vector<OfferReading>& readings);

// The pieces of apply, public so that each can be checked on its own.

// Upper case, keeping only the user-perceived characters whose base is a letter or a number; unlike
// TextNormalization::articleKey a combining mark goes with its base.
[[nodiscard]] QString guardKey(QStringView article);

// The words of a description: lower case, ё as е, split at everything that is not a letter, a mark or a
// digit. Repeated words are kept; only membership matters to the guard.
[[nodiscard]] QStringList tokens(QStringView description);

[[nodiscard]] std::optional<Meaning> meaning(QStringView description);

// Every brand's verdict, best first; empty when no brand gives one.
[[nodiscard]] QList<BrandConsensus> brandVerdicts(const QList<SupplierOffer>& offers, QStringView searchKey);

// The meaning all exact rows agree on, if they do.
[[nodiscard]] std::optional<Meaning> consensus(const QList<SupplierOffer>& offers, QStringView searchKey);

} // namespace OfferSemanticGuard
