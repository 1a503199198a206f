#include "FuzzSupport.h"
#include "cart/StoredCart.h"

// A stored cart read whole reads the same item by item; whatever is read item by item, from any bytes,
// is written again (nothing in it is refused on the way out) and reads back to the same cart.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const StoredCart::Reading reading = StoredCart::read(bytes);
    const auto whole = StoredCart::decode(bytes);
    if (whole) {
        Fuzz::require(reading.complete(), "a cart that reads whole reads without loss item by item");
        Fuzz::require(reading.cart.offers == whole->offers && reading.cart.quantities == whole->quantities,
                      "both readings agree on a whole cart");
    }
    const auto encoded = reading.cart.encode();
    Fuzz::require(encoded.has_value(), "a cart that was read can be written");
    const auto again = StoredCart::decode(*encoded);
    Fuzz::require(again && again->offers == reading.cart.offers &&
                      again->quantities == reading.cart.quantities,
                  "a written cart reads back the same");
    Fuzz::require(again->encode() == encoded, "writing is stable");
    return 0;
}
