#pragma once

#include "model/StoredSettingsKeys.h"
#include "model/SupplierOffer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Remembers, for every portal offer key it has seen, the article and brand of the search that returned
// it, so that an offer in the cart can be asked for again with the same query. The map is mirrored to
// the settings store on every record and survives restarts.
//
// The map in memory changes at once; the file is written either at once or, so that the end of a
// search does not wait for a locked, re-read and fsynced file, on a thread of the context's own, one
// write after the other in the order recorded.
class AutoligaPortalSearchContext {
public:
    enum class Writing { atOnce, onWorker };

    static constexpr const char* key = StoredSettingsKeys::portalOfferOrigins;
    static constexpr qsizetype maximumEntries = 2000;
    static constexpr qsizetype entriesAfterCut = 1000;

    struct Origin {
        QString article;
        QString brand;

        friend bool operator==(const Origin&, const Origin&) = default;
    };

    // Loads the stored map once; the store must outlive the context. Writes on the worker use a store
    // object of their own over the same file. The context waits for its writes before it goes.
    explicit AutoligaPortalSearchContext(QSettings& settings, Writing writing = Writing::atOnce);
    ~AutoligaPortalSearchContext();
    AutoligaPortalSearchContext(const AutoligaPortalSearchContext&) = delete;
    AutoligaPortalSearchContext& operator=(const AutoligaPortalSearchContext&) = delete;

    // The stored form of the map and back. Decoding takes a map whose every value is a list of texts and
    // gives nothing for any other value: one foreign entry makes the whole record suspect.
    [[nodiscard]] static std::optional<QHash<QString, QStringList>> decodeOrigins(const QVariant& stored);
    [[nodiscard]] static QVariantMap encodeOrigins(const QHash<QString, QStringList>& searches);

    // The one instance over the application's settings store, created on first use. It writes on the
    // worker and is never destroyed: the application object waits for its writes when it ends, so a
    // process that exits right after its search still leaves the origins in the file.
    [[nodiscard]] static AutoligaPortalSearchContext& shared();

    // Notes the query of every offer whose key begins with "portal-selection:" (untrimmed; the brand may
    // be empty) and adds them to the stored map.
    void record(const QList<SupplierOffer>& offers, const QString& article, const QString& brand);
    // The query that last returned the offer key; nothing for an unknown key or a stored entry that is
    // not an article and brand pair.
    [[nodiscard]] std::optional<Origin> origin(const QString& offerKey) const;

    // Returns when every write recorded so far has landed in the file or failed.
    void waitForWrites();

private:
    struct Written {
        std::optional<QString> failure;
        QHash<QString, QStringList> merged;
    };

    void load();
    [[nodiscard]] static QHash<QString, QStringList> cutToGreatestKeys(QHash<QString, QStringList> searches);
    // Adds this search's origins to the stored map as it is now, on top of the map this process had.
    [[nodiscard]] static Written write(QSettings& store, const QHash<QString, QStringList>& mine,
                                       const QHash<QString, QStringList>& found);
    void store(const QHash<QString, QStringList>& mine, const QHash<QString, QStringList>& found);
    void written(quint64 write, Written outcome);

    QSettings& m_settings;
    const Writing m_writing;
    QHash<QString, QStringList> m_searches;
    quint64 m_writesAsked = 0;
    // Receives the outcomes of the worker's writes on the context's thread; dropped, with any outcome
    // still queued, when the context goes.
    QObject m_outcomes;
    // One thread, so that the writes land in the order they were asked for.
    QThreadPool m_writer;
};
