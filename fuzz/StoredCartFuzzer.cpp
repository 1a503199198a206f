#include "FuzzSupport.h"
#include "ui/cart/StoredCart.h"

// A stored cart is read whole or not at all; what is read is written again (nothing in it is refused on
// the way out) and reads back to the same cart.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto cart = StoredCart::decode(Fuzz::bytes(data, size));
    if (!cart)
        return 0;
    const auto encoded = cart->encode();
    Fuzz::require(encoded.has_value(), "a cart that was read can be written");
    const auto again = StoredCart::decode(*encoded);
    Fuzz::require(again && again->offers == cart->offers && again->quantities == cart->quantities,
                  "a written cart reads back the same");
    Fuzz::require(again->encode() == encoded, "writing is stable");
    return 0;
}
