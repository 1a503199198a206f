#include "model/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

int signOf(const Decimal& value)
{
    return value.isZero() ? 0 : (value.isNegative() ? -1 : 1);
}

} // namespace

// The input is two texts separated by a line feed. Each either reads as a decimal whose rendering reads
// back to the same value, or is refused; two that read are subtracted both ways, which must agree with
// each other and with their ordering.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf(u'\n');
    const QString firstText = split < 0 ? input : input.left(split);
    const QString secondText = split < 0 ? input : input.mid(split + 1);

    const auto first = Decimal::fromString(firstText);
    const auto second = Decimal::fromString(secondText);
    for (const auto& value : {first, second}) {
        if (!value)
            continue;
        const auto again = Decimal::fromString(value->toString());
        if (!again || !(*again == *value) || qHash(*again) != qHash(*value))
            std::abort();
        if (!(*value - *value).isZero())
            std::abort();
        // The nearest double, whichever way it is worked out.
        const double number = value->toDouble();
        const QByteArray text = value->toString().toLatin1();
        double read = 0;
        std::from_chars(text.constData(), text.constData() + text.size(), read);
        if (!(number == read || (std::isnan(number) && std::isnan(read))))
            std::abort();
    }
    if (!first || !second)
        return 0;
    const Decimal forward = *first - *second;
    const Decimal backward = *second - *first;
    if (!(forward == -backward))
        std::abort();
    const auto order = *first <=> *second;
    if ((order < 0 && signOf(forward) > 0) || (order > 0 && signOf(forward) < 0))
        std::abort();
    return 0;
}
