#include "mainwnd/url_listener.h"

#include <chrono>
#include <cstdlib>

#include "base/daily_log.h"
#include "base/plugin_abi.h"
#include "mainwnd/main_frame.h"
#include "platform/desktop_entries.h"
#include "platform/registry.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace reg = platform::reg;

namespace {

constexpr const char* kTitle = "brisko主程序接收到网页消息";

// A flood of refused links writes one line a second, not one a link. The
// window's thread and the listener's both refuse.
void LogRefused(const char* text) {
    static std::mutex lock;
    static std::chrono::steady_clock::time_point last;
    static bool logged = false;
    std::lock_guard<std::mutex> hold(lock);
    const auto now = std::chrono::steady_clock::now();
    if (logged && now - last < std::chrono::seconds(1)) return;
    logged = true;
    last = now;
    WriteLog(kTitle, text);
}

// Set while a link's ledger opens: a link that comes meanwhile (from a nested
// event loop) is dropped instead of opening another ledger inside it.
bool g_linkOpening = false;

// Creates or opens one key and logs as the registration does.
bool OpenOrCreate(reg::Key& key, std::string_view path) {
    reg::Key probe;
    const bool existed = probe.Open(reg::Root::ClassesRoot, path) == reg::kSuccess;
    const long rc = key.Create(reg::Root::ClassesRoot, path);
    if (rc != reg::kSuccess || path == "briskoclient") {
        char title[64];
        std::snprintf(title, sizeof title, "注册表(%s)。返回码：%ld", existed ? "打开" : "创建", rc);
        WriteLog(title, "注册表操作");
    }
    return rc == reg::kSuccess;
}

void LogWriteFailure(long rc) {
    char title[64];
    std::snprintf(title, sizeof title, "写注册表失败,返回码:%ld", rc);
    WriteLog(title, "注册表操作");
}

}  // namespace

std::uint16_t UrlListenerPort() {
    if (const char* v = std::getenv("SUITE_LINKKEEPER_PORT"); v && *v) {
        const long p = std::strtol(v, nullptr, 10);
        if (p >= 0 && p < 65536) return std::uint16_t(p);  // 0: a free port
    }
    return kUrlListenerPort;
}

int RegisterUrlScheme(const std::string& programDir) {
    if (programDir.empty()) {
        WriteLog("获取程序路径有误", "");
        return -1;
    }
    const std::string relay = programDir + "linkkeeper";
    reg::Key scheme;
    if (OpenOrCreate(scheme, "briskoclient"))
        if (const long rc = scheme.SetString("URL Protocol", ""); rc != reg::kSuccess) LogWriteFailure(rc);
    reg::Key command;
    if (OpenOrCreate(command, "briskoclient\\Shell") && OpenOrCreate(command, "briskoclient\\Shell\\open") &&
        OpenOrCreate(command, "briskoclient\\Shell\\open\\command"))
        if (const long rc = command.SetString("", "\"" + relay + "\" %1"); rc != reg::kSuccess) LogWriteFailure(rc);
    // The desktop asks its own MIME registration, not our registry.
    if (!platform::desktop::RegisterSchemeHandler("briskoclient", "briskoclient", relay))
        WriteLog("注册桌面链接处理程序失败", relay.c_str());
    return 0;
}

bool HandleWebLink(CMainFrame& frame, const std::string& text) {
    // A link must not open the ledger past the lock screen.
    if (frame.m_locked) {
        LogRefused("锁屏中,不处理");
        return false;
    }
    const auto number = WebOrderNumberOf(text);
    if (!number) {
        LogRefused("订单号无效,不处理");
        return false;
    }
    if (g_linkOpening) {
        LogRefused("订单正在打开,不处理");
        return false;
    }
    frame.m_strWebOrderNo = *number;
    WriteLog(kTitle, number->c_str());
    g_linkOpening = true;
    struct Opened {
        ~Opened() { g_linkOpening = false; }
    } opened;
    frame.OnOpenModule(5, 0, "");
    return true;
}

bool HandleWebLinkData(CMainFrame& frame, const std::vector<std::uint8_t>& data) {
    const auto text = WebLinkTextOf(data);
    if (!text) {
        LogRefused("数据过长,不处理");
        return false;
    }
    return HandleWebLink(frame, *text);
}

bool UrlListener::Start(const std::string& programDir, platform::ui::Hwnd frame, std::uint16_t port) {
    if (thread_.joinable()) return true;
    if (RegisterUrlScheme(programDir) == -1) return false;
    if (socket_.Bind(port) != platform::NetError::Ok) {
        WriteLog("绑定网页消息端口失败", std::to_string(port).c_str());
        return false;
    }
    handover_ = std::make_shared<Handover>();
    handing_ = platform::JoiningThread([this, frame](const platform::StopFlag&) { HandOver(frame); });
    thread_ = platform::JoiningThread([this](const platform::StopFlag&) { Receive(); });
    return true;
}

void UrlListener::Stop() {
    {
        std::lock_guard<std::mutex> l(handover_->m);
        handover_->stopped = true;
    }
    handover_->cv.notify_all();
    socket_.Stop();
    if (handing_.joinable()) handing_.Join();
    if (thread_.joinable()) thread_.Join();
}

void UrlListener::Receive() {
    // One byte more than a datagram may have, to tell an oversize one.
    std::vector<std::uint8_t> buffer(kUrlDatagramMax + 1);
    const std::shared_ptr<Handover> handover = handover_;
    for (;;) {
        std::size_t got = 0;
        bool ownAccount = false;
        const platform::NetError e = socket_.Receive(buffer.data(), buffer.size(), got, &ownAccount);
        if (e == platform::NetError::Closed) break;
        if (e != platform::NetError::Ok) continue;
        // The port is open to every account of the machine; links come from
        // this user's own linkkeeper.
        if (!ownAccount) {
            LogRefused("非本用户程序发送,不处理");
            continue;
        }
        // Past the queue's room a flood waits in the socket, not in memory.
        std::unique_lock<std::mutex> l(handover->m);
        handover->cv.wait(l, [&] { return handover->links.size() < kUrlLinksQueued || handover->stopped; });
        if (handover->stopped) break;
        handover->links.emplace_back(buffer.begin(), buffer.begin() + std::ptrdiff_t(got));
        handover->cv.notify_all();
    }
    WriteLog("WebDataThreadProc线程收到退出信号", "");
}

void UrlListener::HandOver(platform::ui::Hwnd frame) {
    const std::shared_ptr<Handover> handover = handover_;
    for (;;) {
        std::vector<std::uint8_t> data;
        {
            std::unique_lock<std::mutex> l(handover->m);
            handover->cv.wait(l, [&] { return !handover->links.empty() || handover->stopped; });
            if (handover->stopped) return;
            data = std::move(handover->links.front());
            handover->links.pop_front();
            handover->taken = false;
        }
        handover->cv.notify_all();
        // One link at a time: the next is handed once the window has taken or
        // refused this one, so a flood waits here, not in the window's queue.
        // The window's thread reads and empties the number; only it writes it too.
        platform::ui::RunOnUiThread([frame, handover, data = std::move(data)] {
            CMainFrame* f = dynamic_cast<CMainFrame*>(platform::ui::FromHandle(frame));
            // Taken before the ledger runs: a link arriving while it is open is dropped.
            {
                std::lock_guard<std::mutex> l(handover->m);
                handover->taken = true;
            }
            handover->cv.notify_all();
            if (f) HandleWebLinkData(*f, data);
        });
        std::unique_lock<std::mutex> l(handover->m);
        handover->cv.wait(l, [&] { return handover->taken || handover->stopped; });
        if (handover->stopped) return;
    }
}
