// Unpacks arbitrary bytes as a logistics reply; must never crash or over-read.
#include <cstddef>
#include <cstdint>

#include "hostlink/iso8583_new.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const brisko::CISO8583_NEW codec;
    static brisko::IsoTableMessage msg;
    if (codec.Unpack(data, size, msg) == 0) {
        char text[2048];
        for (int n = 0; n <= 128; ++n) (void)codec.GetField(msg, n, text, sizeof text);
        std::uint8_t out[4096];
        (void)codec.Pack(out, sizeof out, msg);
    }
    return 0;
}
