#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "alertwindow/alert_settings.h"
#include "alertwindow/notice_store.h"
#include "alertwindow/popup_windows.h"
#include "base/server_request.h"
#include "platform/joining_thread.h"
#include "platform/open_url.h"
#include "platform/ui/dialog.h"

class CMainwindowdlg;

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
    // Opens the notice in its kind's dialog, then marks it read, reports the
    // unread count and refreshes its caption.
    void OpenNotice(int kind, const std::string& id);

    // The notice dialogs, filled by the message windows; each returns whether
    // the user left for the main program's home (the message window then
    // stays hidden). The order-document one gives its SetNotice result in `code`.
    std::function<bool(const NoticeRecord&, int& code)> orderDocumentDialog;
    std::function<bool(const NoticeRecord&)> detailDialog;
    // Links of pop-ups: the desktop's opener, http(s) only (tests record them).
    std::function<bool(const std::string& url)> openUrl = [](const std::string& url) {
        return platform::OpenUrl(url) == platform::OpenUrlError::Ok;
    };
    // The message window shown over the rectangle (400).
    std::function<void(const platform::ui::Rect&)> showMessageWindow;
    // How the notice dialogs run (modally unless a test drives them).
    std::function<void(platform::ui::Dialog&)> runDialog = [](platform::ui::Dialog& d) { (void)d.DoModal(); };
    // The message window as 400 shows it, centred for 808 x 621.
    void ShowMessages();

    static constexpr int kPopupPool = 100;
    CPopsystemdlg* Popup(int index) { return popups_[std::size_t(index)].get(); }
    CPopcheckmsgdlg& StatusPopup(int kind) { return kind == 0 ? network_ : device_; }

    const AlertSettings& settings() const { return settings_; }
    const std::string& operatorRole() const { return role_; }
    std::string operatorId() const { return operatorId_.value_or(""); }
    // The message window (made hidden with this window).
    CMainwindowdlg* messageWindow() { return messages_.get(); }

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
    void ShowStatus(int kind, int state);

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
    // A ring: after the hundredth the first is used again.
    std::array<std::unique_ptr<CPopsystemdlg>, kPopupPool> popups_;
    int nextPopup_ = 0;
    CPopcheckmsgdlg device_{1}, network_{0};
    std::unique_ptr<CMainwindowdlg> messages_;
    platform::JoiningThread worker_;  // last: joined before the rest goes
};
