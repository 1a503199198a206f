/*
 * Compares the row identities of successive answers to the same query and logs how many stayed
 * unique, changed or went missing. An answer becomes a Reading, either here or in the caller, and
 * record logs it against the snapshot held in m_previous before putting it in that snapshot's
 * place. The map is used without a lock, so calls to record must not overlap.
 */
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"

#include "suppliers/autoliga/AutoligaLogging.h"
#include "suppliers/autoliga/PortalRow.h"

#include <QJsonDocument>
#include <algorithm>

namespace {

// Splits the usable rows by whether their identity occurs once. Identities with 1, 1 and 3 rows
// give unique_rows=2 and ambiguous_rows=3, which add up to usable=5.
void logFirst(const KVPortalIDStabilityTracker::Snapshot& current, qint64 usable)
{
    qint64 uniqueRows = 0;
    qint64 ambiguousRows = 0;
    for (const QStringList& details : current.groups) {
        if (details.size() == 1)
            ++uniqueRows;
        else
            ambiguousRows += details.size();
    }
    qCInfo(lcAutoliga,
           "KV_PORTAL_IDENTITY_V4 sample=first rows=%lld usable=%lld unique_rows=%lld ambiguous_rows=%lld",
           static_cast<long long>(current.rowCount), static_cast<long long>(usable),
           static_cast<long long>(uniqueRows), static_cast<long long>(ambiguousRows));
}

// Compares two answers key by key. The ambiguous and absent figures count rows, taking the larger
// side of each key, while changed_count_keys counts keys.
void logRepeat(const KVPortalIDStabilityTracker::Snapshot& previous,
               const KVPortalIDStabilityTracker::Snapshot& current, qint64 usable)
{
    qint64 uniqueBoth = 0;
    qint64 sameMetadata = 0;
    qint64 changedMetadata = 0;
    qint64 ambiguousEither = 0;
    qint64 absentEither = 0;
    qint64 changedCountKeys = 0;

    // Takes the row counts of one key before and now. Counts 0 and 3 add 3 to absentEither, and 1
    // and 2 add 2 to ambiguousEither; both also raise changedCountKeys. Counts 2 and 2 add 2 to
    // ambiguousEither and leave changedCountKeys alone.
    const auto count = [&](qint64 a, qint64 b, const QStringList& before, const QStringList& now) {
        if (a != b)
            ++changedCountKeys;
        if (a == 0 || b == 0) {
            absentEither += std::max(a, b);
        } else if (a == 1 && b == 1) {
            ++uniqueBoth;
            // Details are compared only when each side has exactly one row; with more there is no
            // telling which row matches which.
            if (before.first() == now.first())
                ++sameMetadata;
            else
                ++changedMetadata;
        } else {
            ambiguousEither += std::max(a, b);
        }
    };
    // Every key once: those of the earlier answer, then those only the new one has.
    for (auto it = previous.groups.cbegin(); it != previous.groups.cend(); ++it) {
        const auto now = current.groups.constFind(it.key());
        // The conditional yields a temporary list in either case, and binding it to the const
        // reference keeps it alive to the end of the loop body.
        const QStringList& nowDetails = now == current.groups.cend() ? QStringList() : *now;
        count(it->size(), nowDetails.size(), *it, nowDetails);
    }
    for (auto it = current.groups.cbegin(); it != current.groups.cend(); ++it) {
        if (!previous.groups.contains(it.key()))
            count(0, it->size(), QStringList(), *it);
    }
    qCInfo(lcAutoliga,
           "KV_PORTAL_IDENTITY_V4 sample=repeat previous_rows=%lld rows=%lld usable=%lld unique_both=%lld "
           "same_metadata=%lld changed_metadata=%lld ambiguous_either_rows=%lld absent_either_rows=%lld "
           "changed_count_keys=%lld",
           static_cast<long long>(previous.rowCount), static_cast<long long>(current.rowCount),
           static_cast<long long>(usable), static_cast<long long>(uniqueBoth),
           static_cast<long long>(sameMetadata), static_cast<long long>(changedMetadata),
           static_cast<long long>(ambiguousEither), static_cast<long long>(absentEither),
           static_cast<long long>(changedCountKeys));
}

} // namespace

KVPortalIDStabilityTracker& KVPortalIDStabilityTracker::shared()
{
    static auto* tracker = new KVPortalIDStabilityTracker();
    return *tracker;
}

void KVPortalIDStabilityTracker::record(const QByteArray& body, const QString& queryKey)
{
    // A body that is not JSON raises no error here: fromJson returns a null document, which goes
    // on to read.
    record(QJsonDocument::fromJson(body), queryKey);
}

void KVPortalIDStabilityTracker::record(const QJsonDocument& answer, const QString& queryKey)
{
    record(read(answer), queryKey);
}

// AutoligaReader fills a Reading in its own pass, so a change to what counts as a row or as usable
// has to be made in both places.
std::optional<KVPortalIDStabilityTracker::Reading>
KVPortalIDStabilityTracker::read(const QJsonDocument& answer)
{
    const std::optional<QJsonObject> groups = PortalRow::groups(answer);
    if (!groups)
        return std::nullopt;

    Reading reading;
    Snapshot& current = reading.snapshot;
    qint64 unusable = 0;
    for (auto group = groups->constBegin(); group != groups->constEnd(); ++group) {
        const std::optional<QList<QJsonObject>> rows = PortalRow::groupRows(group.value());
        // A group whose value is not a list of objects adds nothing to rowCount either.
        if (!rows)
            continue;
        for (const QJsonObject& row : *rows) {
            ++current.rowCount;
            if (const std::optional<QString> identity = PortalRow::identityKey(row))
                current.groups[*identity].append(PortalRow::identityDetails(row));
            else
                ++unusable;
        }
    }
    reading.usable = current.rowCount - unusable;
    return reading;
}

void KVPortalIDStabilityTracker::record(std::optional<Reading> reading, const QString& queryKey)
{
    // Returns without touching m_previous, so the next good answer is compared with the last good
    // one.
    if (!reading) {
        qCInfo(lcAutoliga, "KV_PORTAL_IDENTITY_V4 invalid_response");
        return;
    }
    const Snapshot& current = reading->snapshot;
    const qint64 usable = reading->usable;

    // The iterator points into m_previous, so logging has to finish before the map is cleared or
    // inserted into below.
    const auto stored = m_previous.constFind(queryKey);
    if (stored == m_previous.cend())
        logFirst(current, usable);
    else
        logRepeat(*stored, current, usable);

    // Capped by clearing rather than by age: the tracker only ever compares an answer with the one just
    // before it, so losing older queries costs no more than one first sample each.
    if (m_previous.size() >= maximumQueries && !m_previous.contains(queryKey))
        m_previous.clear();
    // Replaces the query's earlier snapshot, so answers A, B and C are compared as A with B, then
    // B with C. A query already held does not grow the map and so never triggers the clearing
    // above.
    m_previous.insert(queryKey, current);
}
