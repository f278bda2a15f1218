#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/joining_thread.h"
#include "platform/ui/types.h"

// The notice program alertwindow: started hidden with the main window's handle
// in decimal, waited for by a runner thread, kept alive by a heartbeat thread
// (WM_NOTIFIER 1000, 1000 every 3 s), driven by posts and copy-data.
//
// Each Start is a generation: the threads of the one before are stopped and
// joined first, and a runner only clears the companion window of its own
// generation, so a rebind leaves one heartbeat and a valid handle.
class NotifierManager {
public:
    using Hwnd = platform::ui::Hwnd;

    struct Options {
        std::string programDir;  // with a trailing separator
        Hwnd mainWnd = 0;
        int heartbeatMs = 3000;
        int startPauseMs = 500;  // after the start, before the wait for its end
    };

    explicit NotifierManager(Options options);
    ~NotifierManager();
    NotifierManager(const NotifierManager&) = delete;
    NotifierManager& operator=(const NotifierManager&) = delete;

    // Stops the previous generation's threads (without killing its program),
    // then starts the runner and the heartbeat of a new one.
    void Start();
    void Stop();

    // WM_NOTIFIER to the companion window when it is known; otherwise nothing.
    void Post(std::uint32_t wParam, std::int64_t lParam);
    // WM_COPYDATA with the text in a 200-byte record (at most 199 characters
    // and the zero; the callers cut user data to 99) when the window is known.
    void SendCopyData(std::uintptr_t kind, const std::string& text);

    // The handshake (300, handle): kept only when the sender is the alertwindow
    // this manager started and the handle belongs to it.
    bool AcceptHandshake(Hwnd companion, std::uint32_t senderPid);

    Hwnd companion() const;
    int startedPid() const;
    bool running() const;  // the heartbeat's running flag
    int heartbeatsSent() const;

private:
    void RunCompanion(unsigned generation);
    void Heartbeat(unsigned generation);
    bool Current(unsigned generation) const;  // under mutex_
    // Sleeps up to `ms`; false when the generation was stopped meanwhile.
    bool Pause(unsigned generation, int ms);

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    unsigned generation_ = 0;
    bool stopped_ = true;
    Hwnd companion_ = 0;
    int pid_ = 0;
    bool running_ = false;
    int heartbeats_ = 0;
    platform::JoiningThread runner_;
    platform::JoiningThread heartbeat_;
};
