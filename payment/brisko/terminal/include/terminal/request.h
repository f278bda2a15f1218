#pragma once
// A request frame built in a zeroed buffer: the true little-endian length of
// what follows the two length bytes, then the code and the data. Wiped when it
// goes, since requests carry keys and MAC input.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "terminal/terminal_link.h"

namespace brisko {

template <std::size_t N>
struct TerminalRequest {
    std::uint8_t buf[N] = {};
    std::size_t size = 6;

    explicit TerminalRequest(const char* code) { std::memcpy(buf + 2, code, 4); }
    ~TerminalRequest() { WipeSecret(buf, sizeof buf); }
    // False, with nothing added, when the bytes would pass the buffer.
    bool add(const void* p, std::size_t n) {
        if (n > N - size) return false;
        if (n) std::memcpy(buf + size, p, n);
        size += n;
        return true;
    }
    bool add(const char* text) { return add(text, std::strlen(text)); }
    // Sets the length bytes; call once the data is complete.
    const std::uint8_t* finish() {
        const std::size_t l = size - 2;
        buf[0] = static_cast<std::uint8_t>(l & 0xFF);
        buf[1] = static_cast<std::uint8_t>(l >> 8);
        return buf;
    }
    int length() const { return static_cast<int>(size); }
};

}  // namespace brisko
