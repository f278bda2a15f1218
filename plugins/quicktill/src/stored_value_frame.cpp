#include "quicktill/stored_value_frame.h"

#include "checkoutslip/pay_ways.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "quicktill/page_host.h"
#include "quicktill/till_state.h"

using namespace platform::ui;

CPayparentdlg::CPayparentdlg(Window* parent) : Dialog(parent) {
    const Rect size = MapDialogRect({0, 0, 341, 255});
    SetTemplate("会员卡收银", WS_POPUP | WS_CAPTION | WS_SYSMENU, {size.Width(), size.Height()});
}

CPayparentdlg::~CPayparentdlg() {
    m_chooser.DestroyWindow();
    m_lookup.DestroyWindow();
}

bool CPayparentdlg::OnInitDialog() {
    ShareTillWithPages(true);
    const Rect client = GetClientRect();
    const std::string tel = InfoSetting(Till().hostContext, "ServiceTel", "400-000-0000");
    m_footer.Create("感谢您使用岚帆台，如有疑问请致电：" + tel, WS_CHILD | WS_VISIBLE,
                    {8, client.bottom - 30, client.right - 8, client.bottom - 10}, this, kFooter);
    m_footer.SetFontHeight(14);
    return true;
}

void CPayparentdlg::OnShowWindow(bool show, unsigned status) {
    Default();
    (void)status;
    if (!show || m_shown) return;
    SetWindowText("会员卡收银");
    Rect client = GetClientRect();
    CStoredValueOwner* page = nullptr;
    if (m_nPayMode == kCardRead) {
        client.bottom -= 40;  // the footer stays in sight
        page = &m_chooser;
    } else if (m_nPayMode == kCardTyped) {
        page = &m_lookup;
    } else {
        return;  // an empty frame with its footer
    }
    m_strip.Create("", WS_CHILD | WS_VISIBLE, client, this, 0);
    page->m_nEntryCode = 1;
    page->m_strSubtotal = m_strAmount;
    page->m_strTotal = m_strAmount;
    page->m_strOrderRow = m_strInsertHead;
    page->m_strOrderMessage = RewriteTotalPrice(m_sOrderRequest, m_strAmount).message;
    page->CreateInCashierFrame();
    page->MoveWindow(Rect{0, 0, client.Width(), client.Height()});
    page->ShowWindow(SW_SHOW);
    page->SetFocus();
    m_shown = page;
}

void CPayparentdlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
}

void CPayparentdlg::OnCancel() {
    if (m_shown) return m_shown->ForwardCancel();
    EndDialog(IDCANCEL);
}

bool CPayparentdlg::PaymentTaken() const {
    if (!m_shown) return false;
    return m_shown->balancePage().paid() || m_shown->pointsPage().paid();
}

LResult CPayparentdlg::WindowProc(const Message& msg) {
    switch (msg.id) {
        case WM_CLOSE:  // a page leaves: the frame goes with it
            EndDialog(IDCANCEL);
            return 0;
        default: return Dialog::WindowProc(msg);
    }
}
