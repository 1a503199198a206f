#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// The demo stock behind the AutoEuro simulator: a few parts in groups of interchangeable ones (an article
// and its cross-references), their offers, and the customer's delivery points. Offers carry values in the
// mixed forms the real API sends (prices as numbers or strings with a decimal comma, quantities as
// strings) so that the demo reads them the way it must read the real ones.
class AutoEuroCatalog {
public:
    struct Part {
        QString brand;
        QString code;
        QString name;
        // Parts of one group replace each other: they are each other's crosses.
        int group = 0;
    };
    struct Offer {
        // Index into the parts.
        int part = 0;
        // The offer's own fields; brand, code, name and the constant fields are added when it is sent.
        QJsonObject fields;
    };
    struct Delivery {
        QString key;
        QString name;
        QJsonValue timeShift;
    };

    // The built-in stock the simulator's tests rely on.
    AutoEuroCatalog();
    // Other stock, at the built-in delivery points.
    AutoEuroCatalog(QList<Part> parts, QList<Offer> offers);

    // An offer as the API writes it, with values in its usual shapes; the demo catalogs build theirs so.
    [[nodiscard]] static QJsonObject offerFields(const QString& key, const QJsonValue& price,
                                                 const QJsonValue& amount, const QJsonValue& delivery,
                                                 const QString& warehouse, const QJsonValue& rejects,
                                                 int returnable);

    [[nodiscard]] QJsonArray deliveries() const;
    [[nodiscard]] bool hasDelivery(const QString& deliveryKey) const;
    // Every brand that carries the code; letter case, spaces and dashes do not matter.
    [[nodiscard]] QJsonArray brands(const QString& code) const;
    // The offers of one brand's part; with crosses, also those of the parts that replace it.
    [[nodiscard]] QJsonArray items(const QString& brand, const QString& code, bool withCrosses) const;

private:
    void addBuiltInDeliveries();
    [[nodiscard]] QJsonObject offerJson(const Offer& offer, bool cross) const;

    QList<Part> m_parts;
    QList<Offer> m_offers;
    QList<Delivery> m_deliveries;
};
