#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "mainwnd/notifier_manager.h"
#include "mainwnd/url_listener.h"
#include "platform/joining_thread.h"
#include "platform/ui/messages.h"

class CMainFrame;
struct FrameSteps;

// The main window's companion channels and background work, owned by the
// window's steps: the notice program, the unread count, the server check and
// advertisement settings, the diagnostic upload, the terminal update and the
// link listener. Every thread it starts is stopped and joined by StopAll (the
// window's exit) or its destructor.
class CompanionChannels {
public:
    struct Options {
        int heartbeatMs = 3000;
        std::uint16_t urlPort = UrlListenerPort();
        int restartPauseMs = 1000;  // between ending the notice program and its new start
    };
    CompanionChannels() : CompanionChannels(Options{}) {}
    explicit CompanionChannels(Options options) : options_(options) {}
    ~CompanionChannels() { StopAll(); }
    CompanionChannels(const CompanionChannels&) = delete;
    CompanionChannels& operator=(const CompanionChannels&) = delete;

    void StartNotifier(CMainFrame& frame);
    void RestartNotifier(CMainFrame& frame);
    void PostNotifier(std::uint32_t wParam, std::int64_t lParam);
    void StartUnreadCount(CMainFrame& frame);
    void StartServerCheck(CMainFrame& frame);
    void StartDiagnosticUpload(CMainFrame& frame);
    void StartTermUpdate(CMainFrame& frame);
    void StartUrlListener(CMainFrame& frame);
    void StopAll();

    // WM_NOTIFIER from alertwindow and WM_COPYDATA links, on the window's thread.
    std::optional<platform::ui::LResult> OnMessage(CMainFrame& frame, const platform::ui::Message& msg);

    NotifierManager* notifier() const { return notifier_.get(); }
    UrlListener& urlListener() { return listener_; }
    // Ends once every background worker started so far has ended (tests).
    void JoinWorkers();

private:
    void Spawn(std::function<void(const platform::StopFlag&)> body);

    Options options_;
    std::unique_ptr<NotifierManager> notifier_;
    UrlListener listener_;
    std::mutex mutex_;
    std::vector<platform::JoiningThread> workers_;
};

// Fills the window's steps of these channels with `channels`' work.
void AddCompanionSteps(FrameSteps& steps, std::shared_ptr<CompanionChannels> channels);
