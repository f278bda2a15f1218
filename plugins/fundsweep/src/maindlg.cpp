#include "maindlg.h"

#include <future>
#include <thread>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/url_opener.h"
#include "fundsweep/transport.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/quit.h"
#include "remitdesk/params.h"
#include "remitdesk/settings.h"
#include "remitdesk_state.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;

namespace {
constexpr const char* kTag = "资金归集";
}

CFundsweepmaindlg::CFundsweepmaindlg(ui::Window* parent) : CPluginFrame(parent) {}

CFundsweepmaindlg::~CFundsweepmaindlg() {
    DestroyWindow();  // first: OnDestroy closes the gate a collection may be waiting at
    startup_.Join();
    if (entry_) entry_->JoinCollection();
    busy_.DestroyWindow();
}

// The host destroys its panel before it frees the library: the threads that
// ask the front end end here, while the log and the library's other objects
// they use still exist (at the unload those go before this window's
// destructor). A running collection asks this thread only through the gate:
// closed, it refuses the collection's next step, which then ends. Only when
// this end comes from inside one of its steps (a modal loop of it) can it not
// be waited for.
void CFundsweepmaindlg::OnDestroy() {
    startup_.RequestStop();
    startup_.Join();
    if (entry_) entry_->JoinSummaries();
    if (uiGate_.Close() && entry_) entry_->JoinCollection();
    CPluginFrame::OnDestroy();
}

HostContext* CFundsweepmaindlg::context() const {
    return Remit().ctx;
}

void CFundsweepmaindlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (show && !built_) InitAllCtrl();
}

void CFundsweepmaindlg::InitAllCtrl() {
    built_ = true;
    dir_ = RemitProgramDir();
    try {
        WriteLog(kTag, "进入资金归集界面,正在初始化");
        const ui::Rect rc = GetClientRect();
        tabs_.SetAutoSelect(-1);
        tabs_.Create(this, {5, 5, rc.right - 5, rc.bottom - 5}, ui::WS_CHILD | ui::WS_VISIBLE);
        tabs_.SetTabBitmaps(13007, 13008);
        tabs_.ShowWindow(ui::SW_SHOW);
        busy_.SetGifPath(dir_ + "image/loading.gif");
        busy_.CreateModeless();
        busy_.ShowWindow(ui::SW_HIDE);
        const std::uint32_t child = ui::WS_CHILD | ui::WS_VISIBLE;
        back_.Create("返回首页(F5)", child, {0, 0, 90, 22}, this, kBack);
        back_.SetBitmaps(13038, 13037, 13035, 13036, false);
        back_.SetCaption("返回首页(F5)", 0);
        guide_.Create("", child, {0, 0, 95, 22}, this, kGuide);
        guide_.SetBitmaps(13083, 13082, 13081, 13083, false);

        entry_ = std::make_unique<CFundsweepskfkdlg>(this);
        entry_->CreateModeless();
        tabs_.AddTab(0, entry_.get(), "付款制单");
        popup_ = std::make_unique<CFundsweepskfkdlg1>(this);
        result_ = std::make_unique<CFundsweepskfkdlg2>(this);
        result_->CreateModeless();
        tabs_.AddTab(0, result_.get(), "付款制单");
        query_ = std::make_unique<CFundsweepskfkcxdlg>(this);
        query_->CreateModeless();
        tabs_.AddTab(1, query_.get(), "付款查询");
        detail_ = std::make_unique<CFundsweepskfkmxdlg>(this);
        detail_->CreateModeless();
        tabs_.AddTab(1, detail_.get(), "付款查询");
        tabs_.SelectTab(0, 0, 0);
        WriteLog(kTag, "进入资金归集界面成功。");

        MoveWindow(0, 0, rc.Width() + 2, rc.Height() + 2, true);
        remit::SetParam("READY", "1");
        initState_ = 1;
        startup_ = platform::JoiningThread([this](const platform::StopFlag&) {
            LoadMerchantAccount();
            ui::PostMessage(GetSafeHwnd(), kAccountShown, 1);
            initState_ = 2;
        });
        Remit().mainWindow = GetSafeHwnd();
    } catch (...) {
        WriteLog(kTag, "CFundsweepmaindlg::InitAllCtrl出现异常");
    }
}

void CFundsweepmaindlg::LoadMerchantAccount() {
    try {
        fund::MerchantAccountInfo a;
        std::string error;
        if (fund::LoadMerchantAccount(a, error) != 0) {
            if (entry_) entry_->SetAccountError(error);
            WriteLog(kTag, "获取商户对应的账号出现异常！");
        } else {
            std::lock_guard<std::mutex> hold(accountLock_);
            account_ = a;
        }
    } catch (...) {
        WriteLog(kTag, "请求7014，获取商户对应账号出现异常！");
    }
    ui::PostMessage(GetSafeHwnd(), kAccountShown);
}

fund::MerchantAccountInfo CFundsweepmaindlg::Account() const {
    std::lock_guard<std::mutex> hold(accountLock_);
    return account_;
}

void CFundsweepmaindlg::ResetPages() {
    if (!entry_) return;
    tabs_.SelectTab(0, 0, 1);
    query_->ClearOrderNo();
    entry_->ResetForm();
}

void CFundsweepmaindlg::Action(int kind, const std::string& text) {
    if (kind != 0 || !query_) return;
    tabs_.SelectTab(1, 0, 1);
    query_->ShowOrder(text);
}

int CFundsweepmaindlg::RouteKey(const MSG& msg) {
    if (!entry_) return 0;
    const int tab = tabs_.GetCurrentTab();
    if (tab == 0) {
        const int page = tabs_.GetActivePage(0);
        return page == 0 ? entry_->OnKeyDown(msg) : page;
    }
    if (tab == 1) return query_->OnKeyDown(msg);
    return tab;
}

COverlayWorker::~COverlayWorker() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool COverlayWorker::Start(std::function<int()> job, std::future<int>& result) {
    std::unique_lock<std::mutex> hold(lock_);
    if (busy_ || stop_) return false;
    job_ = std::move(job);
    result_ = std::promise<int>();
    result = result_.get_future();
    busy_ = true;
    pending_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    hold.unlock();
    wake_.notify_one();
    return true;
}

void COverlayWorker::Prime() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (busy_ || stop_) return;
        primed_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void COverlayWorker::Watch() {
    // A sleeping thread wakes tens of microseconds after its notice on a busy
    // machine; one that yields takes the job within a few.
    const auto end = std::chrono::steady_clock::now() + kPrimed;
    while (!pending_ && !stopping_ && std::chrono::steady_clock::now() < end) std::this_thread::yield();
}

void COverlayWorker::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stop_ || job_ || primed_; });
        if (primed_ && !job_ && !stop_) {
            primed_ = false;
            hold.unlock();
            Watch();
            hold.lock();
            continue;
        }
        primed_ = false;
        if (!job_) return;
        std::function<int()> job = std::move(job_);
        job_ = nullptr;
        pending_ = false;
        std::promise<int> result = std::move(result_);
        hold.unlock();
        int value = 0;
        std::exception_ptr failed;
        try {
            value = job();
        } catch (...) {
            failed = std::current_exception();
        }
        job = nullptr;
        // Free before the result is out, so that the next job the waiting
        // thread starts at once finds the worker free.
        hold.lock();
        busy_ = false;
        hold.unlock();
        if (failed)
            result.set_exception(failed);
        else
            result.set_value(value);
        hold.lock();
    }
}

bool CFundsweepmaindlg::WatchFor(const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + kWatched;
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::yield();
    }
}

int CFundsweepmaindlg::RunBehindOverlay(const std::function<int()>& job, const std::function<void()>& meanwhile) {
    std::future<int> done;
    if (!worker_.Start(job, done)) done = std::async(std::launch::async, job);
    if (meanwhile) {
        try {
            meanwhile();
        } catch (...) {
            done.wait();  // the job may hold the caller's locals
            throw;
        }
    }
    // A reply within a frame is taken with the window as it is: disabling it
    // and enabling it again would only repaint every control before the rows.
    // A slower one shows the overlay, the loop woken by the reply itself, not
    // by a polling pause.
    if (!WatchFor([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }) &&
        done.wait_for(kOneFrame) != std::future_status::ready) {
        SetBusy(false);
        {
            // Counted as a modal run: an exit in here ends the pump and frees
            // this library only once this has returned.
            ui::PumpRun run;
            do ui::PumpMessages();
            while (!run.ended() &&
                   done.wait_for(std::chrono::microseconds(200)) != std::future_status::ready);
        }
        done.wait();  // after an exit: the job needs no UI thread and ends by its time-out
        SetBusy(true);
    }
    return done.get();
}

void CFundsweepmaindlg::OnTabChanged(int from, int to) {
    if (!entry_) return;
    if (from == 1 && to == 0) {
        tabs_.SelectTab(0, 0, 0);
        entry_->ResetForm();
    } else if (from == 0 && to == 1) {
        query_->ClearOrderNo();
    }
}

void CFundsweepmaindlg::OnAddressReport(const std::string& orderNo) {
    std::string ip, address;
    LookupClientAddress(ip, address);
    if (!reported_.insert({ip, address}).second) return;
    // Sent on the foundations' queue, which keeps this module loaded meanwhile.
    StartDllWorker(orderNo, true);
}

ui::LResult CFundsweepmaindlg::WindowProc(const ui::Message& msg) {
    switch (msg.id) {
        case WM_TAB_CHANGED:
            OnTabChanged(int(msg.wParam), int(msg.lParam));
            return 0;
        case WM_REMIT_ADDRESSREPORT:
            if (msg.wParam == 1002) OnAddressReport(msg.text);
            return 0;
        case kAccountShown:
            if (entry_) entry_->ShowMerchantAccount();
            if (msg.wParam == 1 && entry_) entry_->LoadTodaySummary();
            return 0;
        default:
            return CPluginFrame::WindowProc(msg);
    }
}

void CFundsweepmaindlg::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (!entry_) return;
    tabs_.MoveWindow(5, 5, cx - 10, cy - 10, true);
    guide_.MoveWindow(cx - 105, 2, 95, 22, true);
    back_.MoveWindow(cx - 205, 2, 90, 22, true);
    Invalidate(true);
}

bool CFundsweepmaindlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kBack) {
        if (remit::HasParam("READY"))
            if (ui::Window* panel = GetParent()) panel->PostMessage(ui::WM_CLOSE);
        return true;
    }
    if (id == kGuide) {
        const std::string url = remit::InfoValue(dir_, "FundGuideUrl", "");
        if (!url.empty()) OpenWebAddress(url);
        return true;
    }
    return CPluginFrame::OnCommand(id, code, control);
}
