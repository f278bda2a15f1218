#include "termfleet/relay_frame.h"

#include <cstdio>

#include "base/debug_out.h"

namespace termfleet {

int ByteToBcd(int value) {
    if (value < 0 || value > 99) return -1;
    return ((value / 10) << 4) | (value % 10);
}

bool LengthToBcd(int value, std::uint8_t out[2]) {
    if (value < 0 || value > 9999) return false;
    out[0] = static_cast<std::uint8_t>(ByteToBcd(value / 100));
    out[1] = static_cast<std::uint8_t>(ByteToBcd(value % 100));
    return true;
}

int BcdToLength(const std::uint8_t in[2]) {
    int v = 0;
    for (int i = 0; i < 2; ++i) {
        const int hi = in[i] >> 4, lo = in[i] & 0x0F;
        if (hi > 9 || lo > 9) return -1;
        v = v * 100 + hi * 10 + lo;
    }
    return v;
}

std::uint8_t XorBytes(const std::uint8_t* data, std::size_t size) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < size; ++i) x ^= data[i];
    return x;
}

std::optional<Bytes> WrapTerminalFrame(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxRelayData || (size > 0 && !data)) return std::nullopt;
    Bytes f(size + 5);
    f[0] = kStx;
    (void)LengthToBcd(static_cast<int>(size), &f[1]);
    for (std::size_t i = 0; i < size; ++i) f[3 + i] = data[i];
    f[3 + size] = kEtx;
    f[4 + size] = XorBytes(&f[1], size + 3);
    return f;
}

std::optional<Bytes> UnwrapTerminalFrame(const Bytes& frame) {
    if (frame.size() <= 4 || frame[0] != kStx) return std::nullopt;
    const int len = BcdToLength(&frame[1]);
    if (len < 0 || frame.size() != static_cast<std::size_t>(len) + 5) return std::nullopt;
    if (XorBytes(&frame[1], frame.size() - 2) != frame.back()) return std::nullopt;
    return Bytes(frame.begin() + 3, frame.begin() + 3 + len);
}

std::vector<std::string> HexTraceLines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    if (!data) return lines;
    for (std::size_t at = 0; at < size; at += 20) {
        std::string line;
        for (std::size_t i = at; i < size && i < at + 20; ++i) {
            char group[4];
            std::snprintf(group, sizeof group, "%02X ", data[i]);
            line += group;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void TraceHex(const std::uint8_t* data, std::size_t size) {
    if (!DebugOutputEnabled()) return;
    for (const auto& line : HexTraceLines(data, size)) DebugOutLine(line);
}

}  // namespace termfleet
