#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "commonui/ui_button.h"
#include "goods/goods_download.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"

struct HostContext;

// The counter cashier's goods download: a small modal dialog over a worker
// that runs the exchange into client.db. The worker posts each new
// percentage; the dialog shows it, asks for a stop by its one button (Enter,
// Esc, the close box) and ends itself once the worker has ended.
class CDownloadDataDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 3137;
    static constexpr std::uint32_t kProgressMessage = platform::ui::WM_USER + 0x1C2;

    explicit CDownloadDataDlg(platform::ui::Window* parent = nullptr);
    ~CDownloadDataDlg() override;

    // Set by the opener before DoModal.
    bool m_bDataTitle = false;  // "数据下载" titles, else "商品下载"
    int m_nDownloadType = 1;    // 1 all goods, else the changes since the last download
    // Running, finished, stop asked, ended (failed or stopped).
    std::atomic<int> m_nRunState{kDownloadRunning};

    // Where the worker downloads from and to; taken from `ctx` when not set.
    void SetSettings(const GoodsDownloadSettings& settings) {
        m_settings = settings;
        m_hasSettings = true;
    }
    void SetContext(const HostContext* ctx) { m_ctx = ctx; }

    DownloadResult Result() const;

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnCancel(); }
    void OnCancel() override;
    void OnTimer(std::uintptr_t id) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void ShowPercent(int percent);
    void End();

    platform::ui::ProgressBar m_progress;  // 1099
    platform::ui::Static m_status;         // 1107
    platform::ui::Static m_percent;        // 1106
    CUIButton m_button;                    // 1
    platform::ui::LogFont m_fontPercent{};
    GoodsDownloadSettings m_settings;
    bool m_hasSettings = false;
    const HostContext* m_ctx = nullptr;
    mutable std::mutex m_resultLock;
    DownloadResult m_result;
    bool m_ended = false;
    platform::JoiningThread m_worker;  // last: joined before the rest goes
};

// The window's goods-download command: the all-goods download with the goods titles.
void RunGoodsDownloadDialog(platform::ui::Window* parent, const HostContext* ctx);
