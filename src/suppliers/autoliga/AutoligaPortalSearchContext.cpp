#include "suppliers/autoliga/AutoligaPortalSearchContext.h"

#include "model/TextNormalization.h"
#include "suppliers/SettingsFileFormat.h"
#include "suppliers/SettingsUpdate.h"
#include "suppliers/autoliga/AutoligaLogging.h"
#include "suppliers/autoliga/PortalRow.h"

#include <QCoreApplication>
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

AutoligaPortalSearchContext::AutoligaPortalSearchContext(QSettings& settings, Writing writing)
    : m_settings(settings)
    , m_writing(writing)
{
    m_writer.setMaxThreadCount(1);
    load();
}

AutoligaPortalSearchContext::~AutoligaPortalSearchContext()
{
    waitForWrites();
}

AutoligaPortalSearchContext& AutoligaPortalSearchContext::shared()
{
    static QSettings* settings = SettingsFileFormat::openApplicationStore().release();
    static auto* context = [] {
        auto* created = new AutoligaPortalSearchContext(*settings, Writing::onWorker);
        // Called as the application object goes (the CLI's return from main), before the process ends.
        qAddPostRoutine([] { shared().waitForWrites(); });
        return created;
    }();
    return *context;
}

void AutoligaPortalSearchContext::waitForWrites()
{
    m_writer.waitForDone();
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
    // A cart check right after this search finds the origins whether or not the file has them yet.
    const QHash<QString, QStringList> mine = m_searches;
    m_searches.insert(found);
    if (m_searches.size() > maximumEntries)
        m_searches = cutToGreatestKeys(std::move(m_searches));
    store(mine, found);
}

QHash<QString, QStringList>
AutoligaPortalSearchContext::cutToGreatestKeys(QHash<QString, QStringList> searches)
{
    // Cutting to half the limit, not just below it, spares a sort on each of the next thousand searches.
    QStringList keys = searches.keys();
    std::sort(keys.begin(), keys.end(), TextNormalization::codePointLess);
    QHash<QString, QStringList> kept;
    kept.reserve(entriesAfterCut);
    for (qsizetype i = keys.size() - entriesAfterCut; i < keys.size(); ++i)
        kept.insert(keys[i], searches.value(keys[i]));
    return kept;
}

AutoligaPortalSearchContext::Written
AutoligaPortalSearchContext::write(QSettings& store, const QHash<QString, QStringList>& mine,
                                   const QHash<QString, QStringList>& found)
{
    // The CLI and the app record at once: the stored map as it is now (when it decodes) is merged with
    // this process's map, this search's origins taking precedence, so neither process drops the
    // other's entries. The map is written on every call, as it always was.
    Written outcome;
    outcome.failure = SettingsUpdate::apply(store, QLatin1StringView(key), [&](const QVariant& stored) {
        QHash<QString, QStringList> merged = mine;
        if (std::optional<QHash<QString, QStringList>> current = decodeOrigins(stored))
            merged.insert(*current);
        merged.insert(found);
        if (merged.size() > maximumEntries)
            merged = cutToGreatestKeys(std::move(merged));
        outcome.merged = merged;
        return std::optional<QVariant>(encodeOrigins(merged));
    });
    // Said on the thread that tried: a process that ends right after its search never sees the outcome.
    // Not stored, the origins live on in memory: a cart check of this run still finds them.
    if (outcome.failure)
        qCWarning(lcAutoliga).noquote() << "offer origins not stored:" << *outcome.failure;
    return outcome;
}

void AutoligaPortalSearchContext::store(const QHash<QString, QStringList>& mine,
                                        const QHash<QString, QStringList>& found)
{
    const quint64 write = ++m_writesAsked;
    if (m_writing == Writing::atOnce) {
        written(write, AutoligaPortalSearchContext::write(m_settings, mine, found));
        return;
    }
    // The worker gets values only, and a store object of its own over the same file: QSettings objects
    // are not shared between threads.
    m_writer.start(
        [this, write, mine, found, fileName = m_settings.fileName(), format = m_settings.format()] {
            QSettings own(fileName, format);
            Written outcome = AutoligaPortalSearchContext::write(own, mine, found);
            QMetaObject::invokeMethod(
                &m_outcomes,
                [this, write, outcome = std::move(outcome)]() mutable { written(write, std::move(outcome)); },
                Qt::QueuedConnection);
        });
}

void AutoligaPortalSearchContext::written(quint64 write, Written outcome)
{
    // The merged map brings in what the other process stored. Taken only from the latest write: an
    // earlier one lacks the searches recorded since, whose own writes merge it in turn.
    if (!outcome.failure && write == m_writesAsked)
        m_searches = std::move(outcome.merged);
}

std::optional<AutoligaPortalSearchContext::Origin>
AutoligaPortalSearchContext::origin(const QString& offerKey) const
{
    const auto entry = m_searches.constFind(offerKey);
    if (entry == m_searches.cend() || entry->size() != 2)
        return std::nullopt;
    return Origin{entry->at(0), entry->at(1)};
}
