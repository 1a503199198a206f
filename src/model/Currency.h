#pragma once

#include <QString>

namespace Currency {

// The code offers carry for roubles, whichever way a supplier spells them.
inline constexpr QLatin1StringView rouble{"RUB"};

// A currency as one code: every spelling of the rouble (RUB, RUR, руб., руб, р., ₽, in any letter case and
// with white space around) becomes "RUB", so that a cart with offers of several suppliers has one rouble
// total and a fresh answer that spells it otherwise is no change of price. Any other text is kept as it
// is: a currency we do not know is shown as the supplier wrote it rather than guessed.
[[nodiscard]] QString normalized(const QString& currency);

} // namespace Currency
