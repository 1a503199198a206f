#include "model/Decimal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Text either reads as a decimal whose rendering reads back to the same value, or is refused.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto value = Decimal::fromString(text);
    if (!value)
        return 0;
    const auto again = Decimal::fromString(value->toString());
    if (!again || !(*again == *value) || qHash(*again) != qHash(*value))
        std::abort();
    (void)(*value - *again);
    (void)value->toDouble();
    return 0;
}
