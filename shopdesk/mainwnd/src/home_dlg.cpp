#include "mainwnd/home_dlg.h"

#include "base/host_context.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "commonui/ui_messages.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"

using namespace platform::ui;

namespace {
constexpr int kButtonId = 10;
}

CHomeDlg::CHomeDlg(Window* parent, const std::vector<MenuEntry>* functions, const HostContext* ctx)
    : Dialog(parent), m_functions(functions), m_ctx(ctx) {
    SetTemplate("", WS_CHILD, Size{874, 99});
    m_strImageDir = ctx->m_strAppDir + "image/";
    m_strLogo = m_strImageDir + "homelogo.png";
}

CHomeDlg::~CHomeDlg() {
    DestroyWindow();
}

std::string CHomeDlg::PictureOf(const std::string& code) {
    static const std::pair<const char*, const char*> table[] = {
        {"0", "homepage"}, {"1", "cashier"},  {"8", "cashierbk"},   {"14", "fundmng"},
        {"23", "vipmng"},  {"30", "unionpay"}, {"37", "netshopmng"}, {"53", "sale"}};
    for (const auto& [c, p] : table)
        if (code == c) return p;
    return {};
}

bool CHomeDlg::OnInitDialog() {
    Rebuild();
    return true;
}

void CHomeDlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (show) Rebuild();
}

void CHomeDlg::Rebuild() {
    m_buttons.clear();
    if (!m_functions) return;
    int i = 0;
    for (const auto& entry : *m_functions) {
        auto b = std::make_unique<CUIButton>();
        b->Create("", WS_CHILD | WS_VISIBLE, Rect{15 + 80 * i, 10, 15 + 80 * i + 75, 85}, this, kButtonId);
        b->SetCursors(LoadCursorResource(178), 0);
        b->m_hNotifyWnd = GetSafeHwnd();
        b->m_strFunctionCode = entry.id;
        const std::string picture = PictureOf(entry.id);
        b->SetImages(m_strImageDir + picture + ".png", m_strImageDir + "menu_hoverbg.png",
                     m_strImageDir + picture + "_down.png", "", true, false);
        m_buttons.push_back(std::move(b));
        ++i;
    }
    if (m_nSelected >= 0 && std::size_t(m_nSelected) < m_buttons.size())
        m_buttons[std::size_t(m_nSelected)]->SetSelected(true);
}

void CHomeDlg::SelectCode(const std::string& code) {
    if (!m_functions) return;
    for (std::size_t i = 0; i < m_functions->size() && i < m_buttons.size(); ++i)
        if ((*m_functions)[i].id == code) {
            m_nSelected = int(i);
            for (std::size_t j = 0; j < m_buttons.size(); ++j) m_buttons[j]->SetSelected(j == i);
            return;
        }
}

void CHomeDlg::OpenPortal() {
    const std::string base = m_ctx->m_strGuideUrl;
    OpenWebAddress(base + "mobile/payment.do?method=pcLogin&username=" + PercentEncode(m_ctx->m_strUserId) +
                   "&address=" + base + "merch/index.do");
}

LResult CHomeDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_HOST_OPENFUNCTION) {
        SelectCode(msg.text);
        if (GetParent()) return SendTextMessage(GetParentHwnd(), WM_HOST_OPENFUNCTION, msg.text, msg.wParam, msg.lParam);
        return 0;
    }
    return Dialog::WindowProc(msg);
}

void CHomeDlg::OnLButtonDown(unsigned flags, Point pt) {
    // The logo at the right end opens the portal.
    if (pt.x >= 638 && pt.x < 638 + 233 && pt.y >= 20 && pt.y < 80) {
        SetCursor(LoadCursorResource(178));
        OpenPortal();
    }
    Default();
}

bool CHomeDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (id == 1082) {
        OpenPortal();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CHomeDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    Image band;
    if (band.LoadResource(159)) dc.DrawImage(band, Rect{0, 0, 875, 99});
    Image logo;
    if (logo.Load(m_strLogo)) dc.DrawImage(logo, Rect{638, 20, 638 + 233, 80});
}
