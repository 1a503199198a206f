#pragma once

#include "model/Decimal.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>
#include <limits>
#include <optional>

// One offer of one supplier, normalized from whatever the supplier sent. Every supplier client builds
// these; the search filters them, the results table shows them and the cart stores them.
//
// Points in time are seconds since 2001-01-01 00:00:00 UTC (see ReferenceTime). Fields from
// rowHighlightColor on are filled only for the portal's offers (a supplier whose table row highlights rows).
struct SupplierOffer {
    QString supplierID;
    QString supplierName;
    QString supplierOfferKey;
    QString brand;
    QString article;
    QString name;
    Decimal price;
    QString currency;
    std::optional<qint64> availableQuantity;
    std::optional<qint64> minimumQuantity;
    std::optional<qint64> packageQuantity;
    std::optional<QString> warehouse;
    std::optional<QString> deliveryDescription;
    std::optional<double> deliveryDate;
    std::optional<Decimal> rejectRate;
    std::optional<bool> isReturnable;
    double updatedAt = 0;
    std::optional<QString> rowHighlightColor;
    std::optional<QString> portalIdentityKey;
    std::optional<QString> portalIdentityMetadata;
    bool portalIdentityUniqueInResponse = false;
    std::optional<QString> portalQueryArticle;
    std::optional<QString> portalQueryBrand;

    // The value estimatedDeliveryDays gives when the offer states no delivery time.
    static constexpr double unknownDeliveryDays = std::numeric_limits<double>::max();

    // supplierID + "|" + supplierOfferKey: the offer's identity in lists, deduplication and the cart.
    [[nodiscard]] QString id() const;

    // The stored form: one JSON object keyed by the field names; empty optionals are left out.
    [[nodiscard]] QJsonObject toJson() const;
    // Reads the stored form. Nothing when a required key is missing or any value has the wrong type;
    // an optional key holding null is empty, unknown keys are ignored.
    [[nodiscard]] static std::optional<SupplierOffer> fromJson(const QJsonObject& object);

    // Delivery time in days, from the description ("3 дн.", "5 дней") or else from the delivery date
    // counted in calendar days of the given time zone; unknownDeliveryDays when neither tells.
    [[nodiscard]] double estimatedDeliveryDays(const QDateTime& now, const QTimeZone& zone) const;
    [[nodiscard]] double estimatedDeliveryDays() const;
    // The estimate's count for a delivery date: calendar days from today to the date's day in the zone,
    // 0 for a past date or one the calendar cannot place.
    [[nodiscard]] static double daysUntil(double deliveryDate, const QDate& today, const QTimeZone& zone);
    // The days the description states ("3 дн.", "5 дней"); none when it states no number of days, as
    // a delivery at a date and time ("5 янв., 09:00") does.
    [[nodiscard]] std::optional<double> describedDeliveryDays() const;

    // A stored offer as this version keeps it. Earlier versions kept the currency as the supplier spelled
    // it and a delivery as the point's raw date-time ("2026-01-05 09:00", where the supplier's table row
    // gives the point's shift) without its date; read
    // that way, a cart row would differ from the same offer read fresh, and the freshness check would
    // report a change of price or delivery that did not happen. Whatever reads a stored offer passes it
    // through here; the next save then writes this form.
    [[nodiscard]] static SupplierOffer inCurrentForm(SupplierOffer stored);

    friend bool operator==(const SupplierOffer&, const SupplierOffer&) = default;
};

// Strings, optional strings and plain values only: an offer can be moved by copying its bytes, which
// lets a list of thousands grow by reallocating instead of moving each offer.
Q_DECLARE_TYPEINFO(SupplierOffer, Q_RELOCATABLE_TYPE);

size_t qHash(const SupplierOffer& offer, size_t seed = 0) noexcept;
