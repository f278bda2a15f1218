#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct HostContext;
class CWaitfordlg;
namespace platform::ui {
class Window;
}

// What the network and terminal checks work on. They run on a worker while
// the window shows its modal wait dialog; pictures reach the window through
// `showPicture` (called on the worker: the window hops to its own thread).
struct CashierCheckTarget {
    void* paymentLibrary = nullptr;  // the loader handle of txncore
    std::string programDir;          // pictures under image/
    bool siblingProduct = false;     // the terminal check frees the port from the keep-alive
    std::uint64_t hostMainWindow = 0;
    std::atomic<std::uint8_t>* networkFlag = nullptr;
    std::atomic<std::uint8_t>* terminalFlag = nullptr;
    std::function<void(const std::string& picture)> showPicture;
    CWaitfordlg* wait = nullptr;
    unsigned settleMs = 500;  // the pause before the dialog goes
};

// do_Check "网络": picture network.png or networkno.png, the flag, 0x821 code
// 200 (lParam 0 up, 1 down) to the host. Always 1; without do_Check nothing
// changes. The wait dialog is closed on every path.
int CheckNetworkState(CashierCheckTarget& target);
// do_Check "TELLIX机": picture pos.png or posno.png and the flag; -1 without
// do_Check (logged; picture and flag kept). The keep-alive it stopped is
// started again and the wait dialog closed on every path.
int CheckTerminalState(CashierCheckTarget& target);

// The network or terminal check on a worker behind a modal wait dialog over
// `owner` (image/checking.gif), which the check's last step closes. Fills the
// target's program folder and sibling flag from `ctx`, its wait dialog and
// picture hook; returns the picture the check chose ("" when none).
std::string RunCheckBehindWait(platform::ui::Window* owner, const HostContext* ctx, CashierCheckTarget& target,
                               bool network);

// The T+0 figures of the host record from the payment core's do_T0Query,
// `text` its third argument: 0 when refreshed, 1 otherwise (T+0 off, no
// terminal number, no export, a refusal or an answer too short to cut).
int RefreshT0Info(HostContext& host, void* paymentLibrary, const std::string& text);

// The server address list of this module from client.db's UrlInfo under
// `programDir` (texts trimmed); the list is emptied first.
void LoadUrlInfo(const std::string& programDir);
