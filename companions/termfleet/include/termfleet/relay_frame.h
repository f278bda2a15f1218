#pragma once

// The frame between the relay and the terminal during an update:
//   02 | L as four decimal digits packed two a byte | L data bytes | 03 | XOR
// where the check byte is the XOR of the length, the data and the 03.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace termfleet {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
// Four packed digits hold at most 9999.
inline constexpr std::size_t kMaxRelayData = 9999;
// From the terminal: data, 03 and check byte together stay within 3000 bytes.
inline constexpr std::size_t kMaxTerminalRest = 3000;

// 0-99 as one packed byte; -1 above.
int ByteToBcd(int value);
// 0-9999 as two packed bytes (high pair first); false above.
bool LengthToBcd(int value, std::uint8_t out[2]);
// Two packed bytes to 0-9999; -1 when a half is above 9.
int BcdToLength(const std::uint8_t in[2]);
std::uint8_t XorBytes(const std::uint8_t* data, std::size_t size);
// A byte run as trace lines of "%02X " groups, 20 bytes a line; TraceHex sends
// them to the debugger output (off unless asked for).
std::vector<std::string> HexTraceLines(const std::uint8_t* data, std::size_t size);
void TraceHex(const std::uint8_t* data, std::size_t size);

// The whole frame; nullopt for data longer than 9999 bytes.
std::optional<Bytes> WrapTerminalFrame(const std::uint8_t* data, std::size_t size);
// The data of a whole frame; nullopt unless it starts with 02, is longer than
// 4 bytes, its length is packed digits, matches the total and the check byte
// matches. The 03 is not compared.
std::optional<Bytes> UnwrapTerminalFrame(const Bytes& frame);

}  // namespace termfleet
