#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "alertwindow/alert_settings.h"
#include "alertwindow/notice_store.h"
#include "base/server_request.h"
#include "platform/joining_thread.h"
#include "platform/ui/dialog.h"

// The notice program's hidden tool window: the host's messages and copy-data,
// the watchdog, and every message to the host (SendToHost).
class CalertwindowDlg : public platform::ui::Dialog {
public:
    using Hwnd = platform::ui::Hwnd;

    // `host` from the command line (0: found later by the program name).
    CalertwindowDlg(Hwnd host, std::string programDir);
    ~CalertwindowDlg() override;

    // WM_NOTIFIER to the host, looked up by process name when not known; false
    // when there is none. Any thread.
    bool SendToHost(std::uint32_t wParam, std::int64_t lParam);

    // The notice operations of the window thread.
    std::string FetchNoticeContent(int kind, const std::string& id);
    bool MarkNoticeRead(int kind, const std::string& id) { return store_.MarkRead(kind, id); }
    int CountUnread(int kind) const { return store_.CountUnread(kind); }
    int ReportUnread();
    void UpdateTabCaption(int kind);
    // The tab captions the message window shows: system, news, order documents.
    const std::string& TabCaption(int tab) const { return captions_[tab]; }
    NoticeStore& store() { return store_; }

    const AlertSettings& settings() const { return settings_; }
    const std::string& operatorRole() const { return role_; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

    static constexpr std::uintptr_t kWatchdogTimer = 1010;
    static constexpr std::uintptr_t kHideTimer = 1011;
    static constexpr std::uintptr_t kCloseTimer = 1012;  // the second after (0, 0)
    // From the worker: refresh the caption of the kind in lParam.
    static constexpr std::uint32_t kCaptionMessage = platform::ui::WM_USER + 43;

protected:
    bool OnInitDialog() override;
    void OnTimer(std::uintptr_t id) override;
    void OnClose() override;
    platform::ui::LResult OnCopyData(Hwnd from, std::uintptr_t kind, const std::vector<std::uint8_t>& data) override;

private:
    // Messages from a process other than the host's (or this one) are dropped.
    bool FromHost(const platform::ui::Message& msg);
    void OnNotifier(std::uint32_t wParam, std::int64_t lParam);
    Hwnd Host();
    // Stops and joins the running fetch and push worker, then starts another.
    void StartFetchThread();
    void StopWorker();
    void ShowNoticePopup(const NoticeRecord& notice);

    std::string programDir_;
    AlertSettings settings_;
    std::string role_;
    std::optional<std::string> operatorId_;  // from the host's copy-data 500
    std::atomic<Hwnd> host_{0};
    std::mutex hostLookup_;  // one look-up at a time
    std::uint32_t heartbeat_ = 0;
    NoticeStore store_;
    CServerRequest request_;        // the window thread's content requests
    CServerRequest workerRequest_;  // the worker's list query and push login
    std::atomic<int> pushCounter_{0};
    std::string captions_[3] = {"系统通知", "新闻资讯", "调单通知"};
    platform::JoiningThread worker_;  // last: joined before the rest goes
};
