#pragma once

// The frames between the kiosk's kits and their devices (card reader and
// secure module) on a serial line:
//
//   STX 0x02 | LEN (2 bytes, big-endian) | CMD | DATA | LRC | ETX 0x03
//
// LEN counts CMD and DATA (1 to kMaxFrameBody); LRC is the XOR of the two LEN
// bytes, CMD and DATA. A reply carries the request's CMD with bit 7 set and a
// status byte first in DATA (0 done). The secure module also sends events of
// its own while a PIN is entered (CMD kKeyEvent).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiosk {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kStx = 0x02, kEtx = 0x03;
inline constexpr std::size_t kMaxFrameBody = 2048;
inline constexpr std::uint8_t kReplyBit = 0x80;

// Card reader.
inline constexpr std::uint8_t kReaderProbe = 0x10;
inline constexpr std::uint8_t kReaderStatus = 0x11;  // DATA: the caller's argument, 4 bytes big-endian
inline constexpr std::uint8_t kReaderRead = 0x12;    // reply: status 0 and three tracks (length byte, text), 1 no card
inline constexpr std::uint8_t kReaderEject = 0x13;
inline constexpr std::uint8_t kReaderCancel = 0x14;
// Secure module.
inline constexpr std::uint8_t kModuleProbe = 0x20;
inline constexpr std::uint8_t kModulePin = 0x21;  // DATA: key (16), account field (16), PIN length (1)
inline constexpr std::uint8_t kModuleMac = 0x22;  // DATA: key (16), data; reply: status 0 and the MAC (8)
inline constexpr std::uint8_t kKeyEvent = 0xE1;   // DATA: result, last key, PIN block (8) when the result is 0

// One frame's command and data.
struct Frame {
    std::uint8_t cmd = 0;
    Bytes data;
};

Bytes EncodeFrame(std::uint8_t cmd, const Bytes& data);

// Fed byte by byte; a bad LRC, a missing ETX or an impossible length drops
// what was gathered and waits for the next STX.
class FrameDecoder {
public:
    enum class State { AwaitStx, LenHi, LenLo, Body, Lrc, Etx };
    // True when `b` completed a frame (then `out` holds it).
    bool feed(std::uint8_t b, Frame& out);
    State state() const { return state_; }
    // Frames dropped so far for a bad check or length.
    std::size_t dropped() const { return dropped_; }

private:
    void reset();
    State state_ = State::AwaitStx;
    std::size_t length_ = 0;
    std::uint8_t lrc_ = 0;
    Bytes body_;
    std::size_t dropped_ = 0;
};

}  // namespace kiosk
