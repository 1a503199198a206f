#pragma once

#include "suppliers/autoeuro/FlexibleValues.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// The records of the API's answers. They are only read, never written. Each field reads the JSON key
// spelled as the API spells it (given beside it); where the API is known to vary the type, the field is
// a Flexible value, otherwise it is strict and another JSON type fails the whole answer.
// decode() throws AutoEuroDecodingError.

struct AutoEuroMeta {
    std::optional<QString> result;           // "result", not examined
    std::optional<FlexibleInt> resultsCount; // "results_count", not examined
    std::optional<QString> clientState;      // "client_state": anything but "OK" fails the request

    [[nodiscard]] static AutoEuroMeta decode(const QJsonValue& json, const QStringList& codingPath);
    friend bool operator==(const AutoEuroMeta&, const AutoEuroMeta&) = default;
};

// A delivery point of the customer.
struct AutoEuroDelivery {
    QString deliveryKey;                        // "delivery_key"
    QString deliveryName;                       // "delivery_name"
    std::optional<FlexibleString> timeShiftMsk; // "time_shift_msk"

    [[nodiscard]] static AutoEuroDelivery decode(const QJsonValue& json, const QStringList& codingPath);
    friend bool operator==(const AutoEuroDelivery&, const AutoEuroDelivery&) = default;
};

// A brand under which the searched article exists.
struct AutoEuroBrand {
    QString brand;               // "brand"
    QString code;                // "code"
    std::optional<QString> name; // "name"

    // brand + "|" + code
    [[nodiscard]] QString id() const;

    [[nodiscard]] static AutoEuroBrand decode(const QJsonValue& json, const QStringList& codingPath);
    friend bool operator==(const AutoEuroBrand&, const AutoEuroBrand&) = default;
};

size_t qHash(const AutoEuroBrand& brand, size_t seed = 0) noexcept;

// One offer of a brand's item search; every field may be missing.
struct AutoEuroOffer {
    std::optional<QString> offerKey;               // "offer_key"
    std::optional<FlexibleInt> stock;              // "stock"
    std::optional<FlexibleInt> cross;              // "cross"
    std::optional<QString> brand;                  // "brand"
    std::optional<QString> code;                   // "code"
    std::optional<QString> name;                   // "name"
    std::optional<FlexibleInt> packing;            // "packing"
    std::optional<FlexibleDouble> price;           // "price"
    std::optional<QString> currency;               // "currency"
    std::optional<FlexibleInt> amount;             // "amount"
    std::optional<QString> unit;                   // "unit"
    std::optional<FlexibleInt> returnFlag;         // "return": returnable when not 0
    std::optional<FlexibleString> orderBefore;     // "order_before"
    std::optional<FlexibleString> deliveryTime;    // "delivery_time"
    std::optional<FlexibleString> deliveryTimeMax; // "delivery_time_max"
    std::optional<FlexibleDouble> rejects;         // "rejects"
    std::optional<FlexibleInt> dealer;             // "dealer"
    std::optional<QString> warehouseName;          // "warehouse_name"
    std::optional<FlexibleString> warehouseKey;    // "warehouse_key"
    std::optional<FlexibleInt> productId;          // "product_id"
    std::optional<FlexibleInt> ttl;                // "ttl"

    // The offer key when it is there and not empty; otherwise brand|code|price|delivery time, each part
    // empty when missing.
    [[nodiscard]] QString id() const;

    [[nodiscard]] static AutoEuroOffer decode(const QJsonValue& json, const QStringList& codingPath);
    friend bool operator==(const AutoEuroOffer&, const AutoEuroOffer&) = default;
};
