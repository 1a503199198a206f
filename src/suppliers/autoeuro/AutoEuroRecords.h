#pragma once

#include "suppliers/autoeuro/FlexibleValues.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

class AutoEuroObjectReader;

// The records of the API's answers. They are only read, never written. Each field reads the JSON key
// spelled as the API spells it (given beside it). Texts take a number as its text; the Flexible values
// read whatever form the service gives. A value that cannot be read at all is absent (and counted); a
// record without what it cannot do without reads as nothing and is skipped (and counted).

// What reading one answer left out.
struct AutoEuroReadCounts {
    qsizetype skippedEntries = 0; // list entries that were no object or lacked a required value
    qsizetype oddValues = 0;      // values of a type that could not be read, taken as absent

    [[nodiscard]] bool isEmpty() const { return skippedEntries == 0 && oddValues == 0; }
    friend bool operator==(const AutoEuroReadCounts&, const AutoEuroReadCounts&) = default;
};

// The service's own report of a failure, "ERROR": {"code": 401, "message": "Неверный API-ключ"}. It comes
// at HTTP 200 (a request limit) as well as at 4xx (a wrong key), with no DATA or an empty one.
struct AutoEuroServiceError {
    std::optional<qint64> code; // "code"
    QString message;            // "message", possibly empty

    friend bool operator==(const AutoEuroServiceError&, const AutoEuroServiceError&) = default;
};

struct AutoEuroMeta {
    std::optional<QString> result;           // "result", not examined
    std::optional<FlexibleInt> resultsCount; // "results_count", not examined
    std::optional<QString> clientState;      // "client_state": anything but "OK" fails the request

    [[nodiscard]] static std::optional<AutoEuroMeta> read(const AutoEuroObjectReader& object);
    friend bool operator==(const AutoEuroMeta&, const AutoEuroMeta&) = default;
};

// A delivery point of the customer. Nothing without a key and a name.
struct AutoEuroDelivery {
    QString deliveryKey;                        // "delivery_key"
    QString deliveryName;                       // "delivery_name"
    std::optional<FlexibleString> timeShiftMsk; // "time_shift_msk": hours ahead of Moscow, e.g. "2"

    // The point's shift from Moscow in hours; none when it does not say or says something else.
    [[nodiscard]] std::optional<int> hoursFromMoscow() const;

    [[nodiscard]] static std::optional<AutoEuroDelivery> read(const AutoEuroObjectReader& object);
    friend bool operator==(const AutoEuroDelivery&, const AutoEuroDelivery&) = default;
};

// A brand under which the searched article exists. Nothing without a brand and a code.
struct AutoEuroBrand {
    QString brand;               // "brand"
    QString code;                // "code"
    std::optional<QString> name; // "name"

    // brand + "|" + code
    [[nodiscard]] QString id() const;

    [[nodiscard]] static std::optional<AutoEuroBrand> read(const AutoEuroObjectReader& object);
    friend bool operator==(const AutoEuroBrand&, const AutoEuroBrand&) = default;
};

size_t qHash(const AutoEuroBrand& brand, size_t seed = 0) noexcept;

// One offer of a brand's item search; every field may be missing. The three times are local date-times
// "YYYY-MM-DD HH:MM" at the delivery point in the live service's answers, day counts in older ones.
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

    [[nodiscard]] static std::optional<AutoEuroOffer> read(const AutoEuroObjectReader& object);
    // One offer object read on its own, what cannot be read left out.
    [[nodiscard]] static AutoEuroOffer fromJson(const QJsonObject& object);
    friend bool operator==(const AutoEuroOffer&, const AutoEuroOffer&) = default;
};
