/*
 * Mirrors a stored list of articles in memory and edits it in place. record and clear pass an edit
 * to change, which runs it on the value stored at that moment and then publishes the result
 * through setArticles. Reading and editing both filter through fromStored, and signals fire only
 * when a value really differs.
 */
#include "search/RecentSearches.h"

#include "model/StoredSettingsKeys.h"
#include "model/TextNormalization.h"
#include "suppliers/IniSyntax.h"
#include "suppliers/SettingsFileFormat.h"
#include "suppliers/SettingsUpdate.h"

#include <QSettings>

namespace {

const QString storeKey = QLatin1String(StoredSettingsKeys::recentArticles);

} // namespace

RecentSearches::RecentSearches(QSettings& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    reload();
}

QStringList RecentSearches::fromStored(const QVariant& stored)
{
    // A line of the settings file that did not read keeps the articles that are still whole text.
    const DamagedSetting* damaged = SettingsFileFormat::damaged(stored);
    const QStringList texts = damaged ? IniSyntax::salvaged(damaged->text).texts : stored.toStringList();
    QStringList articles;
    for (const QString& text : texts) {
        const QString article = TextNormalization::trimmedUpper(text);
        // Text not already in normal form is dropped rather than corrected: " ab1" becomes "AB1",
        // differs from what was stored, and is skipped.
        if (article.isEmpty() || article != text || TextNormalization::articleRefusal(article) ||
            articles.contains(article))
            continue;
        articles.append(article);
        if (articles.size() == capacity)
            break;
    }
    return articles;
}

void RecentSearches::reload()
{
    // Brings in what other processes wrote before the value is read.
    m_store.sync();
    setArticles(fromStored(m_store.value(storeKey)));
}

void RecentSearches::record(const QString& searched)
{
    const QString article = TextNormalization::trimmedUpper(searched);
    if (article.isEmpty() || TextNormalization::articleRefusal(article))
        return;
    change([article](QStringList articles) {
        // Removing comes first, or the new entry would go too: recording C on A, B, C gives C, A,
        // B.
        articles.removeAll(article);
        articles.prepend(article);
        return articles.mid(0, capacity);
    });
}

void RecentSearches::clear()
{
    change([](const QStringList&) { return QStringList(); });
}

void RecentSearches::change(const std::function<QStringList(QStringList)>& edit)
{
    QStringList stored;
    const std::optional<QString> failure =
        SettingsUpdate::apply(m_store, storeKey, [&edit, &stored](const QVariant& value) {
            // The edit sees the filtered list, so invalid entries disappear from the store with
            // the next successful change.
            stored = edit(fromStored(value));
            return std::optional<QVariant>(stored);
        });
    if (failure) {
        setWriteError(*failure);
        // The edit was not stored, so the list goes back to what the store holds; the error set
        // above stays.
        reload();
        return;
    }
    setWriteError(QString());
    setArticles(stored);
}

void RecentSearches::setArticles(QStringList articles)
{
    if (m_articles == articles)
        return;
    m_articles = std::move(articles);
    Q_EMIT articlesChanged();
}

void RecentSearches::setWriteError(const QString& error)
{
    if (m_writeError == error)
        return;
    m_writeError = error;
    Q_EMIT writeErrorChanged();
}
