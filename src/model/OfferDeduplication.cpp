/*
 * Marks the first offer of each identity and drops later repeats, preserving input order. A
 * Deduplicator remembers what it has seen between calls, so parts must be passed in their final
 * order; the free functions use a fresh one for each list. It starts with key sets per supplier
 * and changes to whole ids when a supplier id needs it.
 */
#include "model/OfferDeduplication.h"

#include "model/KeepMarked.h"

#include <algorithm>

namespace OfferDeduplication {

std::vector<bool> Deduplicator::firstOccurrences(const QList<SupplierOffer>& offers)
{
    const bool joinedIdsNeeded = std::any_of(offers.cbegin(), offers.cend(), [](const SupplierOffer& offer) {
        return offer.supplierID.contains(u'|');
    });
    // The change happens once and is permanent. Keys from earlier parts are rewritten as ids, or
    // their repeats in this part would pass as new.
    if (joinedIdsNeeded && !m_ids) {
        QSet<QString> ids;
        for (const auto& [supplierID, keys] : m_keysBySupplier) {
            for (const QString& key : keys)
                ids.insert(supplierID + u'|' + key);
        }
        m_ids = std::move(ids);
        m_keysBySupplier.clear();
    }
    // Set before the loop, because keysOf reads it when it sizes a new set.
    m_expectedPerPart = offers.size();
    if (m_ids)
        m_ids->reserve(m_ids->size() + offers.size());
    std::vector<bool> first(std::size_t(offers.size()));
    for (qsizetype i = 0; i < offers.size(); ++i)
        first[std::size_t(i)] = insert(offers[i]);
    return first;
}

bool Deduplicator::insert(const SupplierOffer& offer)
{
    QSet<QString>& seen = m_ids ? *m_ids : keysOf(offer.supplierID);
    const auto sizeBefore = seen.size();
    seen.insert(m_ids ? offer.id() : offer.supplierOfferKey);
    // An unchanged size means the entry was already there.
    return seen.size() != sizeBefore;
}

QSet<QString>& Deduplicator::keysOf(const QString& supplierID)
{
    for (auto& [id, keys] : m_keysBySupplier) {
        if (id == supplierID)
            return keys;
    }
    // The reference holds only until another supplier is appended, as the vector may then move its
    // elements; insert uses it at once.
    QSet<QString>& keys = m_keysBySupplier.emplace_back(supplierID, QSet<QString>()).second;
    // Growing a set of thousands step by step rehashes it many times over.
    keys.reserve(m_expectedPerPart);
    return keys;
}

std::vector<bool> firstOccurrences(const QList<SupplierOffer>& offers)
{
    return Deduplicator().firstOccurrences(offers);
}

QList<SupplierOffer> joinedWithoutRepeats(QList<QList<SupplierOffer>> lists)
{
    qsizetype total = 0;
    for (const QList<SupplierOffer>& offers : std::as_const(lists))
        total += offers.size();
    QList<SupplierOffer> joined;
    joined.reserve(total);
    // List order decides which repeat survives: the one in the earlier list.
    for (QList<SupplierOffer>& offers : lists)
        joined.append(std::move(offers));
    return deduplicated(std::move(joined));
}

QList<SupplierOffer> deduplicated(QList<SupplierOffer> offers)
{
    keepMarked(offers, firstOccurrences(offers));
    return offers;
}

} // namespace OfferDeduplication
