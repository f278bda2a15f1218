/*
 * Runs the bank-card payment page: it gets or creates an order, sells on the card terminal through
 * the payment library, records the outcome in the store, and then offers reprint, ticket and loan
 * link. The UI thread starts one worker at a time; the worker reports by posted texts and a result
 * state that OnResultState settles: 1 paid, 2 failed, 3 reprint ended. m_nIdle is 0 while a worker
 * blocks leaving, m_nPaid decides whether leaving confirms the form, and m_nPassThrough, read
 * before a worker starts, picks between the POSP and the traditional library calls.
 */
#include "checkoutslip/bank_card_pay_dlg.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/hint_box.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "checkoutslip/bank_web_sign_dlg.h"
#include "checkoutslip/card_page_steps.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/page_utils.h"
#include "checkoutslip/receipt.h"
#include "clientdb/client_db.h"
#include "commonui/html_template.h"
#include "commonui/ui_messages.h"
#include "platform/event.h"
#include "platform/private_file.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "xml/xml_config.h"

using namespace platform::ui;

namespace {

// kPay and kExit are the standard IDOK and IDCANCEL ids, so a dialog command with either one
// reaches OnCommand as pay or exit.
constexpr int kPay = IDOK, kExit = IDCANCEL, kReprint = 1093, kTicket = 2013, kCardWnd = 1080, kProgress = 1103,
              kMessageWnd = 35242, kResult = 1079, kSubtotal = 1084, kFee = 1085, kTotal = 1083, kService = 5030,
              kLoanAmount = 5031, kLoanLink = 5032, kHelpSpot = 2012, kHelpPicture = 35341;
constexpr const char* kTag = "银行卡交易";
// The two keys carry the same 13 and 0, so the page swaps them instead of holding both: the pay
// key goes before the reprint key is registered in state 1.
const hotkeys::ProfileKey kPayKey{"BankAccountvk", "BankAccountsk", 13, 0};
const hotkeys::ProfileKey kReprintKey{"Reprintvk", "Reprintsk", 13, 0};

// Falls back to one shared empty context when the host gave none, so callers read empty fields
// instead of testing for null.
HostContext& Ctx() {
    static HostContext none;
    return Params().hostContext ? *Params().hostContext : none;
}

// The financing service's login: config.xml Info/FinancingHost.
std::string FinancingHost() {
    // A missing entry and an empty one both lead to the built-in host name; a configured name has
    // to fit the 128-byte buffer.
    char buffer[128] = {};
    CXmlConfig config;
    const std::string path = Ctx().m_strAppDir + xml::kConfigXml;
    if (!config.GetValue(path.c_str(), xml::kInfoSection, "FinancingHost", buffer) || !buffer[0])
        return "jr.example.com";
    return buffer;
}

void Hint(const std::string& text) {
    MessageBox(0, text, kHintCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

// Replaces the opener held statically by CServiceCentreLink, so the change reaches every user of
// that link class and outlives this dialog.
void CBankCardPayDlg::SetOpenerForTests(std::function<bool(const std::string&)> opener) {
    CServiceCentreLink::Opener() = std::move(opener);
}

CBankCardPayDlg::CBankCardPayDlg(Window* tabStrip) : CCardPage(tabStrip, "网络pos支付") {}

// The worker runs on this object's members and posts to its window, so it has to be joined before
// the window goes.
CBankCardPayDlg::~CBankCardPayDlg() {
    if (m_worker.joinable()) m_worker.Join();
    DestroyWindow();
}

// Names the way the cashier came in, for the sale's log lines. Codes 1 and 2 share a tag; an
// unlisted code gets the page's general tag.
std::string CBankCardPayDlg::EntryTag() const {
    switch (m_nEntryCode) {
        case 1:
        case 2: return "柜台收银银行卡交易";
        case 3: return "已有订单银行卡交易";
        case 4: return "摊易收银行卡交易";
        default: return kTag;
    }
}

// Builds the controls in code from dialog-unit rectangles. Entries with id -1 are plain captions
// that no later lookup needs; those with an id are filled, hidden or moved by other methods.
bool CBankCardPayDlg::OnInitDialog() {
    SetWindowText("网络pos支付");
    (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
    struct Text {
        int id;
        const char* text;
        Rect du;
        bool visible;
    } texts[] = {{-1, "支付方式:", Du(22, 6, 50, 12), true},    {-1, "银行卡支付", Du(79, 6, 52, 12), true},
                 {-1, "小计:", Du(47, 17, 25, 10), true},       {kSubtotal, "", Du(78, 16, 88, 12), true},
                 {2014, "手续费:", Du(39, 28, 33, 10), true},   {kFee, "", Du(78, 27, 97, 12), true},
                 {2015, "应收总计:", Du(36, 40, 36, 12), true}, {kTotal, "", Du(78, 39, 108, 12), true},
                 {2016, "提示信息:", Du(26, 52, 46, 8), true},  {kCardWnd, "", Du(78, 52, 134, 8), true},
                 {kProgress, "", Du(35, 65, 170, 8), true},      {kMessageWnd, "", Du(35, 77, 188, 14), true},
                 {kResult, "", Du(35, 92, 108, 9), true},        {1316, "温馨提示:", Du(43, 142, 37, 11), true},
                 {1324, "支持国内各大商业银行的借记卡和信用卡付款", Du(74, 142, 171, 11), true},
                 {kLoanAmount, "静态", Du(37, 168, 19, 10), false}};
    for (const auto& t : texts) AddStatic(t.id, t.text, t.du, t.visible);
    AddPicture(kHelpSpot, 2101, Du(191, 5, 57, 27));
    AddPicture(kHelpPicture, 2111, Du(34, 36, 195, 117), false);
    const std::string footer = "感谢您使用岚帆台！如有疑问请致电：" + ServiceTel();
    AddStatic(-1, footer.c_str(), Du(27, 178, 193, 8));
    // The raw handles are cached here because the worker later passes them to the payment library
    // through do_EChangeHWN.
    if (Window* w = GetDlgItem(kCardWnd)) m_hCard = w->GetSafeHwnd();
    if (Window* w = GetDlgItem(kMessageWnd)) m_hMessage = w->GetSafeHwnd();
    CreatePayButtons(m_btnPay, m_btnReprint, m_btnExit, m_btnTicket);
    // The service-centre link, or the bind link without a branded-card phone.
    m_service.Create(this, kService, "绑定");
    m_btnLoan.Create("", WS_CHILD | WS_TABSTOP, Du(65, 168, 21, 12), this, kLoanLink);
    m_btnLoan.SetColorStyle(Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), false);
    m_btnLoan.SetTextColor(Rgb(128, 100, 162));
    m_btnLoan.SetCaption("放款", 0);
    m_btnLoan.SetCursorId(IDC_HAND);
    m_btnLoan.ShowWindow(SW_HIDE);
    // With "1" the fee and total rows disappear and the hint row moves up 45 pixels to close the
    // gap, for example from top 160 to 115. The subtotal row stays.
    if (Ctx().m_strMerIsMerchFee == "1") {
        for (int id : {kFee, kTotal, 2014, 2015})
            if (Window* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
        for (int id : {2016, kCardWnd})
            if (Window* w = GetDlgItem(id)) {
                // GetWindowRect gives screen coordinates while MoveWindow expects the page's own,
                // so the rectangle is converted before it is shifted.
                Rect r = w->GetWindowRect();
                ScreenToClient(r);
                w->MoveWindow(r.left, r.top - 45, r.Width(), r.Height());
            }
    }
    return true;
}

// The three id lists are the colour groups PageColor tells apart; a new status line has to be
// added to one of them to share its look. Without a child window the default colours apply.
std::optional<Brush> CBankCardPayDlg::OnCtlColor(Dc& dc, Window* child, unsigned) {
    if (!child) return std::nullopt;
    return PageColor(dc, child->GetDlgCtrlID(), {kResult, kMessageWnd}, {kProgress, 1316}, {kTotal, kSubtotal, kFee});
}

void CBankCardPayDlg::OnShowWindow(bool show, unsigned status) {
    Default();
    // Hotkeys work system-wide, so a hidden page must give up both; otherwise a key press meant
    // for another page would still arrive here.
    if (!show) {
        UnregisterPageKey(kPayHotKeyId);
        (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
        return;
    }
    if (Window* w = GetDlgItem(kSubtotal)) w->SetWindowText("￥" + m_strSubtotal);
    if (Window* w = GetDlgItem(kFee)) w->SetWindowText("￥" + m_strFee);
    if (Window* w = GetDlgItem(kTotal)) w->SetWindowText("￥" + m_strTotal);
    // Old status texts are wiped only when no payment is in progress, so hiding and showing the
    // page during a sale keeps its progress lines.
    if (m_nBusy == 0) {
        if (Window* w = GetDlgItem(kProgress)) w->SetWindowText(" ");
        for (int id : {kMessageWnd, kResult})
            if (Window* w = GetDlgItem(id)) w->SetWindowText("");
        Invalidate();
    }
    // Entry 3 is a saved order, which may not be payable by card. The check disables the pay
    // button, and the hotkey handler tests that same button, so the key cannot get round the
    // refusal.
    if (m_nEntryCode == 3) CheckOrderRights();
    RegisterPayOrReprintKeys(kPayKey);
}

void CBankCardPayDlg::CheckOrderRights() {
    if (SavedOrderAllowed(Params().storePath, m_strOrderNo, kBankOrderTypes)) return;
    if (Window* w = GetDlgItem(kResult)) w->SetWindowText("不能使用该支付方式");
    m_btnPay.EnableWindow(false);
}

// Chooses the sale route from a terminal parameter: a value starting with "Z1" sets m_nPassThrough
// to 1, another non-empty value such as "A0" sets it to 0. If the store does not open or the value
// is empty, the earlier choice stands.
void CBankCardPayDlg::ReadRoad() {
    CClientDb store;
    if (!store.Open(Ctx().m_strAppDir + "brisko.sqlite")) return;
    std::string value;
    store.GetTerminalParam("ApFte_2_8", value);
    store.Close();
    if (value.size() > 9) value.resize(9);
    if (!value.empty()) m_nPassThrough = value.compare(0, 2, "Z1") == 0 ? 1 : 0;
}

LResult CBankCardPayDlg::WindowProc(const Message& msg) {
    if (IgnoredWhileEnding(msg.id)) return 0;
    if (msg.id == WM_HOTKEY) {
        // Both keys respect the state of their buttons, so a key message queued before a button
        // was disabled does nothing. The message counts as handled either way.
        if (msg.wParam == WParam(kPayHotKeyId) && m_nBusy != 1 && m_btnPay.IsWindowEnabled()) OnPay();
        else if (msg.wParam == WParam(kReprintHotKeyId) && m_btnReprint.IsWindowEnabled()) OnReprint();
        return 0;
    }
    if (msg.id == WM_PAGE_CANCEL) {
        // The cancel waits for the worker to end before leaving, so the UI thread blocks here for
        // as long as the sale or reprint still takes.
        if (m_worker.joinable()) m_worker.Join();
        OnCancel();
        return 0;
    }
    if (msg.id == WM_HOST_LINKUSED) {
        for (int id : {kProgress, kMessageWnd, kResult})
            if (Window* w = GetDlgItem(id)) w->SetWindowText("");
        return 0;
    }
    // Esc is swallowed while m_nIdle is 0, matching the exit command in OnCommand, so the page is
    // not left in the middle of a terminal exchange.
    if (msg.id == WM_KEYDOWN && msg.wParam == 0x1B && m_nIdle == 0) return 0;  // no Esc while a thread runs
    return CPayPage::WindowProc(msg);
}

bool CBankCardPayDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (int(id)) {
        case kPay: OnPay(); return true;
        case kExit:
            if (m_nIdle != 0) OnCancel();
            return true;
        case kReprint: OnReprint(); return true;
        case kTicket: OnPrintTicket(); return true;
        case kService: m_service.Open(); return true;
        case kLoanLink: OnLoanClicked(); return true;
        default: return CPayPage::OnCommand(id, code, control);
    }
}

// Passes the gates in order: no running worker, no terminal program update, a signed agreement, an
// accepted amount. Each refusal returns before the worker starts, so the page stays as it was and
// the cashier can press again.
void CBankCardPayDlg::OnPay() {
    if (m_worker.joinable()) return;
    HostContext& c = Ctx();
    if (c.m_nTmsIdle == 0) return Hint("pos机正在更新程序，请稍后再试!");
    if (c.m_strSpare47 != "1") {  // the agreement state
        CBankWebSignDlg sign(this);
        sign.DoModal();
        if (!sign.signedAgreement()) return;
    }
    DebugOutLine("bank jiesuan");
    {
        // The inner scope ends this store object before ReadRoad opens its own.
        CClientDb store;
        if (store.Open(Params().storePath)) store.SetPayCount("BankPay");
    }
    // Read on the UI thread before the worker exists, so m_nPassThrough does not change under a
    // running sale.
    ReadRoad();
    if (RefusedAmount(std::atof(m_strTotal.c_str()), kPayKey)) return;
    StartPayWorker(m_btnPay, m_btnExit, {kProgress, kMessageWnd, kResult, kCardWnd}, kPayHotKeyId,
                   [this] { PayThread(); });
}

// Worker body of a payment: order step, then card sale. Controls are changed through posted texts
// and enables, since they belong to the UI thread, and PostDone comes last so that the result
// state is settled after them.
void CBankCardPayDlg::PayThread() {
    WriteLog(kTag, "付款线程启动");
    m_nResultState = 0;
    // The T+0 notice: the query may take the core's whole time-out, so it runs
    // here and the page keeps painting meanwhile.
    if (T0NoticeDeclined(m_strTotal)) return;
    try {
        // When m_nOrderMade is already set, a retry after a failed sale skips this step and pays
        // the same order instead of creating a second one. An order failure that left the state at
        // 0 becomes 2, the state that gives the pay button back.
        if (m_nOrderMade == 0 && !MakeOrder()) {
            // The order step failed: the pay button comes back.
            if (m_nResultState == 0) m_nResultState = 2;
            // Raised before the exit button is enabled, because OnCommand drops an exit press
            // while m_nIdle is 0.
            m_nIdle = 1;
            PostEnable(kExit, true);
            PostDone(m_nResultState);
            return;
        }
        RunCardSale();
    } catch (...) {
        m_nIdle = 1;
        m_nResultState = 2;
        MessageBox(0, "通讯失败，请重试!", kHintCaption, MB_OK);
        WriteLog("银行卡交易异常");
        for (int id : {kProgress, kMessageWnd, kResult}) PostText(id, "");
    }
    WriteLog(kTag, "付款交易线程结束");
    PostEnable(kExit, true);
    PostDone(m_nResultState);
}

// Entry 4 gets its order from the online exchange whatever the route; the other entries create it
// locally when m_nPassThrough is set.
bool CBankCardPayDlg::MakeOrder() {
    if (m_nEntryCode == 4) return ExchangeOrder();
    return m_nPassThrough ? CreateOfflineOrder() : ExchangeOrder();
}

bool CBankCardPayDlg::ExchangeOrder() {
    WriteLog("银行卡付款", "订单生成或者查询报文开始");
    const bool made = RunOrderStep(kTag, kProgress, kMessageWnd, nullptr, m_strPrintData);
    WriteLog("银行卡付款", "订单生成或者查询报文结束");
    if (!made) {
        m_nResultState = 2;
        m_nIdle = 1;
    }
    return made;
}

bool CBankCardPayDlg::CreateOfflineOrder() {
    if (m_nEntryCode != 1 && m_nEntryCode != 2 && m_nEntryCode != 4) return true;  // a saved order has its number
    PostText(kProgress, "正在生成订单,请稍候.....");
    auto create = TxnFn<PfnOfflineCreateOrder>("OfflineCreateOrder");
    if (!create) {
        m_nResultState = 2;
        return false;
    }
    // The library writes the number into a zeroed 30-byte buffer; at most 29 characters are taken,
    // so the copy ends inside it even without a terminator.
    char buffer[30] = {};
    if (create(buffer) != 0) {
        MessageBox(0, "脱机订单生成失败", kHintCaption, MB_OK);
        m_nResultState = 2;
        return false;
    }
    m_strOrderNo.assign(buffer, strnlen(buffer, sizeof buffer - 1));
    WriteLog("银行卡付款交易脱机订单生成成功,订单号", m_strOrderNo.c_str());
    (void)StoreNewOrder(Params().storePath, m_strOrderRow, m_strOrderNo, m_nEntryCode == 4 ? "B" : "N");
    // Set only after the number is in m_strOrderNo and the row was handed to the store; the sale's
    // outcome is later recorded under that number.
    m_nOrderMade = 1;
    StartDllWorker(m_strOrderNo, true);
    return true;
}

// Performs the sale with the terminal held and writes its outcome to the store. Result 1 counts as
// paid and every other value as failed; both paths leave m_nIdle at 1 and m_nResultState at 1 or
// 2.
void CBankCardPayDlg::RunCardSale() {
    HostParameters& hp = Params();
    const HostContext& c = Ctx();
    // Held in a local so that the tag.c_str() pointers handed out below stay valid until the
    // function returns.
    const std::string tag = EntryTag();
    if ((m_nEntryCode == 1 || m_nEntryCode == 2 || m_nEntryCode == 4) &&
        hp.pospJson.find("OrderNo") == std::string::npos) {
        // A new order's number goes into both the fixed order block and the JSON, which POSP_Sale
        // receives together. The copy is cut at the field's size, and the search for "OrderNo"
        // keeps a retry from inserting the number twice.
        std::memcpy(hp.orderInfo.orderNo, m_strOrderNo.data(), std::min(m_strOrderNo.size(), sizeof hp.orderInfo.orderNo));
        hp.pospJson = InsertOrderNo(hp.pospJson, m_strOrderNo);
    }
    for (int id : {kProgress, kMessageWnd, kResult, kCardWnd}) PostText(id, "");
    WriteLog(tag.c_str(), "付款交易等待hEevent有信号");
    PostText(kProgress, "正在查找机具,请稍候.....");
    // Declared before the keep-alive pause and the store, so it is destroyed after them and the
    // terminal stays held until both are done.
    TerminalHold hold(hp.terminalEvent, EndingFlag());
    if (!hold.ok()) {
        // No terminal to be had: the sale ends failed and the pay button comes back.
        WriteLog(tag.c_str(), "付款交易等待hEevent失败");
        PostText(kProgress, "");
        m_nResultState = 2;
        m_nIdle = 1;
        return;
    }
    auto sale = TxnFn<PfnBriskoSale>("do_brisko_sale", tag.c_str(), "付款交易获取函数do_brisko_sale1失败");
    (void)TxnExport("GetPayError", tag.c_str(), "付款交易获取函数GetPayError1失败");
    auto change = TxnFn<PfnChangeHwn>("do_EChangeHWN", tag.c_str(), "付款交易获取函数do_EChangeHWN失败");
    auto posp = TxnFn<PfnPospSale>("POSP_Sale");
    // The keep-alive listener comes back on every way out, a paid sale included.
    KeepAlivePause pause(tag.c_str(), "付款交易获取函数");
    PostText(kProgress, "");
    char card[33] = {};
    std::string serial;
    CClientDb store;
    store.Open(hp.storePath);
    store.NextSerialNo(serial);
    if (serial.size() > 6) serial.resize(6);
    if (change) change(m_hCard, m_hMessage, 0);
    const int large = LargeAmountFlag(std::atof(m_strTotal.c_str()), tag.c_str());
    WriteLog(tag.c_str(), "付款交易刷卡流程开始");
    char result[257] = {};
    const char* block = reinterpret_cast<const char*>(&hp.orderInfo);
    // The price is a fixed-width field that may fill all its bytes without a terminator, so its
    // length is bounded by the field size.
    const std::string amount(hp.orderInfo.totalPrice, strnlen(hp.orderInfo.totalPrice, sizeof hp.orderInfo.totalPrice));
    // Stays 0 when the export for the chosen route is missing, which lands in the failure branch
    // below as if the sale had been refused.
    int rc = 0;
    if (m_nPassThrough) {
        WriteLog(tag.c_str(), "posp 付款");
        if (posp)
            rc = posp(c.m_strUserId.c_str(), c.m_strUrl.c_str(), "00000000", c.m_strMerchNo.c_str(), c.m_strTermNo.c_str(),
                      "B2&2", amount.c_str(), "156", block, hp.pospJson.c_str(), result, large);
        WriteLog("调用支付库POSP_Sale结束", "");
    } else {
        WriteLog(tag.c_str(), "传统付款");
        char bank[4] = {};
        int bankLength = 0;
        if (sale)
            rc = sale(c.m_strUserId.c_str(), serial.c_str(), "00000000", c.m_strUrl.c_str(), m_strPrintData.c_str(),
                      bank, &bankLength, card, large);
    }
    // Only the traditional call receives the card buffer. After POSP_Sale it is still empty, so
    // "(null)" is stored and the card line is left blank.
    std::string cardNo(card, strnlen(card, 32));
    if (cardNo.empty()) cardNo = "(null)";
    if (rc == 1) {
        WriteLog(tag.c_str(), "付款交易成功");
        // The POSP reply carries this number at offset 223, up to 10 bytes, so the read ends at
        // byte 232 of the 257-byte buffer. The traditional route has no such reply and stores
        // "(null)".
        const std::string voidNo = m_nPassThrough ? std::string(result + 223, strnlen(result + 223, 10)) : "(null)";
        store.SetOrderPaid(cardNo, m_strOrderNo, "2", "1", voidNo, "0");
        if (cardNo != "(null)") PostText(kCardWnd, clientdb::MaskCardNo(cardNo));
        PostText(kProgress, "请妥善保管好签购单，谢谢!");
        m_nPaid = 1;
        m_nResultState = 1;
        ReportPaid(0);
    } else {
        m_nPaid = 0;
        PostText(kProgress, "交易失败!");
        PayError e = ReadPayError();
        // Formatted before the empty parts are replaced, so the cashier does not see "(null)"
        // while the store and the log do.
        const std::string line = FormatTaggedLine(e.code, e.text);
        for (std::string* s : {&e.code, &e.second, &e.text})
            if (s->empty()) *s = "(null)";
        std::string flag = "1";
        // Result 9 also calls POSP_reverse with the same merchant, terminal, amount and order
        // block, and the order is recorded with flag "4" instead of "1".
        if (rc == 9) {
            if (auto reverse = TxnFn<PfnPospReverse>("POSP_reverse")) {
                char fresh[257] = {};
                (void)reverse(c.m_strUserId.c_str(), c.m_strUrl.c_str(), "00000000", c.m_strMerchNo.c_str(),
                              c.m_strTermNo.c_str(), "B2&2", amount.c_str(), "156", block, hp.pospJson.c_str(), fresh);
            }
            flag = "4";
        }
        store.SetOrderFailed(e.text, e.code, e.second, cardNo, m_strOrderNo, flag);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Resumed ahead of the result line and the time-out box, so the keep-alive does not stay
        // stopped while a box waits for the cashier.
        pause.Resume();
        PostText(kResult, line);
        ShowTimeoutBox(e.code);
        WriteLog(tag.c_str(), ("付款失败,原因为" + e.text).c_str());
        m_nResultState = 2;
    }
    pause.Resume();
    store.Close();
    m_nIdle = 1;
}

// UI-thread end of a worker's run; the state decides which buttons and hotkey are live next.
void CBankCardPayDlg::OnResultState(int state) {
    m_nLastState = state;
    switch (state) {
        case 1: {
            if (m_nEntryCode == 1 || m_nEntryCode == 2 || m_nEntryCode == 4) {
                const Rect client = GetClientRect();
                Rect progress{};
                if (Window* w = GetDlgItem(kProgress)) {
                    progress = w->GetWindowRect();
                    ScreenToClient(progress);
                }
                // New orders get labels showing their number, placed at 18/31 of the page height:
                // a client height of 310 gives y = 180. A saved order (entry 3) gets none.
                CreateOrderLabels(progress.left - 5, client.Height() * 18 / 31);
                WriteLog(kTag, "动态创建订单号static");
            }
            UnregisterPageKey(kPayHotKeyId);
            m_btnPay.EnableWindow(false);
            m_btnPay.ShowWindow(SW_HIDE);
            for (CUIButton* b : {&m_btnReprint, &m_btnTicket}) {
                b->EnableWindow(true);
                b->ShowWindow(SW_SHOW);
            }
            RegisterPageKey(kReprintKey, kReprintHotKeyId);
            m_service.Show();
            // The amount and its link share a line with the caption drawn in OnPaint at y 220: the
            // amount covers x 165 to 225, the link starts at 230.
            if (Ctx().m_strFinIsView == "1") {
                const long loan = LoanAmount(std::atof(m_strTotal.c_str()), std::atof(Ctx().m_strFinDayPercent.c_str()));
                if (Window* w = GetDlgItem(kLoanAmount)) {
                    w->SetWindowText(std::to_string(loan) + "元");
                    w->MoveWindow(165, 220, 60, 16);
                    w->ShowWindow(SW_SHOW);
                }
                m_btnLoan.MoveWindow(230, 220, 32, 16);
                m_btnLoan.ShowWindow(SW_SHOW);
            }
            Invalidate();
            break;
        }
        case 2:
            m_btnPay.EnableWindow(true);
            RegisterPageKey(kPayKey, kPayHotKeyId);
            // Cleared before the form is told to refresh, so the form finds the page no longer
            // busy. The progress line is emptied, while the reason in the result line stays
            // readable.
            m_nBusy = 0;
            TellForm(WM_PAYFORM_REFRESH);
            if (Window* w = GetDlgItem(kProgress)) w->SetWindowText("");
            Invalidate();
            break;
        case 3:
            // Only the reprint button and its key return here; the worker has already posted the
            // enabling of the exit and ticket buttons.
            m_btnReprint.EnableWindow(true);
            RegisterPageKey(kReprintKey, kReprintHotKeyId);
            break;
        default: break;
    }
}

void CBankCardPayDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    // An unpaid page is just the white background; the lottery line and the loan caption belong to
    // a paid sale.
    if (m_nPaid != 1) return;
    m_service.PaintLottery(dc);
    if (Ctx().m_strFinIsView == "1") {
        LogFont lf = DefaultLogFont();
        lf.SetFaceName("宋体");
        lf.lfHeight = 15;
        dc.SelectObject(Font(lf));
        dc.SetTextColor(Rgb(0, 0, 0));
        dc.TextOut(72, 220, "本笔新增授信");
    }
}

void CBankCardPayDlg::OnReprint() {
    if (m_worker.joinable()) return;
    // Everything that could start a second action or leave the page is shut off before the worker
    // starts; ReprintThread and state 3 bring it back.
    for (CUIButton* b : {&m_btnReprint, &m_btnExit, &m_btnTicket}) b->EnableWindow(false);
    m_nIdle = 0;
    (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
    ReadRoad();
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) { ReprintThread(); });
}

// Worker body of a reprint. Success, failure and a terminal that could not be had all reach the
// same ending, which restores the buttons and posts state 3, so the paid page stays usable.
void CBankCardPayDlg::ReprintThread() {
    HostParameters& hp = Params();
    const HostContext& c = Ctx();
    WriteLog(kTag, "重打印线程启动");
    try {
        std::string serial;
        {
            CClientDb store;
            if (store.Open(hp.storePath)) store.NextSerialNo(serial);
        }
        TerminalHold hold(hp.terminalEvent, EndingFlag());
        if (hold.ok()) {
            WriteLog(kTag, "重打印hEevent有信号并设置为无信号");
            auto reprint = TxnFn<PfnBriskoReprint>("do_brisko_reprint", kTag, "重打印获取函数do_brisko_reprint1失败");
            (void)TxnExport("GetPayError", kTag, "重打印获取函数GetPayError1失败");
            auto startAlive = TxnFn<PfnNoArgs>("StartLitAliv", kTag, "重打印获取函数StartLitAliv失败");
            auto stopAlive = TxnFn<PfnNoArgs>("StopLitAliv", kTag, "重打印获取函数StopLitAliv失败");
            auto change = TxnFn<PfnChangeHwn>("do_EChangeHWN", kTag, "付款交易获取函数do_EChangeHWN失败");
            auto posp = TxnFn<PfnPospReprint>("POSP_RePrint");
            if (!posp) {
                // Without the reprint export the buttons come back at once.
                WriteLog(kTag, "重打印获取函数POSP_RePrint失败");
            } else {
                const bool sibling = hp.siblingProduct;
                // The keep-alive is stopped and restarted around the reprint only when the sibling
                // product is present.
                if (sibling && stopAlive) stopAlive();
                WriteLog(kTag, sibling ? "停止晴帆台。。。。。。。。。。。。。。。。" : "不存在晴帆台.................");
                if (change) change(m_hCard, m_hMessage, 0);
                for (int id : {kProgress, kMessageWnd, kResult}) PostText(id, "");
                WriteLog(kTag, "重打印开始");
                int rc = 0;
                if (m_nPassThrough) {
                    char out[257] = {};
                    rc = posp(c.m_strUserId.c_str(), c.m_strUrl.c_str(), "00000000", c.m_strMerchNo.c_str(),
                              c.m_strTermNo.c_str(), "B2&2", "000000", reinterpret_cast<const char*>(&hp.orderInfo), out);
                } else if (reprint) {
                    char bank[4] = {};
                    int bankLength = 0;
                    rc = reprint(c.m_strUserId.c_str(), serial.c_str(), "00000000", c.m_strUrl.c_str(),
                                 m_strOrderNo.c_str(), c.m_strMerchNo.c_str(), bank, &bankLength);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (sibling && startAlive) startAlive();
                WriteLog(kTag, sibling ? "启动晴帆台。。。。。。。。。。。。。。。。" : "不存在晴帆台.................");
                ReportReprint(rc, kTag, kProgress, kResult);
            }
        }
    } catch (...) {
        MessageBox(0, "通讯失败，请重试!", kHintCaption, MB_OK);
        WriteLog("重打印异常");
        for (int id : {kProgress, kMessageWnd, kResult}) PostText(id, "");
    }
    WriteLog(kTag, "重打印获线程结束");
    m_nIdle = 1;
    PostEnable(kExit, true);
    PostEnable(kTicket, true);
    PostDone(3);
}

// Prints on the UI thread with the buttons disabled meanwhile. A card payment is not cash, so the
// received and change amounts are passed empty.
void CBankCardPayDlg::OnPrintTicket() {
    for (CUIButton* b : {&m_btnTicket, &m_btnReprint, &m_btnExit}) b->EnableWindow(false);
    PrintShoppingTicket(m_strTotal, false, "", "", kResult);
    for (CUIButton* b : {&m_btnTicket, &m_btnReprint, &m_btnExit}) b->EnableWindow(true);
}

// Asks the front end for a login ticket with request "0002" and opens the financing page with it.
// The exchange runs on the UI thread, so the page does not react until it ends.
void CBankCardPayDlg::OnLoanClicked() {
    const HostContext& c = Ctx();
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("0002");
    m["UserData"]["UserName"] = c.m_strUserId;
    m["UserData"]["MerchNo"] = c.m_strMerchNo;
    const std::string text = WriteJsonCompact(m);
    LogBugInfo("tzj", "send", "");
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    // The reply starts with an echo of the request, so one no longer than the request holds no
    // answer. With a request of 200 bytes and a reply of 260, the 60 bytes from position 200 are
    // parsed; an answer is cut at 1023 bytes.
    if (HttpPostJson(c.m_strUrl, text, reply, error, 30) != 0 || reply.size() <= text.size()) {
        LogBugInfo("tzj", "rev", "tout");
        return Hint("连接失败,请检查本地网络或者稍候再试");
    }
    Json::Value v;
    if (!ParseJsonText(reply.substr(text.size(), 1023), v) || !v.isObject()) {
        LogBugInfo("tzj", "rev", "json");
        return Hint("解包错误");
    }
    if (JsonMemberText(v, "RetCode") == "0002_00") {
        LogBugInfo("tzj", "rev", "suc");
        // The ticket is a value in the address: encoded, and only https is opened.
        (void)CServiceCentreLink::OpenTarget("https://" + FinancingHost() + "/merchLogin!jump?loginTicket=" +
                             PercentEncode(JsonMemberText(v, "Resons")),
                         false);
        return;
    }
    LogBugInfo("tzj", "rev", "fail");
    const std::string message = JsonMemberText(v, "RetMessage");
    Hint(message);
    WriteLog("用户数据校验包发送失败,返回信息:", message.c_str());
}

void CBankCardPayDlg::OnMouseMove(unsigned flags, Point pt) {
    Window* spot = GetDlgItem(kHelpSpot);
    Window* picture = GetDlgItem(kHelpPicture);
    if (spot && picture) {
        Rect r = spot->GetWindowRect();
        ScreenToClient(r);
        // The right and bottom edges are outside: a spot from x 100 to 200 reacts at 199 but not
        // at 200.
        const bool inside = pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
        picture->ShowWindow(inside ? SW_SHOW : SW_HIDE);
    }
    CPayPage::OnMouseMove(flags, pt);
}

void CBankCardPayDlg::OnCancel() {
    m_nIdle = 1;
    m_nBusy = 0;
    TellForm(WM_PAYFORM_REFRESH);
    TellForm(WM_PAYFORM_CLOSE);
    // Leaving after a paid sale confirms the form with IDOK. SendMessage returns once the form has
    // handled it, so m_nPaid is still 1 during that time; clearing it afterwards keeps a second
    // cancel from confirming again.
    if (m_nPaid == 1) {
        if (Window* f = Form()) f->SendMessage(WM_COMMAND, WParam(IDOK), 0);
        m_nPaid = 0;
    }
}

void CBankCardPayDlg::OnDestroy() {
    // The worker is finished first, because it still posts to the controls; the labels, hotkeys
    // and service link are released while the window handle exists.
    FinishWorker();
    DestroyOrderLabels();
    (void)UnregisterHotKey(GetSafeHwnd(), kPayHotKeyId);
    (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
    m_service.Remove();
}
