#include "padlink/plain_frame.h"

namespace padlink {

FrameState PlainFrameDecoder::feed(std::uint8_t b) {
    switch (state_) {
        case FrameState::AwaitLenLo:
            total_ = b;
            seen_ = 1;
            xor_ = b;
            state_ = FrameState::AwaitLenHi;
            break;
        case FrameState::AwaitLenHi:
            total_ |= static_cast<std::size_t>(b) << 8;
            total_ += 2;
            seen_ = 2;
            xor_ ^= b;
            if (total_ > max_ || (check_ && total_ < 3)) {
                state_ = FrameState::Oversize;
            } else if (seen_ == total_) {
                state_ = FrameState::Complete;
            } else {
                state_ = FrameState::Body;
            }
            break;
        case FrameState::Body:
            ++seen_;
            if (seen_ == total_) {
                // The check byte is the XOR of all bytes before it.
                state_ = (check_ && xor_ != b) ? FrameState::BadCheck : FrameState::Complete;
            }
            xor_ ^= b;
            break;
        case FrameState::Complete:
        case FrameState::Oversize:
        case FrameState::BadCheck:
            break;  // terminal: the owner resets
    }
    return state_;
}

void PlainFrameDecoder::reset() {
    state_ = FrameState::AwaitLenLo;
    seen_ = total_ = 0;
    xor_ = 0;
}

FrameScan scanPlainFrame(ByteView buf, std::size_t maxFrame, bool withCheckByte) {
    PlainFrameDecoder d(maxFrame, withCheckByte);
    for (std::size_t i = 0; i < buf.size; ++i) {
        const FrameState s = d.feed(buf.data[i]);
        if (s == FrameState::Complete || s == FrameState::Oversize || s == FrameState::BadCheck)
            return {s, d.size()};
    }
    return {d.state(), 0};
}

std::uint8_t XorCheckByte(ByteView bytes) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < bytes.size; ++i) x ^= bytes.data[i];
    return x;
}

std::vector<std::uint8_t> buildPlainFrame(std::string_view code, ByteView data, bool withCheckByte) {
    const std::size_t body = code.size() + data.size + (withCheckByte ? 1 : 0);
    std::vector<std::uint8_t> f;
    f.reserve(body + 2);
    f.push_back(static_cast<std::uint8_t>(body & 0xFF));
    f.push_back(static_cast<std::uint8_t>((body >> 8) & 0xFF));
    f.insert(f.end(), code.begin(), code.end());
    if (data.size) f.insert(f.end(), data.data, data.data + data.size);
    if (withCheckByte) f.push_back(XorCheckByte({f.data(), f.size()}));
    return f;
}

}  // namespace padlink
