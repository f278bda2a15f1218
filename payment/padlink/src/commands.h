#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "padlink/serial_port.h"

namespace padlink {

// No exception crosses the library boundary: an export that meets one gives
// its failure code.
template <class F>
auto guarded(decltype(std::declval<F>()()) fallback, F f) noexcept -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

int TakeFrame(CSerialPort& port, int slot, std::uint8_t* dest, int capacity);

// The per-call deciphering key: byte k of the key material XOR character k + 2
// of the control text. Wiped by its destructor.
class CallKey {
public:
    CallKey(const unsigned char* material, const char* control);
    ~CallKey();
    CallKey(const CallKey&) = delete;
    CallKey& operator=(const CallKey&) = delete;
    // Single DES, ECB, in place; n is rounded down to whole blocks.
    void decipher(std::uint8_t* data, std::size_t n) const;

private:
    std::array<std::uint8_t, 8> key_{};
};

}  // namespace padlink
