/*
 * Runs the cash payment page: it shows the amount due, filters the received amount as it is typed,
 * works out the change and settles. Settling has a fixed order: check the amount, make the order
 * if there is none yet, notify the front end, mark the local row as paid, then show success and
 * print. m_nOrderMade and m_bNoticeAccepted record how far an attempt got, so a new attempt goes
 * on after those steps instead of repeating them. The enabled state of the pay and print buttons
 * also decides whether a hotkey or the IDOK command has an effect. The form hears of each change
 * of state through TellForm.
 */
#include "checkoutslip/cash_pay_dlg.h"

#include <cstdio>
#include <cstdlib>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "checkoutslip/cash_rules.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/receipt.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"

using namespace platform::ui;

namespace {
// kPay and kExit take the values of IDOK and IDCANCEL. OnCommand has no branch for them, so both
// go on to CPayPage::OnCommand like any other id it does not know.
constexpr int kPay = IDOK, kExit = IDCANCEL, kPrint = 1093, kReceived = 34510, kDue = 34813, kChange = 34815,
              kStatus = 1103, kMessage = 1079;
constexpr const char* kTag = "现金交易";
const hotkeys::ProfileKey kPayKey{"CashAccountvk", "CashAccountsk", 13, 0};
const hotkeys::ProfileKey kPrintKey{"Reprintvk", "Reprintsk", 13, 0};

// Falls back to an empty context, so that callers can read members without a null test. The
// fallback is static because a reference to it is returned.
const HostContext& Ctx() {
    static HostContext none;
    return Params().hostContext ? *Params().hostContext : none;
}
int Box(const std::string& text, unsigned icon) {
    return MessageBox(0, text, kHintCaption, MB_OK | icon);
}
}  // namespace

CCashPayDlg::CCashPayDlg(Window* tabStrip) : CPayPage(tabStrip, "现金支付") {}

// The window goes while the object is still a CCashPayDlg. Once a base destructor runs, virtual
// calls no longer reach the overrides of this class.
CCashPayDlg::~CCashPayDlg() {
    DestroyWindow();
}

// Builds the controls in code. The texts with id -1 are fixed; the ones with an id of their own
// start empty and are filled later through GetDlgItem.
bool CCashPayDlg::OnInitDialog() {
    struct Text {
        int id;
        const char* text;
        Rect du;
    } texts[] = {{-1, "支付方式 :", Du(35, 6, 39, 12)}, {-1, "现金支付", Du(79, 6, 55, 12)},
                 {-1, "应收:", Du(53, 23, 21, 12)},      {kDue, "", Du(78, 23, 100, 12)},
                 {-1, "元", Du(180, 23, 12, 12)},        {-1, "实收:", Du(53, 41, 21, 12)},
                 {-1, "找零:", Du(53, 59, 21, 12)},      {kChange, "", Du(78, 59, 100, 12)},
                 {-1, "元", Du(180, 59, 12, 12)},        {-1, "提示信息:", Du(35, 77, 39, 12)},
                 {kStatus, "", Du(35, 92, 186, 12)},      {kMessage, "", Du(35, 106, 186, 20)}};
    for (const auto& t : texts) AddStatic(t.id, t.text, t.du);
    const std::string footer = "感谢您使用岚帆台！如有疑问请致电：" + ServiceTel();
    AddStatic(-1, footer.c_str(), Du(27, 178, 193, 8));
    m_editReceived.Create("", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, Du(78, 39, 100, 14), this, kReceived);
    SkinButton(m_btnPay, kPay, "立即付款", Du(45, 154, 50, 14), false);
    SkinButton(m_btnPrint, kPrint, "打印购物小票", Du(103, 154, 50, 14), false);
    SkinButton(m_btnExit, kExit, "退出(ESC)", Du(161, 154, 50, 14), true);
    // Print stays off until Settle has succeeded. WindowProc and OnShowWindow read this enabled
    // state as the sign that there is something to print.
    m_btnPrint.EnableWindow(false);
    m_btnPrint.ShowWindow(SW_HIDE);
    return true;
}

// A hollow brush goes with transparent text, so that the page shows through behind the labels. The
// two message lines get a solid white background instead, and an empty result sets no colours at
// all.
std::optional<Brush> CCashPayDlg::OnCtlColor(Dc& dc, Window* child, unsigned) {
    if (!child) return std::nullopt;
    switch (child->GetDlgCtrlID()) {
        case kDue:
            dc.SetTextColor(Rgb(255, 0, 0));
            dc.SetBkMode(TRANSPARENT);
            return Brush::Hollow();
        case kStatus:
            dc.SetTextColor(Rgb(255, 0, 0));
            return Brush(Rgb(255, 255, 255));
        case kMessage:
            dc.SetTextColor(Rgb(255, 120, 0));
            return Brush(Rgb(255, 255, 255));
        case kReceived: return std::nullopt;
        default:
            dc.SetTextColor(Rgb(0, 0, 0));
            dc.SetBkMode(TRANSPARENT);
            return Brush::Hollow();
    }
}

// Puts the pay key back after Settle or the too-large message has taken it away.
void CCashPayDlg::RegisterPayKey() {
    RegisterPageKey(kPayKey, kPayHotKeyId);
}

// Runs on hiding as well as on showing. A hidden page gives up both hotkeys, so that a key press
// cannot settle or print from a page that is not on the screen.
void CCashPayDlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) {
        (void)UnregisterHotKey(GetSafeHwnd(), kPayHotKeyId);
        (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
        return;
    }
    DebugOutLine("case show");
    // Read again at each show, since the form may have handed over another subtotal. Text that
    // does not start with a number gives 0, which CheckSettle later refuses as NothingDue.
    m_dAmountDue = std::atof(m_strSubtotal.c_str());
    char due[64];
    std::snprintf(due, sizeof due, "￥%.2lf", m_dAmountDue);
    if (Window* w = GetDlgItem(kDue)) w->SetWindowText(due);
    // The edit's filter drops the currency sign, so it starts with the amount due.
    m_editReceived.SetWindowText(due);
    // Entry code 3 is an order saved earlier. If it may not be paid in cash, disabling the button
    // is enough to block the payment, because OnOK and the hotkey both test it.
    if (m_nEntryCode == 3 && !SavedOrderAllowed(Params().storePath, m_strOrderNo, kCashOrderTypes)) {
        if (Window* w = GetDlgItem(kMessage)) w->SetWindowText("不能使用该支付方式");
        m_btnPay.EnableWindow(false);
    }
    RegisterPayOrReprintKeys(kPayKey);
    // Pay off and print on together mean that this page has been paid already, so coming back to
    // it arms the print key.
    if (!m_btnPay.IsWindowEnabled() && m_btnPrint.IsWindowEnabled())
        RegisterPageKey(kPrintKey, kReprintHotKeyId);
}

// Writing to the edit from here changes its text and would bring this handler up again;
// m_bFiltering swallows that inner call. After a rewrite the flag is cleared and the method calls
// itself. Each rewrite shortens the text, so the recursion ends: "12a.5b" becomes "12.5b", then
// "12.5", which is accepted.
void CCashPayDlg::OnReceivedChanged() {
    if (m_bFiltering) return;
    m_bFiltering = true;
    const std::string text = m_editReceived.GetWindowText();
    const ReceivedFilter f = FilterReceived(text, m_dAmountDue);
    switch (f.action) {
        case ReceivedFilter::Action::Clear:
            if (Window* w = GetDlgItem(kChange)) w->SetWindowText("");
            break;
        case ReceivedFilter::Action::Rewrite:
            m_editReceived.SetWindowText(f.text);
            m_bFiltering = false;
            OnReceivedChanged();  // the rewritten text is filtered again
            return;
        // The pay key is off while the message is up, so that pressing it there cannot start a
        // settlement. The edit then returns to the last accepted text, with the caret at its end.
        case ReceivedFilter::Action::TooLarge:
            (void)UnregisterHotKey(GetSafeHwnd(), kPayHotKeyId);
            MessageBox(0, "实收金额应该为0至500000之间的数,请检查输入是否正确.", kHintCaption, MB_OK | MB_ICONQUESTION);
            m_editReceived.SetWindowText(m_strLastValid);
            m_editReceived.SetSel(int(m_strLastValid.size()), int(m_strLastValid.size()));
            m_editReceived.SetFocus();
            RegisterPayKey();
            break;
        case ReceivedFilter::Action::Change:
            if (Window* w = GetDlgItem(kChange)) w->SetWindowText(f.change);
            // Only text that passed the whole filter is kept, which gives the TooLarge branch
            // something valid to go back to.
            m_strLastValid = text;
            break;
    }
    m_bFiltering = false;
}

// A hotkey counts only while its button is enabled, as a click would. Every WM_HOTKEY ends here,
// whether or not it had an effect.
LResult CCashPayDlg::WindowProc(const Message& msg) {
    if (msg.id == WM_HOTKEY) {
        if (msg.wParam == WParam(kPayHotKeyId) && m_btnPay.IsWindowEnabled()) Settle();
        else if (msg.wParam == WParam(kReprintHotKeyId) && m_btnPrint.IsWindowEnabled()) Print();
        return 0;
    }
    return CPayPage::WindowProc(msg);
}

bool CCashPayDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    if (int(id) == kReceived) {
        if (code == EN_CHANGE) OnReceivedChanged();
        return true;
    }
    if (int(id) == kPrint) {
        Print();
        return true;
    }
    return CPayPage::OnCommand(id, code, control);
}

// IDOK can arrive without a click on the button, so the enabled state is tested here too. Without
// the test a paid page could be settled again.
void CCashPayDlg::OnOK() {
    if (m_btnPay.IsWindowEnabled()) Settle();
}

// Takes the payment as far as it will go in one attempt. OnCancel calls it as well, after the
// notice was accepted but the row was not marked: the order and the notice are then skipped, and
// only the local part is tried again.
void CCashPayDlg::Settle() {
    DebugOutLine("cash jiesuan");
    CClientDb store;
    try {
        store.Open(Params().storePath);
        store.SetPayCount("CashPay");
        (void)UnregisterHotKey(GetSafeHwnd(), kPayHotKeyId);
        (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
        const std::string received = m_editReceived.GetWindowText();
        char due[64];
        std::snprintf(due, sizeof due, "实收金额不足，应收金额为:%.2lf", m_dAmountDue);
        switch (CheckSettle(received, m_dAmountDue)) {
            case SettleCheck::EmptyReceived: Box("实收金额不能为空! 请检查输入是否正确。", MB_ICONQUESTION); break;
            case SettleCheck::NothingDue: Box("您好,单笔交易金额不能低于￥0.00。", MB_ICONWARNING); break;
            case SettleCheck::NotEnough: Box(due, MB_ICONWARNING); break;
            case SettleCheck::Ok: break;
        }
        // A refused amount leaves before any button is disabled or anything is sent, so putting
        // the pay key back is all there is to undo.
        if (CheckSettle(received, m_dAmountDue) != SettleCheck::Ok) {
            RegisterPayKey();
            return;
        }
        // From here the page is busy: neither button works, and the refresh message makes the form
        // redraw its tab pictures for the new state.
        m_btnPay.EnableWindow(false);
        m_btnExit.EnableWindow(false);
        m_nBusy = 1;
        TellForm(WM_PAYFORM_REFRESH);
        // A saved order already has its number, and m_nOrderMade keeps a retry from ordering
        // twice: after a failed notice the same m_strOrderNo is used again.
        if (m_nEntryCode != 3 && m_nOrderMade == 0 && !OrderStep(store)) {
            m_btnPay.EnableWindow(true);
            m_btnExit.EnableWindow(true);
            return;
        }
        // The outcome comes back in m_bNoticeAccepted. If it is still false, neither branch below
        // runs, and what NotifyCashPaid has shown stands.
        if (!m_bNoticeAccepted) NotifyCashPaid(store);
        if (m_bNoticeAccepted && !PaidRowStored(store)) {
            WriteLog(kTag, "1004订单状态通知成功,本地订单状态保存失败");
            if (Window* w = GetDlgItem(kStatus)) w->SetWindowText("交易失败!");
            if (Window* w = GetDlgItem(kMessage)) w->SetWindowText(kPaidRowNotStoredText);
            // Pay comes back although the notice went through. The next press finds
            // m_bNoticeAccepted set and goes straight to storing the row.
            m_btnPay.EnableWindow(true);
            RegisterPayKey();
            m_nBusy = 0;
            TellForm(WM_PAYFORM_REFRESH);
        } else if (m_bNoticeAccepted) {
            if (m_nEntryCode != 3) {
                // The division is a whole-number one and comes first: a height of 320 gives 10,
                // and 10 * 16 = 160.
                CreateOrderLabels(2, GetClientRect().Height() / 31 * 16);
                WriteLog(kTag, "1004订单状态通知成功,动态创建订单号");
            }
            store.Close();
            if (Window* w = GetDlgItem(kStatus)) w->SetWindowText("交易成功!");
            if (Window* w = GetDlgItem(kMessage)) w->SetWindowText("");
            m_btnPay.ShowWindow(SW_HIDE);
            m_btnPay.EnableWindow(false);
            // Print reads the edit again for each receipt, so the amount must not change after the
            // payment.
            m_editReceived.EnableWindow(false);
            // OnCancel looks at m_nPaid to decide whether the form also gets IDOK.
            m_nPaid = 1;
            ReportPaid(1);
            m_btnPrint.EnableWindow(true);
            m_btnPrint.ShowWindow(SW_SHOW);
            m_btnPrint.SetFocus();
            RegisterPageKey(kPrintKey, kReprintHotKeyId);
            // The first receipt prints without being asked for; the button and the key set up
            // above serve for more.
            Print();
        }
    } catch (...) {
        Box("通讯失败，请重试!", 0);
        WriteLog(nullptr, "现金交易异常");
    }
    // Reached after success, a failed notice and an exception alike, so exit works again in all
    // three. The early returns do not pass here: a refused amount never touched the button, and
    // the failed order step has enabled it itself.
    m_btnExit.EnableWindow(true);
    Invalidate();
}

// Posts the 1004 notice and sorts the reply into four cases: no answer, not readable, refused,
// accepted. Only the last one sets m_bNoticeAccepted; the others tell the cashier what went wrong
// and leave it false.
void CCashPayDlg::NotifyCashPaid(CClientDb& store) {
    const HostContext& c = Ctx();
    Json::Value report = BuildCashReport({c.m_strMerchNo, m_strOrderNo, c.m_strUserId, m_dAmountDue});
    report["AppHead"] = FillAppHead("1004");
    const std::string text = WriteJsonCompact(report);
    LogBugInfo("onf", "send", "");
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    const int rc = HttpPostJson(c.m_strUrl, text, reply, error, 30);
    Json::Value v;
    // The reply starts with a copy of the request, and the answer follows it. With a request of
    // 400 bytes, a reply of 460 carries 60 bytes of JSON from offset 400, while one of 400 or
    // fewer carries no answer.
    if (rc != 0 || reply.size() <= text.size()) {
        LogBugInfo("onf", "rev", "tout");
        Box("连接失败,请检查本地网络或者稍候再试!", 0);
        WriteLog(kTag, "1004订单状态通知,原因为:网络故障");
        RegisterPayKey();
    } else if (!ParseJsonText(reply.substr(text.size()), v) || !v.isObject()) {
        LogBugInfo("onf", "rev", "json");
        Box("解包错误!", 0);
        WriteLog(kTag, "1004订单状态通知,原因为:前置返回报文有误");
        RegisterPayKey();
    } else if (JsonMemberText(v, "RetCode").compare(0, 2, "00") != 0) {
        LogBugInfo("onf", "rev", "fail");
        // The text comes from outside, so it is cut to 2048 bytes before it goes to the label, the
        // log and the store.
        const std::string message = JsonMemberText(v, "RetMessage").substr(0, 2048);
        if (Window* w = GetDlgItem(kStatus)) w->SetWindowText("交易失败!");
        if (Window* w = GetDlgItem(kMessage)) w->SetWindowText(message);
        WriteLog(kTag, ("1004订单状态通知失败,原因为:" + message).c_str());
        store.SetOrderFailedWithMessage(message, m_strOrderNo);
        m_btnPay.EnableWindow(true);
        RegisterPayKey();
        m_nBusy = 0;
        TellForm(WM_PAYFORM_REFRESH);
    } else {
        LogBugInfo("onf", "rev", "suc");
        m_bNoticeAccepted = true;
    }
}

// Success is shown only once the row says paid. The front end has the notice
// already, so a retry stores the row (made again only when the store says it
// has none, never a second one) and its mark without a second notice.
bool CCashPayDlg::PaidRowStored(CClientDb& store) {
    // 1 the order's row is there, 0 it is not, -1 the store did not say.
    const auto row = [&] {
        std::string type;
        if (store.GetOrderType(m_strOrderNo, type) != 0) return -1;
        return type.empty() ? 0 : 1;
    };
    int had = row();
    // Only a clear 0 makes a row; -1 falls through to false. What StoreNewOrder returns is not
    // used: looking the row up again settles whether it is there. A saved order is never made
    // here.
    if (m_nEntryCode != 3 && had == 0) {
        (void)StoreNewOrder(Params().storePath, m_strOrderRow, m_strOrderNo, m_nEntryCode == 4 ? "B" : "N");
        had = row();
    }
    // The order matters: the paid mark is tried only on a row known to exist.
    return had == 1 && store.SetOrderPaidByCash(m_strOrderNo) == 0;
}

// Sends the order message and sorts the answer. On false the reason has been shown and logged and
// m_nOrderMade is still 0, so the next attempt orders again. Entry code 4 differs from the others
// in its log name, in the "1007_00" success code it passes and in the type "B" of the stored row.
bool CCashPayDlg::OrderStep(CClientDb& store) {
    const std::string name = m_nEntryCode == 4 ? "1007生成订单" : "1001生成订单";
    if (Window* w = GetDlgItem(kStatus)) w->SetWindowText("正在生成订单,请稍候.....");
    const OrderAnswer a =
        ExchangeOrder(Ctx().m_strUrl, m_strOrderMessage, m_nEntryCode == 4 ? "1007_00" : "00", "cto");
    switch (a.outcome) {
        case OrderAnswer::Outcome::NoAnswer:
        case OrderAnswer::Outcome::Echoed:
            Box("连接失败,请检查本地网络或者稍候再试!", 0);
            if (Window* w = GetDlgItem(kStatus)) w->SetWindowText("");
            WriteLog(kTag, (name + "失败,原因为:网络故障").c_str());
            RegisterPayKey();
            return false;
        case OrderAnswer::Outcome::NotJson:
            Box("解包错误!", 0);
            if (Window* w = GetDlgItem(kStatus)) w->SetWindowText("");
            WriteLog(kTag, (name + "失败,原因为:前置返回报文有误").c_str());
            RegisterPayKey();
            return false;
        case OrderAnswer::Outcome::Refused:
            if (Window* w = GetDlgItem(kStatus)) w->SetWindowText("交易失败!");
            if (Window* w = GetDlgItem(kMessage)) w->SetWindowText(a.retMessage);
            WriteLog(kTag, (name + "失败,原因为:" + a.retMessage).c_str());
            store.Close();
            return false;
        case OrderAnswer::Outcome::Ok: break;
    }
    // The number must be set first, because the row is stored under it and the notice quotes it. A
    // row that fails to store does not stop the payment: PaidRowStored looks for it later and
    // makes it if it is missing.
    m_strOrderNo = a.orderNo;
    WriteLog(kTag, (name + "成功,订单号为:" + m_strOrderNo).c_str());
    (void)StoreNewOrder(Params().storePath, m_strOrderRow, m_strOrderNo, m_nEntryCode == 4 ? "B" : "N");
    m_nOrderMade = 1;
    StartDllWorker(m_strOrderNo, true);
    return true;
}

// Takes the received amount and the change as the controls show them, so the receipt matches the
// screen. A missing change label gives empty text.
void CCashPayDlg::Print() {
    PrintShoppingTicket(m_strSubtotal, true, m_editReceived.GetWindowText(),
                        GetDlgItem(kChange) ? GetDlgItem(kChange)->GetWindowText() : std::string(), kMessage);
}

void CCashPayDlg::OnCancel() {
    // The front end may hold a payment the store does not mark paid: leaving
    // stores the row once more (never a second notice), and asks before
    // leaving it unpaid.
    if (m_bNoticeAccepted && !Params().result.paid) {
        Settle();
        if (!Params().result.paid) {
            // Anything but OK keeps the page open, with the payment still to be stored.
            if (MessageBox(0, kLeaveUnstoredText, kHintCaption, MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
            WriteLog(kTag, ("退出时本地订单状态仍未保存为已支付,订单号为:" + m_strOrderNo).c_str());
        }
    }
    DestroyOrderLabels();
    // Cleared before the refresh message goes out, so that the form redraws its tabs for a page
    // that is no longer busy.
    m_nBusy = 0;
    TellForm(WM_PAYFORM_REFRESH);
    TellForm(WM_PAYFORM_CLOSE);
    // WM_PAYFORM_CLOSE ends the form with IDCANCEL; after a payment it is sent IDOK as well.
    // Clearing m_nPaid keeps a second cancel from sending it again.
    if (m_nPaid == 1) {
        if (Window* f = Form()) f->SendMessage(WM_COMMAND, WParam(IDOK), 0);
        m_nPaid = 0;
    }
}

// The hotkeys are registered to this window handle, so they are released while it still exists.
void CCashPayDlg::OnDestroy() {
    (void)UnregisterHotKey(GetSafeHwnd(), kPayHotKeyId);
    (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
}
