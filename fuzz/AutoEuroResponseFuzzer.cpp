#include "suppliers/autoeuro/AutoEuroEnvelope.h"
#include "suppliers/autoeuro/AutoEuroRecords.h"

#include <cstddef>
#include <cstdint>

// Any body an AutoEuro server (or something pretending to be one) sends either decodes or fails with the
// decoding error; nothing else may happen.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)AutoEuroEnvelope<AutoEuroOffer>::fromJson(body);
    } catch (const AutoEuroDecodingError& error) {
        (void)error.description();
    }
    try {
        (void)AutoEuroEnvelope<AutoEuroBrand>::fromJson(body);
    } catch (const AutoEuroDecodingError&) {
    }
    try {
        (void)AutoEuroEnvelope<AutoEuroDelivery>::fromJson(body);
    } catch (const AutoEuroDecodingError&) {
    }
    return 0;
}
