#include "quicktill/quick_pay_dlg.h"

#include <cstdlib>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/order_row_text.h"
#include "checkoutslip/page_utils.h"
#include "checkoutslip/receipt.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "quicktill/amount_rows.h"
#include "quicktill/order_links.h"
#include "quicktill/till_state.h"

using namespace platform::ui;

CQuickTillYYSDDlg::CQuickTillYYSDDlg(Window* parent) : CTillCardDialog(parent, "银翼速递", 270, 246) {}

CQuickTillYYSDDlg::~CQuickTillYYSDDlg() { m_worker.Join(); }  // before the job goes

bool CQuickTillYYSDDlg::OnInitDialog() {
    SetWindowText("银翼速递");
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    m_btnPay.Create("立即付款", child, At(16, 201, 67, 19), this, kPay);
    m_btnTicket.Create("打印购物小票", WS_CHILD, At(106, 201, 67, 19), this, kTicket);
    m_btnExit.Create("退出(ESC)", child, At(196, 200, 67, 19), this, kExit);
    SkinButtons({&m_btnPay, &m_btnTicket, &m_btnExit});
    m_btnTicket.EnableWindow(false);
    AddText("支付方式 :", 20, 4, 52, 15);
    AddText("银翼速递", 79, 4, 73, 15);
    AddText("应收:", 44, 25, 28, 15);
    m_lblAmount.Create(m_strAmount, child, At(77, 25, 185, 15), this, kAmount);
    m_lblAmount.SetTextStyle(14, false, "宋体", Rgb(255, 0, 0));
    AddText("卡号:", 44, 44, 28, 15);
    m_lblCard.Create("", child, At(81, 44, 181, 15), this, kCard);
    AddText("提示信息:", 20, 62, 52, 15);
    m_lblStatus.Create("", child, At(20, 87, 248, 15), this, kStatus);
    m_lblStatus.SetTextStyle(14, false, "宋体", Rgb(255, 0, 0));
    m_lblMessage.Create("", child, At(20, 110, 251, 27), this, kMessage);
    m_lblError.Create("", child, At(20, 153, 143, 15), this, kError);
    m_lblError.SetTextStyle(14, false, "宋体", Rgb(255, 120, 0));
    AddText("感谢您使用岚帆台！如有疑问请致电：" + ServiceTelephone(), 2, 233, 257, 10);
    m_picTip.Create("", child, At(190, 3, 76, 36), this, kTipButton);
    m_picTipPage.Create("", WS_CHILD, At(4, 44, 259, 155), this, kTipPage);
    return true;
}

void CQuickTillYYSDDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    const Rect logo = MapDialogRect({158, 150, 0, 0});
    PaintBitmapAt(dc, 5026, logo.left, logo.top);
    const Rect tip = MapDialogRect({190, 3, 0, 0});
    PaintBitmapAt(dc, 5031, tip.left, tip.top);
    if (m_picTipPage.IsWindowVisible()) {
        const Rect page = MapDialogRect({4, 44, 0, 0});
        PaintBitmapAt(dc, 5025, page.left, page.top);
    }
}

std::optional<Brush> CQuickTillYYSDDlg::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    if (ctlColor != CTLCOLOR_STATIC || !child) return std::nullopt;
    const int id = child->GetDlgCtrlID();
    if (id == 0 || id == kCard) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(Rgb(0, 0, 0));
    } else if (id == kMessage) {
        dc.SetBkColor(Rgb(255, 255, 255));
        dc.SetTextColor(Rgb(255, 120, 0));
    }
    return std::nullopt;
}

QuickPayJob& CQuickTillYYSDDlg::Job() {
    if (m_job) return *m_job;
    const HostContext* ctx = Till().hostContext;
    QuickPaySetup setup;
    if (ctx) {
        setup.order.url = ctx->m_strUrl;
        setup.order.merchantNo = ctx->m_strMerchNo;
        setup.order.userName = ctx->m_strUserId;
        setup.siblingProduct = ctx->m_bPayWay[5] != 0;
    }
    setup.order.amount = m_strAmount;
    setup.order.dbPath = m_strDbPath;
    setup.order.orderRequest = m_sOrderRequest;
    (void)ReadOrderRowText(m_strInsertHead, setup.order.head);
    setup.paymentLibrary = Till().paymentLibrary;
    setup.terminalEvent = Till().terminalEvent;
    setup.giveUpTerminal = &m_bGoing;
    setup.serviceTel = ServiceTelephone();
    setup.cardWindow = m_lblCard.GetSafeHwnd();
    setup.messageWindow = m_lblMessage.GetSafeHwnd();
    setup.settleMs = m_settleMs;
    m_job = std::make_unique<QuickPayJob>(std::move(setup), PostingHooks(kStatus, kError, kMessage));
    m_job->seam = m_seam;
    return *m_job;
}

void CQuickTillYYSDDlg::OnPayNow() {
    if (m_bBusy) return;
    QuickPayJob& job = Job();
    if (m_bPaid) return BeginReprint([&job] { return job.Reprint(); });
    if (RefusedCardAmount(m_strAmount)) return;
    m_btnExit.EnableWindow(false);
    m_btnPay.EnableWindow(false);
    Start(false, [&job] { return job.Pay(); });
}
