#pragma once

#include "model/SupplierOffer.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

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

// What the guard reads out of the texts of offers, worked out ahead: the meaning of each description and
// the guard key of each article. Reading the texts is the costly part of the guard and needs no other
// offer, so a search has it done on a worker while it still waits for a supplier; apply then looks the
// texts up. A text it has not seen is read when asked for. Reading from several threads at once is safe;
// learning is not.
class Lexicon {
public:
    void learn(const QList<SupplierOffer>& offers);

    [[nodiscard]] std::optional<Meaning> meaningOf(const QString& description) const;
    [[nodiscard]] QString keyOf(const QString& article) const;

private:
    QHash<QString, std::optional<Meaning>> m_meanings;
    QHash<QString, QString> m_keys;
};

// The offers that survive, in input order. The article is the searched one. A list handed over with
// std::move is filtered in place.
[[nodiscard]] QList<SupplierOffer> apply(QList<SupplierOffer> offers, QStringView article);
// The same, with the texts the lexicon has already read looked up instead of read again.
[[nodiscard]] QList<SupplierOffer> apply(QList<SupplierOffer> offers, QStringView article,
                                         const Lexicon& known);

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
