/*
 * Feeds one body to the portal reader, the offer converter and the identity tracker, and stops the
 * run when their results disagree. Besides return values it compares the diagnostic lines they
 * log, which a message handler installed before the first input gathers into one shared list. That
 * list is emptied between stages, so each line can be laid to the reading or to the tracker. A
 * refused body ends after both sides are shown to refuse it; an accepted one goes on to compare
 * the counts and then check each offer.
 */
#include "FuzzSupport.h"
#include "suppliers/autoliga/AutoligaOfferConverter.h"
#include "suppliers/autoliga/AutoligaPortalError.h"
#include "suppliers/autoliga/AutoligaReader.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"
#include "suppliers/autoliga/PortalJsonError.h"

#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cstring>

// A portal answer either fails as a whole (not JSON, or not the expected shape) or gives rows whose
// offers each hold what the table needs. The reader and the identity tracker read the same answer the
// same way: both refuse it or both accept it, and the tracker's counts agree with the reader's rows.
// The same answer recorded twice in a row is perfectly stable.

namespace {

// Shared by the message handler, which appends, and the target, which takes the lines out with
// std::exchange and so leaves the list empty for the next stage.
QStringList s_lines;

// Replaces Qt's own handler, so messages of other types or categories are neither kept nor printed
// and cannot upset the line counts checked below.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category pointer is tested first because strcmp must not be given null.
    if (type == QtInfoMsg && context.category && std::strcmp(context.category, "korvala.autoliga") == 0)
        s_lines.append(message);
}

// "name=value" pairs of one diagnostic line. The first occurrence counts: the counts come before the
// member names, which may hold anything.
QHash<QString, QString> fields(const QString& line)
{
    // For "KV_PORTAL_SCHEMA_V1 rows=3 with_server_id=2" the result is rows → 3 and with_server_id
    // → 2: the leading word has no equals sign and is passed over. A value may itself hold an
    // equals sign, as only the first one splits the word.
    QHash<QString, QString> result;
    for (const QString& word : line.split(u' ')) {
        const qsizetype equals = word.indexOf(u'=');
        if (equals > 0 && !result.contains(word.left(equals)))
            result.insert(word.left(equals), word.mid(equals + 1));
    }
    return result;
}

// A missing name yields an empty string, which does not convert, so an absent count stops the run
// just as a malformed one does.
qint64 number(const QHash<QString, QString>& line, const char* name)
{
    bool ok = false;
    const qint64 value = line.value(QString::fromLatin1(name)).toLongLong(&ok);
    Fuzz::require(ok, "a diagnostic line has all its counts");
    return value;
}

// The parts of a length-prefixed join, or nothing when the text is not one.
std::optional<QStringList> splitLengthPrefixed(const QString& joined)
{
    // Lengths count UTF-8 bytes, not QChars, so the text is cut as bytes and each part decoded
    // afterwards. In "3:abc2:de" the first colon is at 1, the part is "abc" and pos becomes 1 + 1
    // + 3 = 5; the next colon is at 6, the part is "de" and pos becomes 9, the end.
    const QByteArray utf8 = joined.toUtf8();
    QStringList parts;
    qsizetype pos = 0;
    while (pos < utf8.size()) {
        const qsizetype colon = utf8.indexOf(':', pos);
        // Covers both a missing colon (-1) and a colon with no digits before it.
        if (colon <= pos)
            return std::nullopt;
        bool ok = false;
        const qsizetype length = utf8.mid(pos, colon - pos).toLongLong(&ok);
        if (!ok || length < 0 || colon + 1 + length > utf8.size())
            return std::nullopt;
        parts.append(QString::fromUtf8(utf8.mid(colon + 1, length)));
        pos = colon + 1 + length;
    }
    // An empty text gives an empty list rather than nothing, so callers must also check the number
    // of parts.
    return parts;
}

void checkOffer(const SupplierOffer& offer)
{
    static const QRegularExpression colour(QStringLiteral("^#(?:[0-9A-F]{3}|[0-9A-F]{6}|[0-9A-F]{8})$"));
    static const QRegularExpression term(QStringLiteral("^[0-9]+ дн\\.$"));
    Fuzz::require(offer.supplierID == QStringLiteral("autoliga"), "offers are the portal's");
    Fuzz::require(offer.supplierOfferKey.startsWith(QStringLiteral("portal-selection:")),
                  "offer keys are selections");
    Fuzz::require(!offer.brand.isEmpty() && !offer.article.isEmpty() && !offer.name.isEmpty(),
                  "an offer has brand, article and name");
    Fuzz::require(offer.price > Decimal::fromInteger(0), "an offer has a positive price");
    Fuzz::require(offer.deliveryDescription && term.match(*offer.deliveryDescription).hasMatch(),
                  "an offer has a delivery term in days");
    Fuzz::require(!offer.rowHighlightColor || colour.match(*offer.rowHighlightColor).hasMatch(),
                  "a row colour is upper-case hexadecimal");
    // A key is optional, but it must bring its details with it. Parts of the key may not be empty,
    // while the details are checked only for their number.
    if (offer.portalIdentityKey) {
        const auto key = splitLengthPrefixed(*offer.portalIdentityKey);
        Fuzz::require(key && key->size() == 5, "an identity key joins five parts");
        for (const QString& part : *key)
            Fuzz::require(!part.isEmpty() && part == part.trimmed(),
                          "identity parts are trimmed and present");
        const auto details =
            offer.portalIdentityMetadata ? splitLengthPrefixed(*offer.portalIdentityMetadata) : std::nullopt;
        Fuzz::require(details && details->size() == 4, "identity details join four parts");
    } else {
        Fuzz::require(!offer.portalIdentityMetadata && !offer.portalIdentityUniqueInResponse,
                      "details and uniqueness come only with an identity key");
    }
    const auto stored = SupplierOffer::fromJson(offer.toJson());
    Fuzz::require(stored && *stored == offer, "a portal offer is stored and read back unchanged");
}

// The search hands the tracker what the reader took of the answer: the same as the tracker reads itself,
// but for the order of the groups, which the reader takes by code point.
void checkIdentities(KVPortalIDStabilityTracker::Reading fromReader,
                     const std::optional<KVPortalIDStabilityTracker::Reading>& fromTracker)
{
    // Comes first because the lines below dereference the optional.
    Fuzz::require(fromTracker.has_value(), "the tracker reads what the reader reads");
    QHash<QString, QStringList> trackerGroups = fromTracker->snapshot.groups;
    // Both sides are sorted within each group, so a different order passes while a missing, extra
    // or repeated entry still fails.
    for (QStringList& details : fromReader.snapshot.groups)
        details.sort();
    for (QStringList& details : trackerGroups)
        details.sort();
    Fuzz::require(fromReader.snapshot.rowCount == fromTracker->snapshot.rowCount &&
                      fromReader.usable == fromTracker->usable && fromReader.snapshot.groups == trackerGroups,
                  "the reader's identities are the tracker's");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(captureLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = Fuzz::bytes(data, size);
    // Each input must start with no lines, since the checks below count them exactly.
    s_lines.clear();

    std::optional<QList<SupplierOffer>> offers;
    try {
        AutoligaReader::Answer answer = AutoligaReader::readAnswer(body);
        // Set only once both reading and conversion have returned; if either throws, offers stays
        // empty, and that is how the rest of the function knows the answer was refused. An
        // exception of another type is not caught and ends the run.
        offers = AutoligaOfferConverter::makeOffers(answer.rows, 0);
        checkIdentities(answer.identities, KVPortalIDStabilityTracker::read(QJsonDocument::fromJson(body)));
    } catch (const PortalJsonError& error) {
        Fuzz::require(!error.description().isEmpty() && !error.detail().isEmpty(), "a JSON failure says why");
    } catch (const AutoligaPortalError& error) {
        Fuzz::require(error.kind() == AutoligaPortalError::Kind::invalidResponse,
                      "a wrong shape is invalidResponse");
    }
    // Taken before the tracker records anything. The lines so far come from the reader, the
    // converter and the tracker's static read together, so the single line expected below also
    // means that only one of them is written.
    const QStringList parserLines = std::exchange(s_lines, {});

    // A new tracker for each input has no earlier answer to compare with, so the first record must
    // come out as "first". The second uses the same query text and body, which makes it a "repeat"
    // with nothing changed.
    KVPortalIDStabilityTracker tracker;
    tracker.record(body, QStringLiteral("OC90|MAHLE"));
    tracker.record(body, QStringLiteral("OC90|MAHLE"));
    const QStringList trackerLines = std::exchange(s_lines, {});
    Fuzz::require(trackerLines.size() == 2, "the tracker writes one line per answer");

    if (!offers) {
        Fuzz::require(parserLines.isEmpty(), "a refused answer is not described");
        for (const QString& line : trackerLines)
            Fuzz::require(line == QStringLiteral("KV_PORTAL_IDENTITY_V4 invalid_response"),
                          "the tracker refuses what the parser refuses");
        return 0;
    }

    Fuzz::require(parserLines.size() == 1 &&
                      parserLines[0].startsWith(QStringLiteral("KV_PORTAL_SCHEMA_V1 ")),
                  "an accepted answer is described once");
    const auto schema = fields(parserLines[0]);
    const qint64 rows = number(schema, "rows");
    Fuzz::require(number(schema, "with_server_id") <= rows, "rows with an id are among the rows");
    // Fewer offers than rows is allowed; more would mean that a row was turned into several.
    Fuzz::require(offers->size() <= rows, "no more offers than rows");

    const auto first = fields(trackerLines[0]);
    const auto repeat = fields(trackerLines[1]);
    Fuzz::require(first.value(QStringLiteral("sample")) == QStringLiteral("first") &&
                      repeat.value(QStringLiteral("sample")) == QStringLiteral("repeat"),
                  "the second answer to a query is a repeat");
    Fuzz::require(number(first, "rows") == rows && number(repeat, "rows") == rows &&
                      number(repeat, "previous_rows") == rows,
                  "parser and tracker count the same rows");
    const qint64 usable = number(first, "usable");
    const qint64 uniqueRows = number(first, "unique_rows");
    const qint64 ambiguousRows = number(first, "ambiguous_rows");
    // With rows=5 and usable=4, unique_rows=2 and ambiguous_rows=2 pass; the fifth row counts in
    // neither.
    Fuzz::require(usable <= rows && uniqueRows + ambiguousRows == usable,
                  "every usable row is unique or ambiguous");
    // Continuing those numbers, the repeat must report unique_both=2, same_metadata=2 and
    // ambiguous_either_rows=2, with the changed and absent counts at 0.
    Fuzz::require(number(repeat, "unique_both") == uniqueRows &&
                      number(repeat, "same_metadata") == uniqueRows &&
                      number(repeat, "changed_metadata") == 0 &&
                      number(repeat, "ambiguous_either_rows") == ambiguousRows &&
                      number(repeat, "absent_either_rows") == 0 && number(repeat, "changed_count_keys") == 0,
                  "an answer compared with itself is stable");

    QSet<QString> keys;
    QSet<QString> uniqueIdentities;
    for (const SupplierOffer& offer : *offers) {
        // Must run before the key is dereferenced below: it establishes that an offer marked
        // unique has an identity key.
        checkOffer(offer);
        Fuzz::require(!keys.contains(offer.supplierOfferKey), "offer keys are unique within an answer");
        keys.insert(offer.supplierOfferKey);
        if (offer.portalIdentityUniqueInResponse) {
            Fuzz::require(!uniqueIdentities.contains(*offer.portalIdentityKey),
                          "a unique identity occurs once");
            uniqueIdentities.insert(*offer.portalIdentityKey);
        }
    }
    // An upper bound, not an equality, because a row with a unique identity need not have become
    // an offer.
    Fuzz::require(uniqueIdentities.size() <= uniqueRows, "unique offers are among the unique rows");
    return 0;
}
