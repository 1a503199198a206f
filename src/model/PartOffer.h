#pragma once

#include "model/SupplierOffer.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// One row of the results table: a display-ready copy of a SupplierOffer with the price as a double,
// delivery in whole days (and the text of a delivery at a date and time), the refusal risk in percent
// and the portal's row colour as a colour group.
struct PartOffer {
    // In this order rows are ranked by colour: yellow first, none last.
    enum class ColorGroup { yellow, green, cyan, none };

    // Delivery estimates from this many days on are treated as unknown.
    static constexpr double deliveryDaysLimit = 99999;

    QString id;
    QString manufacturer;
    QString article;
    QString name;
    double price = 0;
    qint64 quantity = 0;
    std::optional<qint64> deliveryDays;
    // The offer's own text of a delivery at a date and time ("5 янв., 09:00"); empty for one in days.
    QString deliveryMoment;
    std::optional<double> riskPercent;
    QString supplier;
    ColorGroup colorGroup = ColorGroup::none;

    // Delivery days are counted from now in the given time zone.
    [[nodiscard]] static PartOffer fromSupplierOffer(const SupplierOffer& offer, const QDateTime& now,
                                                     const QTimeZone& zone);
    [[nodiscard]] static PartOffer fromSupplierOffer(const SupplierOffer& offer);
    // Every offer of a search, in order; a long list is shared out among the pool's threads and this one.
    [[nodiscard]] static QList<PartOffer> fromSupplierOffers(const QList<SupplierOffer>& offers,
                                                             const QDateTime& now, const QTimeZone& zone);

    [[nodiscard]] static ColorGroup colorGroupOf(const SupplierOffer& offer);

    // The delivery as the table, the cart and the order list say it: a date and time as the offer words
    // it ("5 янв., 09:00"), else whole days ("3 дн."); none when the offer states no delivery time.
    [[nodiscard]] std::optional<QString> deliveryText() const;

    friend bool operator==(const PartOffer&, const PartOffer&) = default;
};

// Strings and plain values only: relocatable, so large row lists grow by reallocating.
Q_DECLARE_TYPEINFO(PartOffer, Q_RELOCATABLE_TYPE);

size_t qHash(const PartOffer& row, size_t seed = 0) noexcept;
