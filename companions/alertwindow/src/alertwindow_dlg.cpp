#include "alertwindow/alertwindow_dlg.h"

#include <algorithm>
#include <cstdio>

#include "alertwindow/mainwindow_dlg.h"
#include "alertwindow/notice_dialogs.h"
#include "alertwindow/notice_requests.h"
#include "alertwindow/push_channel.h"
#include "base/config_files.h"
#include "base/daily_log.h"
#include "base/plugin_abi.h"
#include "base/public_data.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/ui/app.h"
#include "platform/ui/screen_capture.h"
#include "platform/ui/top_level.h"

using namespace platform::ui;

namespace {
constexpr const char* kTag = "消息提醒";
constexpr std::uint32_t kSilentLimitMs = 10000;
}  // namespace

CalertwindowDlg::CalertwindowDlg(Hwnd host, std::string programDir)
    : Dialog(nullptr), programDir_(std::move(programDir)), host_(host) {
    SetTemplate("alertwindow", WS_POPUP, Size{10, 10});
}

CalertwindowDlg::~CalertwindowDlg() {
    StopWorker();
    if (messages_ && messages_->IsWindow()) messages_->DestroyWindow();
}

void CalertwindowDlg::StopWorker() {
    if (!worker_.joinable()) return;
    worker_.RequestStop();
    worker_.Join();
}

bool CalertwindowDlg::OnInitDialog() {
    if (const Hwnd host = host_.load()) platform::ui::SendMessage(host, WM_NOTIFIER, 300, LParam(GetSafeHwnd()));
    for (CPopcheckmsgdlg* p : {&device_, &network_}) {
        p->CreateModeless();
        p->ShowWindow(SW_HIDE);
    }
    messages_ = std::make_unique<CMainwindowdlg>(*this);
    messages_->CreateModeless();
    messages_->ShowWindow(SW_HIDE);
    if (!showMessageWindow)
        showMessageWindow = [this](const Rect& r) {
            messages_->SetOperatorRole(role_);
            messages_->ShowAt(r.left, r.top);
        };
    if (!orderDocumentDialog)
        orderDocumentDialog = [this](const NoticeRecord& r, int& code) {
            CDiaoorderdlg d(*this);
            d.SetOperatorRole(role_);
            code = d.SetNotice(r);
            runDialog(d);  // it opens also without its details
            return d.home();
        };
    if (!detailDialog)
        detailDialog = [this](const NoticeRecord& r) {
            CDetatiledmsgdlg d(*this);
            d.SetOperatorRole(role_);
            d.SetNotice(r);
            runDialog(d);
            return d.home();
        };
    ReadConfigIni();
    // The host answers the handshake with the operator at once, while the send
    // above waits: the settings' empty user must not replace that.
    if (operatorId_) SetNamedValue("USERID", *operatorId_);
    settings_ = ReadAlertSettings(programDir_);
    SetNamedValue("URL", settings_.listUrl);
    SetToolWindow(GetSafeHwnd());
    ShowWindow(SW_SHOWNORMAL);
    ShowWindow(SW_HIDE);
    heartbeat_ = 0;
    SetTimer(kWatchdogTimer, 1000);
    SetTimer(kHideTimer, 50);
    ShowWindow(SW_HIDE);
    return true;
}

Hwnd CalertwindowDlg::Host() {
    if (const Hwnd known = host_.load()) return known;
    std::lock_guard lock(hostLookup_);
    if (const Hwnd known = host_.load()) return known;
    Hwnd found = 0;
    try {
        // The first process of that name (the layer's name rule: programs
        // carry no ".exe" here), then its top-level window.
        const std::vector<int> pids = platform::FindProcesses(settings_.proname);
        if (!pids.empty()) found = TopLevelWindowOfProcess(std::uint32_t(pids.front()));
    } catch (...) {
        WriteLog(kTag, "查询岚帆台客户进程的时候，出现异常！");
    }
    platform::SleepMs(300);
    host_.store(found);
    return found;
}

bool CalertwindowDlg::SendToHost(std::uint32_t wParam, std::int64_t lParam) {
    const Hwnd host = Host();
    if (!host) return false;
    try {
        platform::ui::SendMessage(host, WM_NOTIFIER, WParam(wParam), LParam(lParam));
        return true;
    } catch (...) {
        WriteLog(kTag, "在提醒主工程中遇到异常！");
        return false;
    }
}

bool CalertwindowDlg::FromHost(const Message& msg) {
    if (msg.senderPid == 0) return true;  // this process: its own workers and timers
    const Hwnd host = Host();
    if (host && msg.senderPid == ProcessOfWindow(host)) return true;
    const std::string text = "忽略其他进程的消息:" + std::to_string(msg.senderPid) + " " + std::to_string(msg.id) +
                             "," + std::to_string(msg.wParam);
    WriteLog(kTag, text.c_str());
    return false;
}

LResult CalertwindowDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_NOTIFIER) {
        if (!FromHost(msg)) return 0;
        heartbeat_ = platform::TickCount();
        OnNotifier(std::uint32_t(msg.wParam), std::int64_t(msg.lParam));
        return 0;
    }
    if (msg.id == WM_COPYDATA && !FromHost(msg)) return 0;
    if (msg.id == kCaptionMessage) {
        if (msg.senderPid == 0) UpdateTabCaption(int(msg.lParam));
        return 0;
    }
    return Dialog::WindowProc(msg);
}

void CalertwindowDlg::OnNotifier(std::uint32_t wParam, std::int64_t lParam) {
    switch (wParam) {
        case 100:
            if (lParam > 0) {
                ShowNoticePopup(store_.TakePopup().value_or(store_.Current()));
            } else if (lParam == 0) {
                WriteLog(kTag, "接收到开始运行获取数据接口.....");
                StartFetchThread();
            }
            break;
        case 200:
            ShowStatus(0, int(lParam));
            break;
        case 300:
            ShowStatus(1, int(lParam));
            break;
        case 400:
            ShowMessages();
            break;
        case 0:
            WriteLog(kTag, "请求退出系统！");
            SetTimer(kCloseTimer, 1000);
            break;
        default:
            break;
    }
}

void CalertwindowDlg::StartFetchThread() {
    StopWorker();
    store_.Clear();
    const Hwnd self = GetSafeHwnd();
    PushEffects effects;
    effects.popup = [this, self](const NoticeRecord& r) {
        store_.QueuePopup(r);
        platform::ui::PostMessage(self, WM_NOTIFIER, 100, LParam(NoticeNumber(r.Id)));
    };
    // Captions are the window thread's: the worker asks it by a post.
    effects.caption = [self](int kind) { platform::ui::PostMessage(self, kCaptionMessage, 0, kind); };
    effects.reportUnread = [this] { (void)ReportUnread(); };
    PushOptions push;
    push.host = settings_.pushHost;
    push.port = settings_.pushPort;
    worker_ = platform::JoiningThread([this, effects, push](const platform::StopFlag& stop) {
        FetchNoticeList(workerRequest_, store_, effects.popup, [&stop] { return stop.requested(); });
        if (stop.requested()) return;
        RunPushChannel(push, workerRequest_, store_, pushCounter_, effects, stop);
    });
}

void CalertwindowDlg::ShowNoticePopup(const NoticeRecord& notice) {
    auto& slot = popups_[std::size_t(nextPopup_)];
    nextPopup_ = (nextPopup_ + 1) % kPopupPool;
    if (!slot) {
        PopupActions actions;
        actions.showMessages = [this] { ShowMessages(); };
        actions.open = [this](int kind, const std::string& id) {
            (void)MarkNoticeRead(kind, id);
            OpenNotice(kind, id);
        };
        actions.openUrl = [this](const std::string& url) { return openUrl && openUrl(url); };
        slot = std::make_unique<CPopsystemdlg>(std::move(actions));
        if (!slot->CreateModeless()) return;
    }
    // Placed and filled as it becomes visible, also when its slot comes round again.
    slot->ShowWindow(SW_HIDE);
    slot->SetNotice(notice);
    slot->ShowWindow(SW_SHOW);
}

void CalertwindowDlg::ShowStatus(int kind, int state) {
    CPopcheckmsgdlg& other = kind == 0 ? device_ : network_;
    StatusPopup(kind).ShowState(state, other.IsWindowVisible());
}

void CalertwindowDlg::ShowMessages() {
    const platform::ui::Size screen = PrimaryScreenSize();
    const int left = (screen.cx - 808) / 2, top = (screen.cy - 621) / 2;
    if (showMessageWindow) showMessageWindow({left, top, left + 808, top + 621});
}

void CalertwindowDlg::OpenNotice(int kind, const std::string& id) {
    const auto record = store_.Find(kind, id);
    if (!record) return;
    auto hideMessages = [this] {
        if (messages_) messages_->ShowWindow(SW_HIDE);
    };
    // Left for the host's home page, the message window stays hidden.
    auto backToMessages = [this](bool home) {
        if (!home && messages_) messages_->ShowWindow(SW_SHOW);
    };
    if (kind == 3) {
        WriteLog(kTag, "GetDiaoorder调单消息");
        hideMessages();
        (void)FetchNoticeContent(3, id);
        int code = 0;
        bool home = false;
        if (orderDocumentDialog) home = orderDocumentDialog(*record, code);
        if (code != 0) return;
        backToMessages(home);
    } else {
        NoticeRecord shown = *record;
        if (shown.Content.find_first_not_of(' ') == std::string::npos)
            shown.Content = FetchNoticeContent(NoticeNumber(shown.Type), id);
        if (detailDialog) {
            if (const Hwnd host = Host()) platform::ui::ShowWindow(host, SW_HIDE);
            hideMessages();
            backToMessages(detailDialog(shown));
        }
    }
    (void)store_.MarkRead(kind, id);
    (void)ReportUnread();
    UpdateTabCaption(kind);
}

std::string CalertwindowDlg::FetchNoticeContent(int kind, const std::string& id) {
    return ::FetchNoticeContent(request_, store_, kind, id);
}

int CalertwindowDlg::ReportUnread() {
    const int count = store_.CountAllUnread();
    (void)SendToHost(100, count);
    return count;
}

void CalertwindowDlg::UpdateTabCaption(int kind) {
    static const char* const names[3] = {"系统通知", "新闻资讯", "调单通知"};
    const int tab = ListOfKind(kind);
    if (tab < 0) return;
    const int unread = store_.CountUnread(kind);
    captions_[tab] = unread > 0 ? std::string(names[tab]) + "(" + std::to_string(unread) + ")" : names[tab];
    if (messages_) messages_->SetTabCaption(tab, captions_[tab]);
}

LResult CalertwindowDlg::OnCopyData(Hwnd from, std::uintptr_t kind, const std::vector<std::uint8_t>& data) {
    const std::string text(data.begin(), std::find(data.begin(), data.end(), std::uint8_t(0)));
    if (kind == 500) {
        SetNamedValue("USERID", text);
        operatorId_ = text;
        WriteLog(kTag, ("接收到主程序中传过来的操作员:" + text).c_str());
    } else if (kind == 600) {
        role_ = text;
        WriteLog(kTag, ("接收到主程序中传过来的操作员角色:" + text).c_str());
    }
    return Dialog::OnCopyData(from, kind, data);
}

void CalertwindowDlg::OnTimer(std::uintptr_t id) {
    switch (id) {
        case kWatchdogTimer: {
            const std::uint32_t now = platform::TickCount();
            if (heartbeat_ == 0) {
                heartbeat_ = now;
                return;
            }
            if (std::uint32_t(now - heartbeat_) > kSilentLimitMs) {
                WriteLog(kTag, "检测不到岚帆台客户端,自动退出pop程序");
                KillTimer(kWatchdogTimer);
                QuitMessageLoop(0);
            }
            return;
        }
        case kHideTimer:
            ShowWindow(SW_HIDE);
            KillTimer(kHideTimer);
            return;
        case kCloseTimer:
            KillTimer(kCloseTimer);
            PostMessage(WM_CLOSE);
            return;
        default:
            Dialog::OnTimer(id);
    }
}

void CalertwindowDlg::OnClose() {
    QuitMessageLoop(0);
}
