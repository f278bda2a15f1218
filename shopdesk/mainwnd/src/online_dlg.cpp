#include "mainwnd/online_dlg.h"

#include "base/host_context.h"
#include "mainwnd/info_setting.h"
#include "platform/ui/dc.h"

using namespace platform::ui;

COnLineDlg::COnLineDlg(Window* parent, const HostContext* ctx) : Dialog(parent), m_ctx(ctx) {
    SetTemplate("在线客服", WS_POPUP, Size{kWidth, kHeight});
}

COnLineDlg::~COnLineDlg() {
    m_browser.DestroyWindow();
    DestroyWindow();
}

std::string COnLineDlg::PageAddress() const {
    std::string host = InfoSetting(m_ctx->m_strAppDir, kHostKey, "");
    if (host.empty()) host = m_ctx->m_strFormsLogin;
    if (!host.empty() && host.back() != '/') host += '/';
    return host + "public/callcenter_kf.jsp";
}

bool COnLineDlg::CreatePanel() {
    if (IsWindow()) return true;
    m_ready = false;
    if (!CreateModeless()) return false;
    ShowWindow(SW_HIDE);
    m_ready = true;
    return true;
}

bool COnLineDlg::OnInitDialog() {
    const Rect r = GetClientRect();
    m_browser.Create("", WS_CHILD | WS_VISIBLE, r, this, kIdBrowser);
    return true;
}

void COnLineDlg::OnShowWindow(bool show, unsigned status) {
    Default();
    // Only when shown: a load started while hiding ran on into the window's
    // destruction.
    if (m_ready && show) m_browser.Navigate(PageAddress());
}

void COnLineDlg::OnSize(unsigned type, int cx, int cy) {
    Default();
    if (m_browser.IsWindow()) m_browser.MoveWindow(0, 0, cx, cy);
}

void COnLineDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
}
