#include "suppliers/autoliga/AutoligaPortalSearchContext.h"

#include "suppliers/SettingsUpdate.h"
#include "suppliers/autoliga/AutoligaLogging.h"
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

AutoligaPortalSearchContext::AutoligaPortalSearchContext(QSettings& settings)
    : m_settings(settings)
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
            decodeOrigins(m_settings.value(QLatin1StringView(key))))
        m_searches = std::move(*searches);
}

void AutoligaPortalSearchContext::record(const QList<SupplierOffer>& offers, const QString& article,
                                         const QString& brand)
{
    QHash<QString, QStringList> found;
    for (const SupplierOffer& offer : offers) {
        if (offer.supplierOfferKey.startsWith(QLatin1StringView("portal-selection:")))
            found.insert(offer.supplierOfferKey, QStringList{article, brand});
    }
    store(found);
}

QHash<QString, QStringList>
AutoligaPortalSearchContext::cutToGreatestKeys(QHash<QString, QStringList> searches)
{
    // Cutting to half the limit, not just below it, spares a sort on each of the next thousand searches.
    QStringList keys = searches.keys();
    std::sort(keys.begin(), keys.end(), PortalRow::codePointLess);
    QHash<QString, QStringList> kept;
    kept.reserve(entriesAfterCut);
    for (qsizetype i = keys.size() - entriesAfterCut; i < keys.size(); ++i)
        kept.insert(keys[i], searches.value(keys[i]));
    return kept;
}

void AutoligaPortalSearchContext::store(const QHash<QString, QStringList>& found)
{
    // The CLI and the app record at once: the stored map as it is now (when it decodes) is merged with
    // this process's map, this search's origins taking precedence, so neither process drops the
    // other's entries. The map is written on every call, as it always was.
    const std::optional<QString> failure =
        SettingsUpdate::apply(m_settings, QLatin1StringView(key), [&](const QVariant& stored) {
            QHash<QString, QStringList> merged = m_searches;
            if (std::optional<QHash<QString, QStringList>> current = decodeOrigins(stored))
                merged.insert(*current);
            merged.insert(found);
            if (merged.size() > maximumEntries)
                merged = cutToGreatestKeys(std::move(merged));
            m_searches = merged;
            return std::optional<QVariant>(encodeOrigins(merged));
        });
    // Not stored, the origins live on in memory: a cart check of this run still finds them.
    if (failure) {
        m_searches.insert(found);
        qCWarning(lcAutoliga).noquote() << "offer origins not stored:" << *failure;
    }
}

std::optional<AutoligaPortalSearchContext::Origin>
AutoligaPortalSearchContext::origin(const QString& offerKey) const
{
    const auto entry = m_searches.constFind(offerKey);
    if (entry == m_searches.cend() || entry->size() != 2)
        return std::nullopt;
    return Origin{entry->at(0), entry->at(1)};
}
