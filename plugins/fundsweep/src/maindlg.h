#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "base/plugin_abi.h"
#include "commonui/ui_button.h"
#include "fundsweep/collection.h"
#include "pages.h"
#include "platform/joining_thread.h"
#include "plugin_frame.h"
#include "ui_gate.h"
#include "widgets/tab_page.h"

// The thread the jobs behind the overlay run on, made at the first and kept:
// no thread made per query. One job at a time; joined when it goes.
class COverlayWorker {
public:
    ~COverlayWorker();
    // The job's result to come; false when a job runs already (a wait inside a
    // wait), which is then the caller's to run elsewhere.
    bool Start(std::function<int()> job, std::future<int>& result);
    // A job is likely soon (a button held down): the thread wakes now and
    // watches for it awake for a while, so that Start finds it running.
    // Starts nothing.
    void Prime();
    // How long a primed thread watches before it sleeps again.
    static constexpr std::chrono::milliseconds kPrimed{300};

private:
    void Run();
    void Watch();
    std::mutex lock_;
    std::condition_variable wake_;
    std::function<int()> job_;
    std::promise<int> result_;
    bool busy_ = false, stop_ = false, primed_ = false;
    // What the watching thread reads without the lock.
    std::atomic<bool> pending_{false}, stopping_{false};
    std::thread thread_;
};

// The fund-collection window in the host's panel: two tabs of work pages, the
// pay-info pop-up, the busy overlay, 返回首页(F5) and the guide; at its first
// showing it builds the pages and looks the merchant's account up.
class CFundsweepmaindlg : public CPluginFrame {
public:
    enum : int { kBack = 13033, kGuide = 13076 };
    static constexpr std::uint32_t kAccountShown = platform::ui::WM_USER + 0x3D0;

    explicit CFundsweepmaindlg(platform::ui::Window* parent);
    ~CFundsweepmaindlg() override;

    // ---- what the exports call ----
    void ResetPages();
    void Action(int kind, const std::string& text);
    int RouteKey(const MSG& msg);

    // ---- services for the pages ----
    // How long the UI thread waits for a reply before it shows the overlay.
    static constexpr std::chrono::milliseconds kOneFrame{15};
    // How much of that frame RunBehindOverlay watches for the answer awake.
    static constexpr std::chrono::milliseconds kWatched{2};
    // Runs `job` on a worker; once it has taken longer than a frame, between
    // SetBusy(false) and (true) with the UI thread pumping. `meanwhile` runs on
    // the UI thread while the job is out, before any pump. Its result. UI thread.
    int RunBehindOverlay(const std::function<int()>& job, const std::function<void()>& meanwhile = nullptr);
    // Whether `ready` came true within kWatched, watched awake rather than
    // slept through: a thread asleep wakes a few hundred microseconds late.
    static bool WatchFor(const std::function<bool()>& ready);
    // A RunBehindOverlay is likely soon: the worker wakes now (it starts nothing).
    void PrimeWorker() { worker_.Prime(); }
    // 7014 on the calling thread; the entry page shows the result.
    void LoadMerchantAccount();
    fund::MerchantAccountInfo Account() const;
    int initState() const { return initState_; }
    const std::string& programDir() const { return dir_; }
    HostContext* context() const;

    CUITabpage& Tabs() { return tabs_; }
    CFundsweepskfkdlg* Entry() const { return entry_.get(); }
    CFundsweepskfkdlg1* Popup() const { return popup_.get(); }
    CFundsweepskfkdlg2* Result() const { return result_.get(); }
    CFundsweepskfkcxdlg* Query() const { return query_.get(); }
    CFundsweepskfkmxdlg* Detail() const { return detail_.get(); }
    CUIButton& BackButton() { return back_; }
    std::size_t ReportedAddresses() const { return reported_.size(); }
    // What the collection's thread runs on the UI thread goes through here.
    CUiGate& Gate() { return uiGate_; }
    // Waits for the start-up lookup (tests).
    void JoinStartUp() { startup_.Join(); }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    void OnShowWindow(bool show, unsigned status) override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnDestroy() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void InitAllCtrl();
    void OnTabChanged(int from, int to);
    void OnAddressReport(const std::string& orderNo);

    std::string dir_;
    CUITabpage tabs_;
    std::unique_ptr<CFundsweepskfkdlg> entry_;
    std::unique_ptr<CFundsweepskfkdlg2> result_;
    std::unique_ptr<CFundsweepskfkcxdlg> query_;
    std::unique_ptr<CFundsweepskfkmxdlg> detail_;
    std::unique_ptr<CFundsweepskfkdlg1> popup_;
    CUIButton back_, guide_;
    std::atomic<int> initState_{0};
    bool built_ = false;
    std::set<std::pair<std::string, std::string>> reported_;
    mutable std::mutex accountLock_;
    fund::MerchantAccountInfo account_;
    COverlayWorker worker_;
    CUiGate uiGate_;
    platform::JoiningThread startup_;  // last: joined before the windows go
};
