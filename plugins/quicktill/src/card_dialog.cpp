/*
 * Runs a card payment or a slip reprint on a worker thread and brings its outcome back to the
 * window as a posted message. Start launches the work, WindowProc receives the message, and
 * OnPayDone or OnReprintDone joins the worker and frees the buttons. m_bBusy is set from the start
 * until then and holds back an exit. If the window is destroyed first, OnDestroy waits for the
 * worker and takes the result from m_bWorkPaid instead.
 */
#include "quicktill/card_dialog.h"

#include "checkoutslip/receipt.h"
#include "platform/ui/messages.h"
#include "quicktill/order_links.h"
#include "quicktill/till_state.h"

using namespace platform::ui;

namespace {

// From the worker: the outcomes.
constexpr std::uint32_t kMsgPaid = WM_USER + 313, kMsgReprinted = WM_USER + 314;

}  // namespace

bool CTillCardDialog::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kPay: OnPayNow(); return true;
        case kTicket: OnPrintShoppingTicket(); return true;
        case kExit: OnExit(); return true;
        default: return CTillPayDialog::OnCommand(id, code, control);
    }
}

void CTillCardDialog::OnMouseMove(unsigned flags, Point pt) {
    TrackTipPage(m_picTip, m_picTipPage, pt);
    CTillPayDialog::OnMouseMove(flags, pt);
}

void CTillCardDialog::Start(bool reprint, std::function<bool()> work) {
    m_bBusy = true;
    m_bReprinting = reprint;
    m_worker.Join();  // the last run's worker, done by now
    // The window handle is taken here, before the thread starts, and the worker reports by posting
    // to it rather than touching the controls.
    m_worker = platform::JoiningThread(
        [this, work = std::move(work), reprint, self = GetSafeHwnd()](const platform::StopFlag&) {
            const bool ok = work();
            // Written before the message is posted, so OnDestroy can still read the result when
            // that message is not handled. A reprint leaves it alone.
            if (!reprint) m_bWorkPaid = ok;
            if (reprint)
                platform::ui::PostMessage(self, kMsgReprinted);
            else
                platform::ui::PostMessage(self, kMsgPaid, ok ? 1 : 2);
        });
}

void CTillCardDialog::BeginReprint(std::function<bool()> work) {
    for (CUIButton* b : {&m_btnPay, &m_btnTicket, &m_btnExit}) b->EnableWindow(false);
    Start(true, std::move(work));
}

void CTillCardDialog::OnPayDone(bool paid) {
    m_bBusy = false;
    m_worker.Join();
    // Read only after the join, when the worker can no longer be changing the job. A failed
    // payment may have made an order too, so this comes before the check.
    m_strOrderNo = JobOrderNo();
    m_btnPay.EnableWindow(true);
    m_btnExit.EnableWindow(true);
    if (!paid) {
        m_bPaid = false;
        m_lblStatus.SetLabelText("交易失败!", "");
        Invalidate();
        return;
    }
    m_bPaid = true;
    m_btnPay.SetCaption("重打印签购单", 0);
    m_btnPay.SetWindowText("重打印签购单");
    m_btnTicket.EnableWindow(true);
    m_btnTicket.ShowWindow(SW_SHOW);
    m_links = CreateOrderLinks(this, m_strOrderNo, m_nLinkNumerator, m_nLinkHeight);
    OnPaidShown();
    Invalidate();
}

// The window goes before the worker's word came (an exit ends a modal run as
// cancelled): a wait for the terminal is given up, having charged nothing; a
// sale under way is waited for and taken, so m_bPaid holds when DoModal returns.
void CTillCardDialog::OnDestroy() {
    m_bGoing = true;
    if (m_bBusy) {
        AwaitWorkerAtEnd([this](std::chrono::milliseconds wait) { return m_worker.JoinFor(wait); });
        m_bBusy = false;
        // A reprint's end says nothing about payment, so only a payment run can set the flag, and
        // nothing here clears it.
        if (!m_bReprinting && m_bWorkPaid) m_bPaid = true;
    }
    CTillPayDialog::OnDestroy();
}

// m_bPaid is not touched: a failed reprint does not undo the payment.
void CTillCardDialog::OnReprintDone() {
    m_bBusy = false;
    m_worker.Join();
    for (CUIButton* b : {&m_btnPay, &m_btnTicket, &m_btnExit}) b->EnableWindow(true);
    Invalidate();
}

void CTillCardDialog::OnPrintShoppingTicket() {
    // The cash dialog passes true here with the received and change amounts; a card payment has
    // neither.
    ShowTicketOutcome(PrintPlainReceiptWith(Till().hostContext, m_strDbPath, Till().paymentLibrary, m_strOrderNo,
                                            m_strAmount, false, "", ""),
                      kError);
}

void CTillCardDialog::OnExit() {
    if (m_bBusy) return;  // the worker's outcome comes first
    for (auto& link : m_links) link.reset();
    // The result is IDCANCEL even after a successful payment, so the caller has to look at
    // m_bPaid.
    EndDialog(IDCANCEL);
}

// Any id other than kStatus and kError lands on the message line.
void CTillCardDialog::ShowLine(int id, const std::string& text) {
    if (id == kStatus)
        m_lblStatus.SetLabelText(text, "");
    else if (id == kError)
        m_lblError.SetLabelText(text, "");
    else
        m_lblMessage.SetWindowText(text);
}

LResult CTillCardDialog::WindowProc(const Message& msg) {
    if (DroppedAtEnd(msg)) return 0;
    switch (msg.id) {
        case kMsgPaid: OnPayDone(msg.wParam == 1); return 0;
        case kMsgReprinted: OnReprintDone(); return 0;
        default: return CTillPayDialog::WindowProc(msg);
    }
}
