#pragma once

#include <QString>
#include <QStringList>

// The full text behind an item's short verdict: what the check concluded, then each finding on a line
// of its own, with money in the cart's form ("Цена: 615,00 → 664,20 руб."), a delivery in days as
// "Срок: 2 → 3 дн." and a stock of none as "Нет в наличии". A finding it does not know is shown as the
// supplier's rules wrote it.
[[nodiscard]] QStringList freshnessDetail(const QString& status);
