#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// The demo stock behind the Autoliga portal simulator: a few parts in groups of interchangeable ones and
// their offers, as the portal lists them. Rows come in the portal's mixed forms (ids as numbers or
// strings, prices and terms as numbers or strings, stock such as ">10" that is no count at all), with a
// highlighted row, a row named only by its description and a row without an id of its own.
class AutoligaCatalog {
public:
    // Group keys of an answer: the searched part's own offers and those of the parts that replace it.
    static inline const QString ownGroup = QStringLiteral("own");
    static inline const QString analogsGroup = QStringLiteral("analogs");

    struct Part {
        QString brand;
        QString article;
        QString name;
        // Parts of one group replace each other: they are each other's analogs.
        int group = 0;
    };
    struct Offer {
        // Index into the parts.
        int part = 0;
        // The row's own members; article, brand, currency, unit and a missing name are added when sent.
        QJsonObject fields;
    };

    // The built-in stock the simulator's tests rely on.
    AutoligaCatalog();
    AutoligaCatalog(QList<Part> parts, QList<Offer> offers);

    // The answer's groups for the article (letter case, spaces, dashes and slashes do not matter): the
    // offers of the article under ownGroup, of the given brand only when one is given; with analogs, the
    // offers of the other articles that replace it under analogsGroup. An empty group is left out, so
    // nothing found is an empty object.
    [[nodiscard]] QJsonObject groups(const QString& article, const QString& brand, bool withAnalogs) const;

private:
    [[nodiscard]] QJsonObject rowJson(const Offer& offer) const;

    QList<Part> m_parts;
    QList<Offer> m_offers;
};
