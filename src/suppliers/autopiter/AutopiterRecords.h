#pragma once

#include "model/Decimal.h"

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>
#include <optional>

// The records read from the Autopiter answers (AutopiterReader). The element each field comes
// from is given beside it, spelled as the service spells it. Texts are trimmed; a text field without
// std::optional is empty when its element is absent.

// One catalog article that carries a part number ("SearchCatalogModel" of the FindCatalog answer).
struct AutopiterCatalogItem {
    qint64 articleID = 0;              // "ArticleId", required
    QString catalogName;               // "CatalogName"
    QString name;                      // "Name"
    QString number;                    // "Number"
    std::optional<qint64> salesRating; // "SalesRating"

    friend bool operator==(const AutopiterCatalogItem&, const AutopiterCatalogItem&) = default;
};

size_t qHash(const AutopiterCatalogItem& item, size_t seed = 0) noexcept;

// One price offer of a catalog article ("PriceSearchModel" of the GetPriceId answer).
struct AutopiterPriceItem {
    QString detailUID;                              // "DetailUid", required
    std::optional<qint64> sellerID;                 // "SellerId"
    QString number;                                 // "Number"
    std::optional<QString> shortNumber;             // "ShotNumber"
    QString catalogName;                            // "CatalogName"
    QString name;                                   // "Name"
    std::optional<qint64> availableQuantity;        // "NumberOfAvailable"
    std::optional<qint64> minimumQuantity;          // "MinNumberOfSales"
    Decimal salePrice;                              // "SalePrice", required
    std::optional<qint64> daysSupply;               // "NumberOfDaysSupply"
    std::optional<double> deliveryDate;             // "DeliveryDate", seconds since the ReferenceTime date
    std::optional<QString> region;                  // "Region"
    std::optional<Decimal> successfulOrdersPercent; // "SuccessfulOrdersProcent"
    QString currency = QStringLiteral("RUB");       // "CurrencyName"

    friend bool operator==(const AutopiterPriceItem&, const AutopiterPriceItem&) = default;
};

size_t qHash(const AutopiterPriceItem& item, size_t seed = 0) noexcept;
