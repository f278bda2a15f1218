#include "quicktill/wallet_frame.h"

#include "base/host_context.h"
#include "checkoutslip/pay_ways.h"
#include "platform/ui/messages.h"
#include "quicktill/page_host.h"
#include "quicktill/till_state.h"

using namespace platform::ui;

namespace {
// The QR pages' template: 268 x 204 dialog units of two pixels.
constexpr int kWidth = 536, kHeight = 408;
}  // namespace

CWalletFrameDlg::CWalletFrameDlg(Window* parent, bool weChat) : Dialog(parent), m_bWeChat(weChat) {
    SetTemplate(weChat ? "微信收银" : "支付宝收银", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{kWidth, kHeight});
    if (weChat)
        m_page = std::make_unique<CWeixinDlg>(&m_strip);
    else
        m_page = std::make_unique<CAliPayDlg>(&m_strip);
}

CWalletFrameDlg::~CWalletFrameDlg() { m_page.reset(); }

bool CWalletFrameDlg::OnInitDialog() {
    SetWindowText(m_bWeChat ? "微信收银" : "支付宝收银");
    ShareTillWithPages();
    const Rect client = GetClientRect();
    m_strip.Create("", WS_CHILD | WS_VISIBLE, client, this, 0);
    // bankgate lies beside the plug-in in the program directory, as the form loads it.
    if (const HostContext* ctx = Till().hostContext)
        (void)m_bankgate.Load(ctx->m_strAppDir + "bankgate.so");
    CQrPayPage& page = *m_page;
    page.m_nEntryCode = 1;
    page.m_strSubtotal = m_strAmount;
    page.m_strTotal = m_strAmount;
    page.m_strOrderRow = m_strInsertHead;
    page.m_strOrderMessage = RewriteTotalPrice(m_sOrderRequest, m_strAmount).message;
    page.m_pBankgate = &m_bankgate;
    page.CreateModeless();
    page.SetDlgCtrlID(m_bWeChat ? CWeixinDlg::kTemplateId : CAliPayDlg::kTemplateId);
    page.MoveWindow(Rect{0, 0, client.Width(), client.Height()});
    page.ShowWindow(SW_SHOW);
    return true;
}

LResult CWalletFrameDlg::WindowProc(const Message& msg) {
    switch (msg.id) {
        case 1025:  // the page ends the form
            EndDialog(IDCANCEL);
            return 0;
        case 1026:  // its lock changed: the frame has no tabs to redraw
            return 0;
        default: return Dialog::WindowProc(msg);
    }
}
