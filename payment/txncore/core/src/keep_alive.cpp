#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "codec/com_port_lock.h"
#include "core_state.h"
#include "txncore/padlink_entries.h"
#include "txncore/session.h"
#include "txncore/status.h"

namespace txncore {

namespace {

// The block other processes ask through. Tests that run side by side give
// each core a name of its own (SUITE_PORT_LOCK_NAME), since the block is
// shared by every process of the user.
std::string PortLockName() {
    const char* name = std::getenv("SUITE_PORT_LOCK_NAME");
    return name && *name ? std::string(name) : std::string("LFT_PAY");
}
constexpr int kBeatMs = 500;
constexpr int kHandOverPauseMs = 6000;
constexpr int kHandOverPollMs = 2000;

struct KeepAlive {
    std::mutex control;  // start, stop and the thread object
    std::thread thread;
    std::atomic<bool> run{false};
    std::atomic<bool> running{false};
    std::mutex sleepLock;
    std::condition_variable wake;
    codec::CComPortLock portLock{codec::PortLockForm::PaymentCore};
    bool mapped = false;  // only the thread touches the lock object
};

KeepAlive& K() {
    static KeepAlive* k = new KeepAlive;
    return *k;
}

// Sleeps, but returns at once when the host stops the thread.
void Pause(int ms) {
    std::unique_lock<std::mutex> g(K().sleepLock);
    K().wake.wait_for(g, std::chrono::milliseconds(ms), [] { return !K().run.load(); });
}

void ReleasePortLock() {
    KeepAlive& k = K();
    if (!k.portLock.held) return;
    (void)k.portLock.Release();
    k.portLock.held = false;
}

bool Found(int r) {
    return r == 1 || r == 2;
}

// One pass of the hand-over, under the terminal-port lock.
void PortHandOver() {
    KeepAlive& k = K();
    const PadlinkEntries& p = Padlink();
    if (!k.run) return;
    const int state = k.portLock.GetState();
    if (k.portLock.held && state == codec::kPortTaken) return;  // nobody asks
    if (k.portLock.held && state == codec::kPortRequested) {
        if (p.exitcomport) p.exitcomport();
        (void)k.portLock.Release();
        k.portLock.held = false;
        LogToStore("终端串口已交出", "信息");
        Pause(kHandOverPauseMs);
        while (k.run) {
            if (k.portLock.GetState() != codec::kPortTaken && p.findcomport && Found(p.findcomport())) break;
            Pause(kHandOverPollMs);
        }
        // Stopped while the other process still has the port: its state stays.
        if (!k.run) return;
    }
    if (!k.portLock.held) k.portLock.held = k.portLock.SetTaken();
}

int KeepAliveThread() {
    KeepAlive& k = K();
    const PadlinkEntries& p = Padlink();
    {
        std::lock_guard<std::recursive_mutex> g(TerminalPortLock());
        if (p.GetTerInf) {
            TermIdentity id{};
            (void)p.GetTerInf(&id);
        }
        if (p.exitcomport) p.exitcomport();
        if (!p.findcomport || !Found(p.findcomport())) {
            k.running = false;
            return -10;
        }
        if (!k.mapped) k.mapped = k.portLock.Map(PortLockName()) == 0;
        k.portLock.held = k.portLock.SetTaken();
    }
    if (!p.listenComAlive) {
        if (p.exitcomport) p.exitcomport();
        ReleasePortLock();
        k.running = false;
        return -10;
    }
    while (k.run) {
        {
            std::lock_guard<std::recursive_mutex> g(TerminalPortLock());
            PortHandOver();
            if (k.run && k.portLock.held) (void)p.listenComAlive(0);
        }
        Pause(kBeatMs);
    }
    if (p.exitcomport) p.exitcomport();
    ReleasePortLock();
    k.running = false;
    return 0;
}

}  // namespace

int StartKeepAlive() {
    KeepAlive& k = K();
    std::lock_guard<std::mutex> g(k.control);
    if (k.thread.joinable()) {
        if (k.running) return -2;
        k.thread.join();  // ended by itself (no terminal)
    }
    k.run = true;
    k.running = true;  // set before the thread exists: two quick calls start one thread
    try {
        k.thread = std::thread([] { (void)KeepAliveThread(); });
    } catch (...) {
        k.run = false;
        k.running = false;
        return -1;
    }
    return 0;
}

bool KeepAliveRunning() {
    return K().running.load();
}

int StopKeepAlive() {
    KeepAlive& k = K();
    std::lock_guard<std::mutex> g(k.control);
    {
        std::lock_guard<std::mutex> s(k.sleepLock);
        k.run = false;
    }
    k.wake.notify_all();
    if (k.thread.joinable()) k.thread.join();
    return 0;
}

}  // namespace txncore
