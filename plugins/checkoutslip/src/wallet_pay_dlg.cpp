#include "checkoutslip/wallet_pay_dlg.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/page_utils.h"
#include "checkoutslip/receipt.h"
#include "clientdb/client_db.h"
#include "commonui/ui_messages.h"
#include "platform/event.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"

using namespace platform::ui;

namespace {
constexpr int kPay = IDOK, kExit = IDCANCEL, kReprint = 1093, kTicket = 2013, kService = 5030, kAmount = 1083,
              kProgress = 1103, kMessageWnd = 35242, kCardWnd = 1080, kResult = 1079, kHelpSpot = 2012,
              kHelpPicture = 35341;
constexpr int kPayKeyId = 1, kPrintKeyId = 2;
constexpr const char* kTag = "晴帆台交易";
// Saved orders of these types may be paid here.
constexpr const char* kWalletOrderTypes = "PONHMZEDKFBASWRX";
const hotkeys::ProfileKey kPayKey{"Qsypayvk", "Qsypaysk", 13, 0};
const hotkeys::ProfileKey kPrintKey{"Qsyprintvk", "Qsyprintsk", 13, 0};

const HostContext& Ctx() {
    static HostContext none;
    return Params().hostContext ? *Params().hostContext : none;
}
}  // namespace

CQShouYinPayDlg::CQShouYinPayDlg(Window* tabStrip) : CCardPage(tabStrip, "晴帆台支付") {}

CQShouYinPayDlg::~CQShouYinPayDlg() {
    if (m_worker.joinable()) m_worker.Join();
    DestroyWindow();
}

bool CQShouYinPayDlg::OnInitDialog() {
    SetWindowText("晴帆台支付");
    (void)UnregisterHotKey(GetSafeHwnd(), kPrintKeyId);
    struct Text {
        int id;
        const char* text;
        Rect du;
        bool visible;
    } texts[] = {{-1, "支付方式 :", Du(35, 6, 39, 12), true},   {-1, "晴帆台支付", Du(79, 6, 60, 12), true},
                 {-1, "应收:", Du(53, 23, 21, 12), true},         {kAmount, "", Du(78, 23, 139, 12), true},
                 {-1, "卡号:", Du(53, 39, 21, 12), true},         {kCardWnd, "", Du(81, 39, 136, 12), true},
                 {-1, "提示信息:", Du(35, 53, 39, 12), true},     {kProgress, "", Du(35, 74, 186, 12), true},
                 {kMessageWnd, "", Du(35, 85, 186, 20), true},    {kResult, "", Du(35, 106, 186, 12), true},
                 {1327, "温馨提示:", Du(43, 142, 37, 11), true},
                 {1328, "支持国内各大商业银行的借记卡和信用卡付款", Du(74, 142, 171, 11), true}};
    for (const auto& t : texts) AddStatic(t.id, t.text, t.du, t.visible);
    AddPicture(kHelpSpot, 2101, Du(191, 5, 57, 27));
    AddPicture(kHelpPicture, 2111, Du(34, 36, 195, 117), false);
    m_hCard = GetDlgItem(kCardWnd)->GetSafeHwnd();
    m_hMessage = GetDlgItem(kMessageWnd)->GetSafeHwnd();
    CreatePayButtons(m_btnPay, m_btnReprint, m_btnExit, m_btnTicket);
    m_service.Create(this, kService, "设置");
    return true;
}

std::optional<Brush> CQShouYinPayDlg::OnCtlColor(Dc& dc, Window* child, unsigned) {
    if (!child) return std::nullopt;
    return PageColor(dc, child->GetDlgCtrlID(), {kResult, kMessageWnd}, {kProgress, 1327}, {kAmount});
}

void CQShouYinPayDlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) {
        for (int id : {kPayKeyId, kPrintKeyId}) (void)UnregisterHotKey(GetSafeHwnd(), id);
        return;
    }
    if (Window* w = GetDlgItem(kAmount)) w->SetWindowText("￥" + m_strSubtotal);
    if (m_nBusy == 0) {
        for (int id : {kProgress, kMessageWnd, kResult})
            if (Window* w = GetDlgItem(id)) w->SetWindowText("");
        Invalidate();
    }
    if (m_nEntryCode == 3 && !SavedOrderAllowed(Params().storePath, m_strOrderNo, kWalletOrderTypes)) {
        if (Window* w = GetDlgItem(kResult)) w->SetWindowText("不能使用该支付方式");
        m_btnPay.EnableWindow(false);
    }
    if (m_btnPay.IsWindowEnabled()) {
        if (GetFocus() != 0) RegisterPageKey(kPayKey, kPayKeyId);
        else (void)UnregisterHotKey(GetSafeHwnd(), kPayKeyId);
    } else if (m_btnReprint.IsWindowEnabled()) {
        RegisterPageKey(kPrintKey, kPrintKeyId);
    }
}

LResult CQShouYinPayDlg::WindowProc(const Message& msg) {
    if (IgnoredWhileEnding(msg.id)) return 0;
    if (msg.id == WM_HOTKEY) {
        if (msg.wParam == WParam(kPayKeyId) && m_nBusy == 0 && m_btnPay.IsWindowEnabled()) OnPayNow();
        else if (msg.wParam == WParam(kPrintKeyId) && m_btnReprint.IsWindowEnabled()) OnReprint();
        return 0;
    }
    if (msg.id == WM_PAGE_CANCEL) {
        if (m_worker.joinable()) m_worker.Join();
        OnCancel();
        return 0;
    }
    if (msg.id == WM_KEYDOWN && msg.wParam == 0x1B && m_nIdle == 0) return 0;  // no Esc while a worker runs
    return CCardPage::WindowProc(msg);
}

bool CQShouYinPayDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (int(id)) {
        case kPay: OnPayNow(); return true;
        case kExit:
            if (m_nIdle != 0) OnCancel();
            return true;
        case kReprint: OnReprint(); return true;
        case kTicket:
            for (CUIButton* b : {&m_btnTicket, &m_btnReprint, &m_btnExit}) b->EnableWindow(false);
            PrintShoppingTicket(m_strSubtotal, false, "", "", kResult);
            for (CUIButton* b : {&m_btnTicket, &m_btnReprint, &m_btnExit}) b->EnableWindow(true);
            return true;
        case kService: m_service.Open(); return true;
        default: return CCardPage::OnCommand(id, code, control);
    }
}

void CQShouYinPayDlg::OnPayNow() {
    if (m_worker.joinable() || !m_btnPay.IsWindowEnabled()) return;
    if (Ctx().m_nTmsIdle == 0) {
        MessageBox(0, "pos机正在更新程序，请稍后再试!", kHintCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    DebugOutLine("qshouyin jiesuan");
    {
        CClientDb store;
        if (store.Open(Params().storePath)) store.SetPayCount("QSHOUYINPay");
    }
    if (RefusedAmount(std::atof(m_strSubtotal.c_str()), kPayKey, kPayKeyId)) return;
    StartPayWorker(m_btnPay, m_btnExit, {kProgress, kMessageWnd, kResult, kCardWnd}, kPayKeyId,
                   [this] { PayThread(); });
}

void CQShouYinPayDlg::PayThread() {
    WriteLog(kTag, "付款线程启动");
    m_nResultState = 0;
    // The T+0 notice: the query may take the core's whole time-out, so it runs here.
    if (T0NoticeDeclined(m_strSubtotal)) return;
    try {
        if (m_nOrderStep != 0 || CreateOrder()) PayOnTerminal();
        else m_nResultState = 2;
    } catch (...) {
        // The terminal event is given back by its holder on the way out.
        MessageBox(0, "通讯故障,请重试", kHintCaption, MB_OK);
        WriteLog(kTag, "晴帆台交易异常");
        m_nResultState = 2;
    }
    WriteLog(kTag, "付款线程退出");
    m_nIdle = 1;
    PostEnable(kExit, true);
    PostDone(m_nResultState);
}

bool CQShouYinPayDlg::CreateOrder() {
    if (!RunOrderStep(kTag, kProgress, kMessageWnd, "解包错误!", m_strPrintData)) return false;
    m_nOrderStep = 1;
    std::string reason;
    if (!RecordWalletPay(reason)) {
        PostText(kProgress, "交易失败!");
        PostText(kMessageWnd, reason);
        WriteLog(kTag, ("1008交易失败,原因为" + reason).c_str());
        return false;
    }
    m_nOrderStep = 2;
    return true;
}

bool CQShouYinPayDlg::RecordWalletPay(std::string& reason) {
    const HostContext& c = Ctx();
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("1008");
    Json::Value& td = m["TransData"];
    td["Type"] = "N";
    td["Payway"] = "L";
    td["PayChannel"] = "L";
    td["Trans_Type"] = "N";
    td["TypeMemo"] = "晴帆台";
    td["TransAmount"] = m_strSubtotal;
    td["MerchNo"] = c.m_strMerchNo;
    td["OrderNo"] = m_strOrderNo;
    td["UserName"] = c.m_strUserId;
    const std::string text = WriteJsonCompact(m);
    LogBugInfo("qsy", "send", "");
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    // An answer that came back empty is an answer: it fails as one that is not JSON.
    if (HttpPostJson(c.m_strUrl, text, reply, error, 30) != 0 || reply.size() < text.size()) {
        LogBugInfo("qsy", "rev", "tout");
        MessageBox(0, "连接失败,请检查本地网络或者稍候再试!", kHintCaption, MB_OK);
        reason = ":网络故障";
        return false;
    }
    Json::Value v;
    if (!ParseJsonText(reply.substr(text.size()), v) || !v.isObject()) {
        LogBugInfo("qsy", "rev", "json");
        MessageBox(0, "解包错误!", kHintCaption, MB_OK);
        reason = ":前置返回报文有误,解包失败";
        return false;
    }
    if (JsonMemberText(v, "RetCode") != "1008_00") {
        LogBugInfo("qsy", "rev", "fail");
        reason = JsonMemberText(v, "RetMessage").substr(0, 1024);
        return false;
    }
    LogBugInfo("qsy", "rev", "suc");
    WriteLog(kTag, "1008交易成功");
    return true;
}

void CQShouYinPayDlg::PayOnTerminal() {
    HostParameters& hp = Params();
    const HostContext& c = Ctx();
    WriteLog(kTag, "等待hEevent有信号");
    PostText(kProgress, "正在查找机具,请稍候.....");
    TerminalHold hold(hp.terminalEvent, EndingFlag());
    if (!hold.ok()) {
        PostText(kProgress, "");
        m_nResultState = 2;
        return;
    }
    WriteLog(kTag, "hEevent有信号");
    using PfnQsySale = PfnBriskoSale;  // the same arguments as the bank-card sale
    auto sale = TxnFn<PfnQsySale>("tans_QSY", kTag, "获取函数tans_QSY失败");
    (void)TxnExport("GetPayError", kTag, "获取函数GetPayError失败");
    auto change = TxnFn<PfnChangeHwn>("do_EChangeHWN", kTag, "付款交易获取函数do_EChangeHWN失败");
    KeepAlivePause pause(kTag, "付款交易获取函数");
    for (int id : {kProgress, kMessageWnd, kResult, kCardWnd}) PostText(id, "");
    if (change) change(m_hCard, m_hMessage, 0);
    CClientDb store;
    store.Open(hp.storePath);
    std::string serial;
    store.NextSerialNo(serial);
    if (serial.size() > 6) serial.resize(6);
    WriteLog(kTag, "进入刷卡流程");
    const int large = LargeAmountFlag(std::atof(m_strSubtotal.c_str()), kTag);
    char bank[4] = {};
    int bankLength = 0;
    char card[33] = {};
    const int rc = sale ? sale(c.m_strUserId.c_str(), serial.c_str(), "00000000", c.m_strUrl.c_str(),
                               m_strPrintData.c_str(), bank, &bankLength, card, large)
                        : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pause.Resume();
    std::string cardNo(card, strnlen(card, 32));
    if (cardNo.empty()) cardNo = "(null)";
    if (rc == 1 || rc == 2) {
        m_nSaleResult = rc;
        WriteLog(kTag, "刷卡付款成功");
        store.SetOrderPaid(cardNo, m_strOrderNo, "2", "1", std::to_string(rc), "0");
        if (cardNo != "(null)") PostText(kCardWnd, clientdb::MaskCardNo(cardNo));
        PostText(kProgress, "请妥善保管好签购单，谢谢!");
        m_nPaid = 1;
        ReportPaid(5);
        m_nResultState = 1;
    } else {
        PostText(kProgress, "交易失败");
        PayError e = ReadPayError();
        for (std::string* s : {&e.code, &e.second, &e.text})
            if (s->empty()) *s = "(null)";
        const std::string line = FormatTaggedLine(e.code == "(null)" ? "" : e.code, e.text);
        store.SetOrderFailed(line, e.code, e.second, cardNo, m_strOrderNo, "3");
        PostText(kResult, line);
        ShowTimeoutBox(e.code);
        m_bLogPayFailure = true;
        m_nResultState = 2;
    }
    store.Close();
    WriteLog(kTag, "使hEevent有信号");
}

void CQShouYinPayDlg::OnResultState(int state) {
    m_nLastState = state;
    switch (state) {
        case 1:
            m_bPaidShown = true;
            if (m_nEntryCode == 1 || m_nEntryCode == 2 || m_nEntryCode == 4)
                CreateOrderLabels(2, GetClientRect().Height() * 18 / 31);
            (void)UnregisterHotKey(GetSafeHwnd(), kPayKeyId);
            m_btnPay.EnableWindow(false);
            if (m_nSaleResult == 2) {
                m_btnPay.ShowWindow(SW_HIDE);
                for (CUIButton* b : {&m_btnReprint, &m_btnTicket}) {
                    b->EnableWindow(true);
                    b->ShowWindow(SW_SHOW);
                }
                RegisterPageKey(kPrintKey, kPrintKeyId);
            }
            Invalidate();
            break;
        case 2:
            if (m_bLogPayFailure) {
                // The payment core's texts reached 35242 before this message.
                m_bLogPayFailure = false;
                Window* why = GetDlgItem(kMessageWnd);
                WriteLog(kTag, ("付款失败,原因为" + (why ? why->GetWindowText() : std::string())).c_str());
            }
            m_btnPay.EnableWindow(true);
            RegisterPageKey(kPayKey, kPayKeyId);
            m_nBusy = 0;
            TellForm(WM_PAYFORM_REFRESH);
            if (Window* w = GetDlgItem(kProgress)) w->SetWindowText("");
            Invalidate();
            break;
        case 3:
            for (CUIButton* b : {&m_btnReprint, &m_btnTicket, &m_btnExit}) b->EnableWindow(true);
            RegisterPageKey(kPrintKey, kPrintKeyId);
            break;
        default: break;
    }
}

void CQShouYinPayDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    if (!m_bPaidShown || m_nSaleResult != 2) return;
    m_service.PaintLottery(dc);
    m_service.Show();
}

void CQShouYinPayDlg::OnReprint() {
    if (m_worker.joinable()) return;
    WriteLog(kTag, "付款重打印");
    (void)UnregisterHotKey(GetSafeHwnd(), kPrintKeyId);
    for (CUIButton* b : {&m_btnReprint, &m_btnExit, &m_btnTicket}) b->EnableWindow(false);
    m_nIdle = 0;
    // On the worker, under the terminal event as the sale.
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) {
        try {
            WriteLog(kTag, "重打印等待hEevent有信号");
            WriteLog(kTag, "易重打印开始");
            const int rc = ReprintOnTerminal(kTag, "重打印获取函数", m_hCard, m_hMessage, {kProgress, kMessageWnd, kResult});
            ReportReprint(rc, kTag, kProgress, kResult);
        } catch (...) {
            MessageBox(0, "通讯失败，请重试!", kHintCaption, MB_OK);
            WriteLog(kTag, "重打印异常");
        }
        m_nIdle = 1;
        PostDone(3);
    });
}

void CQShouYinPayDlg::OnMouseMove(unsigned flags, Point pt) {
    Window* spot = GetDlgItem(kHelpSpot);
    Window* picture = GetDlgItem(kHelpPicture);
    if (spot && picture) {
        Rect r = spot->GetWindowRect();
        ScreenToClient(r);
        picture->ShowWindow(r.Contains(pt) ? SW_SHOW : SW_HIDE);
    }
    CCardPage::OnMouseMove(flags, pt);
}

void CQShouYinPayDlg::OnCancel() {
    m_nIdle = 1;
    TellForm(WM_PAYFORM_REFRESH);
    TellForm(WM_PAYFORM_CLOSE);
}

void CQShouYinPayDlg::OnDestroy() {
    FinishWorker();
    DestroyOrderLabels();
    for (int id : {kPayKeyId, kPrintKeyId}) (void)UnregisterHotKey(GetSafeHwnd(), id);
    m_service.Remove();
}
