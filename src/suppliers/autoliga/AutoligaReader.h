#pragma once

#include "model/SupplierOffer.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>

// Reading the portal's answers: values in, values out, so that it may run on any thread.
namespace AutoligaReader {

// Turns the body of a portal search answer ({"data": {"rows": {group: [row, …]}}}) into offers, groups
// in code-point order of their keys, rows in the portal's order within a group. Rows that do not make
// a usable offer are dropped one by one; the answer as a whole fails only when it is not JSON
// (PortalJsonError) or lacks that shape (AutoligaPortalError::invalidResponse). Writes the
// KV_PORTAL_SCHEMA_V1 line describing the answer's shape.
//
// updatedAt is the offers' time stamp in seconds since the reference date (see ReferenceTime).
[[nodiscard]] QList<SupplierOffer> parseOffers(const QByteArray& body, double updatedAt);
[[nodiscard]] QList<SupplierOffer> parseOffers(const QByteArray& body);

// The same in two steps, for a caller that hands the read answer on (to the identity tracker) instead
// of having it read again: the body as JSON, or PortalJsonError; then the offers of a read answer.
[[nodiscard]] QJsonDocument parseDocument(const QByteArray& body);
[[nodiscard]] QList<SupplierOffer> parseOffers(const QJsonDocument& answer, double updatedAt);

// The offers of a read answer together with what the identity tracker records of it, both taken from
// one reading of each row; fails as parseOffers does.
struct Read {
    QList<SupplierOffer> offers;
    KVPortalIDStabilityTracker::Reading identities;
};
[[nodiscard]] Read readAnswer(const QJsonDocument& answer, double updatedAt);

} // namespace AutoligaReader
