// Reads arbitrary bytes as a link datagram: its text and its web order number,
// which is always 1 to 32 digits when there is one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mainwnd/url_listener.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = WebLinkTextOf(std::vector<std::uint8_t>(data, data + size));
    if (!text) return 0;
    if (const auto number = WebOrderNumberOf(*text)) {
        if (number->empty() || number->size() > kWebOrderNoMax) __builtin_trap();
        for (char c : *number)
            if (c < '0' || c > '9') __builtin_trap();
    }
    return 0;
}
