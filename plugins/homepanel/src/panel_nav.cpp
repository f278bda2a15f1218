// What the navigation panel's buttons and menus do: the host's features, web
// pages through the sign-on prefix, the portals' sign-ons and log-in pages.

#include <cstdlib>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/login_cipher.h"
#include "base/lookup_lists.h"
#include "base/permission_text.h"
#include "base/plugin_abi.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "commonui/html_template.h"
#include "commonui/ui_messages.h"
#include "homepanel/login_pages.h"
#include "homepanel/nav_actions.h"
#include "homepanel_state.h"
#include "behind_wait.h"
#include "panel_dlgs.h"
#include "platform/ui/resources.h"
#include "remit_sign_dlg.h"
#include "report_dlgs.h"
#include "platform/ui/wheel.h"
#include "platform/ui/window.h"
#include "widgets/plugin_helpers.h"

namespace ui = platform::ui;

namespace {

constexpr const char* kInventoryHostSetting = "InventoryHost";

const HostContext& Ctx() {
    static const HostContext empty;
    const HostContext* c = HomePanel().ctx;
    return c ? *c : empty;
}

std::string InfoValue(const char* key) {
    char value[256] = {};
    if (!ReadKey(Ctx().m_strAppDir + "config.xml", "Info", key, value, sizeof value - 1)) return {};
    return value;
}

// The reply after the posted text; empty when nothing came back.
std::string AnswerAfter(const std::string& reply, const std::string& body, std::size_t limit) {
    if (reply.size() <= body.size() || reply.compare(0, body.size(), body) != 0) return {};
    return reply.substr(body.size(), limit);
}

}  // namespace

ui::LResult CNoticeBoardMidDlg::WindowProc(const ui::Message& msg) {
    if (msg.id == WM_HOST_OPENFUNCTION) {
        OnFunctionClick(msg.text, msg.lParam == 1);
        return 0;
    }
    if (msg.id == ui::WM_MOUSEWHEEL) {
        ScrollGroup(static_cast<std::int16_t>(ui::HiWord(msg.wParam) & 0xFFFF));
        return 0;
    }
    return CPanelPage::WindowProc(msg);
}

void CNoticeBoardMidDlg::ReportUserAction(const char* label) {
    if (label) StartWorkerThread(label);
}

void CNoticeBoardMidDlg::OpenModule(int code) {
    if (m_hHostWnd) ui::SendMessage(m_hHostWnd, WM_HOST_OPENMODULE, static_cast<ui::WParam>(code), 0);
}

void CNoticeBoardMidDlg::OpenPageOfKey(int key) {
    std::string page;
    LookupCodeText(key, page);
    OpenUrlInDefaultBrowser(m_strPrefix, page, 1);
}

void CNoticeBoardMidDlg::OpenApplicationPage() {
    OpenUrlInDefaultBrowser(m_strPrefix, ApplicationPageTail(Ctx()), 1);
}

void CNoticeBoardMidDlg::OpenInventoryPage() {
    const std::string address = InventoryAddress(InfoValue(kInventoryHostSetting), Ctx());
    if (address.empty()) return WriteLog("进销存", "没有设置进销存地址");
    OpenUrlInDefaultBrowser("", address, 2);
}

void CNoticeBoardMidDlg::OnFunctionClick(const std::string& codeText, bool restricted) {
    const std::string copy = codeText;
    const int code = std::atoi(copy.c_str());
    const NavStep step = NavStepFor(code, restricted);
    if (step.action == NavAction::PayoutGate) {
        if (!QuerySignState()) {
            CRemitdeskWebSignDlg agreement(this);
            agreement.DoModal();
            if (!agreement.m_bSigned) return;
        }
        ReportUserAction(step.label);
        return OpenModule(step.number);
    }
    ReportUserAction(step.label);
    switch (step.action) {
        case NavAction::Module:
            OpenModule(step.number);
            if (step.hide) ShowWindow(ui::SW_HIDE);
            break;
        case NavAction::Page:
            OpenPageOfKey(step.number);
            break;
        case NavAction::ApplyPage:
            OpenApplicationPage();
            break;
        case NavAction::Menu:
            ShowGroupMenu(code);
            break;
        case NavAction::ReportDialog:
            if (auto dialog = homepanel::MakeReportDialog(code, this)) dialog->DoModal();
            break;
        case NavAction::Ticket:
            CheckConvenienceUser(step.text);
            break;
        case NavAction::Financing:
            OnFinancingLoan();
            break;
        case NavAction::LoginPage:
            OpenLoginPageByKey(step.number);
            break;
        case NavAction::OrderLoan:
            OpenOrderLoanPage(step.text);
            break;
        case NavAction::Inventory:
            OpenInventoryPage();
            break;
        case NavAction::PayoutGate:
        case NavAction::ReportOnly:
        case NavAction::None:
            break;
    }
}

void CNoticeBoardMidDlg::CheckConvenienceUser(const std::string& kind) {
    const HostContext& c = Ctx();
    const std::string body =
        EncryptLoginText(signon::UserJson(c.m_strUserId, c.m_strPassword), signon::SignOnKey(c.m_strAppDir));
    if (body.empty()) {
        WriteLog("后台服务器返回数据有误", "");
        return ShowHintMessage(m_hHostWnd, "后台服务器返回数据有误!", 2);
    }
    if (c.m_strGuideUrl.compare(0, 8, "https://") != 0) WriteLog("邻里坊", "引导地址不是https地址");
    LogBugInfo("nbh", "send", "");
    std::string answer;
    RunBehindWait(this, [&] {
        std::string reply;
        char error[kHttpErrorTextSize] = {};
        HttpPostJson(c.m_strGuideUrl + "userCheck.action", body, reply, error, 30);
        answer = AnswerAfter(reply, body, 82920);
    });
    if (answer.empty()) {
        LogBugInfo("nbh", "rev", "tout");
        ShowHintMessage(m_hHostWnd, "系统故障，请联系管理员.", 2);
        WriteLog("邻里坊", "系统故障，请联系管理员.");
        return;
    }
    const UserCheckReply r = ReadUserCheckReply(answer);
    switch (r.result) {
        case UserCheckResult::NotJson:
        case UserCheckResult::BadTicket:
            LogBugInfo("nbh", "rev", "json");
            ShowHintMessage(m_hHostWnd, "后台服务器返回数据有误!", 2);
            WriteLog("后台服务器返回数据有误", "");
            break;
        case UserCheckResult::Ticket:
            LogBugInfo("nbh", "rev", "suc");
            m_strTicket = r.ticket;
            OpenTicketPage(m_strTicket, kind);
            break;
        case UserCheckResult::NoUser:
            LogBugInfo("nbh", "rev", "fail");
            WriteLog("用户名不存在");
            ShowHintMessage(m_hHostWnd, "用户名不存在!", 2);
            break;
        case UserCheckResult::BadPassword:
            LogBugInfo("nbh", "rev", "fail");
            WriteLog("密码不正确");
            ShowHintMessage(m_hHostWnd, "密码不正确!", 2);
            break;
        case UserCheckResult::Failure:
            LogBugInfo("nbh", "rev", "fail");
            WriteLog("出现异常");
            ShowHintMessage(m_hHostWnd, "出现异常!", 2);
            break;
        case UserCheckResult::Other:
            break;
    }
}

void CNoticeBoardMidDlg::OpenTicketPage(const std::string& ticket, const std::string& kind) {
    const HostContext& c = Ctx();
    const std::string reqStr = EncryptLoginText(TicketText(ticket, kind), signon::SignOnKey(c.m_strAppDir));
    if (reqStr.empty()) return ShowHintMessage(m_hHostWnd, "后台服务器返回数据有误!", 2);
    signon::OpenSignedAddress(TicketPageAddress(c.m_strGuideUrl, kind, reqStr));
}

void CNoticeBoardMidDlg::OpenOrderLoanPage(const std::string& type) {
    const HostContext& c = Ctx();
    const std::string reqStr =
        EncryptLoginText(signon::UserJson(c.m_strUserId, c.m_strPassword), signon::SignOnKey(c.m_strAppDir));
    if (reqStr.empty()) return ShowHintMessage(m_hHostWnd, "后台服务器返回数据有误!", 2);
    signon::OpenSignedAddress(OrderLoanAddress(c.m_strGuideUrl, type, reqStr));
}

void CNoticeBoardMidDlg::OnFinancingLoan() {
    const HostContext& c = Ctx();
    const std::string reqStr =
        EncryptLoginText(c.m_strUserId + "|" + c.m_strPassword, signon::SignOnKey(c.m_strAppDir));
    if (reqStr.empty()) return ShowHintMessage(m_hHostWnd, "后台服务器返回数据有误!", 2);
    if (c.m_strElecRequestUrl.compare(0, 8, "https://") != 0) WriteLog("通资捷", "电子请求地址不是https地址");
    LogBugInfo("loan", "send", "");
    signon::OpenSignedAddress(c.m_strElecRequestUrl + reqStr);
}

bool CNoticeBoardMidDlg::QuerySignState() {
    const HostContext& c = Ctx();
    const std::string body = SignStateRequest(c);
    std::string answer;
    RunBehindWait(this, [&] {
        std::string reply;
        char error[kHttpErrorTextSize] = {};
        HttpPostJson(c.m_strUrl, body, reply, error, 30);
        answer = AnswerAfter(reply, body, 10240);
    });
    if (answer.empty()) {
        WriteLog("前置通讯错误", "警告");
        return false;
    }
    const SignStateReply r = ReadSignStateReply(answer);
    switch (r.result) {
        case SignStateResult::NotJson:
            WriteLog("前置返回数据格式错误", "警告");
            return false;
        case SignStateResult::Refused:
            WriteLog("前置返回数据错误", "警告");
            return false;
        case SignStateResult::NoEntry:
            return false;
        case SignStateResult::Signed:
        case SignStateResult::NotSigned:
            WriteLog("网签状态:", r.status.c_str());
            return r.result == SignStateResult::Signed;
    }
    return false;
}

bool CNoticeBoardMidDlg::HasRight(const std::string& code) {
    return PermissionText(HomePanel().params.rights).IsPermitted(code);
}

const ui::PopupMenu* CNoticeBoardMidDlg::LoadedMenu(int resource) const {
    auto it = m_menus.find(resource);
    return it == m_menus.end() ? nullptr : &it->second;
}

void CNoticeBoardMidDlg::ShowGroupMenu(int code) {
    const NavMenu* spec = NavMenuForCode(code);
    ui::Window* button = GetDlgItem(code);
    if (!spec || !button) return;
    const ui::Rect r = button->GetWindowRect();
    auto [it, fresh] = m_menus.try_emplace(spec->resource);
    ui::PopupMenu& menu = it->second;
    if (fresh) {
        for (const NavMenuEntry& e : spec->entries) {
            menu.Append(e.command, e.text);
            if (auto file = ui::ResourcePath(ui::ResourceKind::Bitmap, e.bitmap))
                menu.SetItemBitmap(e.command, file->string());
        }
        if (code == 5 || code == 6) {
            if (!m_bRight14) m_bRight14 = HasRight("14");
            if (!*m_bRight14) menu.GrayItem(spec->entries[0].command);
            if (!m_bRight18) m_bRight18 = HasRight("18");
            if (!*m_bRight18) menu.GrayItem(spec->entries[1].command);
        }
    }
    menu.Track(ui::TPM_LEFTBUTTON, {r.left, r.bottom}, GetSafeHwnd());
}

bool CNoticeBoardMidDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    const NavMenuEntry* e = NavMenuCommand(id);
    if (!e) return CPanelPage::OnCommand(id, code, control);
    if (e->portalLogin) {
        std::string address;
        LookupCodeText(e->key, address);
        OpenLoginPageWithUrl(e->label, address);
    } else {
        ReportUserAction(e->label);
        OpenPageOfKey(e->key);
    }
    return true;
}

void CNoticeBoardMidDlg::OpenFilledLoginPage(const char* templateName, const char* logTag,
                                             const std::string& address) {
    const HostContext& c = Ctx();
    CHtmlTemplate page(templateName);
    if (page.ReplaceHtmlValue(c.m_strUserId) == 1) return WriteLog(logTag, "读取文件失败或者没有打开文件");
    if (page.ReplaceHtmlValue(c.m_strPassword) == 2) return WriteLog(logTag, "没有找到关键字");
    if (page.ReplaceHtmlValue(address) == 3) return WriteLog(logTag, "文件有误");
    if (!ShowLoginPage(page.PageText())) WriteLog(logTag, "页面写入失败");
}

void CNoticeBoardMidDlg::OpenLoginPageByKey(int key) {
    std::string address;
    if (key != 0) LookupCodeText(key, address);
    OpenFilledLoginPage("login.html", "中间部分修改html失败", address);
}

void CNoticeBoardMidDlg::OpenLoginPageWithUrl(const std::string& label, const std::string& address) {
    ReportUserAction(label.c_str());
    OpenFilledLoginPage("logincy.html", "修改html失败", address);
}
