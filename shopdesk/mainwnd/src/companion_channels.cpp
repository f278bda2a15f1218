#include "mainwnd/companion_channels.h"

#include <thread>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/machine_identity.h"
#include "base/plugin_abi.h"
#include "base/public_data.h"
#include "commonui/ui_button.h"
#include "mainwnd/background_work.h"
#include "mainwnd/main_frame.h"
#include "platform/ui/top_level.h"

using namespace platform::ui;

namespace {

constexpr int kIdMessages = 1078;
constexpr std::size_t kUserDataMax = 99;

void SetMessageCaption(Hwnd frame, const std::string& caption) {
    auto* f = dynamic_cast<CMainFrame*>(FromHandle(frame));
    if (!f) return;
    if (auto* button = dynamic_cast<CUIButton*>(f->control(kIdMessages))) {
        button->SetCaption(caption, 0);
        button->Invalidate();
    }
}

}  // namespace

void CompanionChannels::Spawn(std::function<void(const platform::StopFlag&)> body) {
    std::lock_guard lock(mutex_);
    workers_.emplace_back(std::move(body));
}

void CompanionChannels::JoinWorkers() {
    std::vector<platform::JoiningThread> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(workers_);
    }
    for (auto& w : done) w.Join();
}

void CompanionChannels::StopAll() {
    listener_.Stop();
    if (notifier_) notifier_->Stop();
    std::vector<platform::JoiningThread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers) w.RequestStop();
    for (auto& w : workers) w.Join();
}

void CompanionChannels::StartNotifier(CMainFrame& frame) {
    if (!notifier_) {
        NotifierManager::Options o;
        o.programDir = frame.env().ctx->m_strAppDir;
        o.mainWnd = frame.GetSafeHwnd();
        o.heartbeatMs = options_.heartbeatMs;
        notifier_ = std::make_unique<NotifierManager>(o);
    }
    notifier_->Start();
}

void CompanionChannels::RestartNotifier(CMainFrame& frame) {
    // The old generation's threads end first, so no heartbeat follows the end message.
    if (notifier_) notifier_->Stop();
    PostNotifier(0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(options_.restartPauseMs));
    StartNotifier(frame);
    StartUnreadCount(frame);
}

void CompanionChannels::PostNotifier(std::uint32_t wParam, std::int64_t lParam) {
    if (notifier_) notifier_->Post(wParam, lParam);
}

void CompanionChannels::StartUnreadCount(CMainFrame& frame) {
    const Hwnd hwnd = frame.GetSafeHwnd();
    Spawn([hwnd](const platform::StopFlag&) {
        if (auto caption = QueryUnreadCount())
            RunOnUiThread([hwnd, text = *caption] { SetMessageCaption(hwnd, text); });
    });
}

void CompanionChannels::StartServerCheck(CMainFrame& frame) {
    const std::string dir = frame.env().ctx->m_strAppDir;
    Spawn([dir](const platform::StopFlag&) { (void)ServerCheck(dir); });
    Spawn([dir](const platform::StopFlag& stop) { (void)AdvertSwitch(dir, stop); });
}

void CompanionChannels::StartDiagnosticUpload(CMainFrame& frame) {
    const HostContext& ctx = *frame.env().ctx;
    DiagnosticUpload up;
    up.url = ctx.m_strUrl;
    up.merchNo = ctx.m_strMerchNo;
    up.termNo = ctx.m_strTermNo;
    CMakeSerialKey().GetSerialKey(up.clientId);
    up.post = FrontEndPost(up.url, up.timeoutSeconds);
    const std::string dir = ctx.m_strAppDir;
    Spawn([up, dir](const platform::StopFlag& stop) { (void)RunDiagnosticUpload(up, dir, stop); });
}

void CompanionChannels::StartTermUpdate(CMainFrame& frame) {
    HostContext* ctx = frame.env().ctx;
    Spawn([ctx](const platform::StopFlag& stop) { (void)RunTermUpdate(*ctx, stop); });
}

void CompanionChannels::StartUrlListener(CMainFrame& frame) {
    (void)listener_.Start(frame.env().ctx->m_strAppDir, frame.GetSafeHwnd(), options_.urlPort);
}

std::optional<LResult> CompanionChannels::OnMessage(CMainFrame& frame, const Message& msg) {
    if (msg.id == WM_COPYDATA) {
        (void)HandleWebLinkData(frame, msg.data);
        return std::nullopt;  // then the standard handling
    }
    if (msg.id != WM_NOTIFIER) return std::nullopt;
    switch (msg.wParam) {
        case 100: {
            const std::string text = "pop返回数据:100," + std::to_string(msg.lParam);
            WriteLog("主程序", text.c_str());
            SetMessageCaption(frame.GetSafeHwnd(), "   " + std::to_string(msg.lParam));
            break;
        }
        case 200:
            WriteLog("主程序", "pop点击了返回首页");
            frame.ShowWindow(SW_RESTORE);
            frame.SetForegroundWindow();
            break;
        case 300: {
            // User data go only to the alertwindow this program started.
            if (!notifier_ || !notifier_->AcceptHandshake(Hwnd(msg.lParam), msg.senderPid)) {
                WriteLog("主程序", "pop返回句柄来源不符,已忽略");
                break;
            }
            WriteLog("主程序", "pop返回句柄");
            char user[kUserDataMax + 1] = {};
            LookupNamedValue("USERID", user, sizeof user);
            notifier_->SendCopyData(500, user);
            notifier_->SendCopyData(600, frame.env().ctx->m_strRole.substr(0, kUserDataMax));
            notifier_->Post(100, 0);
            break;
        }
        default:
            break;
    }
    return LResult(0);
}

void AddCompanionSteps(FrameSteps& s, std::shared_ptr<CompanionChannels> c) {
    s.startNotifier = [c](CMainFrame& f) { c->StartNotifier(f); };
    s.restartNotifier = [c](CMainFrame& f) { c->RestartNotifier(f); };
    s.postNotifier = [c](std::uint32_t w, std::int64_t l) { c->PostNotifier(w, l); };
    s.startUnreadCount = [c](CMainFrame& f) { c->StartUnreadCount(f); };
    s.startServerCheck = [c](CMainFrame& f) { c->StartServerCheck(f); };
    s.startDiagnosticUpload = [c](CMainFrame& f) { c->StartDiagnosticUpload(f); };
    s.startTermUpdateCheck = [c](CMainFrame& f) { c->StartTermUpdate(f); };
    s.startUrlListener = [c](CMainFrame& f) { c->StartUrlListener(f); };
    s.stopUrlListener = [c](CMainFrame&) { c->StopAll(); };
    s.companionMessage = [c](CMainFrame& f, const Message& m) { return c->OnMessage(f, m); };
}
