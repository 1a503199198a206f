#include "suppliers/autoliga/AutoligaReader.h"

#include "model/ReferenceTime.h"
#include "model/SupplierTable.h"
#include "suppliers/autoliga/AutoligaLogging.h"
#include "suppliers/autoliga/AutoligaPortalError.h"
#include "suppliers/autoliga/PortalJsonError.h"
#include "suppliers/autoliga/PortalRow.h"

#include <QHash>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

namespace {

struct Group {
    QString key;
    std::optional<QList<QJsonObject>> rows; // nothing when the group's value is not a list of objects
};

// User-perceived characters, so that a key of combining marks or emoji counts as the reader sees it.
qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Describes the answer's shape without its content, to follow changes of the portal's format.
void logSchema(const QList<Group>& groups)
{
    qsizetype rowCount = 0;
    qsizetype withServerID = 0;
    QStringList groupSizes;
    const QJsonObject* firstRow = nullptr;
    for (const Group& group : groups) {
        const qsizetype size = group.rows ? group.rows->size() : 0;
        groupSizes.append(QString::number(graphemeCount(group.key)) + QStringLiteral("chars:") +
                          QString::number(size));
        if (!group.rows)
            continue;
        rowCount += size;
        for (const QJsonObject& row : *group.rows) {
            if (!firstRow)
                firstRow = &row;
            if (!PortalRow::textValue(row, u"id").value_or(QString()).isEmpty())
                ++withServerID;
        }
    }
    const QString keys = firstRow ? PortalRow::sortedKeys(*firstRow).join(u',') : QStringLiteral("none");
    qCInfo(lcAutoliga, "KV_PORTAL_SCHEMA_V1 rows=%lld with_server_id=%lld group_sizes=%s keys=%s",
           static_cast<long long>(rowCount), static_cast<long long>(withServerID),
           qUtf8Printable(groupSizes.join(u',')), qUtf8Printable(keys));
}

// The background colour of a row's style text: a background or background-color declaration with a
// hexadecimal value, standing on its own between semicolons.
std::optional<QString> rowColour(const QJsonObject& row)
{
    static const QRegularExpression pattern(
        QStringLiteral(
            R"((?:^|;)\s*background(?:-color)?\s*:\s*(#[0-9a-fA-F]{8}|#[0-9a-fA-F]{6}|#[0-9a-fA-F]{3}))"
            R"((?=\s*(?:!important)?\s*(?:;|$)))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const std::optional<QString> style = PortalRow::textValue(row, u"cssRule");
    if (!style)
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(*style);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toUpper();
}

std::optional<SupplierOffer> makeOffer(const QJsonObject& row, const QString& selectionID,
                                       const QHash<QString, qsizetype>& identityCounts, double updatedAt)
{
    const QString article = PortalRow::textValue(row, u"article").value_or(QString());
    const QString brand = PortalRow::textValue(row, u"brand").value_or(QString());
    QString name = PortalRow::textValue(row, u"name").value_or(QString());
    if (name.isEmpty())
        name = PortalRow::textValue(row, u"description").value_or(QString());
    if (name.isEmpty())
        name = article;
    if (article.isEmpty() || brand.isEmpty())
        return std::nullopt;

    const std::optional<QString> priceText = PortalRow::textValue(row, u"price");
    const std::optional<Decimal> price =
        priceText ? PortalRow::parseLeadingDecimal(*priceText) : std::nullopt;
    if (!price || price->isZero() || price->isNegative())
        return std::nullopt;
    // The cart stores a price as a JSON number. One that a double does not hold exactly would come back
    // as another price; one beyond a double's range would not come back at all, and the cart holding it
    // could no longer be saved. Neither is a price anyone quotes.
    if (!price->survivesDouble())
        return std::nullopt;

    const std::optional<QString> termText = PortalRow::textValue(row, u"term");
    const std::optional<qint64> term = termText ? PortalRow::parseInteger(*termText) : std::nullopt;
    if (!term || *term < 0)
        return std::nullopt;

    const auto integer = [&row](QStringView member) -> std::optional<qint64> {
        const std::optional<QString> text = PortalRow::textValue(row, member);
        return text ? PortalRow::parseInteger(*text) : std::nullopt;
    };

    SupplierOffer offer;
    offer.supplierID = SupplierTable::entry(SupplierKind::autoliga).id;
    offer.supplierName = SupplierTable::entry(SupplierKind::autoliga).displayName;
    offer.supplierOfferKey = QStringLiteral("portal-selection:") + selectionID;
    offer.brand = brand;
    offer.article = article;
    offer.name = name;
    offer.price = *price;
    offer.currency = QStringLiteral("RUB");
    offer.availableQuantity = integer(u"amountNum");
    offer.minimumQuantity = integer(u"minimumQuantity");
    offer.deliveryDescription = QString::number(*term) + QStringLiteral(" дн.");
    offer.updatedAt = updatedAt;
    offer.rowHighlightColor = rowColour(row);
    if (std::optional<QString> identity = PortalRow::identityKey(row)) {
        offer.portalIdentityUniqueInResponse = identityCounts.value(*identity) == 1;
        offer.portalIdentityKey = std::move(identity);
        offer.portalIdentityMetadata = PortalRow::identityDetails(row);
    }
    return offer;
}

} // namespace

QJsonDocument AutoligaReader::parseDocument(const QByteArray& body)
{
    QJsonParseError parseError{};
    QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw PortalJsonError(parseError);
    return document;
}

QList<SupplierOffer> AutoligaReader::parseOffers(const QJsonDocument& answer, double updatedAt)
{
    const std::optional<QJsonObject> groupsObject = PortalRow::groups(answer);
    if (!groupsObject)
        throw AutoligaPortalError::invalidResponse();

    QList<Group> groups;
    for (const QString& key : PortalRow::sortedKeys(*groupsObject))
        groups.append({key, PortalRow::groupRows(groupsObject->value(key))});
    logSchema(groups);

    // Whether an identity is unique is judged over the whole answer, rows later skipped included.
    QHash<QString, qsizetype> identityCounts;
    for (const Group& group : groups) {
        for (const QJsonObject& row : group.rows.value_or(QList<QJsonObject>())) {
            if (const std::optional<QString> identity = PortalRow::identityKey(row))
                ++identityCounts[*identity];
        }
    }

    QList<SupplierOffer> offers;
    QSet<QString> seenSelectionIDs;
    for (const Group& group : groups) {
        if (!group.rows)
            continue;
        for (qsizetype i = 0; i < group.rows->size(); ++i) {
            const QJsonObject& row = group.rows->at(i);
            QString selectionID = PortalRow::textValue(row, u"id").value_or(QString());
            if (selectionID.isEmpty())
                selectionID = group.key + u':' + QString::number(i);
            // The first row with an id claims it even when it makes no offer, so a duplicate further on
            // cannot stand in for it under the same key.
            if (seenSelectionIDs.contains(selectionID))
                continue;
            seenSelectionIDs.insert(selectionID);
            if (std::optional<SupplierOffer> offer = makeOffer(row, selectionID, identityCounts, updatedAt))
                offers.append(std::move(*offer));
        }
    }
    return offers;
}

QList<SupplierOffer> AutoligaReader::parseOffers(const QByteArray& body, double updatedAt)
{
    return AutoligaReader::parseOffers(AutoligaReader::parseDocument(body), updatedAt);
}

QList<SupplierOffer> AutoligaReader::parseOffers(const QByteArray& body)
{
    return AutoligaReader::parseOffers(body, ReferenceTime::now());
}
