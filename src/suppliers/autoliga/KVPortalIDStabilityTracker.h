#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <optional>

// Measures how stable the portal's row identities are between two answers to the same query, and says
// so in one KV_PORTAL_IDENTITY_V4 line per answer. Purely diagnostic: nothing reads its state, and it
// never fails. Kept in memory only, for at most eight queries.
class KVPortalIDStabilityTracker {
public:
    // One answer: the identity details of every row, grouped by the row's identity key.
    struct Snapshot {
        QHash<QString, QStringList> groups;
        qint64 rowCount = 0;
    };

    // What record needs of one answer, read apart from the tracker so that it may be taken on any
    // thread; nothing when the answer lacks the rows' shape.
    struct Reading {
        Snapshot snapshot;
        qint64 usable = 0;
    };
    [[nodiscard]] static std::optional<Reading> read(const QJsonDocument& answer);

    static constexpr qsizetype maximumQueries = 8;

    KVPortalIDStabilityTracker() = default;
    KVPortalIDStabilityTracker(const KVPortalIDStabilityTracker&) = delete;
    KVPortalIDStabilityTracker& operator=(const KVPortalIDStabilityTracker&) = delete;

    // The process's tracker, created on first use.
    [[nodiscard]] static KVPortalIDStabilityTracker& shared();

    // Compares the answer with the last one recorded for the query key (article + "|" + brand) and
    // keeps it for the next comparison. The answer as the portal's bytes, or as already read by the
    // answer reader (a document that is not JSON is null and counts as an invalid answer either way).
    void record(const QJsonDocument& answer, const QString& queryKey);
    void record(const QByteArray& body, const QString& queryKey);
    void record(std::optional<Reading> reading, const QString& queryKey);

private:
    QHash<QString, Snapshot> m_previous;
};
