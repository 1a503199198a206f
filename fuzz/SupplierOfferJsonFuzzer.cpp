#include "model/SupplierOffer.h"

#include <QJsonDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A stored offer is read whole or not at all, and what is read writes back to an equal offer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const auto offer = SupplierOffer::fromJson(document.object());
    if (!offer)
        return 0;
    const auto again = SupplierOffer::fromJson(offer->toJson());
    if (!again || !(*again == *offer))
        std::abort();
    (void)offer->estimatedDeliveryDays();
    return 0;
}
