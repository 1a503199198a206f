#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The demo stock behind the AutoEuro simulator: a few parts in groups of interchangeable ones (an article
// and its cross-references), their offers, and the customer's delivery points.
//
// An answer is written in one of two shapes. The real one is what the live service sends: every item field
// present (null where there is no value), prices as strings with two decimals or null, "руб.", flags and
// counts as strings or numbers, terms as local date-times "YYYY-MM-DD HH:MM" at the chosen delivery point,
// and points whose time_shift_msk is a string. The documented one is what the API's documentation shows:
// terms as day counts, values in the mixed forms below, "RUB". An offer's fields are kept in the documented
// form, with its term in days; the real answer is written from them.
class AutoEuroCatalog {
public:
    enum class Shape { real, documented };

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
        // Only in real answers, as the rows without a price that the live service sends among the others.
        bool realOnly = false;
    };
    struct Delivery {
        QString key;
        QString name;
        QJsonValue timeShift;
    };

    // The real answer's times: the day the simulator started, as a day at the point, plus the offer's days.
    static constexpr int deliveryHour = 18;
    static inline const QString orderBeforeTime = QStringLiteral("14:30");
    // The Chelyabinsk point's key, the same in both shapes.
    static inline const QString chelyabinskKey = QStringLiteral("Wp4Rt8+Cb3/CHL02");

    // The built-in stock the simulator's tests rely on.
    AutoEuroCatalog();
    // Other stock, at the built-in delivery points.
    AutoEuroCatalog(QList<Part> parts, QList<Offer> offers);

    // An offer as the API writes it, with values in its usual shapes; the demo catalogs build theirs so.
    [[nodiscard]] static QJsonObject offerFields(const QString& key, const QJsonValue& price,
                                                 const QJsonValue& amount, const QJsonValue& delivery,
                                                 const QString& warehouse, const QJsonValue& rejects,
                                                 int returnable);

    [[nodiscard]] QJsonArray deliveries(Shape shape = Shape::real) const;
    // The point's hours from Moscow, as the real answer gives them; none for a key it does not list.
    [[nodiscard]] std::optional<int> hoursFromMoscow(const QString& deliveryKey,
                                                     Shape shape = Shape::real) const;
    [[nodiscard]] bool hasDelivery(const QString& deliveryKey, Shape shape = Shape::real) const
    {
        return hoursFromMoscow(deliveryKey, shape).has_value();
    }
    // Every brand that carries the code; letter case, spaces and dashes do not matter.
    [[nodiscard]] QJsonArray brands(const QString& code) const;
    // The offers of one brand's part; with crosses, also those of the parts that replace it. A real answer
    // counts its terms from `firstDay`, the day at the delivery point when the simulator started.
    [[nodiscard]] QJsonArray items(const QString& brand, const QString& code, bool withCrosses,
                                   Shape shape = Shape::real, QDate firstDay = QDate()) const;

    // The date at a point so many hours from Moscow at that instant (Moscow keeps UTC+3).
    [[nodiscard]] static QDate dayAtPoint(const QDateTime& instant, int hoursFromMoscow);
    // A documented term, "3 дн.", "5-7 дн." or 2, as its first and last day; none when it names no days.
    [[nodiscard]] static std::optional<std::pair<int, int>> termDays(const QJsonValue& term);

private:
    void addBuiltInDeliveries();
    [[nodiscard]] QJsonObject offerJson(const Offer& offer, bool cross) const;
    [[nodiscard]] static QJsonObject realOfferJson(const QJsonObject& documented, int index, bool cross,
                                                   const QDate& firstDay);

    QList<Part> m_parts;
    QList<Offer> m_offers;
    QList<Delivery> m_deliveries;
    QList<Delivery> m_realDeliveries;
};
