#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>

// An exact base-10 number: a signed mantissa of at most 38 decimal digits (held in 128 bits) times a power
// of ten. Prices and refusal rates are held in this form so that 12.5 stays 12.5 and never 12.4999….
// Values are kept normalized (no trailing zeros in the mantissa), so 12.50 and 12.5 are the same value
// with the same hash.
class Decimal {
public:
    static constexpr int maxDigits = 38;
    static constexpr int minExponent = -400;
    static constexpr int maxExponent = 400;

    constexpr Decimal() = default;

    [[nodiscard]] static Decimal fromInteger(qint64 value);
    // POSIX notation: optional sign, digits with an optional "." fraction, optional exponent (e or E).
    // Text out of range (more than 38 significant digits, or an exponent outside the limits) is rejected.
    [[nodiscard]] static std::optional<Decimal> fromString(QStringView text);
    // The closest decimal of at most 17 significant digits that reads back as the same double
    // (12.5 gives exactly 12.5, 0.1 gives 0.1). Infinities and NaN have no decimal.
    [[nodiscard]] static std::optional<Decimal> fromDouble(double value);

    [[nodiscard]] double toDouble() const;
    // Whether the value survives a trip through a double (toDouble, then fromDouble) unchanged: what a
    // value stored as a JSON number must do to read back as itself.
    [[nodiscard]] bool survivesDouble() const { return fromDouble(toDouble()) == *this; }
    // Plain notation without exponent and without trailing zeros: 125, 125.5, -0.05.
    [[nodiscard]] QString toString() const;

    [[nodiscard]] bool isZero() const { return m_mantissa == 0; }
    [[nodiscard]] bool isNegative() const { return m_mantissa < 0; }

    // Exact when the difference fits in 38 digits; otherwise rounded half-even to 38 digits.
    [[nodiscard]] Decimal operator-(const Decimal& other) const;
    [[nodiscard]] Decimal operator-() const;

    friend bool operator==(const Decimal&, const Decimal&) = default;
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend size_t qHash(const Decimal& value, size_t seed = 0) noexcept { return value.hashValue(seed); }

private:
    __extension__ using Mantissa = __int128;
    [[nodiscard]] size_t hashValue(size_t seed) const noexcept;
    Decimal(Mantissa mantissa, int exponent);
    static std::optional<Decimal> normalized(Mantissa mantissa, long long exponent);

    Mantissa m_mantissa = 0;
    int m_exponent = 0;
};
