/*
 * Reduces a free-form freshness text to one of three verdicts and its short label, by comparing
 * the lowercased beginning of the text with two fixed lists of prefixes.
 */
#include "cart/FreshnessBadge.h"

#include <QStringList>
#include <algorithm>

FreshnessBadge freshnessBadge(const QString& status)
{
    static const QStringList currentPrefixes{QStringLiteral("совпадает"), QStringLiteral("актуально"),
                                             QStringLiteral("подтверждено")};
    static const QStringList notCurrentPrefixes{QStringLiteral("изменилось"), QStringLiteral("недоступно"),
                                                QStringLiteral("не актуально"),
                                                QStringLiteral("неактуально")};
    const QString lowered = status.toLower();
    const auto beginsWithAny = [&lowered](const QStringList& prefixes) {
        // Matching at the start alone keeps "не актуально" out of the first list, although it
        // contains "актуально".
        return std::ranges::any_of(prefixes,
                                   [&lowered](const QString& prefix) { return lowered.startsWith(prefix); });
    };
    if (beginsWithAny(currentPrefixes))
        return {FreshnessVerdict::current, QStringLiteral("Актуально")};
    if (beginsWithAny(notCurrentPrefixes))
        return {FreshnessVerdict::notCurrent, QStringLiteral("Не актуально")};
    // An empty text ends up here as well, since none of the prefixes can begin it.
    return {FreshnessVerdict::unconfirmed, QStringLiteral("Не удалось проверить")};
}
