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
    AutoEuroCatalog();

    [[nodiscard]] QJsonArray deliveries() const;
    [[nodiscard]] bool hasDelivery(const QString& deliveryKey) const;
    // Every brand that carries the code; letter case, spaces and dashes do not matter.
    [[nodiscard]] QJsonArray brands(const QString& code) const;
    // The offers of one brand's part; with crosses, also those of the parts that replace it.
    [[nodiscard]] QJsonArray items(const QString& brand, const QString& code, bool withCrosses) const;

private:
    struct Part {
        QString brand;
        QString code;
        QString name;
        int group = 0;
    };
    struct Offer {
        int part = 0;
        QJsonObject fields;
    };
    struct Delivery {
        QString key;
        QString name;
        QJsonValue timeShift;
    };

    [[nodiscard]] QJsonObject offerJson(const Offer& offer, bool cross) const;

    QList<Part> m_parts;
    QList<Offer> m_offers;
    QList<Delivery> m_deliveries;
};
