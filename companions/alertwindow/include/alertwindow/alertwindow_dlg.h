#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "alertwindow/alert_settings.h"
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

    const AlertSettings& settings() const { return settings_; }
    const std::string& operatorRole() const { return role_; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

    static constexpr std::uintptr_t kWatchdogTimer = 1010;
    static constexpr std::uintptr_t kHideTimer = 1011;
    static constexpr std::uintptr_t kCloseTimer = 1012;  // the second after (0, 0)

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

    std::string programDir_;
    AlertSettings settings_;
    std::string role_;
    std::atomic<Hwnd> host_{0};
    std::mutex hostLookup_;  // one look-up at a time
    std::uint32_t heartbeat_ = 0;
};
