#pragma once

#include <atomic>
#include <mutex>

#include "commonui/ui_button.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "procureledger/procure_download.h"

// The modal dialog that downloads the procurement orders before the list is
// shown. Its worker downloads and posts; the dialog alone touches its
// controls, shows the failure box, joins the worker and then ends.
class CBeihxDataDownDlg : public platform::ui::Dialog {
public:
    CBeihxDataDownDlg(platform::ui::Window* parent, procure::Settings settings);
    ~CBeihxDataDownDlg() override;

    int ProgressPos() const { return position_; }
    const std::string& PercentText() const { return percentText_; }
    const procure::Result& Result() const { return result_; }
    bool StopRequested() const { return stop_.load(); }

    static constexpr std::uint32_t kProgressMessage = platform::ui::WM_USER + 0x2A1;
    static constexpr std::uint32_t kDoneMessage = platform::ui::WM_USER + 0x2A2;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    // The stop button, Esc and the close box all ask the worker to stop; the
    // dialog ends once it has.
    void OnOK() override { stop_ = true; }
    void OnCancel() override { stop_ = true; }
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void Finish();

    procure::Settings settings_;
    CUIButton stop_button_;             // 1
    platform::ui::ProgressBar progress_;  // 1099
    platform::ui::Static caption_;        // 1107
    platform::ui::Static percent_;        // 1005
    std::atomic<bool> stop_{false};
    std::mutex resultLock_;
    procure::Result result_;
    bool finished_ = false;
    int position_ = 0;
    std::string percentText_;
    platform::JoiningThread worker_;  // last: joined before the rest goes
};
