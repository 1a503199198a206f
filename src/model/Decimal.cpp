/*
 * Implements exact decimal arithmetic on a 128-bit integer mantissa and a power of ten. Text,
 * integers and subtraction results pass through normalized, which strips trailing zeros and
 * enforces the limits; equality and hashing rely on that single form. Calculations work on
 * unsigned magnitudes and put the sign back at the end, because intermediate sums can exceed the
 * signed range. Doubles come in by way of their text, and go out by one exact floating-point step
 * or by text.
 */
#include "model/Decimal.h"

#include "model/TextNormalization.h"

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

namespace {

__extension__ using Mantissa = __int128;
__extension__ using Magnitude = unsigned __int128;

constexpr std::array<Magnitude, Decimal::maxDigits + 1> powersOfTen = [] {
    std::array<Magnitude, Decimal::maxDigits + 1> powers{};
    Magnitude value = 1;
    for (auto& power : powers) {
        power = value;
        // The last pass computes 10^39, which does not fit in 128 bits; unsigned arithmetic wraps
        // without error and the result is never stored.
        value *= 10;
    }
    return powers;
}();

Magnitude magnitudeOf(Mantissa value)
{
    // Subtracting in unsigned arithmetic works even for the lowest signed value, whose plain
    // negation would overflow.
    return value < 0 ? Magnitude(0) - Magnitude(value) : Magnitude(value);
}

// Returns 1 for zero and stops at maxDigits + 1, which callers read as "too long"; the bound also
// keeps the index inside the table.
int digitCount(Magnitude value)
{
    int digits = 1;
    while (digits <= Decimal::maxDigits && value >= powersOfTen[digits])
        ++digits;
    return digits;
}

std::string digitsOf(Magnitude value)
{
    if (value == 0)
        return "0";
    std::string digits;
    while (value != 0) {
        digits.insert(digits.begin(), char('0' + int(value % 10)));
        value /= 10;
    }
    return digits;
}

// Divides by 10^places, rounding half to even.
Magnitude divideRounded(Magnitude value, int places)
{
    if (places <= 0)
        return value;
    // Even the largest 128-bit value, about 3.4e38, is less than half of 10^39, so it rounds to
    // zero, and the table has no such power.
    if (places > Decimal::maxDigits)
        return 0;
    const Magnitude divisor = powersOfTen[places];
    Magnitude quotient = value / divisor;
    const Magnitude remainder = value % divisor;
    const Magnitude half = divisor / 2;
    // Ties go to the even quotient: 125 by one place gives 12, 135 gives 14.
    if (remainder > half || (remainder == half && (quotient % 2) == 1))
        ++quotient;
    return quotient;
}

} // namespace

Decimal::Decimal(Mantissa mantissa, int exponent)
    : m_mantissa(mantissa)
    , m_exponent(exponent)
{}

std::optional<Decimal> Decimal::normalized(Mantissa mantissa, long long exponent)
{
    if (mantissa == 0)
        return Decimal();
    // The zero exit above is needed for this loop to end, since 0 % 10 stays 0. Stripping comes
    // before the checks, so 1250 with exponent -2 is judged as 125 with exponent -1.
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    if (digitCount(magnitudeOf(mantissa)) > maxDigits || exponent < minExponent || exponent > maxExponent)
        return std::nullopt;
    return Decimal(mantissa, int(exponent));
}

Decimal Decimal::fromInteger(qint64 value)
{
    // Dereferencing is sound: a qint64 has at most 19 digits and stripping its zeros raises the
    // exponent to 18 at most, so the limits always hold.
    return *normalized(value, 0);
}

// Collects significant digits and tracks the exponent separately, then builds the mantissa.
// "-0.050" yields the digits 50 with exponent -3, which become 5 with exponent -2, then the sign
// is applied.
std::optional<Decimal> Decimal::fromString(QStringView text)
{
    qsizetype pos = 0;
    const qsizetype size = text.size();
    bool negative = false;
    if (pos < size && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }

    std::string digits; // significant digits, leading zeros dropped
    long long exponent = 0;
    bool sawDigit = false;
    bool inFraction = false;
    for (; pos < size; ++pos) {
        const QChar c = text[pos];
        if (c == u'.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        sawDigit = true;
        // Lowered before the leading-zero skip, because zeros after the point still shift the
        // value: 0.05 must end at exponent -2.
        if (inFraction)
            --exponent;
        if (digits.empty() && c == u'0')
            continue;
        digits.push_back(char(c.unicode()));
    }
    if (!sawDigit)
        return std::nullopt;

    if (pos < size && (text[pos] == u'e' || text[pos] == u'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < size && (text[pos] == u'+' || text[pos] == u'-')) {
            negativeExponent = text[pos] == u'-';
            ++pos;
        }
        if (pos == size)
            return std::nullopt;
        long long written = 0;
        for (; pos < size; ++pos) {
            const QChar c = text[pos];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            written = written * 10 + (c.unicode() - u'0');
            // Keeps an endless run of exponent digits from overflowing; the real limit is checked
            // in normalized, after the fraction digits have been counted.
            if (written > 1'000'000)
                return std::nullopt;
        }
        exponent += negativeExponent ? -written : written;
    }
    if (pos != size)
        return std::nullopt;

    // Zeros go before the digit limit is applied, so a 1 followed by 40 zeros is accepted as 1
    // with exponent 40.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (digits.empty())
        return Decimal();
    // Must precede the accumulation below: 38 digits fit in a signed 128-bit mantissa, while
    // longer input could wrap.
    if (int(digits.size()) > maxDigits)
        return std::nullopt;

    Magnitude magnitude = 0;
    for (const char digit : digits)
        magnitude = magnitude * 10 + Magnitude(digit - '0');
    const auto mantissa = Mantissa(magnitude);
    return normalized(negative ? -mantissa : mantissa, exponent);
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return fromString(TextNormalization::shortestDoubleText(value));
}

double Decimal::toDouble() const
{
    // A mantissa below 2^53 and a power of ten up to 10^22 are both exact doubles, so one multiplication
    // or division rounds correctly, as reading the text would: every price takes this path, and the text
    // took most of the time of turning a search's offers into rows.
    static constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr Mantissa exactIntegerLimit = Mantissa(1) << 53;
    const int powers = m_exponent < 0 ? -m_exponent : m_exponent;
    if (m_mantissa < exactIntegerLimit && m_mantissa > -exactIntegerLimit &&
        powers < int(std::size(exactPowersOfTen))) {
        const auto mantissa = double(qint64(m_mantissa));
        return m_exponent < 0 ? mantissa / exactPowersOfTen[powers] : mantissa * exactPowersOfTen[powers];
    }
    // Otherwise the plain text is exact, and from_chars rounds it correctly to the nearest double.
    const std::string text = toString().toStdString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

QString Decimal::toString() const
{
    std::string digits = digitsOf(magnitudeOf(m_mantissa));
    if (m_exponent >= 0) {
        if (m_mantissa != 0)
            digits.append(std::size_t(m_exponent), '0');
    } else {
        const auto fractionDigits = std::size_t(-m_exponent);
        // Pads so that at least one digit stands before the point: 5 with exponent -2 becomes 005,
        // then 0.05.
        if (digits.size() <= fractionDigits)
            digits.insert(0, fractionDigits - digits.size() + 1, '0');
        digits.insert(digits.size() - fractionDigits, 1, '.');
    }
    if (m_mantissa < 0)
        digits.insert(0, 1, '-');
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

Decimal Decimal::operator-() const
{
    // Needs no normalizing: the digits do not change, and a 38-digit mantissa always has a
    // negative counterpart.
    return Decimal(-m_mantissa, m_exponent);
}

Decimal Decimal::operator-(const Decimal& other) const
{
    // Zero is stored with exponent 0 and could otherwise act as the coarser operand: in 1e-50 - 0
    // the gap of 50 exceeds the room of 36, and cutting 14 places would turn the 1 into 0.
    if (other.isZero())
        return *this;
    if (isZero())
        return -other;

    // Bring both to the smaller exponent; where that needs more than 38 digits, drop the excess
    // digits of the finer operand instead (rounded half-even).
    Mantissa a = m_mantissa;
    Mantissa b = other.m_mantissa;
    int exponent = std::min(m_exponent, other.m_exponent);
    const auto scaleTo = [](Mantissa& value, int from, int to) {
        const int places = from - to;
        const Magnitude magnitude = magnitudeOf(value) * powersOfTen[places];
        value = value < 0 ? -Mantissa(magnitude) : Mantissa(magnitude);
    };
    const auto roundBy = [](Mantissa& value, int places) {
        const Magnitude magnitude = divideRounded(magnitudeOf(value), places);
        value = value < 0 ? -Mantissa(magnitude) : Mantissa(magnitude);
    };
    const int coarseExponent = std::max(m_exponent, other.m_exponent);
    Mantissa& coarse = m_exponent >= other.m_exponent ? a : b;
    Mantissa& fine = m_exponent >= other.m_exponent ? b : a;
    // Places by which the coarse mantissa can be widened while staying within 37 digits; it is -1
    // for a 38-digit mantissa. For 1e20 - 1.25 the room is 36 and the gap 22, so 1 is widened to
    // 10^22 and 125 is subtracted from it.
    const int room = maxDigits - 1 - digitCount(magnitudeOf(coarse));
    const int gap = coarseExponent - exponent;
    if (gap > room) {
        // With negative room the coarse operand is not widened at all, so the whole gap is taken
        // from the fine one: a 38-digit integer minus 1.5 rounds 15 to 2 at exponent 0.
        const int excess = gap - std::max(room, 0);
        roundBy(fine, excess);
        exponent += excess;
    }
    if (coarseExponent - exponent > 0)
        scaleTo(coarse, coarseExponent, exponent);

    // In magnitudes: two 38-digit operands of opposite signs add up to 39 digits, more than a signed
    // 128-bit value holds but within an unsigned one.
    const bool negativeA = a < 0;
    const bool negativeB = b < 0;
    const Magnitude magnitudeA = magnitudeOf(a);
    const Magnitude magnitudeB = magnitudeOf(b);
    Magnitude magnitude = 0;
    bool negative = false;
    if (negativeA != negativeB) {
        magnitude = magnitudeA + magnitudeB;
        negative = negativeA;
    } else if (magnitudeA >= magnitudeB) {
        magnitude = magnitudeA - magnitudeB;
        negative = negativeA;
    } else {
        // With equal signs the larger magnitude decides the sign: 2 - 5 gives 3 with the sign
        // flipped to negative, and -2 - (-5) gives positive 3.
        magnitude = magnitudeB - magnitudeA;
        negative = !negativeA;
    }
    long long resultExponent = exponent;
    while (digitCount(magnitude) > maxDigits) {
        magnitude = divideRounded(magnitude, 1);
        ++resultExponent;
    }
    const Mantissa difference = negative ? -Mantissa(magnitude) : Mantissa(magnitude);
    if (auto result = normalized(difference, resultExponent))
        return *result;
    return Decimal();
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    const int signA = a.m_mantissa < 0 ? -1 : (a.m_mantissa > 0 ? 1 : 0);
    const int signB = b.m_mantissa < 0 ? -1 : (b.m_mantissa > 0 ? 1 : 0);
    if (signA != signB)
        return signA <=> signB;
    if (signA == 0)
        return std::strong_ordering::equal;

    Magnitude magnitudeA = magnitudeOf(a.m_mantissa);
    Magnitude magnitudeB = magnitudeOf(b.m_mantissa);
    const int digitsA = digitCount(magnitudeA);
    const int digitsB = digitCount(magnitudeB);
    // Digits plus exponent locate the leading digit, which settles most comparisons without
    // scaling: 950 is 95 with exponent 1, sum 3, and 1000 is 1 with exponent 3, sum 4. For 12.5
    // and 12 both sums are 2, so 12 is widened to 120 and compared with 125.
    std::strong_ordering byMagnitude = (digitsA + a.m_exponent) <=> (digitsB + b.m_exponent);
    if (byMagnitude == std::strong_ordering::equal) {
        // Same order of magnitude: widening the shorter mantissa stays within 38 digits.
        if (digitsA < digitsB)
            magnitudeA *= powersOfTen[digitsB - digitsA];
        else
            magnitudeB *= powersOfTen[digitsA - digitsB];
        byMagnitude = magnitudeA <=> magnitudeB;
    }
    if (signA > 0 || byMagnitude == std::strong_ordering::equal)
        return byMagnitude;
    // Among negatives the larger magnitude is the smaller value, so the order is reversed.
    return byMagnitude == std::strong_ordering::less ? std::strong_ordering::greater
                                                     : std::strong_ordering::less;
}

size_t Decimal::hashValue(size_t seed) const noexcept
{
    const auto bits = Magnitude(m_mantissa);
    // The mantissa is hashed as two 64-bit halves, so digits beyond the low 64 bits count too.
    return qHashMulti(seed, quint64(bits), quint64(bits >> 64), m_exponent);
}
