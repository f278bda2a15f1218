#include "quicktill/cash_pay_dlg.h"

#include <cstdio>
#include <cstdlib>

#include "base/host_context.h"
#include "base/order_row_text.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/page_utils.h"
#include "checkoutslip/receipt.h"
#include "clientdb/client_db.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "quicktill/amount_rows.h"
#include "quicktill/till_state.h"
#include "base/daily_log.h"

using namespace platform::ui;

namespace {

// From the worker (each with the order number): the order's rows stored, the
// front end took the payment; then the outcome.
constexpr std::uint32_t kMsgDone = WM_USER + 303, kMsgAccepted = WM_USER + 304, kMsgStored = WM_USER + 305;

}  // namespace

ReceivedFilter FilterReceived(const std::string& text) {
    if (std::atof(text.c_str()) > kMaxAmount) return {"", true};
    bool dot = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '.' && (c < '0' || c > '9')) return {text.substr(0, i)};
        if (c == '.') {
            if (i == 0) return {""};
            if (dot) return {text.substr(0, i)};
            dot = true;
        }
        if (i == 1 && text[0] == '0' && c != '.') return {"0"};
    }
    return {text};
}

CQuickTillCashPayDlg::CQuickTillCashPayDlg(Window* parent) : CTillPayDialog(parent, "现金支付", 276, 246) {}

CQuickTillCashPayDlg::~CQuickTillCashPayDlg() = default;

bool CQuickTillCashPayDlg::OnInitDialog() {
    SetWindowText("现金支付");
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    m_btnPay.Create("立即付款", child | BS_DEFPUSHBUTTON, At(16, 201, 67, 17), this, kPay);
    m_btnExit.Create("退出(ESC)", child, At(196, 201, 67, 17), this, kExit);
    SkinButtons({&m_btnPay, &m_btnExit});
    AddText("支付方式 :", 47, 4, 52, 15);
    AddText("现金支付", 105, 4, 49, 15);
    AddText("应收:", 71, 15, 28, 15);
    m_lblDue.Create(m_strAmount.empty() ? "0.00" : m_strAmount, child, At(104, 15, 165, 15), this, kDue);
    AddText("实收:", 71, 34, 28, 15);
    m_editReceived.Create("", child | WS_BORDER, At(104, 34, 109, 15), this, kReceived);
    AddText("元", 219, 34, 31, 15);
    AddText("找零:", 71, 55, 28, 15);
    m_lblChange.Create("", child, At(104, 55, 108, 15), this, kChange);
    AddText("元", 219, 55, 31, 15);
    AddText("提示信息:", 37, 76, 52, 15);
    m_lblStatus.Create("", child, At(9, 98, 155, 15), this, kStatus);
    m_lblStatus.SetTextStyle(14, false, "宋体", Rgb(255, 0, 0));
    m_lblError.Create("", child, At(5, 123, 268, 15), this, kError);
    m_lblError.SetTextStyle(14, false, "宋体", Rgb(255, 120, 0));
    AddText("感谢您使用岚帆台！如有疑问请致电：" + InfoSetting(Till().hostContext, "ServiceTel", "400-000-0000"), 2, 233, 264,
            10);
    // The received amount starts as the amount due.
    m_editReceived.SetWindowText(m_strAmount);
    OnReceivedChange();
    m_editReceived.SetFocus();
    m_worker.Start();  // while the amount is typed; the press only wakes it
    return false;
}

void CQuickTillCashPayDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    PaintBitmapAt(dc, 5026, MapDialogRect({165, 117, 0, 0}).left, MapDialogRect({165, 117, 0, 0}).top);
}

std::optional<Brush> CQuickTillCashPayDlg::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    if (ctlColor != CTLCOLOR_STATIC || !child) return std::nullopt;
    const int id = child->GetDlgCtrlID();
    if (id == 0 || id == kDue) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(id == kDue ? Rgb(255, 0, 0) : Rgb(0, 0, 0));
    }
    return std::nullopt;
}

bool CQuickTillCashPayDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kReceived:
            if (code == EN_CHANGE) OnReceivedChange();
            return true;
        case kPay: OnPayNow(); return true;
        case kExit: OnExit(); return true;
        default: return Dialog::OnCommand(id, code, control);
    }
}

void CQuickTillCashPayDlg::OnReceivedChange() {
    if (m_bFiltering) return;
    const std::string text = m_editReceived.GetWindowText();
    const ReceivedFilter f = FilterReceived(text);
    if (f.text != text) {
        m_bFiltering = true;
        m_editReceived.SetWindowText(f.text);
        m_editReceived.SetSel(int(f.text.size()), int(f.text.size()));
        m_bFiltering = false;
    }
    if (f.outOfRange) {
        MessageBox(GetSafeHwnd(), "请输入0到500000之间的数", kCaption, MB_OK | MB_ICONQUESTION);
        return;
    }
    char change[64];
    std::snprintf(change, sizeof change, "%.2lf", std::atof(f.text.c_str()) - std::atof(m_lblDue.GetWindowText().c_str()));
    m_lblChange.SetWindowText(change);
    m_lblChange.Invalidate();
}

void CQuickTillCashPayDlg::OnPayNow() {
    if (m_bBusy) return;
    if (m_bPaid) return PrintTicket();
    const std::string received = m_editReceived.GetWindowText();
    m_editReceived.EnableWindow(true);
    if (received.empty()) {
        MessageBox(GetSafeHwnd(), "实收金额不能为空! 请检查输入是否正确。", kCaption, MB_OK | MB_ICONQUESTION);
        return;
    }
    const double due = std::atof(m_strAmount.c_str());
    if (std::atof(received.c_str()) < due) {
        char text[128];
        std::snprintf(text, sizeof text, "实收金额不足，应收金额为:%.2lf", due);
        MessageBox(GetSafeHwnd(), text, kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    for (Window* w : {static_cast<Window*>(&m_btnExit), static_cast<Window*>(&m_btnPay),
                      static_cast<Window*>(&m_editReceived)})
        w->EnableWindow(false);
    if (!m_job) {
        const HostContext* ctx = Till().hostContext;
        CashOrder order;
        if (ctx) {
            order.url = ctx->m_strUrl;
            order.merchantNo = ctx->m_strMerchNo;
            order.userName = ctx->m_strUserId;
        }
        order.amount = m_strAmount;
        order.dbPath = m_strDbPath;
        order.orderRequest = m_sOrderRequest;
        (void)ReadOrderRowText(m_strInsertHead, order.head);
        CashJobHooks hooks = PostingHooks(kStatus, kError, kError);
        const Hwnd self = GetSafeHwnd();
        hooks.accepted = [self](const std::string& no) { PostTextMessage(self, kMsgAccepted, no); };
        hooks.orderStored = [self](const std::string& no) { PostTextMessage(self, kMsgStored, no); };
        m_job = std::make_unique<CashJob>(std::move(order), std::move(hooks));
    }
    PostAttempt();
}

void CQuickTillCashPayDlg::PostAttempt() {
    m_bBusy = true;
    m_worker.Post([this, self = GetSafeHwnd()] {
        bool paid = false;
        try {
            paid = m_job->Run();
        } catch (...) {
            PostBox(self, "操作失败,请重试");
            WriteLog("快速收银现金交易出现异常");
        }
        m_bJobPaid = paid;
        platform::ui::PostMessage(self, kMsgDone, paid ? 1 : 2);
    });
}

// The first ticket's goods, read while the notice is on its way rather than
// after its answer.
void CQuickTillCashPayDlg::OnOrderStored(const std::string& orderNo) {
    m_ticketGoods.reset();  // an earlier attempt's goods are not this order's
    clientdb::CClientDb store;
    std::string goods;
    if (store.Open(m_strDbPath) && store.GetOrderGoodsText(orderNo, goods) == 0) m_ticketGoods = std::move(goods);
}

// The paid state is drawn while the worker stores the paid row; the buttons
// and the success line wait for the row. Only the button and the new links
// are redrawn (each asks for its own area, the dialog beneath included).
void CQuickTillCashPayDlg::OnAccepted(const std::string& orderNo) {
    m_btnPay.SetCaption("打印购物小票", 0);
    m_btnPay.SetWindowText("打印购物小票");
    m_links = CreateOrderLinks(this, orderNo);
}

void CQuickTillCashPayDlg::OnJobDone(bool paid) {
    m_bBusy = false;
    const bool leaving = m_bLeaving;
    m_bLeaving = false;
    m_btnPay.EnableWindow(true);
    m_btnExit.EnableWindow(true);
    m_strOrderNo = m_job ? m_job->orderNo() : std::string();
    if (!paid) {
        m_bPaid = false;
        // Accepted but not stored paid (or thrown after it): the paid state goes back.
        if (m_links[0]) {
            for (auto& link : m_links) link.reset();
            m_btnPay.SetCaption("立即付款", 0);
            m_btnPay.SetWindowText("立即付款");
        }
        m_lblStatus.SetLabelText("交易失败!", "");
        Invalidate();
        if (leaving && MessageBox(GetSafeHwnd(), kLeaveUnstoredText, kCaption, MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
            LogLeftUnstored();
            Leave();
        }
        return;
    }
    m_bPaid = true;
    if (!m_links[0]) OnAccepted(m_strOrderNo);
    SetFocus();
    PrintTicket(m_ticketGoods);  // once by itself; every later press prints it again
    if (leaving) Leave();
}

void CQuickTillCashPayDlg::LogLeftUnstored() {
    WriteLog("快速收银现金交易", ("退出时本地订单状态仍未保存为已支付,订单号为:" + m_strOrderNo).c_str());
}

// The window goes before the worker's word came (an exit ends a modal run as
// cancelled): the payment under way is waited for and taken, so m_bPaid holds
// when DoModal returns. A payment the front end holds and the store does not
// mark paid gets the row's one more try a leave gives it; there is no one left
// to ask, so a refusal is logged.
void CQuickTillCashPayDlg::OnDestroy() {
    const auto takeAttempt = [this] {
        AwaitWorkerAtEnd([this](std::chrono::milliseconds wait) { return m_worker.WaitFor(wait); });
        m_bBusy = false;
        if (m_bJobPaid) m_bPaid = true;
    };
    if (m_bBusy) takeAttempt();
    if (!m_bPaid && !m_bLeft && m_job && m_job->noticeAccepted()) {
        PostAttempt();
        takeAttempt();
        m_strOrderNo = m_job->orderNo();
        if (!m_bPaid) LogLeftUnstored();
    }
    CTillPayDialog::OnDestroy();
}

void CQuickTillCashPayDlg::PrintTicket(const std::optional<std::string>& goods) {
    bool printed = true;
    if (goods)
        PrintPlainReceiptOfGoods(Till().hostContext, Till().paymentLibrary, m_strOrderNo, *goods, m_strAmount, true,
                                 m_editReceived.GetWindowText(), m_lblChange.GetWindowText());
    else
        printed = PrintPlainReceiptWith(Till().hostContext, m_strDbPath, Till().paymentLibrary, m_strOrderNo,
                                        m_strAmount, true, m_editReceived.GetWindowText(),
                                        m_lblChange.GetWindowText());
    if (printed) ++m_nTickets;
    ShowTicketOutcome(printed, kError);
}

// The front end may hold a payment the store does not mark paid: leaving then
// stores the row once more (never a second notice), and asks before leaving
// it unpaid.
void CQuickTillCashPayDlg::OnExit() {
    if (m_bBusy || m_bLeft) return;  // the worker's outcome comes first
    if (!m_bPaid && m_job && m_job->noticeAccepted()) {
        m_bLeaving = true;
        OnPayNow();
        m_bLeaving = m_bBusy;
        return;
    }
    Leave();
}

void CQuickTillCashPayDlg::Leave() {
    m_bLeft = true;
    for (auto& link : m_links) link.reset();
    EndDialog(IDCANCEL);
}

void CQuickTillCashPayDlg::ShowLine(int id, const std::string& text) {
    CUILabel& line = id == kStatus ? m_lblStatus : m_lblError;
    if (line.GetCaption() == text) return;  // the success road empties an empty error line
    line.SetLabelText(text, "");
    if (id == kError) Invalidate();
}

LResult CQuickTillCashPayDlg::WindowProc(const Message& msg) {
    if (DroppedAtEnd(msg)) return 0;
    if (msg.id == kMsgStored) {
        OnOrderStored(msg.text);
        return 0;
    }
    if (msg.id == kMsgAccepted) {
        OnAccepted(msg.text);
        return 0;
    }
    if (msg.id == kMsgDone) {
        OnJobDone(msg.wParam == 1);
        return 0;
    }
    return CTillPayDialog::WindowProc(msg);
}
