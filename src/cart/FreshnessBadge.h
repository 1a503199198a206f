#pragma once

#include <QString>

// The short verdict the cart panel shows for an item's freshness text; the full text is not shown.
enum class FreshnessVerdict {
    current,     // "Актуально", drawn green
    notCurrent,  // "Не актуально", drawn red
    unconfirmed, // "Не удалось проверить", drawn in the secondary text colour
};

struct FreshnessBadge {
    FreshnessVerdict verdict = FreshnessVerdict::unconfirmed;
    QString text;

    friend bool operator==(const FreshnessBadge&, const FreshnessBadge&) = default;
};

// Reads the beginning of the text in any letter case. Everything that is neither a confirmation nor a
// change, including "being checked" and every failed or partial check, is unconfirmed.
[[nodiscard]] FreshnessBadge freshnessBadge(const QString& status);
