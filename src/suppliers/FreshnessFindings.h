#pragma once

#include "model/SupplierOffer.h"

#include <QString>
#include <QStringList>
#include <optional>

// The words and steps every supplier's freshness rules share: a cart row compared with the supplier's
// fresh answer becomes findings, and the findings one verdict text.
namespace FreshnessFindings {

// "Не удалось подтвердить: " + the description.
[[nodiscard]] QString failed(const QString& description);
// The shortest text that reads back as the same double, in plain notation and always with a fraction
// digit: 125.0, 125.5.
[[nodiscard]] QString priceText(double value);
[[nodiscard]] bool equalIgnoringCase(const QString& a, const QString& b);

inline const QString arrow = QStringLiteral(" → ");
inline const QString missingOld = QStringLiteral("—");
// Prices closer than this are the same price for the APIs that send doubles.
inline constexpr double priceTolerance = 0.005;

// The findings of one comparison, and whether something it relies on was not confirmed.
struct Findings {
    QStringList texts;
    bool incomplete = false;

    void add(const QString& text) { texts.append(text); }
    [[nodiscard]] QString joined() const;
};

// The stock and delivery steps the API suppliers share.
void compareStock(const SupplierOffer& row, std::optional<qint64> fresh, int quantity, Findings& findings);
void compareDelivery(const SupplierOffer& row, const QString& freshText, Findings& findings);

// "Совпадает по NAME API (не гарантия заказа)", "Изменилось по NAME API — …", "Не подтверждено полностью — …".
[[nodiscard]] QString apiVerdict(const Findings& findings, const QString& supplierName);

} // namespace FreshnessFindings
