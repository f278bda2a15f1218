#pragma once

// The terminal side of the update: the probe that finds the terminal and
// switches it into update mode, and the framed exchange while relaying.

#include <functional>
#include <memory>
#include <string>

#include "termfleet/relay_frame.h"
#include "termfleet/serial_port.h"
#include "termfleet/tms_store.h"

namespace termfleet {

inline constexpr int kProbeBaud = 9600;
inline constexpr int kRelayBaud = 115200;
inline constexpr int kLastComPort = 99;
// Empty one-second reads before the terminal counts as gone.
inline constexpr int kMaxEmptyReads = 21;

class TerminalLink {
public:
    using Show = std::function<void(const std::string&)>;

    TerminalLink(TmsStore& store, Show show);
    ~TerminalLink();

    // 0 the terminal answered the probe and accepted update mode, -1 otherwise.
    int ProbeTerminalPort(int port);
    // 0 found (`port` set), -1 none: the stored port first, then COM1-COM99.
    int SearchTerminalPort(int* port);

    int OpenRelayPort(int port);  // 0 / -1
    void CloseRelayPort();

    // One frame from the terminal as a server frame (2-byte big-endian length,
    // then the data) in `out`: 0 delivered, -1 failure, -2 the terminal ended.
    int ReceiveTerminalFrame(Bytes& out, int port);
    // A server frame (its first two bytes are its length) to the terminal as
    // one terminal frame: 0 written, -2 nothing written or no relay port.
    int SendServerDataToTerminal(const std::uint8_t* data, int length);
    int SendRawToTerminal(const void* data, int length);

    // Called right after the relay port has opened (tests play the terminal).
    void SetRelayOpenedHook(std::function<void()> hook) { opened_ = std::move(hook); }

private:
    bool readSome(std::uint8_t* out, int count, int& got);

    TmsStore& store_;
    Show show_;
    std::unique_ptr<CSerialPort> relay_;
    bool firstUse_ = true;
    std::function<void()> opened_;
};

}  // namespace termfleet
