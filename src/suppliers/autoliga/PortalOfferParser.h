#pragma once

#include "model/SupplierOffer.h"

#include <QByteArray>
#include <QList>

// Turns the body of a portal search answer ({"data": {"rows": {group: [row, …]}}}) into offers, groups
// in code-point order of their keys, rows in the portal's order within a group. Rows that do not make
// a usable offer are dropped one by one; the answer as a whole fails only when it is not JSON
// (PortalJsonError) or lacks that shape (AutoligaPortalError::invalidResponse). Writes the
// KV_PORTAL_SCHEMA_V1 line describing the answer's shape.
//
// updatedAt is the offers' time stamp in seconds since the reference date (see ReferenceTime).
[[nodiscard]] QList<SupplierOffer> parsePortalOffers(const QByteArray& body, double updatedAt);
[[nodiscard]] QList<SupplierOffer> parsePortalOffers(const QByteArray& body);
