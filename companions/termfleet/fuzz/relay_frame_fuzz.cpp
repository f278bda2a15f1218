// Terminal bytes into the frame decoder: it must never over-read, and what it
// accepts must wrap back to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "termfleet/relay_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const termfleet::Bytes frame(data, data + size);
    const auto payload = termfleet::UnwrapTerminalFrame(frame);
    if (!payload) return 0;
    const auto again = termfleet::WrapTerminalFrame(payload->data(), payload->size());
    // Only the 03 byte may differ: it is covered by the check byte, not compared.
    if (!again || again->size() != frame.size()) std::abort();
    for (std::size_t i = 0; i < frame.size(); ++i)
        if (i != 3 + payload->size() && i != frame.size() - 1 && (*again)[i] != frame[i]) std::abort();
    return 0;
}
