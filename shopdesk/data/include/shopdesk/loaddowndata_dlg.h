#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "commonui/ui_button.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "goods/goods_download.h"

// The small modal dialog that brings the goods catalogue into client.db and
// shows the progress. Its worker only downloads and reports: the dialog sets
// its own controls, shows the failure and closes itself once the worker has ended.
class CLoaddowndatadlg : public platform::ui::Dialog {
public:
    explicit CLoaddowndatadlg(platform::ui::Window* parent = nullptr);
    ~CLoaddowndatadlg() override;

    std::string m_strClientVer;
    int m_nDownloadMode = 0;  // 1 full, else the changes since the last download
    bool m_bDataTitle = false;
    std::atomic<int> m_nState{kDownloadRunning};

    // Where the worker downloads from and to; taken from the host record when not set.
    void SetSettings(const GoodsDownloadSettings& settings) { settings_ = settings; hasSettings_ = true; }

    const std::string& StatusText() const { return status_; }
    const std::string& PercentText() const { return percent_; }
    int ProgressPos() const { return position_; }
    const DownloadResult& Result() const { return result_; }

    static constexpr std::uint32_t kProgressMessage = platform::ui::WM_USER + 0x1C1;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnCancel(); }
    void OnCancel() override;
    void OnTimer(std::uintptr_t id) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc& dc) override;

private:
    void SetPercent(int percent);
    void Finish();

    platform::ui::ProgressBar progress_;  // 1057
    CUIButton m_btnStop;                  // 1
    platform::ui::Rect statusRect_, percentRect_;
    std::string status_ = "数据已更新下载：";
    std::string percent_;
    int position_ = 0;
    GoodsDownloadSettings settings_;
    bool hasSettings_ = false;
    std::mutex resultLock_;
    DownloadResult result_;
    bool finished_ = false;
    platform::JoiningThread worker_;  // last: joined before the rest goes
};
