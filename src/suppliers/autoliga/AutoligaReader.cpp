/*
 * Turns the portal's JSON answer into row records and into the identity groups that the tracker
 * compares. readAnswer goes over the rows twice: the first pass collects each identity over the
 * whole answer, the second makes the records, whose uniqueness depends on those totals. Both
 * passes walk the groups in the same order, since the second finds its rows by a running index.
 * Malformed JSON and a document without the expected groups end in different exceptions.
 */
#include "suppliers/autoliga/AutoligaReader.h"

#include "suppliers/autoliga/AutoligaLogging.h"
#include "suppliers/autoliga/AutoligaPortalError.h"
#include "suppliers/autoliga/PortalJsonError.h"
#include "suppliers/autoliga/PortalRow.h"

#include <QHash>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// One named group of the answer. It is kept even when its value cannot be read, so that the schema
// line still lists it, with 0 rows.
struct Group {
    QString key;
    std::optional<QList<QJsonObject>> rows; // nothing when the group's value is not a list of objects
};

// One row as both passes over the answer need it: its members and its identity, taken once.
struct Row {
    explicit Row(const QJsonObject& object)
        : fields(object)
        , id(PortalRow::textValue(fields.id).value_or(QString()))
        , identity(PortalRow::identityKey(fields))
    {}

    // Must stay declared before id and identity: members are initialised in the order of
    // declaration, and both are read from it.
    PortalRow::Fields fields;
    // Empty when no id could be read; the second pass then builds one from group and position.
    QString id;
    std::optional<QString> identity;
    QString identityDetails; // only for a row with an identity
};

// User-perceived characters, so that a key of combining marks or emoji counts as the reader sees it.
qsizetype graphemeCount(const QString& text)
{
    // The finder starts at 0 and each step returns the next boundary, so "ab" gives 1, 2, then -1:
    // a count of 2. Empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Describes the answer's shape without its content, to follow changes of the portal's format.
void logSchema(const QList<Group>& groups, const QList<Row>& rows)
{
    if (!lcAutoliga().isInfoEnabled())
        return;
    // A group key is logged by its length alone: a key of 4 characters with 12 rows gives
    // "4chars:12".
    QStringList groupSizes;
    const QJsonObject* firstRow = nullptr;
    for (const Group& group : groups) {
        groupSizes.append(QString::number(graphemeCount(group.key)) + QStringLiteral("chars:") +
                          QString::number(group.rows ? group.rows->size() : 0));
        if (!firstRow && group.rows && !group.rows->isEmpty())
            firstRow = &group.rows->first();
    }
    const qsizetype withServerID =
        std::count_if(rows.cbegin(), rows.cend(), [](const Row& row) { return !row.id.isEmpty(); });
    const QString keys = firstRow ? PortalRow::sortedKeys(*firstRow).join(u',') : QStringLiteral("none");
    qCInfo(lcAutoliga, "KV_PORTAL_SCHEMA_V1 rows=%lld with_server_id=%lld group_sizes=%s keys=%s",
           static_cast<long long>(rows.size()), static_cast<long long>(withServerID),
           qUtf8Printable(groupSizes.join(u',')), qUtf8Printable(keys));
}

// The background colour of a row's style text: a background or background-color declaration with a
// hexadecimal value, standing on its own between semicolons.
std::optional<QString> rowColour(const QJsonValue& cssRule)
{
    // "color:red; background-color:#ffaa00 !important" gives "#FFAA00". The lookahead refuses a
    // value followed by anything else, so "background:#fff url(x)" gives nothing. Upper case
    // leaves one spelling for each hexadecimal value.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"((?:^|;)\s*background(?:-color)?\s*:\s*(#[0-9a-fA-F]{8}|#[0-9a-fA-F]{6}|#[0-9a-fA-F]{3}))"
            R"((?=\s*(?:!important)?\s*(?:;|$)))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const std::optional<QString> style = PortalRow::textValue(cssRule);
    if (!style)
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(*style);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toUpper();
}

std::optional<qint64> integer(const QJsonValue& value)
{
    const std::optional<QString> text = PortalRow::textValue(value);
    return text ? PortalRow::parseInteger(*text) : std::nullopt;
}

// Needs the identities of the complete answer, not those read so far. Missing texts become empty
// and numbers that cannot be read stay unset; it refuses no row, which is left to the converter.
AutoligaPortalRow record(const Row& row, QString selectionID, const QHash<QString, QStringList>& identities)
{
    const PortalRow::Fields& fields = row.fields;
    AutoligaPortalRow read;
    read.selectionID = std::move(selectionID);
    read.article = PortalRow::textValue(fields.article).value_or(QString());
    read.brand = PortalRow::textValue(fields.brand).value_or(QString());
    read.name = PortalRow::textValue(fields.name).value_or(QString());
    read.description = PortalRow::textValue(fields.description).value_or(QString());
    if (const std::optional<QString> priceText = PortalRow::textValue(fields.price))
        read.price = PortalRow::parseLeadingDecimal(*priceText);
    read.term = integer(fields.term);
    read.available = integer(fields.amountNum);
    read.minimumQuantity = integer(fields.minimumQuantity);
    read.colour = rowColour(fields.cssRule);
    if (row.identity) {
        read.identityKey = row.identity;
        read.identityDetails = row.identityDetails;
        // Each row adds one entry to its identity's list, even with equal details, so two rows
        // sharing an identity give size 2 and neither is unique.
        read.identityUnique = identities.value(*row.identity).size() == 1;
    }
    return read;
}

} // namespace

QJsonDocument AutoligaReader::parseDocument(const QByteArray& body)
{
    // fromJson does not throw: it returns a null document and sets parseError. Throwing here keeps
    // a syntax error apart from well-formed JSON of the wrong shape, which readAnswer reports as
    // invalidResponse.
    QJsonParseError parseError{};
    QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw PortalJsonError(parseError);
    return document;
}

AutoligaReader::Answer AutoligaReader::readAnswer(const QJsonDocument& answer)
{
    const std::optional<QJsonObject> groupsObject = PortalRow::groups(answer);
    if (!groupsObject)
        throw AutoligaPortalError::invalidResponse();

    QList<Group> groups;
    qsizetype rowCount = 0;
    // The sorted order also decides which row survives when a selection id occurs twice, as the
    // first one met is kept.
    for (const QString& key : PortalRow::sortedKeys(*groupsObject)) {
        groups.append({key, PortalRow::groupRows(groupsObject->value(key))});
        rowCount += groups.last().rows ? groups.last().rows->size() : 0;
    }

    // Whether an identity is unique is judged over the whole answer, rows that make no record included;
    // the rows of each identity are what the tracker compares.
    QList<Row> rows;
    rows.reserve(rowCount);
    QHash<QString, QStringList> identityGroups;
    identityGroups.reserve(rowCount);
    qsizetype usable = 0;
    for (const Group& group : std::as_const(groups)) {
        // A group that could not be read adds no rows here and is skipped in the second pass,
        // which keeps the running index in step.
        for (const QJsonObject& object : group.rows.value_or(QList<QJsonObject>())) {
            Row& row = rows.emplaceBack(object);
            if (row.identity) {
                ++usable;
                row.identityDetails = PortalRow::identityDetails(row.fields);
                identityGroups[*row.identity].append(row.identityDetails);
            }
        }
    }
    logSchema(groups, rows);

    Answer read;
    read.rows.reserve(rows.size());
    QSet<QString> seenSelectionIDs;
    seenSelectionIDs.reserve(rows.size());
    qsizetype next = 0;
    for (const Group& group : std::as_const(groups)) {
        if (!group.rows)
            continue;
        for (qsizetype i = 0; i < group.rows->size(); ++i) {
            // The index moves on before the duplicate test below, so a skipped row still uses up
            // its place. After a group of 2 rows, the next group begins at index 2.
            const Row& row = rows.at(next++);
            // The third row of group "orig" without an id becomes "orig:2"; the position counts
            // the rows that have ids too.
            QString selectionID = row.id.isEmpty() ? group.key + u':' + QString::number(i) : row.id;
            const qsizetype seen = seenSelectionIDs.size();
            seenSelectionIDs.insert(selectionID);
            // An unchanged size means the id was already there. The repeated row makes no record
            // but has already counted towards its identity.
            if (seenSelectionIDs.size() == seen)
                continue;
            read.rows.append(record(row, std::move(selectionID), identityGroups));
        }
    }
    // Moved out only now, because record reads the map until the loop ends.
    read.identities.snapshot.groups = std::move(identityGroups);
    // Counts repeated rows as well, so it can exceed the number of records.
    read.identities.snapshot.rowCount = rows.size();
    read.identities.usable = usable;
    return read;
}

AutoligaReader::Answer AutoligaReader::readAnswer(const QByteArray& body)
{
    return readAnswer(parseDocument(body));
}
