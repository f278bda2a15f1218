#pragma once

// The hand-over of a link to the main program: one datagram to 127.0.0.1 with
// the text and its terminating zero. The main program reads at most 512 bytes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace linkkeeper {

inline constexpr std::uint16_t kClientPort = 6780;
// The receiver's buffer is 512 bytes and the zero must fit.
inline constexpr std::size_t kMaxLinkText = 511;
inline constexpr std::string_view kScheme = "briskoclient:";
// How long the sending socket stays open after a datagram: the main program
// drops datagrams whose socket it cannot find to be of its own account.
inline constexpr std::chrono::milliseconds kSenderHold{500};

// The main program's port: SUITE_LINKKEEPER_PORT when set to a port number,
// else 6780.
std::uint16_t ClientPort();

enum class [[nodiscard]] LinkCheck {
    Ok = 0,
    Empty,
    TooLong,      // 512 bytes or more
    NotOurLink,   // does not begin with "briskoclient:" (any case)
    ControlByte,  // a byte below 0x20 or 0x7F: never part of a link
};

const char* LinkCheckText(LinkCheck c);

// Only links of the system's scheme are passed on: the main program opens a
// module for whatever arrives, so anything else a caller hands us stays here.
LinkCheck CheckLink(std::string_view text);

// Sends the text as one datagram and logs the outcome; true when sent (after
// kSenderHold).
bool SendToClient(const std::string& text, std::uint16_t port = ClientPort());

}  // namespace linkkeeper
