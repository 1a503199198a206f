#pragma once

#include "suppliers/autoliga/AutoligaRecords.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>

// Reading the portal's answers into records: values in, values out, so that it may run on any thread.
namespace AutoligaReader {

// A search answer ({"data": {"rows": {group: [row, …]}}}) read: its rows, groups in code-point order of
// their keys, rows in the portal's order within a group, and what the identity tracker records of it,
// both from one reading of each row. Of the rows that share a selection id only the first makes a
// record, whatever its values: a repeat further on cannot stand in for it under the same key.
struct Answer {
    QList<AutoligaPortalRow> rows;
    KVPortalIDStabilityTracker::Reading identities;
};

// The body as JSON, or PortalJsonError.
[[nodiscard]] QJsonDocument parseDocument(const QByteArray& body);
// The rows of a read answer. The answer as a whole fails only when it lacks the shape above
// (AutoligaPortalError::invalidResponse); a value that does not convert leaves its field empty. Writes
// the KV_PORTAL_SCHEMA_V1 line describing the answer's shape.
[[nodiscard]] Answer readAnswer(const QJsonDocument& answer);
// Both steps over the body; fails as each of them does.
[[nodiscard]] Answer readAnswer(const QByteArray& body);

} // namespace AutoligaReader
