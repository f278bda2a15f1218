// Dial-up frames: framing with the check byte, then the 1202/1302 reader.
#include <cstddef>
#include <cstdint>

#include "padlink/plain_frame.h"
#include "reply_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* d, std::size_t n) {
    padlink::PlainFrameDecoder dec(4096, true);
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto s = dec.feed(d[i]);
        if (s == padlink::FrameState::Complete) {
            padlink::DposInitReply r;
            if (padlink::ParseDposInitReply({d + start, i + 1 - start}, r))
                (void)padlink::LeadingNumber(r.deviceType);
        }
        if (s != padlink::FrameState::Body && s != padlink::FrameState::AwaitLenHi &&
            s != padlink::FrameState::AwaitLenLo) {
            dec.reset();
            start = i + 1;
        }
    }
    return 0;
}
