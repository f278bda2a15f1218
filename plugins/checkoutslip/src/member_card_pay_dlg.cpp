#include "checkoutslip/member_card_pay_dlg.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "checkoutslip/card_page_steps.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/page_utils.h"
#include "checkoutslip/receipt.h"
#include "clientdb/client_db.h"
#include "commonui/ui_messages.h"
#include "platform/event.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"

using namespace platform::ui;

namespace {
constexpr int kPay = IDOK, kExit = IDCANCEL, kReprint = 1093, kTicket = 2013, kAmount = 1090, kCardWnd = 1092,
              kProgress = 1103, kMessageWnd = 35242, kResult = 34802;
constexpr const char* kTag = "银翼速递交易";
const hotkeys::ProfileKey kPayKey{"MemberAccountvk", "MemberAccountsk", 13, 0};
const hotkeys::ProfileKey kReprintKey{"Reprintvk", "Reprintsk", 13, 0};

const HostContext& Ctx() {
    static HostContext none;
    return Params().hostContext ? *Params().hostContext : none;
}
}  // namespace

CMemberCardPayDlg::CMemberCardPayDlg(Window* tabStrip) : CCardPage(tabStrip, "银翼速递") {}

CMemberCardPayDlg::~CMemberCardPayDlg() {
    if (m_worker.joinable()) m_worker.Join();
    DestroyWindow();
}

bool CMemberCardPayDlg::OnInitDialog() {
    SetWindowText("银翼速递");
    (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
    struct Text {
        int id;
        const char* text;
        Rect du;
    } texts[] = {{-1, "支付方式 :", Du(35, 6, 39, 12)},    {-1, "银翼速递", Du(79, 6, 55, 12)},
                 {-1, "应收:", Du(53, 23, 21, 12)},         {kAmount, "", Du(78, 23, 139, 12)},
                 {-1, "卡号:", Du(53, 39, 21, 12)},         {kCardWnd, "", Du(81, 39, 136, 12)},
                 {-1, "提示信息:", Du(35, 53, 39, 12)},     {kProgress, "", Du(35, 74, 186, 12)},
                 {kMessageWnd, "", Du(35, 85, 186, 20)},    {kResult, "", Du(35, 101, 107, 12)}};
    for (const auto& t : texts) AddStatic(t.id, t.text, t.du);
    const std::string footer = "感谢您使用岚帆台！如有疑问请致电：" + ServiceTel();
    AddStatic(-1, footer.c_str(), Du(27, 178, 193, 8));
    m_hCard = GetDlgItem(kCardWnd)->GetSafeHwnd();
    m_hMessage = GetDlgItem(kMessageWnd)->GetSafeHwnd();
    CreatePayButtons(m_btnPay, m_btnReprint, m_btnExit, m_btnTicket);
    return true;
}

std::optional<Brush> CMemberCardPayDlg::OnCtlColor(Dc& dc, Window* child, unsigned) {
    if (!child) return std::nullopt;
    return PageColor(dc, child->GetDlgCtrlID(), {kResult, kMessageWnd}, {kProgress}, {kAmount});
}

void CMemberCardPayDlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show) {
        UnregisterPageKey(kPayHotKeyId);
        (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
        return;
    }
    DebugOutLine("vip show");
    if (Window* w = GetDlgItem(kAmount)) w->SetWindowText("￥" + m_strSubtotal);
    if (m_nBusy == 0) {
        for (int id : {kProgress, kMessageWnd, kResult})
            if (Window* w = GetDlgItem(id)) w->SetWindowText("");
        Invalidate();
    }
    if (m_nEntryCode == 3 && !SavedOrderAllowed(Params().storePath, m_strOrderNo, kMemberOrderTypes)) {
        if (Window* w = GetDlgItem(kResult)) w->SetWindowText("不能使用该支付方式");
        m_btnPay.EnableWindow(false);
    }
    RegisterPayOrReprintKeys(kPayKey);
}

LResult CMemberCardPayDlg::WindowProc(const Message& msg) {
    if (IgnoredWhileEnding(msg.id)) return 0;
    if (msg.id == WM_HOTKEY) {
        if (msg.wParam == WParam(kPayHotKeyId) && m_nBusy != 1 && m_btnPay.IsWindowEnabled()) OnPay();
        else if (msg.wParam == WParam(kReprintHotKeyId) && m_btnReprint.IsWindowEnabled()) OnReprint();
        return 0;
    }
    if (msg.id == WM_HOST_LINKUSED) {
        for (int id : {kProgress, kMessageWnd, kResult})
            if (Window* w = GetDlgItem(id)) w->SetWindowText("");
        return 0;
    }
    return CPayPage::WindowProc(msg);
}

bool CMemberCardPayDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (int(id)) {
        case kPay: OnPay(); return true;
        case kExit:
            if (m_nIdle != 0) OnCancel();
            return true;
        case kReprint: OnReprint(); return true;
        case kTicket:
            for (CUIButton* b : {&m_btnTicket, &m_btnReprint, &m_btnExit}) b->EnableWindow(false);
            PrintShoppingTicket(m_strSubtotal, false, "", "", kResult);
            for (CUIButton* b : {&m_btnTicket, &m_btnReprint, &m_btnExit}) b->EnableWindow(true);
            return true;
        default: return CPayPage::OnCommand(id, code, control);
    }
}

void CMemberCardPayDlg::OnPay() {
    if (m_worker.joinable()) return;
    if (Ctx().m_nTmsIdle == 0) {
        MessageBox(0, "pos机正在更新程序，请稍后再试!", kHintCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    DebugOutLine("member jiesuan");
    {
        CClientDb store;
        if (store.Open(Params().storePath)) store.SetPayCount("VIPPay");
    }
    if (RefusedAmount(std::atof(m_strSubtotal.c_str()), kPayKey)) return;
    StartPayWorker(m_btnPay, m_btnExit, {kProgress, kMessageWnd, kResult, kCardWnd}, kPayHotKeyId,
                   [this] { PayThread(); });
}

void CMemberCardPayDlg::PayThread() {
    WriteLog(kTag, "付款线程启动");
    m_nResultState = 0;
    try {
        CClientDb store;
        store.Open(Params().storePath);
        if (m_nOrderMade == 1 || ExchangeOrder()) {
            RunCardSale(store);
        } else {
            m_nIdle = 1;
            PostEnable(kExit, true);
            PostDone(m_nResultState == 0 ? 2 : m_nResultState);
            return;
        }
    } catch (...) {
        m_nResultState = 2;
        MessageBox(0, "通讯失败，请重试!", kHintCaption, MB_OK);
        WriteLog("银翼速递交易异常");
    }
    m_nIdle = 1;
    WriteLog(kTag, "付款线程结束");
    PostEnable(kExit, true);
    PostDone(m_nResultState);
}

bool CMemberCardPayDlg::ExchangeOrder() {
    m_nResultState = 2;
    if (!RunOrderStep(kTag, kProgress, kMessageWnd, "服务器返回报文有误", m_strPrintData)) return false;
    m_nResultState = 0;
    return true;
}

void CMemberCardPayDlg::RunCardSale(CClientDb& store) {
    HostParameters& hp = Params();
    const HostContext& c = Ctx();
    for (int id : {kProgress, kMessageWnd, kResult, kCardWnd}) PostText(id, "");
    WriteLog(kTag, "付款等待hEevent有信号");
    PostText(kProgress, "正在查找机具,请稍候.....");
    TerminalHold hold(hp.terminalEvent, EndingFlag());
    if (!hold.ok()) {
        PostText(kProgress, "");
        m_nResultState = 2;
        return;
    }
    WriteLog(kTag, "hEevent有信号,并设置成无信号");
    auto sale = TxnFn<PfnBriskodposSale>("do_briskodpos_sale");
    auto change = TxnFn<PfnChangeHwn>("do_EChangeHWN");
    KeepAlivePause pause(kTag, "");
    PostText(kProgress, "");
    if (change) change(m_hCard, m_hMessage, 0);
    WriteLog(kTag, "刷卡付款流程开始");
    char card[33] = {};
    std::string serial;
    store.NextSerialNo(serial);
    if (serial.size() > 6) serial.resize(6);
    char bank[4] = {};
    int bankLength = 0;
    const int rc = sale ? sale(c.m_strUserId.c_str(), serial.c_str(), "00000000", c.m_strUrl.c_str(),
                               m_strPrintData.c_str(), bank, &bankLength, card)
                        : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pause.Resume();
    std::string cardNo(card, strnlen(card, 32));
    if (cardNo.empty()) cardNo = "(null)";
    if (rc == 1) {
        WriteLog(kTag, "刷卡付款成功");
        store.SetOrderPaid(cardNo, m_strOrderNo, "2", "2", "(null)", "0");
        store.Close();
        if (cardNo != "(null)") PostText(kCardWnd, clientdb::MaskCardNo(cardNo));
        PostText(kProgress, "请妥善保管好签购单，谢谢!");
        m_nResultState = 1;
        m_nPaid = 1;
        ReportPaid(2);
    } else {
        PostText(kProgress, "交易失败!");
        PayError e = ReadPayError();
        for (std::string* s : {&e.code, &e.second, &e.text})
            if (s->empty()) *s = "(null)";
        store.SetOrderFailed(e.text, e.code, e.second, cardNo, m_strOrderNo, "2");
        store.Close();
        PostText(kResult, FormatTaggedLine(e.code, e.text));
        ShowTimeoutBox(e.code);
        WriteLog(kTag, ("付款交易失败,原因为" + e.text).c_str());
        m_nResultState = 2;
    }
    WriteLog(kTag, "使hEevent有信号");
}

void CMemberCardPayDlg::OnResultState(int state) {
    m_nLastState = state;
    switch (state) {
        case 1:
            if (m_nEntryCode == 1 || m_nEntryCode == 2 || m_nEntryCode == 4) {
                CreateOrderLabels(2, GetClientRect().Height() * 16 / 31);
                WriteLog("柜台收银银翼速递交易", "动态创建订单号static");
            }
            UnregisterPageKey(kPayHotKeyId);
            m_btnPay.EnableWindow(false);
            m_btnPay.ShowWindow(SW_HIDE);
            for (CUIButton* b : {&m_btnReprint, &m_btnTicket}) {
                b->EnableWindow(true);
                b->ShowWindow(SW_SHOW);
            }
            RegisterPageKey(kReprintKey, kReprintHotKeyId);
            Invalidate();
            break;
        case 2:
            if (Window* w = GetDlgItem(kProgress)) w->SetWindowText("");
            m_btnPay.EnableWindow(true);
            RegisterPageKey(kPayKey, kPayHotKeyId);
            m_nBusy = 0;
            TellForm(WM_PAYFORM_REFRESH);
            break;
        case 3:
            m_btnReprint.EnableWindow(true);
            RegisterPageKey(kReprintKey, kReprintHotKeyId);
            break;
        default: break;
    }
}

void CMemberCardPayDlg::OnReprint() {
    if (m_worker.joinable()) return;
    for (CUIButton* b : {&m_btnReprint, &m_btnExit, &m_btnTicket}) b->EnableWindow(false);
    m_nIdle = 0;
    (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) { ReprintThread(); });
}

void CMemberCardPayDlg::ReprintThread() {
    WriteLog(kTag, "重打印线程开始");
    try {
        const int rc = ReprintOnTerminal(kTag, "重打印获取函数", m_hCard, m_hMessage, {kProgress, kMessageWnd, kResult});
        ReportReprint(rc, kTag, kProgress, kResult);
    } catch (...) {
        MessageBox(0, "通讯失败，请重试!", kHintCaption, MB_OK);
        WriteLog("重打印异常");
    }
    WriteLog(kTag, "重打印线程退出");
    m_nIdle = 1;
    PostEnable(kExit, true);
    PostEnable(kTicket, true);
    PostDone(3);
}

void CMemberCardPayDlg::OnCancel() {
    m_nIdle = 1;
    m_nBusy = 0;
    TellForm(WM_PAYFORM_REFRESH);
    TellForm(WM_PAYFORM_CLOSE);
    if (m_nPaid == 1) {
        if (Window* f = Form()) f->SendMessage(WM_COMMAND, WParam(IDOK), 0);
        m_nPaid = 0;
    }
}

void CMemberCardPayDlg::OnDestroy() {
    FinishWorker();
    DestroyOrderLabels();
    (void)UnregisterHotKey(GetSafeHwnd(), kPayHotKeyId);
    (void)UnregisterHotKey(GetSafeHwnd(), kReprintHotKeyId);
}
