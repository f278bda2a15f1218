#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "padlink/byte_view.h"

namespace padlink {

// Plain frame: 2-byte little-endian length L, then L bytes (4-digit code, data).
// The dial-up frame is the same with an XOR check byte last, counted in L.

enum class FrameState : std::uint8_t {
    AwaitLenLo,  // nothing seen yet
    AwaitLenHi,  // low length byte seen
    Body,        // collecting the L bytes after the length
    Complete,    // a whole frame: size() bytes
    Oversize,    // the length field asks for more than the ceiling: never completes
    BadCheck,    // dial-up frame whose last byte is not the XOR of the others
};

// Fed one byte at a time; after Complete, Oversize or BadCheck call reset().
class PlainFrameDecoder {
public:
    explicit PlainFrameDecoder(std::size_t maxFrame, bool withCheckByte = false)
        : max_(maxFrame), check_(withCheckByte) {}

    FrameState feed(std::uint8_t b);
    void reset();
    FrameState state() const { return state_; }
    std::size_t size() const { return seen_; }  // bytes of the current frame so far

private:
    std::size_t max_;
    bool check_;
    FrameState state_ = FrameState::AwaitLenLo;
    std::size_t seen_ = 0;
    std::size_t total_ = 0;
    std::uint8_t xor_ = 0;
};

// Result of looking for a whole frame at the front of a buffer.
struct FrameScan {
    FrameState state;  // Complete, Oversize, BadCheck or the state reached (more bytes needed)
    std::size_t size;  // frame size when Complete
};
FrameScan scanPlainFrame(ByteView buf, std::size_t maxFrame, bool withCheckByte = false);

// XOR of every byte (the dial-up and 1119 check byte).
std::uint8_t XorCheckByte(ByteView bytes);

// Builds a plain request: length, the 4-character code, the data. With
// withCheckByte the XOR of everything before it is appended and counted.
std::vector<std::uint8_t> buildPlainFrame(std::string_view code, ByteView data, bool withCheckByte = false);

inline std::uint16_t frameLengthField(ByteView f) {
    return f.size < 2 ? 0 : static_cast<std::uint16_t>(f.data[0] | (f.data[1] << 8));
}

}  // namespace padlink
