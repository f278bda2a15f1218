#include "mainwnd/main_frame.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "base/config_files.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "bind/account_dlgs.h"
#include "bind/bind_entry.h"
#include "bind/lock_screen.h"
#include "commonui/ui_messages.h"
#include "mainwnd/home_dlg.h"
#include "mainwnd/online_dlg.h"
#include "mainwnd/private_pages.h"
#include "mainwnd/start_tab_pages.h"
#include "shell/bind_follow_ups.h"
#include "mainwnd/pay_way.h"
#include "mainwnd/parent_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "mainwnd/snap_capture.h"
#include "platform/ui/quit.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window_frame.h"
#include "platform/ui/window_tree.h"
#include "widgets/plugin_helpers.h"
#include "xml/xml_config.h"

using namespace platform::ui;

CMainFrame* g_pMainFrame = nullptr;
int g_nExitGuard = 0;

namespace {

// Controls of the window's template.
enum : int {
    kIdMin = 1074, kIdClose = 1075, kIdSystem = 1073, kIdService = 1076, kIdToday = 1077, kIdMessages = 1078,
    kIdAllFunctions = 1081, kIdLock = 1082, kIdPhoneSet = 1105, kIdPhoneBind = 1083, kIdPhoneView = 1084,
    kIdCardPicture = 1109, kIdCardLine = 1110, kIdNetPicture = 1079, kIdNetText = 1080,
};
enum : unsigned { kCmdShowMain = 1237, kCmdExit = 1238, kCmdAutoStart = 1239, kCmdMenuExit = 32794 };
constexpr int kLockedButtons[] = {kIdSystem, kIdService, kIdToday, kIdMessages, kIdAllFunctions, kIdLock,
                                  kIdPhoneBind, kIdPhoneView};
// The T+0 state code among the T+0 texts of the host context record.
constexpr int kT0StateCode = 2;
constexpr const char* kTrayTip = "岚帆台客户端";
constexpr const char* kPortalFormat = "mobile/payment.do?method=pcLogin&username=";
// The service provider's footer line (left to us).
constexpr const char* kProviderLine = "岚帆台科技有限公司 | 客服电话：400-000-0000";

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

FrameSteps DefaultFrameSteps() {
    FrameSteps s;
    s.startNotifier = [](CMainFrame&) {};
    s.postNotifier = [](std::uint32_t, std::int64_t) {};
    s.startUnreadCount = [](CMainFrame&) {};
    s.startServerCheck = [](CMainFrame&) {};
    s.registerCaptureHotKey = [](CMainFrame& f) { return f.snapCapture()->RegisterHotKey(); };
    s.lastHotKeyError = [] { return GetLastHotKeyError(); };
    s.startDiagnosticUpload = [](CMainFrame&) {};
    s.startTermUpdateCheck = [](CMainFrame&) {};
    s.startUrlListener = [](CMainFrame&) {};
    s.stopUrlListener = [](CMainFrame&) {};
    s.runGuideDialog = [](CMainFrame&) {
        CGuideDlg guide(nullptr);
        guide.DoModal();
    };
    // The frame has checked the default-password flag and MODIFYPWD already.
    s.runModifyPwdDialog = [](CMainFrame& f) {
        CModifyPwdDlg reminder(&f);
        reminder.DoModal();
    };
    s.runPwdProtReminder = [](CMainFrame& f) { bind::ShowPasswordProtection(&f, 0); };
    s.confirmExit = [] {
        return MessageBox(g_pMainFrame ? g_pMainFrame->GetSafeHwnd() : 0, "确定退出岚帆台客户端吗？",
                          "岚帆台温馨提示", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    };
    s.runOnlineUpdate = [](CMainFrame&) {};
    s.restartNotifier = [](CMainFrame&) {};
    s.autoStartCommand = [] { return std::string(); };
    s.setAutoStart = [](bool) {};
    // One lock screen for the frame's whole run (the steps live as long as the
    // frame); each lock makes its window anew with the view to bring back.
    struct Lock {
        CMainFrame* frame = nullptr;
        std::unique_ptr<CCLockScreen> screen;
    };
    auto lock = std::make_shared<Lock>();
    s.createLockScreen = [lock](CMainFrame& f) -> Window* {
        if (lock->frame != &f) {
            lock->screen = std::make_unique<CCLockScreen>(&f);
            lock->frame = &f;
        }
        return lock->screen->ShowLock(f.m_nCentreView) ? lock->screen.get() : nullptr;
    };
    s.runRebindDialog = [](CMainFrame& f) {
        BindOpenOptions options;
        options.rebind = true;
        options.services = SignInFollowUps();
        return RunBindingDialog(&f, options);
    };
    return s;
}

CMainFrame::CMainFrame(MainFrameEnv env, FrameSteps steps) : Dialog(nullptr), m_env(std::move(env)),
                                                               m_steps(std::move(steps)) {
    SetTemplate("shopdesk", WS_POPUP, Size{kWidth, kHeight});
    g_pMainFrame = this;
    m_strImageDir = m_env.ctx->m_strAppDir + "image/";
    m_nAutoStart = m_env.autoStart;
    m_nSendFlag = m_env.sendFlag;
    const Rect work = GetWorkArea();
    m_centreX = (work.Width() - kWidth) / 2;
    m_centreY = (work.Height() - kHeight) / 2;
    ReadConfigIni();
}

CMainFrame::~CMainFrame() {
    JoinWorkers();
    DestroyPluginWindows();
    FreePlugins();
    if (m_payout) m_payout->DestroyWindow();
    m_payout.reset();
    DestroyWindow();
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

void CMainFrame::SetAuth(const std::string& auth) {
    m_auth.Assign(auth);
}

void CMainFrame::SetPublicData() {
    WriteLog("CMainFrame", "设定公共的数据");
    m_env.ctx->GetConfigValue();
}

void CMainFrame::ShowMain(bool show) {
    m_nShowState = show ? 1 : 2;
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}

std::string CMainFrame::LookupTipPermissions(const std::string& id) const {
    return ::LookupTipPermissions(m_tipMap, id);
}

void CMainFrame::LoadTipMap() {
    CXmlConfig config;
    std::string triples;
    const std::string path = m_env.ctx->m_strAppDir + xml::kTooltipXml;
    if (!config.GetAttributeTriples(path.c_str(), "string", "id", "fatherid", "cyid", triples)) return;
    // The reader joins the elements with "||" but leaves the last one open; the
    // parse ignores open text, which would leave the last function unguarded.
    if (!triples.empty() && triples.size() >= 2 && triples.compare(triples.size() - 2, 2, "||") != 0) triples += "||";
    for (auto& e : ParseTipMap(triples)) m_tipMap.push_back(e);
}

PluginModule& CMainFrame::plugin(int code) {
    switch (code) {
        case 1: return m_quickTill;
        case 2: return m_counterTill;
        case 5: return m_orderLedger;
        default: return m_procureLedger;
    }
}

Window* CMainFrame::control(int id) const {
    for (const auto& c : m_controls)
        if (c->GetDlgCtrlID() == id) return c.get();
    return nullptr;
}

// ---- initialisation ----

bool CMainFrame::OnInitDialog() {
    platform::ui::SetWindowIcons(GetSafeHwnd(), 140, 140);
    m_steps.startNotifier(*this);                                   // 2
    SetWindowText("shopdesk");                                      // 5
    if (m_env.topMenu) SortByNumber(*m_env.topMenu);                // 6
    LoadTipMap();                                                   // 7
    BuildButtonVectors();                                           // 8
    UpdateGroupFlags();
    SetWindowRgn(Region::RoundRect(0, 0, kWidth, kHeight, 9, 8));  // 9
    m_navBar = std::make_unique<CHomeDlg>(this, m_env.topMenu, m_env.ctx);  // 10
    m_navBar->CreateModeless();
    CreateControls();
    AddTrayIcon();       // 11
    StartPayWaySetup();  // 12
    ShowMain(true);      // 13
    LoadNoticeBoard();   // 14
    LoadHomePanel();
    SetupToolTips();                          // 17
    m_env.ctx->m_hMainWnd = GetSafeHwnd();    // 18
    m_steps.startServerCheck(*this);          // 19
    m_snap = std::make_unique<CSnapCapture>(*this, BankpayEnv{m_env.ctx, m_env.txncore, m_env.terminalEvent, GetSafeHwnd()});
    m_snap->ReadSnapSettings();
    if (!m_steps.registerCaptureHotKey(*this))  // 20
        WriteLog("设置快捷键失败,错误码是", std::to_string(m_steps.lastHotKeyError()).c_str());
    SetForegroundWindow();                                         // 21
    if (m_env.ctx->m_strTelephone.empty()) SetTimer(kPwdTimer, 2000);  // 22
    if (m_nSendFlag == 1) m_steps.startDiagnosticUpload(*this);    // 24
    m_steps.startTermUpdateCheck(*this);                           // 25
    m_bT0Flag = (m_env.ctx->m_strT0Info[kT0StateCode] == "17" && m_env.ctx->m_bT0Enabled) ? 1 : 0;  // 26
    m_steps.startUrlListener(*this);                               // 27
    if (CGuideDlg::ShouldShow(m_env.ctx->m_strMerPreGenerate, m_env.ctx->m_strMerPreUsed))
        m_steps.runGuideDialog(*this);  // 28
    if (m_env.ctx->m_strDefaultPwd == "1") {  // 29
        int modify = 1;
        const std::string path = m_env.ctx->m_strAppDir + xml::kConfigXml;
        if (FileExists(path)) {
            char buffer[10] = {};
            CXmlConfig config;
            config.GetValue(path.c_str(), xml::kInfoSection, "MODIFYPWD", buffer);
            modify = std::atoi(buffer);
        }
        if (modify == 1) m_steps.runModifyPwdDialog(*this);
    }
    SetPreTranslateHook(this, [this](const Message& m) { return PreTranslate(m); });
    SetTimer(kPageSweepTimer, 5000);
    Invalidate();  // 30
    return true;
}

void CMainFrame::CreateControls() {
    struct Spec {
        int id;
        Rect rect;
        const char* tip;
        const char* normal;
        const char* hover;
        const char* down;
    };
    const Spec buttons[] = {
        {kIdClose, {845, 4, 871, 26}, "关闭", "mainframeclose.png", "mainframeclose_hover.png", "mainframeclose_down.png"},
        {kIdMin, {817, 4, 843, 26}, "最小化", "mainframemin.png", "mainframemin_hover.png", "mainframemin_down.png"},
        {kIdSystem, {785, 4, 813, 26}, "系统管理", "mainframeset.png", "mainframeonlien_hover.png", "mainframeset.png"},
        {kIdService, {753, 4, 781, 26}, "在线服务", "mainframeonline.png", "mainframeonlien_hover.png", "mainframeonline.png"},
        {kIdToday, {721, 4, 749, 26}, "今日关注", "mainframetoday.png", "mainframeonlien_hover.png", "mainframetoday.png"},
        {kIdMessages, {689, 4, 717, 26}, "系统消息", "sysmsg.png", "sysmsg_hover.png", "sysmsg.png"},
        {kIdAllFunctions, {657, 4, 685, 26}, "全站导航", "allfun.png", "mainframeonlien_hover.png", "allfun.png"},
        {kIdLock, {625, 4, 653, 26}, "锁屏", "lockscreen.png", "mainframeonlien_hover.png", "lockscreen.png"},
        {kIdPhoneView, {520, 34, 560, 56}, nullptr, "", "ftk_hove.png", ""},
        {kIdPhoneBind, {470, 34, 510, 56}, nullptr, "", "ftk_hove.png", ""},
    };
    for (const auto& b : buttons) {
        auto button = std::make_unique<CUIButton>();
        button->Create(b.id == kIdPhoneView ? "查看" : "", WS_CHILD | WS_VISIBLE, b.rect, this, b.id);
        auto path = [this](const char* f) { return *f ? m_strImageDir + f : std::string(); };
        button->SetImages(path(b.normal), path(b.hover), path(b.down), "", false, false);
        button->m_hNotifyWnd = 0;  // the commands come as WM_COMMAND
        if (b.id == kIdPhoneBind) {
            button->SetFontName("微软雅黑");
            button->SetBold(true);
            button->SetFontHeight(20);
        }
        if (b.id == kIdPhoneView) {
            button->SetTextColor(Rgb(0, 0, 255));
            button->SetFontHeight(20);
            button->SetFontName("微软雅黑");
        }
        if (b.tip) button->SetToolTip(b.tip);
        m_controls.push_back(std::move(button));
    }
    // Button 1083 sits left of 1084 by its own height and 15 pixels.
    if (auto* bind = control(kIdPhoneBind); auto* view = control(kIdPhoneView)) {
        Rect v = view->GetWindowRect(), r = bind->GetWindowRect();
        ScreenToClient(v);
        bind->MoveWindow(v.left - r.Height() - 15, v.top, r.Width(), r.Height());
    }
    auto label = [this](int id, const std::string& text, Rect r) {
        auto l = std::make_unique<CUILabel>();
        l->Create(text, WS_CHILD | WS_VISIBLE, r, this, id);
        auto* raw = l.get();
        m_controls.push_back(std::move(l));
        return raw;
    };
    auto picture = [this](int id, Rect r, const std::string& image) {
        auto p = std::make_unique<CUIPicture>();
        p->Create("", WS_CHILD | WS_VISIBLE, r, this, id);
        if (!image.empty()) p->SetImage(image, false, true);
        auto* raw = p.get();
        m_controls.push_back(std::move(p));
        return raw;
    };
    picture(kIdCardPicture, {196, 36, 220, 54}, m_strImageDir + "vipcard.png");
    auto* line = label(kIdCardLine, "", {224, 34, 476, 58});
    line->SetTextStyle(19, false, "微软雅黑", 0);
    label(kIdPhoneSet, "设置", {0, 0, 0, 0})->ShowWindow(SW_HIDE);
    picture(kIdNetPicture, {757, 574, 777, 594}, "")->SetCursorId(139);
    label(kIdNetText, "网络连接检查", {787, 571, 875, 591});
}

void CMainFrame::SetupToolTips() {
    for (const auto& c : m_controls)
        if (auto* b = dynamic_cast<CUIButton*>(c.get()); b && !b->Window::GetToolTip().empty())
            b->Window::SetToolTip(b->Window::GetToolTip(), 300);
}

void CMainFrame::AddTrayIcon() {
    m_tray.Add(GetSafeHwnd(), kTrayId, WM_HOST_TRAYNOTIFY, kTrayTip, 140);
}

void CMainFrame::RemoveTrayIcon() {
    m_tray.Remove();
}

// ---- painting, showing, dragging ----

void CMainFrame::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) return;
    const HostContext& c = *m_env.ctx;
    m_strPortalLogin = c.m_strFormsLogin + kPortalFormat + PercentEncode(c.m_strUserId) + "&address=" + c.m_strFormsLogin;
    if (m_nAutoStart == 1) {
        MoveWindow(m_centreX, m_centreY, 1, 1);
        RunOnUiThread([h = GetSafeHwnd()] {
            if (auto* w = FromHandle(h)) w->ShowWindow(SW_HIDE);
        });
    } else {
        MoveWindow(m_centreX, m_centreY, kWidth, kHeight);
    }
    if (auto* p = control(kIdNetPicture)) p->MoveWindow(757, 574, 20, 20);
    if (auto* l = control(kIdNetText)) l->MoveWindow(787, 571, 88, 20);
    if (m_navBar && m_navBar->IsWindow()) {
        m_navBar->MoveWindow(1, 60, 874, 99);
        m_navBar->ShowWindow(SW_SHOW);
    }
    ApplyNetworkState();
    if (auto* b = dynamic_cast<CUIButton*>(control(kIdPhoneBind))) {
        b->SetCaption(c.m_strCardPhone.empty() ? "绑定" : "修改", 0);
        b->SetTextColor(c.m_strCardPhone.empty() ? Rgb(221, 11, 20) : Rgb(15, 34, 121));
    }
    const std::string line = c.m_strCardPhone.empty() ? "帆台卡：未绑定手机号" : "帆台卡：" + c.m_strCardPhone;
    SetLabel(kIdCardLine, line);
    DebugOutLine(line);
}

void CMainFrame::SetLabel(int id, const std::string& text) {
    if (auto* l = dynamic_cast<CUILabel*>(control(id))) {
        l->SetWindowText(text);
        l->SetLabelText(text, "");
    }
}

void CMainFrame::ApplyNetworkState() {
    if (auto* p = dynamic_cast<CUIPicture*>(control(kIdNetPicture)))
        p->SetImage(m_strImageDir + (m_networkState == 1 ? "network.png" : "networkno.png"), false, true);
    SetLabel(kIdNetText, m_networkState == 1 ? "网络已连接" : "网络未连接");
}

void CMainFrame::OnPaint() {
    PaintDc dc(this);
    Image bg;
    if (bg.Load(m_strImageDir + "mainframe_bg.png")) dc.DrawImage(bg, Rect{-3, 0, 879, 604});
    else dc.FillSolidRect(GetClientRect(), Rgb(236, 242, 248));
    Image logo;
    if (logo.Load(m_strImageDir + "k_logo.png")) dc.DrawImage(logo, 5, 5);
    dc.SetBkMode(TRANSPARENT);
    LogFont lf;
    lf.lfHeight = 13;
    lf.lfWeight = FW_NORMAL;
    lf.SetFaceName("宋体");
    Font old = dc.SelectObject(Font(lf));
    dc.TextOut(30, 7, "shopdesk");
    Image member;
    // Without the member picture the line starts where it would after it.
    int x = 10 + 16;
    if (member.Load(m_strImageDir + "member.png")) {
        dc.DrawImage(member, 10, 35);
        x = member.GetWidth() + 10;
    }
    dc.TextOut(x + 5, 40, m_env.ctx->m_strRole + ":" + m_env.ctx->m_strUserId);
    dc.TextOut(12, 579, "当前版本:" + m_env.ctx->m_strSoftVer);
    dc.TextOut(137, 579, kProviderLine);
    dc.SelectObject(old);
}

void CMainFrame::OnLButtonDown(unsigned flags, Point pt) {
    // The whole client area answers "caption": a press drags the window.
    const Point at = GetMessagePos();
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MakeLParam(at.x, at.y));
}

void CMainFrame::OnClose() {
    // The system close box hides the window; the program stays in the tray.
    ShowWindow(SW_HIDE);
}

bool CMainFrame::PreTranslate(const Message& msg) {
    if (msg.id == WM_MOUSEMOVE) {
        if (auto fn = m_homePanel.Get<PfnDllPreTranslateMessage>("DllPreTranslateMessage")) {
            MSG m{msg.hwnd, msg.id, 0, msg.wParam, msg.lParam, 0, 0, 0};
            fn(&m);
        }
    }
    return false;
}

// ---- messages and commands ----

LResult CMainFrame::WindowProc(const Message& msg) {
    // The exit waits for a bank-card sale with the events running: a module
    // opened then would run over libraries about to be freed.
    if (m_exiting && RefusedWhileExiting(msg)) return 0;
    switch (msg.id) {
        case WM_HOST_OPENMODULE:
            return OnOpenModule(int(msg.wParam), msg.lParam, msg.text);
        case WM_HOST_OPENFUNCTION:
            return OnOpenFunction(msg.text);
        case WM_HOST_SHOWORDER:
            OpenOrderDetail(msg.text, Hwnd(msg.lParam));
            return 0;
        case WM_HOST_TRAYNOTIFY:
            return OnTrayNotify(unsigned(msg.wParam), unsigned(msg.lParam));
        case WM_HOST_UNLOCKED:
            return OnUnlocked(int(msg.wParam));
        case WM_HOST_PERIPHERAL:
            // 564343 (the payout plug-in's peripheral check) is ignored.
            if (msg.wParam == 564344 && msg.lParam == 0) ShowWindow(SW_HIDE);
            if (msg.wParam == 564344 && msg.lParam == 1) ShowWindow(SW_SHOW);
            return 0;
        case WM_NOTIFIER:
        case WM_COPYDATA:
            if (m_steps.companionMessage)
                if (auto handled = m_steps.companionMessage(*this, msg)) return *handled;
            return Dialog::WindowProc(msg);
        case WM_HOST_SNAPSETTINGS:
            return m_snap ? m_snap->OnSnapSettings(unsigned(msg.wParam), unsigned(msg.lParam)) : 0;
        case WM_HOTKEY:
            if (m_snap) m_snap->OnHotKey(int(msg.wParam));
            return Dialog::WindowProc(msg);
        case WM_MAINFRAME_FINISHEXIT:
            if (!m_exited) FinishExit();
            return 0;
        case WM_MAINFRAME_NETCHECKED: {
            if (m_networkThread.joinable()) m_networkThread.Join();
            if (msg.wParam != 2) {
                m_networkState = msg.wParam == 1 ? 1 : 0;
                ApplyNetworkState();
                m_steps.postNotifier(200, msg.wParam == 1 ? 0 : 1);
            }
            return 0;
        }
        default:
            return Dialog::WindowProc(msg);
    }
}

bool CMainFrame::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kIdMin:
            ShowWindow(SW_MINIMIZE);
            return true;
        case kIdClose:
            ShowWindow(SW_HIDE);
            return true;
        case kIdNetPicture:
            OnCheckNetwork();
            return true;
        case kIdLock:
            OnLock();
            return true;
        case kCmdShowMain:
            m_nAutoStart = 0;
            MoveWindow(m_centreX, m_centreY, kWidth, kHeight);
            ShowWindow(SW_SHOWNORMAL);
            return true;
        case kCmdExit:
        case kCmdMenuExit:
            OnExit();
            return true;
        case kCmdAutoStart:
            m_steps.setAutoStart(m_bAutoRun == 0);
            // The mark follows what was written, not the wish: a failed write keeps it.
            m_bAutoRun = Trim(m_steps.autoStartCommand()).empty() ? 0 : 1;
            return true;
        default:
            if (OnMenuCommand(id)) return true;
            return Dialog::OnCommand(id, code, control);
    }
}

LResult CMainFrame::OnTrayNotify(unsigned id, unsigned mouse) {
    if (id != kTrayId) return 1;
    if (mouse == WM_LBUTTONDBLCLK) {
        if (m_nShowState == 1) OnCommand(kCmdShowMain, 0, 0);
    } else if (mouse == WM_RBUTTONUP) {
        ShowTrayMenu();
    }
    return 0;
}

void CMainFrame::ShowTrayMenu() {
    std::vector<MenuItem> items;
    if (m_nShowState == 1) items.push_back({kCmdShowMain, "显示主界面"});
    const bool autoRun = !Trim(m_steps.autoStartCommand()).empty();
    m_bAutoRun = autoRun ? 1 : 0;
    items.push_back({kCmdAutoStart, "开机自动启动", autoRun});
    items.push_back({kCmdExit, "退出系统"});
    SetForegroundWindow();
    TrackPopupMenu(items, GetMessagePos(), GetSafeHwnd());
}

void CMainFrame::OnTimer(std::uintptr_t id) {
    if (id == kPwdTimer) {
        KillTimer(kPwdTimer);
        m_steps.runPwdProtReminder(*this);
    }
    if (id == kPageSweepTimer) privatepages::Sweep();
    Default();
}

// ---- lock ----

void CMainFrame::HomeShowOrHide(int mode) {
    if (auto fn = m_homePanel.Get<PfnShowOrHide>("ShowOrHide")) fn(mode);
}

void CMainFrame::NoticeShowOrHide(int command) {
    if (auto fn = m_noticeBoard.Get<PfnShowOrHideWindow>("ShowOrHideWindow")) fn(command);
}

void CMainFrame::LedgerShowOrHide(int code, int command) {
    if (auto fn = plugin(code).Get<PfnShowOrHideWindow>("ShowOrHideWindow")) fn(command);
}

void CMainFrame::OnLock() {
    if (!m_lockScreen || !m_lockScreen->IsWindow()) m_lockScreen = m_steps.createLockScreen(*this);
    if (m_navBar) m_navBar->ShowWindow(SW_HIDE);
    switch (m_nCentreView) {
        case 0:
        case 1:
            HomeShowOrHide(3);
            NoticeShowOrHide(0);
            break;
        case 2: LedgerShowOrHide(5, 0); break;
        case 3: LedgerShowOrHide(8, 0); break;
        default: break;
    }
    for (int id : kLockedButtons)
        if (auto* c = control(id)) c->EnableWindow(false);
    if (m_lockScreen) {
        m_lockScreen->MoveWindow(1, 30, 877, 542);
        m_lockScreen->ShowWindow(SW_SHOW);
    }
    m_locked = true;
}

LResult CMainFrame::OnUnlocked(int view) {
    if (m_navBar) m_navBar->ShowWindow(SW_SHOW);
    switch (view) {
        case 0:
            HomeShowOrHide(1);
            NoticeShowOrHide(5);
            break;
        case 1:
            HomeShowOrHide(2);
            NoticeShowOrHide(5);
            break;
        case 2: LedgerShowOrHide(5, 5); break;
        case 3: LedgerShowOrHide(8, 5); break;
        default: break;
    }
    for (int id : kLockedButtons)
        if (auto* c = control(id)) c->EnableWindow(true);
    m_lockScreen = nullptr;  // it destroys itself on unlocking
    m_locked = false;
    return 0;
}

// ---- rebind ----

void CMainFrame::Rebind(bool bound, const std::string& auth) {
    m_bRebound = 1;
    // A cancelled re-bind keeps the rights the user had: an empty text would grant all.
    if (bound) SetAuth(auth);
    BuildButtonVectors();
    UpdateGroupFlags();
    LoadHomePanel();
    m_bT0Flag = (m_env.ctx->m_strT0Info[kT0StateCode] == "17" && m_env.ctx->m_bT0Enabled) ? 1 : 0;
    StartPayWaySetup();
}

// ---- exit ----

void CMainFrame::JoinWorkers() {
    if (m_networkThread.joinable()) {
        if (m_wait) m_wait->EndWait();
        m_networkThread.Join();
    }
    if (!m_exited) m_steps.stopUrlListener(*this);
}

// The plug-ins' pages are children of this window made by their libraries.
// They go while those are loaded: a library's objects are destroyed at its
// unload after the ones it made later (its log among them), so a page kept
// there could not end the threads it still runs in its destructor.
void CMainFrame::DestroyPluginWindows() {
    if (!IsWindow()) return;
    std::vector<Hwnd> own;
    for (const auto& c : m_controls) own.push_back(c->GetSafeHwnd());
    for (const Window* w : std::initializer_list<const Window*>{m_navBar.get(), m_payout.get(), m_online.get(),
                                                                m_wait.get(), m_lockScreen})
        if (w) own.push_back(w->GetSafeHwnd());
    const Hwnd self = GetSafeHwnd();
    std::vector<Hwnd> pages;
    EnumChildWindows(self, [&](Hwnd child) {
        const Window* w = FromHandle(child);
        if (w && w->GetParentHwnd() == self && std::find(own.begin(), own.end(), child) == own.end())
            pages.push_back(child);
        return true;
    });
    for (Hwnd h : pages)
        if (Window* w = FromHandle(h)) w->DestroyWindow();
    m_hHomePanel = 0;
}

void CMainFrame::FreePlugins() {
    for (PluginModule* m : {&m_noticeBoard, &m_orderLedger, &m_quickTill, &m_counterTill, &m_homePanel,
                            &m_procureLedger})
        m->Free();
    if (m_payout) m_payout->module().Free();
}

void CMainFrame::OnExit() {
    if (g_nExitGuard >= 1) return;
    g_nExitGuard = 1;
    if (!m_steps.confirmExit()) {
        g_nExitGuard = 0;
        return;
    }
    m_steps.postNotifier(0, 0);
    WriteLog("开始退出");
    FinishExit();
}

bool CMainFrame::RefusedWhileExiting(const Message& msg) const {
    switch (msg.id) {
        case WM_HOST_OPENMODULE:
            // 200 and 300 only report a cashier's states.
            return msg.wParam != 200 && msg.wParam != 300;
        case WM_HOST_OPENFUNCTION:
        case WM_HOST_SHOWORDER:
            return true;
        case WM_COMMAND: {
            // Title buttons and menus open windows and pages; minimising, hiding
            // and the tray's show keep working.
            const unsigned id = unsigned(msg.wParam & 0xFFFF);
            return id != kIdMin && id != kIdClose && id != kCmdShowMain;
        }
        default:
            return false;
    }
}

void CMainFrame::FinishExit() {
    m_exiting = true;
    // A modal window run from a plug-in's code (a form, a progress or print
    // box) has that code on the stack: its library may go only once the loop
    // has returned there. They end as their Cancel does; the exit comes back.
    if (ModalRunsAbove(GetSafeHwnd()) > 0) {
        EndModalRunsAbove(GetSafeHwnd());
        PostMessage(WM_MAINFRAME_FINISHEXIT);
        return;
    }
    // Our own threads end first, then the plug-ins go, and only then the core
    // they call into; the terminal event they wait on is closed last.
    SetPreTranslateHook(this, nullptr);
    // Before the events run again below: a web link must not open the order
    // ledger in the middle of the exit.
    JoinWorkers();
    // The bank-card dialog's sale runs in the core and on the terminal event:
    // its end gives up a wait for the terminal and lets a sale under way
    // finish and store its outcome, with the events running, before either goes.
    m_snap.reset();
    m_exited = true;
    if (m_payout) m_payout->DestroyWindow();
    DestroyPluginWindows();
    FreePlugins();
    if (m_env.txncore && m_env.txncore->loaded()) {
        if (PayWayPresent(5))
            if (auto stop = m_env.txncore->FindAs<int (*)()>("StopLitAliv")) stop();
        m_env.txncore->Free();
        WriteLog("释放payment");
    }
    for (const char* page : {"temp.html", "tempcy.html"}) {
        std::error_code ec;
        std::filesystem::remove(m_env.ctx->m_strAppDir + page, ec);
    }
    privatepages::RemoveAll();
    RemoveTrayIcon();
    if (m_env.closeTerminalEvent) m_env.closeTerminalEvent();
    m_env.terminalEvent = nullptr;
    if (IsModal()) EndDialog(0);
    WriteLog("退出成功");
}

void CMainFrame::OnDestroy() {
    KillTimer(kPwdTimer);
    KillTimer(kPageSweepTimer);
    if (m_online) m_online->DestroyWindow();
    SetPreTranslateHook(this, nullptr);
    const std::string flags = m_env.ctx->m_strAppDir + "t0flags.ini";
    if (m_bT0Flag == 1 && FileExists(flags)) {
        std::error_code ec;
        std::filesystem::remove(flags, ec);
    }
    m_steps.postNotifier(0, 0);
}
