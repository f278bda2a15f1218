// Plain-frame replies as a PIN pad might garble them: framing byte by byte,
// then the readers of the 1002/1304 identity replies.
#include <cstddef>
#include <cstdint>

#include "padlink/plain_frame.h"
#include "reply_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n) {
    padlink::PlainFrameDecoder dec(4096);
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto s = dec.feed(d[i]);
        if (s == padlink::FrameState::Complete) {
            padlink::InitReply r;
            (void)padlink::ParseInitReply({d + start, i + 1 - start}, r);
            (void)padlink::TypeNumber(r.type);
        }
        if (s == padlink::FrameState::Complete || s == padlink::FrameState::Oversize) {
            dec.reset();
            start = i + 1;
        }
    }
    padlink::InitReply whole;
    (void)padlink::ParseInitReply({d, n}, whole);
    return 0;
}
