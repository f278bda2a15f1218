#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link_state.h"
#include "padlink/byte_view.h"

namespace padlink {

enum class [[nodiscard]] Exchange : std::uint8_t{
    Ok,
    NoReply,    // nothing complete in time, or a frame the buffers cannot hold
    Short,      // shorter than its length field says, or too short for a code and status
    WrongCode,  // another reply code
    BadCheck,   // dial-up frame whose check byte is wrong
};

struct Reply {
    std::array<std::uint8_t, kReplyBuffer> buf{};
    int len = 0;
    ByteView view() const { return {buf.data(), static_cast<std::size_t>(len)}; }
    std::string_view status() const {
        return len >= 8 ? std::string_view(reinterpret_cast<const char*>(buf.data()) + 6, 2)
                        : std::string_view();
    }
    bool statusIs(const char* s) const { return status() == s; }
    ~Reply();  // wipes: replies carry tracks, PIN blocks, typed input
};

// Writes the request, pauses 300 ms, polls GetFrame every pollMs until waitMs.
// With checkByte the reply's last byte must be the XOR of the others.
Exchange PlainExchange(CSerialPort& port, const std::vector<std::uint8_t>& request, std::uint32_t waitMs,
                       std::uint32_t pollMs, std::string_view code, Reply& reply, bool checkByte = false);

// Helpers to fill request data.
void appendText(std::vector<std::uint8_t>& v, std::string_view s);
void appendBytes(std::vector<std::uint8_t>& v, const void* p, std::size_t n);
void appendLe16(std::vector<std::uint8_t>& v, std::size_t n);
std::string twoDigits(int v);
std::string amountDigits(std::int64_t v, int width);  // zero-padded to width; width 0: no padding
std::int64_t JoinAmount(int lo, int hi);

// Scrubs a buffer that held secrets.
void Wipe(void* p, std::size_t n);

}  // namespace padlink
