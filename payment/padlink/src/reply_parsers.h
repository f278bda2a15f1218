#pragma once

// Readers of reply frames, apart from the port so that they can be fuzzed:
// each checks every offset against the frame and fails rather than over-read.

#include <array>
#include <cstdint>
#include <string>

#include "padlink/byte_view.h"

namespace padlink {

struct InitReply {
    bool is1304 = false;  // 1304 with "00" in bytes 8-9: the long layout
    std::string status;   // bytes 6-7 (1002 layout)
    std::string termNo, version, type;
    std::array<std::uint8_t, 32> hdFte{}, biFte{}, apFte{};
    std::array<std::uint8_t, 255> apFteCopy{};
    int apFteCopyLen = 0;
    std::string equName;
};
// False when the frame is too short for the layout it claims.
bool ParseInitReply(ByteView frame, InitReply& out);

// 4-digit terminal type as a number; NUL counts as 0, 4 counts as 5.
int TypeNumber(const std::string& type);

struct DposInitReply {
    bool is1302 = false;
    std::string status;  // 1202: bytes 6-7; 1302: bytes 8-9
    std::string zeros;   // must be "0000"
    std::string merchant, termNo, version, field, deviceType;
};
bool ParseDposInitReply(ByteView frame, DposInitReply& out);

// The fifteen result fields of a 1204 reply, with their widths.
inline constexpr std::array<std::pair<int, int>, 15> kDposResultFields{{{8, 10},
                                                                        {18, 2},
                                                                        {20, 20},
                                                                        {40, 20},
                                                                        {60, 12},
                                                                        {72, 6},
                                                                        {78, 6},
                                                                        {84, 6},
                                                                        {90, 6},
                                                                        {96, 6},
                                                                        {102, 4},
                                                                        {106, 15},
                                                                        {121, 8},
                                                                        {129, 12},
                                                                        {141, 20}}};
inline constexpr int kDposResultFrameMin = 161;

// Leading decimal digits as a number (0 when none).
int LeadingNumber(const std::string& s);

}  // namespace padlink
