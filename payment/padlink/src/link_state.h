#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "padlink/serial_port.h"

namespace padlink {

// The library's process-wide state: every export works on it.
struct LinkState {
    std::unique_ptr<CSerialPort> terminal;  // PIN pad or Landi terminal
    std::unique_ptr<CSerialPort> dpos;      // dial-up terminal
    std::unique_ptr<CSerialPort> display;   // customer display

    int rememberedPort = 0;
    int dposPort = 0;

    // Identity: the "wide" copies are set only by the plain exchange, as
    // GetTerInf reports them; the narrow ones by the plain and the Landi exchange.
    std::string wideTermNo, wideVersion, wideType;
    std::string termNo, version, type;
    int typeNumber = 0;
    int dposTypeNumber = 0;

    std::array<std::uint8_t, 32> hdFte{}, biFte{}, apFte{};
    std::array<std::uint8_t, 255> apFteCopy{};
    int apFteCopyLen = 0;
    std::array<char, 64> equName{};
    std::array<char, 128> sequence{};
    std::uint8_t keyIndex = 0;
    std::uint8_t offlineCapable = 0;

    // Dial-up identity: merchant 15, terminal 8, version 4, field 6, device type 4.
    std::string dMerchant, dTermNo, dVersion, dField, dDeviceType;

    // Frames filed by TakeFrame, under the library lock.
    std::mutex slotLock;
    std::array<std::uint8_t, 1024> replySlot{};
    int replyLen = 0;
    std::array<std::uint8_t, 512> aliveSlot{};
    int aliveLen = 0;
};

LinkState& State();

// Frames and buffers the command layer works with.
inline constexpr int kReplyBuffer = 4096;

}  // namespace padlink
