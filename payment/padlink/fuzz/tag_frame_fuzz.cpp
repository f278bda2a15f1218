// Landi tag frames: framing by length, then the field parser.
#include <cstddef>
#include <cstdint>

#include "padlink/tag_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n) {
    padlink::LandiFrameDecoder dec(4096);
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto s = dec.feed(d[i]);
        if (s == padlink::LandiState::Complete) {
            padlink::CTagList list;
            (void)list.Parse(d + start, static_cast<int>(i + 1 - start));
            std::uint8_t out[64];
            for (std::size_t k = 0; k < list.size(); ++k) (void)list.at(k).GetValue(out, sizeof out);
        }
        if (s == padlink::LandiState::Complete || s == padlink::LandiState::Oversize) {
            dec.reset();
            start = i + 1;
        }
    }
    padlink::CTagList whole;
    (void)whole.Parse(d, static_cast<int>(n));
    return 0;
}
