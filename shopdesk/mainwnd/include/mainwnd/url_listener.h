#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/joining_thread.h"
#include "platform/udp_listener.h"
#include "platform/ui/types.h"

class CMainFrame;

// The web order links "briskoclient:<number>": linkkeeper (the scheme's
// handler) forwards each as one datagram to 127.0.0.1:6780, local programs
// may send the same text as copy-data; both open the order ledger with WEBNO.

inline constexpr std::uint16_t kUrlListenerPort = 6780;
inline constexpr std::size_t kUrlDatagramMax = 512;  // the text and its zero
inline constexpr std::size_t kWebOrderNoMax = 32;

// The listener's port: SUITE_LINKKEEPER_PORT when set (tests; 0 a free port), else 6780.
std::uint16_t UrlListenerPort();

// Registers the scheme under HKEY_CLASSES_ROOT\briskoclient (URL Protocol,
// Shell\open\command = "<dir>linkkeeper" %1) and with the desktop (an
// x-scheme-handler entry). -1 when the program directory is unknown, else 0
// (registry failures are logged only).
int RegisterUrlScheme(const std::string& programDir);

// The text of a datagram (or copy-data): its bytes up to the first zero;
// nothing when it is longer than a datagram may be.
std::optional<std::string> WebLinkTextOf(const std::vector<std::uint8_t>& data);

// The web order number of a link text: the part after the first ':' (all of
// it without one). Nothing unless it is 1 to 32 digits.
std::optional<std::string> WebOrderNumberOf(const std::string& text);

// On the window's thread: while the screen is locked nothing happens; a valid
// number becomes the web order number and opens the order ledger (code 5),
// unless a link's ledger is still opening (a link from inside it is dropped).
// Refused links are logged at most once a second. True when the ledger was opened.
bool HandleWebLink(CMainFrame& frame, const std::string& text);
// The copy-data twin: the bytes cut to their first zero; oversize data dropped.
bool HandleWebLinkData(CMainFrame& frame, const std::vector<std::uint8_t>& data);

// The UDP listener. Datagrams whose sending socket is not of this account (or
// already closed) are dropped and logged as refused links are. The sender is
// looked up as each datagram arrives, whatever the window is doing: a
// receiving thread checks and queues links (up to kUrlLinksQueued), a handing
// thread gives the window one at a time. Stop wakes both at once.
inline constexpr std::size_t kUrlLinksQueued = 16;
class UrlListener {
public:
    UrlListener() = default;
    ~UrlListener() { Stop(); }
    // Registers the scheme, binds and starts the thread; false when it cannot
    // listen (the scheme then still opens linkkeeper, whose datagrams go unread).
    bool Start(const std::string& programDir, platform::ui::Hwnd frame, std::uint16_t port);
    void Stop();
    bool listening() const { return thread_.joinable(); }
    std::uint16_t port() const { return socket_.port(); }

private:
    // Links checked and waiting for the window, and whether the one handed to
    // the window's thread was taken.
    struct Handover {
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::vector<std::uint8_t>> links;
        bool taken = false;
        bool stopped = false;
    };
    void Receive();
    void HandOver(platform::ui::Hwnd frame);
    platform::UdpListener socket_;
    std::shared_ptr<Handover> handover_ = std::make_shared<Handover>();
    platform::JoiningThread thread_;
    platform::JoiningThread handing_;
};
