#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "commonui/ui_button.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/tray.h"
#include "updater.h"
#include "versionkeeper/update_worker.h"

// Sent for the tray icon (icon id 128).
inline constexpr std::uint32_t WM_TRAYNOTIFY = 1236;
inline constexpr int kTrayIconId = 128;
// The program's icon (window and tray) and its system-menu entry.
inline constexpr int kProgramIcon = 128;
inline constexpr unsigned kMenuEntryId = 16;

// The update dialog: status box, progress bar and buttons; it runs the update
// on a worker of its own. In the hidden mode it is never shown and the end of
// the run ends the program.
class CUpdateDlg : public platform::ui::Dialog, private UpdateView {
public:
    explicit CUpdateDlg(bool visibleMode);
    ~CUpdateDlg() override;

    // The hidden mode's window: made and initialised, never shown.
    bool CreateHidden();

    // Starts a run unless one is active; false when one is.
    bool StartUpdateThread();
    bool RunActive() const { return running_.load(); }

    // What the end of a hidden run does (default: leave the message loop with 0).
    void SetEndHook(std::function<void()> hook) { endHook_ = std::move(hook); }
    // The connection check of the runs (default: the platform's).
    void SetOnlineCheck(std::function<bool()> online) { online_ = std::move(online); }

    // State for tests and the status box's text as kept (GBK, CR LF).
    const std::string& StatusText() const { return status_; }
    bool ShownFlag() const { return shown_.load(); }
    bool TrayIconPresent() const { return trayIcon_.added(); }
    CUpdater& Progress() { return progress_; }
    const std::string& ProgramDir() const { return programDir_; }
    int UpdateFlag() const { return updateFlag_; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void OnUpdateNextStart();
    void OnHideToTray();
    void OnRedownload() { StartUpdateThread(); }
    platform::ui::LResult OnTrayNotify(platform::ui::WParam w, platform::ui::LParam l);
    void AddTrayIcon();
    void RemoveTrayIcon();
    void createControls();
    void setStatus(std::string text);

    // The worker's calls, carried to the window's thread in their order.
    void onUi(std::function<void(CUpdateDlg&)> work);
    void ClearStatus() override;
    void AppendStatus(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void ShowControl(int id, bool show) override;
    void EnableControl(int id, bool enable) override;
    void SetControlText(int id, const std::string& text) override;
    void SetProgress(int position) override;
    void SetShown(bool shown) override;
    void EndRunIfHidden() override;

    const bool visibleMode_;
    std::string programDir_;
    CUpdater progress_;
    int updateFlag_ = 0;
    std::string backgroundImage_;
    std::atomic<bool> shown_{true};
    platform::ui::TrayIcon trayIcon_;
    CUIButton nextStart_;
    platform::ui::Static statusBox_;
    CUIButton close_;
    CUIButton tray_;
    CUIButton redownload_;
    std::string status_;
    std::function<void()> endHook_;
    std::function<bool()> online_;
    // Cleared when the dialog goes, so that queued worker calls find no window.
    std::shared_ptr<CUpdateDlg*> alive_;
    std::atomic<bool> running_{false};
    platform::JoiningThread worker_;  // last: joined before the controls go
};
