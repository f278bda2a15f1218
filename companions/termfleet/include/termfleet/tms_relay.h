#pragma once

// The update: take the terminal's port, find the terminal, then pass its
// frames to the terminal-management server and the server's answers back
// until the terminal ends the exchange.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/socket.h"
#include "termfleet/port_lock.h"
#include "termfleet/terminal_link.h"
#include "termfleet/tms_store.h"

namespace termfleet {

inline constexpr std::uint16_t kTmsPort = 3459;
// Empty one-second waits for the server's answer before the relay reads the
// terminal's next frame without one.
inline constexpr int kServerSilentSeconds = 7;

struct TmsServerAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = kTmsPort;
};

// "TmsHost" and "TmsPort" of termfleet.xml (section Info) in `dir`.
TmsServerAddress ReadServerAddress(const std::string& dir);

class TmsRelay {
public:
    using Show = std::function<void(const std::string&)>;

    // `show` puts a status text on the window; every text is also logged.
    TmsRelay(TmsStore& store, Show show);

    // -1 failure, otherwise the relay's result (-2 the terminal ended it).
    int RunTerminalUpdate(const TmsServerAddress& server);
    // -1 failure, -2 the terminal ended the exchange.
    int TmsCenYueComServerLine(const TmsServerAddress& server, int terminalPort);

    void ShowUpdateText(const std::string& text);
    TermfleetPortLock& lock() { return lock_; }
    TerminalLink& terminal() { return terminal_; }

private:
    // One server frame: 1 got, 0 nothing within the silence, -1 line lost.
    int receiveServerFrame(Bytes& frame);

    TmsStore& store_;
    Show show_;
    TerminalLink terminal_;
    TermfleetPortLock lock_;
    platform::TcpClient tcp_;  // made on first use, kept for the process
};

}  // namespace termfleet
