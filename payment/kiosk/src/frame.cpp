#include "kiosk/frame.h"

namespace kiosk {

Bytes EncodeFrame(std::uint8_t cmd, const Bytes& data) {
    Bytes f;
    const std::size_t len = data.size() + 1;
    if (len > kMaxFrameBody) return f;
    f.reserve(len + 5);
    f.push_back(kStx);
    f.push_back(static_cast<std::uint8_t>(len >> 8));
    f.push_back(static_cast<std::uint8_t>(len & 0xFF));
    f.push_back(cmd);
    f.insert(f.end(), data.begin(), data.end());
    std::uint8_t lrc = static_cast<std::uint8_t>(len >> 8) ^ static_cast<std::uint8_t>(len & 0xFF) ^ cmd;
    for (std::uint8_t b : data) lrc ^= b;
    f.push_back(lrc);
    f.push_back(kEtx);
    return f;
}

void FrameDecoder::reset() {
    state_ = State::AwaitStx;
    length_ = 0;
    lrc_ = 0;
    body_.clear();
}

bool FrameDecoder::feed(std::uint8_t b, Frame& out) {
    switch (state_) {
        case State::AwaitStx:
            if (b == kStx) state_ = State::LenHi;
            return false;
        case State::LenHi:
            length_ = std::size_t(b) << 8;
            lrc_ = b;
            state_ = State::LenLo;
            return false;
        case State::LenLo:
            length_ |= b;
            lrc_ ^= b;
            if (length_ == 0 || length_ > kMaxFrameBody) {
                ++dropped_;
                reset();
                return false;
            }
            state_ = State::Body;
            return false;
        case State::Body:
            body_.push_back(b);
            lrc_ ^= b;
            if (body_.size() == length_) state_ = State::Lrc;
            return false;
        case State::Lrc:
            if (b != lrc_) {
                ++dropped_;
                reset();
                return false;
            }
            state_ = State::Etx;
            return false;
        case State::Etx:
            if (b != kEtx) {
                ++dropped_;
                reset();
                return false;
            }
            out.cmd = body_[0];
            out.data.assign(body_.begin() + 1, body_.end());
            reset();
            return true;
    }
    return false;
}

}  // namespace kiosk
