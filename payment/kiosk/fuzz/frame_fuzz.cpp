// The device frame decoder over any bytes.
#include <cstdint>

#include "kiosk/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kiosk::FrameDecoder d;
    kiosk::Frame f;
    for (std::size_t i = 0; i < size; ++i)
        if (d.feed(data[i], f) && f.data.size() + 1 > kiosk::kMaxFrameBody) __builtin_trap();
    return 0;
}
