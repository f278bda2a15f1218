// The main window's menus and title commands: the system-management and
// online-service menus, the portal pages, re-bind, the online-service panel,
// the card-phone pages and the all-functions page.
#include <thread>

#include "base/background_requests.h"
#include "base/debug_out.h"
#include "base/daily_log.h"
#include "base/function_permission_cache.h"
#include "base/lookup_lists.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "bind/account_dlgs.h"
#include "bind/bind_entry.h"
#include "commonui/html_template.h"
#include "mainwnd/allfun_dlg.h"
#include "mainwnd/companion_entry.h"
#include "mainwnd/home_dlg.h"
#include "mainwnd/main_frame.h"
#include "mainwnd/main_menus.h"
#include "mainwnd/online_dlg.h"
#include "mainwnd/parent_dlg.h"
#include "mainwnd/private_pages.h"
#include "mainwnd/snap_capture.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"
#include "xml/xml_config.h"

using namespace platform::ui;

namespace mainmenu {

const MenuCommand* FindCommand(unsigned id) {
    for (const auto& c : kSystemMenu)
        if (c.command == id) return &c;
    for (const auto& c : kServiceMenu)
        if (c.command == id) return &c;
    return nullptr;
}

std::string CustomerPage(const char* operate, const std::string& merchNo, const std::string& termNo) {
    return std::string("customer.do?operate=") + operate + "&merchno=" + PercentEncode(merchNo) + "&termno=" +
           PercentEncode(termNo);
}

std::string FeedbackPage(const HostContext& c, const std::string& feedbackAddress) {
    return c.m_strFormsLogin + feedbackAddress + PercentEncode(c.m_strMerchNo) +
           "&source=03&clientversion=1.0&username=" + PercentEncode(c.m_strUserId);
}

}  // namespace mainmenu

namespace {

PopupMenu LoadMenu(const mainmenu::MenuCommand* first, std::size_t count) {
    PopupMenu menu;
    for (std::size_t i = 0; i < count; ++i) {
        menu.Append(first[i].command, first[i].text);
        if (auto file = ResourcePath(ResourceKind::Bitmap, first[i].bitmap))
            menu.SetItemBitmap(first[i].command, file->string());
    }
    return menu;
}

std::string UrlText(int id) {
    std::string text;
    LookupCodeText(id, text);
    return text;
}

}  // namespace

Rect CMainFrame::ButtonScreenRect(int id) const {
    Window* c = control(id);
    return c ? c->GetWindowRect() : Rect{};
}

void CMainFrame::OnSystemMenu() {
    if (m_systemMenu.empty()) m_systemMenu = LoadMenu(mainmenu::kSystemMenu.data(), mainmenu::kSystemMenu.size());
    // The merchant flag: the first cashier entry (1 or 2) and whether it is held.
    bool merchant = false;
    for (const auto& e : m_vectors.byKind("cash"))
        if (e.id == "1" || e.id == "2") {
            merchant = e.permitted != 0;
            break;
        }
    // Once greyed it stays so for the run.
    if (!IsPermitted("120") || !merchant || m_env.limitIp == 0) m_systemMenu.GrayItem(mainmenu::kCmdSnapReader);
    m_systemMenu.SetItemText(mainmenu::kCmdPwdProtection,
                             m_env.ctx->m_strTelephone.empty() ? "密保设置" : "密保修改");
    const Rect b = ButtonScreenRect(mainmenu::kIdSystemButton);
    m_systemMenu.Track(TPM_RIGHTALIGN, {b.left, b.bottom}, GetSafeHwnd());
}

void CMainFrame::OnServiceMenu() {
    if (m_serviceMenu.empty())
        m_serviceMenu = LoadMenu(mainmenu::kServiceMenu.data(), mainmenu::kServiceMenu.size());
    const Rect b = ButtonScreenRect(mainmenu::kIdServiceButton);
    m_serviceMenu.Track(TPM_LEFTALIGN, {b.left, b.bottom}, GetSafeHwnd());
}

void CMainFrame::OpenPortalPage(const std::string& page) {
    OpenUrlInDefaultBrowser(m_strPortalLogin, page, 1);
}

bool CMainFrame::OnMenuCommand(unsigned id) {
    using namespace mainmenu;
    const HostContext& c = *m_env.ctx;
    if (const MenuCommand* m = FindCommand(id); m && m->label) StartWorkerThread(m->label);
    switch (id) {
        case kIdSystemButton:
            OnSystemMenu();
            return true;
        case kIdServiceButton:
            OnServiceMenu();
            return true;
        case kCmdRoles:
            OpenPortalPage(UrlText(20));
            return true;
        case kCmdPassword:
            DebugOutLine("\n" + m_strPortalLogin);
            OpenPortalPage(UrlText(18));
            return true;
        case kCmdUsers:
            OpenPortalPage(UrlText(19));
            return true;
        case kCmdPwdProtection:
            bind::ShowPasswordProtection(this, 1);
            return true;
        case kCmdRebind:
            OnRebindCommand();
            return true;
        case kCmdSnapReader:
            if (m_snap) m_snap->StartSnapReader();
            return true;
        case kCmdOnlineUpdate:
            RunOnlineUpdate(*this);
            return true;
        case kCmdAccount:
            bind::ShowAccountPage(this);  // reports its own action
            return true;
        case kCmdPaper:
            OpenPortalPage(CustomerPage("acceptDataPaper", c.m_strMerchNo, c.m_strTermNo));
            return true;
        case kCmdFault:
            OpenPortalPage(CustomerPage("acceptDataSecurity", c.m_strMerchNo, c.m_strTermNo));
            return true;
        case kCmdComplaint:
            OpenPortalPage(CustomerPage("acceptDataComplaints", c.m_strMerchNo, c.m_strTermNo));
            return true;
        case kCmdApplication:
            OpenPortalPage(CustomerPage("acceptDataApplication", c.m_strMerchNo, c.m_strTermNo));
            return true;
        case kCmdOnlineService:
            OnOnlineService();
            return true;
        case kCmdFeedback:
            OpenUrlInDefaultBrowser("", FeedbackPage(c, UrlText(48)), 2);
            return true;
        case kIdTodayButton:
            StartWorkerThread("首页-今日关注");
            OpenPortalPage(UrlText(1));
            return true;
        case kIdMessagesButton:
            StartWorkerThread("首页-系统消息");
            ShowWindow(SW_HIDE);
            m_steps.postNotifier(400, 0);
            return true;
        case kIdAllFunctionsButton:
            StartWorkerThread("首页-全站导航");
            OnAllFunctions();
            return true;
        case kIdPhoneBindButton:
        case kIdPhoneSetLabel:
            OnCardPhonePage(CardPhoneForm::BindOrModify);
            return true;
        case kIdPhoneViewButton:
            OnCardPhonePage(CardPhoneForm::View);
            return true;
        case kIdCardLine:
            OnCardPhonePage(c.m_strCardPhone.empty() ? CardPhoneForm::BindOrModify : CardPhoneForm::View);
            return true;
        default:
            return false;
    }
}

void CMainFrame::OnAllFunctions() {
    AllFunEnv env;
    env.ctx = m_env.ctx;
    env.topMenu = m_env.topMenu;
    env.vectors = &m_vectors;
    env.auth = &m_auth;
    env.portalPrefix = m_strPortalLogin;
    env.mainWnd = GetSafeHwnd();
    env.homePanel = m_hHomePanel;
    CAllFunShowDlg page(env);
    page.m_hHomeWnd = m_navBar ? m_navBar->GetSafeHwnd() : 0;
    page.DoModal();
}

void CMainFrame::OnOnlineService() {
    if (!m_online) m_online = std::make_unique<COnLineDlg>(this, m_env.ctx);
    if (!m_online->CreatePanel()) return;
    if (m_online->IsWindowVisible()) {
        m_online->ShowWindow(SW_HIDE);
        return;
    }
    const Rect b = ButtonScreenRect(mainmenu::kIdServiceButton);
    char line[80];
    std::snprintf(line, sizeof line, "%d %d %d %d", b.left, b.top, b.right, b.bottom);
    DebugOutLine(line);
    m_online->MoveWindow(b.left - COnLineDlg::kWidth, b.top, COnLineDlg::kWidth, COnLineDlg::kHeight);
    m_online->ShowWindow(SW_SHOW);
}

void CMainFrame::OnCardPhonePage(mainmenu::CardPhoneForm form) {
    const HostContext& c = *m_env.ctx;
    const bool view = form == mainmenu::CardPhoneForm::View;
    const std::string target = view ? std::string() : UrlText(c.m_strCardPhone.empty() ? 46 : 47);
    CHtmlTemplate page("loginftk.html");
    const char* tag = "主界面修改html失败";
    if (page.ReplaceHtmlValue(c.m_strUserId) == 1) return WriteLog(tag, "读取文件失败或者没有打开文件");
    if (page.ReplaceHtmlValue(c.m_strPassword) == 2) return WriteLog(tag, "没有找到关键字");
    if (page.ReplaceHtmlValue(target) == 3) return WriteLog(tag, view ? "没有找到关键字" : "文件有误");
    // The page holds the password: a private file, removed once read and at exit.
    privatepages::Show(page.PageText());
}

void CMainFrame::OnRebindCommand() {
    if (m_navBar) m_navBar->ShowWindow(SW_HIDE);
    ShowWindow(SW_HIDE);
    const BindOutcome out = m_steps.runRebindDialog(*this);
    Rebind(out.bound, out.auth);
    if (out.bound) {
        m_env.limitIp = out.ipLimit;
        CXmlConfig config;
        const std::string path = m_env.ctx->m_strAppDir + xml::kConfigXml;
        config.SetValue(path.c_str(), xml::kInfoSection, "VERIFYED", "0");
        NoticeShowOrHide(5);
        LedgerShowOrHide(5, 0);
        LedgerShowOrHide(8, 0);
        FunctionPermissionCache::Instance().Clear();
        m_env.ctx->PublishValues();
        Invalidate();
        // The notice program ends, and after a second starts again and asks the unread count.
        RestartNoticeProgram(*this);
        if (m_payout && m_payout->IsWindow())
            if (auto set = m_payout->module().Get<PfnSetParam>("SetParam"))
                for (const auto& [name, value] : NamedValues()) set(name.c_str(), value.c_str());
        if (m_env.ctx->m_strTelephone.empty()) SetTimer(kPwdTimer, 2000);
    }
    ShowMain(true);
}
