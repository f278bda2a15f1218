// The home panel: greeting, quick cashier, credit line and advertisement strip.

#include <cstdint>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/login_cipher.h"
#include "base/local_time.h"
#include "base/plugin_abi.h"
#include "base/request_head.h"
#include "behind_wait.h"
#include "commonui/image_cache.h"
#include "homepanel/nav_actions.h"
#include "homepanel_state.h"
#include "panel_dlgs.h"
#include "platform/module.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {

constexpr int kHandCursor = 6031;
constexpr int kStripX = 3, kStripY = 290, kStripWidth = 615, kStripHeight = 118;

const HostContext& Ctx() {
    static const HostContext empty;
    const HostContext* c = HomePanel().ctx;
    return c ? *c : empty;
}
std::string ImageDir() {
    return Ctx().m_strAppDir + "image/";
}

// The strip's library stays loaded for the process: its window lives on in the panel.
platform::Module& AdvertLibrary() {
    static platform::Module& module = *new platform::Module;
    return module;
}

}  // namespace

CHomeMidDlg::CHomeMidDlg(ui::Window* parent) : CPanelPage(parent) {}

bool CHomeMidDlg::OnInitDialog() {
    CPanelPage::OnInitDialog();
    const std::string dir = ImageDir();
    m_btnQuickCash.Create("", ui::WS_CHILD | ui::WS_VISIBLE, MapDialogRect({142, 54, 142 + 99, 54 + 37}), this,
                          kQuickCash);
    m_btnQuickCash.SetImages(dir + "quicktill.png", dir + "quicktill_hover.png", dir + "quicktill_down.png", "",
                             false, false);
    if (const ui::HCursor hand = ui::LoadCursorResource(kHandCursor)) m_btnQuickCash.SetCursors(hand, hand);
    m_greeting.Create("岚帆台管家竭诚为您服务", ui::WS_CHILD | ui::WS_VISIBLE,
                      MapDialogRect({130, 20, 130 + 142, 20 + 24}), this, kGreeting);
    m_greeting.SetFontHeight(15);
    m_greeting.SetTextColor(ui::Rgb(69, 68, 67));
    m_credit.Create("静态", ui::WS_CHILD, MapDialogRect({101, 175, 101 + 74, 175 + 8}), this, kCredit);
    m_credit.SetTextColor(ui::Rgb(255, 0, 0));
    m_credit.SetFontHeight(16);
    m_creditLink.Create("放款", ui::WS_CHILD, MapDialogRect({189, 175, 189 + 74, 175 + 8}), this, kCreditLink);
    m_creditLink.SetTextColor(ui::Rgb(128, 100, 162));
    m_creditLink.SetFontHeight(16);
    m_creditLink.SetUnderline(true);
    m_creditLink.SetCursorId(kHandCursor);
    LoadAdvertStrip();
    return true;
}

void CHomeMidDlg::LoadAdvertStrip() {
    platform::Module& lib = AdvertLibrary();
    const std::string path = Ctx().m_strAppDir + "Advertisements.so";
    if (!lib.loaded() && lib.Load(path) != platform::ModuleError::Ok) {
        static bool logged = false;
        if (!logged) WriteLog("主界面加载广告模块", ("未加载模块失败：" + path).c_str());
        logged = true;
        return;
    }
    using SetWindType = int (*)(const char*, const char*);
    using ShowAdvertForm = std::uint64_t (*)(std::uint64_t, HostContext*, int, int, int, int);
    if (auto set = lib.FindAs<SetWindType>("SetWindType")) set("WINDOW_SIZE", "SMALL");
    if (auto show = lib.FindAs<ShowAdvertForm>("ShowAdvertForm"))
        show(GetSafeHwnd(), HomePanel().ctx, kStripX, kStripY, kStripWidth, kStripHeight);
}

void CHomeMidDlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect r = GetClientRect();
    const std::string dir = ImageDir();
    const ui::Image bg = imagecache::Get(dir + "noticeboardmid_bg.png", false);
    if (!bg.IsNull()) dc.DrawImage(bg, r);
    else dc.FillSolidRect(r, ui::Rgb(255, 255, 255));
    const ui::Image role = imagecache::Get(dir + "role.png", true);
    if (!role.IsNull()) dc.DrawImage(role, 35, 18);
    const std::string greeting = GreetingFor(NowLocal().hour);
    if (m_greeting.GetCaption() != greeting) {
        m_greeting.SetLabelText(greeting, "");
        m_greeting.SetWindowText(greeting);
    }
    if (!ShowsCreditLine(Ctx().m_strFinIsView)) {
        m_credit.ShowWindow(ui::SW_HIDE);
        m_creditLink.ShowWindow(ui::SW_HIDE);
        return;
    }
    ui::LogFont lf;
    lf.lfHeight = 15;
    lf.lfWeight = ui::FW_NORMAL;
    lf.SetFaceName("宋体");
    dc.SelectObject(ui::Font(lf));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.TextOut(260, 240, "累计授信");
    const std::string amount = Ctx().m_strFinFacility + "元";
    if (m_credit.GetCaption() != amount) {
        m_credit.SetLabelText(amount, "");
        m_credit.SetWindowText(amount);
    }
    ui::Size a, l;
    {
        ui::ClientDc cd(&m_credit);
        ui::LogFont f = m_credit.GetLogFont();
        cd.SelectObject(ui::Font(f));
        a = cd.GetTextExtent(amount);
        l = cd.GetTextExtent("放款");
    }
    m_credit.MoveWindow(325, 240, a.cx, a.cy, false);
    m_creditLink.MoveWindow(325 + a.cx + 5, 240, l.cx + 5, l.cy, false);
    m_credit.ShowWindow(ui::SW_SHOW);
    m_creditLink.ShowWindow(ui::SW_SHOW);
}

bool CHomeMidDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kQuickCash) {
        OnQuickCashClicked();
        return true;
    }
    if (id == kCreditLink) {
        OnCreditLinkClicked();
        return true;
    }
    return CPanelPage::OnCommand(id, code, control);
}

void CHomeMidDlg::OnQuickCashClicked() {
    StartWorkerThread("首页-快速收银");
    if (m_hHostWnd) ui::SendMessage(m_hHostWnd, WM_HOST_OPENMODULE, 1, 0);
}

void CHomeMidDlg::OnCreditLinkClicked() {
    const HostContext& c = Ctx();
    const std::string body = signon::Build0002(c);
    LogBugInfo("tzj", "send", "");
    std::string reply;
    bool answered = false;
    RunBehindWait(this, [&] {
        char error[kHttpErrorTextSize] = {};
        answered = HttpPostJson(c.m_strUrl, body, reply, error, 30) == 0 && reply.size() > body.size();
    });
    if (!answered) {
        LogBugInfo("tzj", "rev", "tout");
        return ShowHintMessage(GetSafeHwnd(), "连接失败,请检查本地网络或者稍候再试", 0);
    }
    const signon::FinancingAnswer a = signon::Read0002(reply.substr(body.size()));
    switch (a.kind) {
        case signon::Financing::NotJson:
            LogBugInfo("tzj", "rev", "json");
            ShowHintMessage(GetSafeHwnd(), "解包错误", 0);
            break;
        case signon::Financing::Refused:
            LogBugInfo("tzj", "rev", "fail");
            ShowHintMessage(GetSafeHwnd(), a.message, 0);
            WriteLog("用户数据校验包发送失败,返回信息:", a.message.c_str());
            break;
        case signon::Financing::Ticket:
            LogBugInfo("tzj", "rev", "suc");
            if (c.m_strFinUrl.compare(0, 8, "https://") != 0) WriteLog("通资捷", "合作方地址不是https地址");
            signon::OpenSignedAddress(signon::FinancingAddress(c.m_strFinUrl, a.ticket));
            break;
    }
}
