#include "suppliers/autoliga/AutoligaPortalSearchContext.h"

#include "suppliers/autoliga/PortalRow.h"

#include <algorithm>

namespace {

// Native stores may hand a list of texts back as a generic list of variants; both forms are texts.
std::optional<QStringList> textList(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

} // namespace

AutoligaPortalSearchContext::AutoligaPortalSearchContext(QSettings& defaults)
    : m_defaults(defaults)
{
    load();
}

AutoligaPortalSearchContext& AutoligaPortalSearchContext::shared()
{
    static auto* settings = new QSettings();
    static auto* context = new AutoligaPortalSearchContext(*settings);
    return *context;
}

std::optional<QHash<QString, QStringList>> AutoligaPortalSearchContext::decodeOrigins(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    QHash<QString, QStringList> searches;
    searches.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        std::optional<QStringList> query = textList(it.value());
        if (!query)
            return std::nullopt;
        searches.insert(it.key(), *query);
    }
    return searches;
}

QVariantMap AutoligaPortalSearchContext::encodeOrigins(const QHash<QString, QStringList>& searches)
{
    QVariantMap map;
    for (auto it = searches.cbegin(); it != searches.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

void AutoligaPortalSearchContext::load()
{
    // A record that does not decode is left for the next record to overwrite.
    if (std::optional<QHash<QString, QStringList>> searches =
            decodeOrigins(m_defaults.value(QLatin1StringView(key))))
        m_searches = std::move(*searches);
}

void AutoligaPortalSearchContext::record(const QList<SupplierOffer>& offers, const QString& article,
                                         const QString& brand)
{
    for (const SupplierOffer& offer : offers) {
        if (offer.supplierOfferKey.startsWith(QLatin1StringView("portal-selection:")))
            m_searches.insert(offer.supplierOfferKey, QStringList{article, brand});
    }
    if (m_searches.size() > maximumEntries)
        cutToGreatestKeys();
    store();
}

void AutoligaPortalSearchContext::cutToGreatestKeys()
{
    // Cutting to half the limit, not just below it, spares a sort on each of the next thousand searches.
    QStringList keys = m_searches.keys();
    std::sort(keys.begin(), keys.end(), PortalRow::codePointLess);
    QHash<QString, QStringList> kept;
    kept.reserve(entriesAfterCut);
    for (qsizetype i = keys.size() - entriesAfterCut; i < keys.size(); ++i)
        kept.insert(keys[i], m_searches.value(keys[i]));
    m_searches = std::move(kept);
}

void AutoligaPortalSearchContext::store()
{
    m_defaults.setValue(QLatin1StringView(key), encodeOrigins(m_searches));
    m_defaults.sync();
}

std::optional<AutoligaPortalSearchContext::Origin>
AutoligaPortalSearchContext::origin(const QString& offerKey) const
{
    const auto entry = m_searches.constFind(offerKey);
    if (entry == m_searches.cend() || entry->size() != 2)
        return std::nullopt;
    return Origin{entry->at(0), entry->at(1)};
}
