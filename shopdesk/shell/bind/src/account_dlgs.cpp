#include "bind/account_dlgs.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/lookup_lists.h"
#include "base/request_head.h"
#include "bind/pwd_prot_dlg.h"
#include "bind/pwd_rules.h"
#include "platform/open_url.h"
#include "platform/paths.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "xml/xml_config.h"

namespace ui = platform::ui;

namespace {

std::mutex g_openerLock;
std::function<void(const std::string&)> g_opener;

void OpenInBrowser(const std::string& url) {
    std::function<void(const std::string&)> open;
    {
        std::lock_guard<std::mutex> hold(g_openerLock);
        open = g_opener;
    }
    if (open) return open(url);
    OpenUrlInDefaultBrowser("", url, 2);
}

const HostContext& host() {
    static const HostContext empty;
    return g_pubdata ? *g_pubdata : empty;
}

ui::LogFont Face(const char* face, int height) {
    ui::LogFont f;
    f.lfHeight = height;
    std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", face);
    return f;
}

void StandardFace(CUIButton& b) {
    b.SetBitmaps(132, 133, 131, 130, false);
}

}  // namespace

// ---- CModifyPwdDlg ----

void CModifyPwdDlg::SetOpener(std::function<void(const std::string& url)> open) {
    std::lock_guard<std::mutex> hold(g_openerLock);
    g_opener = std::move(open);
}

CModifyPwdDlg::CModifyPwdDlg(ui::Window* parent) : Dialog(parent) {
    SetTemplate("Dialog", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, {360, 200});
}

bool CModifyPwdDlg::OnInitDialog() {
    m_chkNoMore.Create("不再提示", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_AUTOCHECKBOX,
                       {20, 160, 20 + 90, 160 + 20}, this, kNoMoreBox);
    m_chkNoMore.SetCheck(ui::BST_UNCHECKED);
    const HostContext& h = host();
    m_strPortal = bind::ModifyPasswordAddress(h.m_strFormsLogin, h.m_strUserId, "");
    m_btnModify.Create("立即修改", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP,
                       {140, 120, 140 + 85, 120 + 27}, this, kModifyNow);
    m_btnModify.SetCaption("立即修改", 0);
    StandardFace(m_btnModify);
    m_btnLater.Create("下次再说", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP,
                      {240, 120, 240 + 85, 120 + 27}, this, kLater);
    m_btnLater.SetCaption("下次再说", 0);
    StandardFace(m_btnLater);
    return true;
}

bool CModifyPwdDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kModifyNow) return OnModifyNow(), true;
    if (id == kLater) return OnLater(), true;
    return Dialog::OnCommand(id, code, control);
}

void CModifyPwdDlg::stopWhenTicked() {
    if (m_chkNoMore.GetCheck() == ui::BST_CHECKED) bind::StopPasswordReminder(host().m_strAppDir);
}

void CModifyPwdDlg::OnModifyNow() {
    stopWhenTicked();
    StartWorkerThread("首页-系统管理-修改密码");
    std::string page;
    LookupCodeText(18, page);
    const HostContext& h = host();
    OpenInBrowser(bind::ModifyPasswordAddress(h.m_strFormsLogin, h.m_strUserId, page));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EndDialog(ui::IDCANCEL);
}

void CModifyPwdDlg::OnLater() {
    stopWhenTicked();
    EndDialog(ui::IDCANCEL);
}

std::optional<ui::Brush> CModifyPwdDlg::OnCtlColor(ui::Dc& dc, ui::Window*, unsigned) {
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    dc.SetBkColor(ui::Rgb(255, 255, 255));
    return ui::Brush(ui::Rgb(255, 255, 255));
}

void CModifyPwdDlg::OnPaint() {
    ui::PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), ui::Rgb(255, 255, 255));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    dc.SelectObject(ui::Font(Face("Arial", 13)));  // 10 points at 96 dpi
    dc.TextOut(80, 50, "您好！为了保护您的账户与资金");
    dc.TextOut(80, 70, "安全，请修改登录密码！");
}

// ---- CMyLFTDlg ----

CMyLFTDlg::CMyLFTDlg(ui::Window* parent) : Dialog(parent) {
    SetTemplate("", ui::WS_POPUP, {400, 300});
}

std::string CMyLFTDlg::ProductsAddress() {
    const std::string path = platform::JoinPath(host().m_strAppDir, xml::kConfigXml).string();
    char site[200] = {};
    CXmlConfig xml;
    if (!xml.GetValue(path.c_str(), xml::kInfoSection, "ProviderSite", site) || site[0] == 0) return {};
    return std::string(site) + "/products.html";
}

bool CMyLFTDlg::OnInitDialog() {
    const ui::Rect client = GetClientRect();
    SetWindowRgn(ui::Region::RoundRect(0, 0, client.Width(), client.Height(), 9, 8));
    m_btnOk.Create("确定", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, {157, 255, 157 + 85, 255 + 27},
                   this, ui::IDOK);
    m_btnOk.SetCaption("确定", 0);
    StandardFace(m_btnOk);
    m_btnOk.SetTextColor(ui::Rgb(255, 255, 255));
    m_lblProducts.Create("岚帆台产品与服务", ui::WS_CHILD | ui::WS_VISIBLE, {100, 220, 100 + 120, 220 + 16},
                         this, kProducts);
    m_lblProducts.SetCursorId(139);
    m_lblProducts.SetTextColor(0xFF0000);
    m_lblProducts.SetFontHeight(13);
    return true;
}

bool CMyLFTDlg::OnCommand(unsigned id, unsigned code, ui::Hwnd control) {
    if (id == kProducts) return OnProducts(), true;
    return Dialog::OnCommand(id, code, control);
}

void CMyLFTDlg::OnProducts() {
    const std::string url = ProductsAddress();
    if (!url.empty()) OpenInBrowser(url);
}

void CMyLFTDlg::OnPaint() {
    ui::PaintDc dc(this);
    const ui::Rect client = GetClientRect();
    dc.FillSolidRect(client, ui::Rgb(255, 255, 255));
    ui::Image bg;
    if (bg.Load(platform::JoinPath(host().m_strAppDir, "image\\findpwdbk.png"))) dc.DrawImage(bg, client);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SelectObject(ui::Font(Face("宋体", 13)));
    const HostContext& h = host();
    const struct {
        const char* caption;
        const std::string& value;
        int x, y;
    } rows[] = {
        {"用户名:     ", h.m_strUserId, 100, 35},    {"商户ID:     ", h.m_strMerchNo, 100, 60},
        {"商户名称:   ", h.m_strMerchName, 100, 85}, {"支付器终端号:   ", h.m_strTermNo, 76, 110},
        {"程序版本:   V", h.m_strSoftVer, 100, 135}, {"数据版本:   ", h.m_strDataVer, 100, 160},
    };
    // One line each, clipped at the window's edge.
    for (const auto& r : rows)
        dc.DrawText(std::string(r.caption) + r.value, ui::Rect{r.x, r.y, client.right, r.y + 20},
                    ui::DT_LEFT | ui::DT_SINGLELINE);
}

// ---- the main window's calls ----

namespace bind {

void ShowPasswordChangeReminder(ui::Window* parent) {
    if (!ShouldRemindPasswordChange(host().m_strAppDir, host().m_strDefaultPwd)) return;
    CModifyPwdDlg dlg(parent);
    dlg.DoModal();
}

void ShowAccountPage(ui::Window* parent) {
    StartWorkerThread("首页-系统管理-我的岚帆台");
    CMyLFTDlg dlg(parent);
    dlg.DoModal();
}

int ShowPasswordProtection(ui::Window* parent, int mode) {
    CPwdProtSetDlg dlg(parent);
    dlg.m_nMode = mode == 0 ? 0 : 1;
    return dlg.DoModal();
}

}  // namespace bind
