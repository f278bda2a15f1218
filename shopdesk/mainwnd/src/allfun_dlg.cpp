#include "mainwnd/allfun_dlg.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/http_transport.h"
#include "base/lookup_lists.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "commonui/ui_messages.h"
#include "mainwnd/allfun_catalogue.h"
#include "mainwnd/bankpay_rules.h"
#include "mainwnd/info_setting.h"
#include "mainwnd/private_pages.h"
#include "mainwnd/web_sign_on.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/top_level.h"
#include "widgets/plugin_helpers.h"

using namespace platform::ui;

namespace {

constexpr int kCursorHand = 139;
// Settings of config.xml Info: the inventory portal (an HTTP host on port
// 8888) and the financing portal's base; both empty open nothing.
constexpr const char* kInventoryPortalKey = "InventoryPortal";

// Group lists in the order the unavailable message searches them.
constexpr const char* kUnavailableOrder[] = {"1", "8", "37", "14", "30", "23", "53"};

std::string Answer(const std::string& reply, const std::string& body) {
    return reply.size() > body.size() ? reply.substr(body.size()) : std::string();
}

std::string ReadTemplate(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (text.size() > signon::kMaxTemplateBytes) text.resize(signon::kMaxTemplateBytes);
    return text;
}

}  // namespace

CAllFunShowDlg::CAllFunShowDlg(AllFunEnv env) : Dialog(nullptr), m_env(std::move(env)) {
    SetTemplate("全站导航", WS_POPUP, Size{kWidth, kHeight});
    SetTemplateFont("宋体", 10);
}

CAllFunShowDlg::~CAllFunShowDlg() {
    m_buttons.clear();
    DestroyWindow();
}

bool CAllFunShowDlg::OnInitDialog() {
    SetWindowRgn(Region::RoundRect(0, 0, 927, 599, 9, 8));
    m_strImageDir = m_env.ctx->m_strAppDir + "image/";
    m_btnClose.Create("", WS_CHILD | WS_VISIBLE, MapDialogRect({497, 0, 532, 22}), this, kIdClose);
    m_btnClose.SetImages(m_strImageDir + "mainframeclose.png", m_strImageDir + "mainframeclose_hover.png",
                         m_strImageDir + "mainframeclose_down.png", "", false, false);
    m_strPortalPrefix = m_env.portalPrefix;
    BuildButtons();
    return true;
}

void CAllFunShowDlg::BuildButtons() {
    static const std::vector<MenuEntry> kNone;
    static const ButtonVectors kEmpty;
    m_layout = allfun::LayoutPage(m_env.topMenu ? *m_env.topMenu : kNone, m_env.vectors ? *m_env.vectors : kEmpty,
                                  m_strImageDir);
    const std::string hover = m_strImageDir + "allhover.png";
    const HCursor hand = LoadCursorResource(kCursorHand);
    auto make = [&](const allfun::Tile& t) {
        auto b = std::make_unique<CUIButton>();
        b->Create("", WS_CHILD | WS_VISIBLE, t.rect, this, std::atoi(t.code.c_str()));
        if (t.restricted)
            b->SetImages(t.image, hover, t.image, t.image, false, true);
        else
            b->SetImages(t.image, hover, t.image, "", false, false);
        if (t.notify) {
            b->m_hNotifyWnd = GetSafeHwnd();
            b->m_strFunctionCode = t.code;
        }
        if (t.hoverCursor) b->SetCursors(hand, hand);
        m_buttons.push_back(std::move(b));
    };
    for (const auto& h : m_layout.headers) make(h);
    for (const auto& row : m_layout.rows)
        for (const auto& t : row) make(t);
}

void CAllFunShowDlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) return;
    const Rect work = GetWorkArea();
    // Centred by 892 pixels though the page is 907 wide.
    MoveWindow((work.Width() - kCentreWidth) / 2, (work.Height() - kHeight) / 2, kWidth, kHeight);
}

void CAllFunShowDlg::OnLButtonDown(unsigned flags, Point pt) {
    const Point at = GetMessagePos();
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MakeLParam(at.x, at.y));
}

void CAllFunShowDlg::OnPaint() {
    PaintDc dc(this);
    auto draw = [&](const char* name, Rect r) {
        Image image;
        if (image.Load(m_strImageDir + name)) dc.DrawImage(image, r);
    };
    draw("allfunshow_bg.png", {0, 0, kWidth, 33});
    for (int y = 34; y < 2173; y += 93) {
        draw("allfunshow_bg2.png", {0, y, kWidth, y + 93});
        draw("allfunshow_bg3.png", {90, y, 91, y + 93});
    }
    dc.SetBkMode(TRANSPARENT);
    LogFont lf;
    lf.lfHeight = 12;
    lf.lfWeight = FW_BOLD;
    lf.SetFaceName("宋体");
    Font old = dc.SelectObject(Font(lf));
    dc.SetTextColor(Rgb(86, 84, 85));
    dc.TextOut(40, 10, "全站导航");
    dc.SelectObject(old);
    DrawCaptions(dc, 1);
    DrawCaptions(dc, 2);
}

void CAllFunShowDlg::DrawCaptions(Dc& dc, int kind) {
    LogFont lf;
    lf.lfHeight = 12;
    lf.lfWeight = kind == 1 ? FW_BOLD : FW_NORMAL;
    lf.SetFaceName("宋体");
    Font old = dc.SelectObject(Font(lf));
    dc.SetTextColor(kind == 1 ? Rgb(3, 124, 206) : Rgb(83, 83, 83));
    if (kind == 1) {
        for (const auto& h : m_layout.headers) dc.TextOut(h.rect.left, h.rect.bottom + 2, h.caption);
    } else {
        std::size_t row = 0;
        for (const auto& h : m_layout.headers) {
            const allfun::Group* g = allfun::FindGroup(h.code);
            if (!g || row >= m_layout.rows.size()) continue;
            for (const auto& t : m_layout.rows[row]) {
                const allfun::Function* f = allfun::FindFunction(std::atoi(t.code.c_str()), g);
                dc.TextOut(t.rect.left + (f ? f->offset : 0), t.rect.bottom + 2, t.caption);
            }
            ++row;
        }
    }
    dc.SelectObject(old);
}

LResult CAllFunShowDlg::WindowProc(const Message& msg) {
    switch (msg.id) {
        case WM_HOST_OPENFUNCTION:
            return OnOpenFunction(msg.text, msg.lParam);
        case WM_FUNCTION_UNAVAILABLE:
            return OnFunctionUnavailable(msg.text);
        default:
            return Dialog::WindowProc(msg);
    }
}

bool CAllFunShowDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id == kIdClose) {
        EndDialog(IDOK);
        return true;
    }
    if (const allfun::MenuItemSpec* item = allfun::FindMenuCommand(id)) {
        if (item->action == allfun::Action::Portal)
            OpenPortalPage(item->number);
        else {
            std::string address;
            LookupCodeText(item->number, address);
            OpenCardPortalLoginPage(address);
        }
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

// ---- actions ----

LResult CAllFunShowDlg::OnOpenFunction(const std::string& codeText, LParam restricted) {
    using allfun::Action;
    const std::string code = codeText;  // a copy: the sender's text may go
    if (allfun::FindGroup(code)) {
        if (m_hHomeWnd) PostTextMessage(m_hHomeWnd, WM_HOST_OPENFUNCTION, code, 0, restricted);
        EndDialog(IDOK);
        return 0;
    }
    const int number = std::atoi(code.c_str());
    const allfun::Function* f = number == allfun::kWhiteBarPay.code ? &allfun::kWhiteBarPay
                                                                   : allfun::FindFunction(number);
    if (!f) return 0;
    if (f->report) StartWorkerThread(f->report);
    const bool apply = restricted == 1;
    auto module = [this](int n) {
        if (m_env.mainWnd) platform::ui::PostMessage(m_env.mainWnd, WM_HOST_OPENMODULE, WParam(n), 0);
        EndDialog(IDOK);
    };
    switch (f->action) {
        case Action::Module:
            module(f->number);
            break;
        case Action::ApplyOrModule:
            if (apply) OpenApplyPage();
            else module(f->number);
            break;
        case Action::ApplyOrPortal:
            if (apply) OpenApplyPage();
            else OpenPortalPage(f->number);
            break;
        case Action::ApplyOrService:
            if (apply) OpenApplyPage();
            else CheckUserAndOpenService(f->text);
            break;
        case Action::Menu:
            ShowFunctionMenu(code, f->number);
            break;
        case Action::Portal:
            OpenPortalPage(f->number);
            break;
        case Action::HomePanel:
            if (m_env.homePanel) SendTextMessage(m_env.homePanel, WM_HOST_OPENFUNCTION, code, 0, restricted);
            break;
        case Action::HomeGroupModule:
            if (m_hHomeWnd) SendTextMessage(m_hHomeWnd, WM_HOST_OPENFUNCTION, f->text, 0, restricted);
            module(f->number);
            break;
        case Action::Inventory: {
            const std::string base = InfoSetting(m_env.ctx->m_strAppDir, kInventoryPortalKey, "");
            if (base.empty()) {
                WriteLog("进销存", "inventory portal not configured");
                break;
            }
            OpenUrlInDefaultBrowser("", base + "CenYue/home.action?merchid=" + PercentEncode(m_env.ctx->m_strMerchNo) +
                                            "&merchuserid=" + PercentEncode(m_env.ctx->m_strUserId), 2);
            break;
        }
        case Action::PortalLogin:
            OpenPortalLoginPage(f->number);
            break;
        case Action::CardPortalLogin: {
            std::string address;
            LookupCodeText(f->number, address);
            OpenCardPortalLoginPage(address);
            break;
        }
        case Action::ServiceCheck:
            CheckUserAndOpenService(f->text);
            break;
        case Action::Financing:
            OpenFinancingPortal();
            break;
        case Action::LoanPortal:
            OpenUserLoginPage(f->text);
            break;
        case Action::ReportOnly:
        case Action::None:
            break;
    }
    return 0;
}

void CAllFunShowDlg::OpenPortalPage(int urlId) {
    std::string page;
    LookupCodeText(urlId, page);
    OpenUrlInDefaultBrowser(m_strPortalPrefix, page, 1);
}

void CAllFunShowDlg::OpenApplyPage() {
    OpenUrlInDefaultBrowser(m_strPortalPrefix,
                            "customer.do?operate=acceptDataApplication&merchno=" +
                                PercentEncode(m_env.ctx->m_strMerchNo) + "&termno=" +
                                PercentEncode(m_env.ctx->m_strTermNo),
                            1);
}

bool CAllFunShowDlg::HasMenuRight(const std::string& id) {
    // Whole names of the parsed text: "14" is not read from "140".
    return !m_env.auth || m_env.auth->IsPermitted(id);
}

const PopupMenu* CAllFunShowDlg::loadedMenu(int id) const {
    auto it = m_menus.find(id);
    return it == m_menus.end() ? nullptr : &it->second;
}

void CAllFunShowDlg::ShowFunctionMenu(const std::string& tileCode, int menuId) {
    Window* tile = GetDlgItem(std::atoi(tileCode.c_str()));
    const allfun::MenuSpec* spec = allfun::FindMenu(menuId);
    if (!tile || !spec) return;
    const Rect r = tile->GetWindowRect();
    auto [it, fresh] = m_menus.try_emplace(menuId);
    PopupMenu& menu = it->second;
    if (fresh) {
        for (const auto& item : spec->items) {
            menu.Append(item.command, item.text);
            if (auto file = ResourcePath(ResourceKind::Bitmap, item.bitmap)) menu.SetItemBitmap(item.command, file->string());
        }
        if (menuId == 6004 || menuId == 6005) {
            if (!m_right14) m_right14 = HasMenuRight("14");
            if (!m_right18) m_right18 = HasMenuRight("18");
            for (const auto& item : spec->items) {
                const bool granted = std::string(item.right) == "14" ? *m_right14 : *m_right18;
                if (!granted) menu.GrayItem(item.command);
            }
        }
    }
    menu.Track(TPM_LEFTBUTTON, {r.left, r.bottom}, GetSafeHwnd());
}

LResult CAllFunShowDlg::OnFunctionUnavailable(const std::string& code) {
    bool held = false;
    if (m_env.vectors)
        for (const char* group : kUnavailableOrder)
            for (std::size_t i = 0; i < kButtonGroups.size() && !held; ++i)
                if (std::string(kButtonGroups[i].father) == group)
                    for (const auto& e : m_env.vectors->vectors[i]) held = held || e.id == code;
    const std::string text =
        held ? std::string("您没有权限,请联系您的管理员")
             : "该功能暂未开通，如需开通请致电：" +
                   InfoSetting(m_env.ctx->m_strAppDir, bankpay::kServiceTelKey, bankpay::kServiceTelDefault);
    ShowHintMessage(GetSafeHwnd(), text, 0);
    return 0;
}

// ---- sign-on ----

void CAllFunShowDlg::OpenSignOnAddress(const std::string& address) {
    // The address carries the enciphered password: it is never logged.
    if (!IsWebAddress(address)) {
        WriteLog("单点登录", "portal address is not a web address");
        return;
    }
    OpenWebAddress(address);
}

void CAllFunShowDlg::OpenUserLoginPage(const std::string& type) {
    const HostContext& c = *m_env.ctx;
    const std::string reqStr =
        signon::EncodeReqStr(signon::UserJson(c.m_strUserId, c.m_strPassword), signon::SignOnKey(c.m_strAppDir));
    if (reqStr.empty()) return WriteLog("单点登录", "sign-on text too long");
    OpenSignOnAddress(signon::UserLoginAddress(c.m_strFormsLogin, type, reqStr));
}

void CAllFunShowDlg::CheckUserAndOpenService(const std::string& service) {
    const HostContext& c = *m_env.ctx;
    const std::string body =
        signon::EncodeReqStr(signon::UserJson(c.m_strUserId, c.m_strPassword), signon::SignOnKey(c.m_strAppDir));
    if (body.empty()) return WriteLog("单点登录", "sign-on text too long");
    const std::string url = signon::UserCheckAddress(c.m_strFormsLogin);
    DebugOutLine(url);
    WriteLog("url", url.c_str());
    std::string reply;
    char error[1024] = {};
    HttpPostJson(url, body, reply, error, 30);
    // Only the answer: the request body in front of it is the enciphered password.
    const std::string answer = Answer(reply, body);
    DebugOutLine(answer);
    WriteLog("ret", answer.c_str());
    if (answer.empty()) {
        ShowHintMessage(GetSafeHwnd(), "系统故障，请联系管理员.", 2);
        WriteLog("邻里坊", "系统故障，请联系管理员.");
        return;
    }
    const signon::UserCheckAnswer a = signon::ReadUserCheck(answer);
    switch (a.kind) {
        case signon::UserCheck::NotJson:
            ShowHintMessage(GetSafeHwnd(), "后台服务器返回数据有误!", 2);
            WriteLog("后台服务器返回数据有误");
            break;
        case signon::UserCheck::Ticket:
            OpenTicketPage(a.ticket, "1", service, "");
            break;
        case signon::UserCheck::NoUser:
            WriteLog("用户名不存在");
            ShowHintMessage(GetSafeHwnd(), "用户名不存在!", 2);
            break;
        case signon::UserCheck::BadPassword:
            WriteLog("密码不正确");
            ShowHintMessage(GetSafeHwnd(), "密码不正确!", 2);
            break;
        case signon::UserCheck::Failure:
            WriteLog("出现异常");
            ShowHintMessage(GetSafeHwnd(), "出现异常!", 2);
            break;
        case signon::UserCheck::Other:
            break;
    }
}

void CAllFunShowDlg::OpenTicketPage(const std::string& ticket, const std::string& termType,
                                    const std::string& service, const std::string& transUrl) {
    const HostContext& c = *m_env.ctx;
    const std::string reqStr = signon::EncodeReqStr(signon::TicketJson(ticket, termType, service, transUrl),
                                                    signon::SignOnKey(c.m_strAppDir));
    if (reqStr.empty()) return WriteLog("单点登录", "ticket text too long");
    OpenSignOnAddress(signon::TicketPageAddress(c.m_strFormsLogin, service, reqStr));
}

void CAllFunShowDlg::OpenFinancingPortal() {
    const HostContext& c = *m_env.ctx;
    const std::string body = signon::Build0002(c);
    std::string reply;
    char error[1024] = {};
    HttpPostJson(c.m_strUrl, body, reply, error, 30);
    const std::string answer = Answer(reply, body);
    if (answer.empty()) return ShowHintMessage(GetSafeHwnd(), "连接失败,请检查本地网络或者稍候再试", 0);
    const signon::FinancingAnswer a = signon::Read0002(answer);
    switch (a.kind) {
        case signon::Financing::NotJson:
            ShowHintMessage(GetSafeHwnd(), "解包错误", 0);
            break;
        case signon::Financing::Refused:
            ShowHintMessage(GetSafeHwnd(), a.message, 0);
            WriteLog("用户数据校验包发送失败,返回信息:", a.message.c_str());
            break;
        case signon::Financing::Ticket:
            OpenSignOnAddress(signon::FinancingAddress(c.m_strFinUrl, a.ticket));
            break;
    }
}

void CAllFunShowDlg::OpenTemplatePage(const char* templateName, const std::string& target) {
    std::string page = ReadTemplate(m_env.ctx->m_strAppDir + templateName);
    if (page.empty()) return;
    signon::FillTemplateValues(page, {m_env.ctx->m_strUserId, m_env.ctx->m_strPassword, target});
    privatepages::Show(page);
}

void CAllFunShowDlg::OpenPortalLoginPage(int key) {
    std::string target;
    if (key > 0) LookupCodeText(key, target);
    OpenTemplatePage("login.html", target);
}

void CAllFunShowDlg::OpenCardPortalLoginPage(const std::string& address) {
    OpenTemplatePage("logincy.html", address);
}
