#pragma once

#include "model/SupplierOffer.h"

#include <QHash>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Remembers, for every portal offer key it has seen, the article and brand of the search that returned
// it, so that an offer in the cart can be asked for again with the same query. The map is mirrored to
// the settings store on every record and survives restarts.
class AutoligaPortalSearchContext {
public:
    static constexpr const char* key = "Korvala.Autoliga.PortalOfferOrigins.v1";
    static constexpr qsizetype maximumEntries = 2000;
    static constexpr qsizetype entriesAfterCut = 1000;

    struct Origin {
        QString article;
        QString brand;

        friend bool operator==(const Origin&, const Origin&) = default;
    };

    // Loads the stored map once; the store must outlive the context.
    explicit AutoligaPortalSearchContext(QSettings& settings);
    AutoligaPortalSearchContext(const AutoligaPortalSearchContext&) = delete;
    AutoligaPortalSearchContext& operator=(const AutoligaPortalSearchContext&) = delete;

    // The stored form of the map and back. Decoding takes a map whose every value is a list of texts and
    // gives nothing for any other value: one foreign entry makes the whole record suspect.
    [[nodiscard]] static std::optional<QHash<QString, QStringList>> decodeOrigins(const QVariant& stored);
    [[nodiscard]] static QVariantMap encodeOrigins(const QHash<QString, QStringList>& searches);

    // The one instance over the application's settings store, created on first use.
    [[nodiscard]] static AutoligaPortalSearchContext& shared();

    // Notes the query of every offer whose key begins with "portal-selection:" (untrimmed; the brand may
    // be empty) and adds them to the stored map.
    void record(const QList<SupplierOffer>& offers, const QString& article, const QString& brand);
    // The query that last returned the offer key; nothing for an unknown key or a stored entry that is
    // not an article and brand pair.
    [[nodiscard]] std::optional<Origin> origin(const QString& offerKey) const;

private:
    void load();
    [[nodiscard]] static QHash<QString, QStringList> cutToGreatestKeys(QHash<QString, QStringList> searches);
    // Adds this search's origins to the stored map as it is now, and shows the merged map.
    void store(const QHash<QString, QStringList>& found);

    QSettings& m_settings;
    QHash<QString, QStringList> m_searches;
};
