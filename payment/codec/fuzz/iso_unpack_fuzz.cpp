// Unpacks arbitrary bytes as a reply message; must never crash or over-read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "codec/iso8583_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const codec::CIsoFieldTable table;
    codec::CIso8583Fields msg(&table);
    const std::size_t offset = size ? data[0] % 4 : 0;
    if (msg.Unpack(data, size, offset)) {
        for (int n = 2; n <= 128; ++n) {
            const std::optional<std::string> copy = msg.GetFieldText(n);
            // The view reads as the copy.
            if (msg.FieldText(n) != copy.value_or("")) __builtin_trap();
        }
        std::uint8_t out[codec::kIsoMaxMessage];
        (void)msg.Pack(false, out, sizeof out);
    }
    return 0;
}
