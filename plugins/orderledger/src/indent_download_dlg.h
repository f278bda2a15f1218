#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "commonui/ui_button.h"
#include "orderledger/order_download.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// The modal order download of the Show export (mode 0) and the manual
// refresh (mode 1). Its worker downloads and posts its progress and outcome;
// the dialog shows them, joins it and closes.
class CIndentDownloadDlg : public platform::ui::Dialog {
public:
    CIndentDownloadDlg(platform::ui::Window* parent, orders::Settings settings, orders::Request request);
    ~CIndentDownloadDlg() override;

    int ProgressPos() const { return position_; }
    const std::string& PercentText() const { return percentText_; }
    const std::string& StatusText() const { return statusText_; }
    const orders::Result& Result() const { return result_; }

    // The download the worker runs (tests put in their own).
    std::function<orders::Result(const orders::Request&, const std::atomic<bool>& stop,
                                 const orders::Download::Progress&)>
        download;

    static constexpr std::uint32_t kProgressMessage = platform::ui::WM_USER + 0x2C1;
    static constexpr std::uint32_t kDoneMessage = platform::ui::WM_USER + 0x2C2;
    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    // The stop button, Esc and the close box ask the worker to stop after
    // the order it is storing.
    void OnOK() override { stop_ = true; }
    void OnCancel() override { stop_ = true; }
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void SetPercent(int percent);
    void Finish();

    orders::Settings settings_;
    orders::Request request_;
    CUIButton stopButton_;                // 1
    platform::ui::ProgressBar progress_;  // 1099
    platform::ui::Static status_;         // 1107
    platform::ui::Static percent_;        // 1106
    std::atomic<bool> stop_{false};
    std::mutex resultLock_;
    orders::Result result_;
    bool finished_ = false;
    int position_ = 0;
    std::string percentText_, statusText_ = "订单已更新下载：";
    platform::JoiningThread worker_;  // last: joined before the rest goes
};
