#include "checkoutslip/qr_pay_dlg.h"

#include <cstdlib>
#include <cstring>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/module_dir.h"
#include "base/order_row_text.h"
#include "base/request_head.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/pay_ways.h"
#include "checkoutslip/qr_image.h"
#include "checkoutslip/weixin_wsign.h"
#include "clientdb/client_db.h"
#include "clientdb/wallet_marks.h"
#include "platform/module.h"
#include "platform/ui/dc.h"
#include "platform/ui/msgbox.h"

using namespace platform::ui;

namespace {
constexpr std::uintptr_t kQueryTimer = 10098;
constexpr std::uint32_t WM_QR_ABANDON = 0x0400 + 0x3C5;  // wParam 1: the last query found the payment
using PfnQrSaleEx = int (*)(const char*, char*, const char*, const char*, const HostContext*);

const HostContext& Ctx() {
    static HostContext none;
    return Params().hostContext ? *Params().hostContext : none;
}
int Box(const std::string& text, unsigned flags = MB_OK) {
    return MessageBox(0, text, kHintCaption, flags);
}
constexpr const char* kLeftUnknownText = "该订单上笔交易结果未知,请核实订单状态后再交易";
}  // namespace

CQrPayPage::CQrPayPage(Window* tabStrip, int pageId, QrWallet wallet)
    : CPayPage(tabStrip, wallet == QrWallet::WeChat ? "微信支付" : "支付宝支付"),
      m_nPageId(pageId),
      m_wallet(wallet),
      m_strCodeUrl(wallet == QrWallet::WeChat ? "hellostr" : "alipay") {}

CQrPayPage::~CQrPayPage() {
    if (m_worker.joinable()) m_worker.Join();
    DestroyWindow();
}

CWeixinDlg::CWeixinDlg(Window* tabStrip) : CQrPayPage(tabStrip, kPageWeChat, QrWallet::WeChat) {}
CAliPayDlg::CAliPayDlg(Window* tabStrip) : CQrPayPage(tabStrip, kPageAlipay, QrWallet::Alipay) {}

bool CQrPayPage::OnInitDialog() {
    AddStatic(2024, "支付方式：", {55, 40, 130, 60}, false);
    AddStatic(kModeName, "", {130, 40, 215, 60}, false);
    AddStatic(kChooseHint, "请选择付款方式", {55, 40, 215, 60});
    AddStatic(2026, "支付金额：", {55, 70, 130, 90});
    AddStatic(kAmount, ("￥" + m_strSubtotal).c_str(), {130, 70, 215, 90});
    AddStatic(kResultLabel, "支付结果：", {55, 100, 130, 120}, false);
    AddStatic(kResult, "", {55, 120, 215, 200}, false);
    AddStatic(-1, ("感谢您使用岚帆台！如有疑问请致电：" + ServiceTel()).c_str(), {55, 370, 510, 390});
    SkinButton(m_btnScan, kScanPay, Text("微信刷卡", "支付宝付款"), {55, 315, 155, 343}, false);
    SkinButton(m_btnPay, kPay, Text("微信收银", "支付宝收银"), {220, 315, 320, 343}, false);
    const int right = GetClientRect().Width();
    SkinButton(m_btnExit, kExit, "退出(ESC)", {right - 155, 315, right - 55, 343}, true);
    SkinButton(m_btnQuery, kQuery, "查询交易结果", {220, 315, 320, 343}, false);
    m_btnQuery.ShowWindow(SW_HIDE);
    m_editCode.Create("", WS_CHILD | WS_BORDER | ES_PASSWORD, {55, 210, 215, 232}, this, kCodeEdit);
    m_editCode.ShowWindow(SW_HIDE);
    m_editCode.EnableWindow(false);
    return true;
}

void CQrPayPage::Show(int id, bool show) {
    if (Window* w = GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
void CQrPayPage::Enable(int id, bool enable) {
    if (Window* w = GetDlgItem(id)) w->EnableWindow(enable);
}

QrTradeInput CQrPayPage::TradeInput() const {
    return {Ctx().m_strUrl, Ctx().m_strMerchNo, m_strOrderNo, m_strSubtotal, m_strOrderMessage};
}

void CQrPayPage::OnShowWindow(bool show, unsigned) {
    Default();
    if (show)
        if (Window* w = GetDlgItem(kAmount)) w->SetWindowText("￥" + m_strSubtotal);
}

void CQrPayPage::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    if (m_bQrShown && !m_bPaid) {
        dc.SetTextColor(Rgb(255, 0, 0));
        dc.TextOut(358, 35, std::to_string(m_cycle.Shown()));
    }
    if (m_bPaid) {
        Image done;
        if (done.LoadResource(2100)) dc.DrawImage(done, 339, 160);
        return;
    }
    Image bg, tips;
    if (bg.Load(GetImagePath(Text("weixin_bg.png", "alipay.png")))) dc.DrawImage(bg, Rect{220, 25, 488, 297});
    if (m_nPayMode == 2) {
        if (tips.Load(GetImagePath("scan_tips.png"))) dc.DrawImage(tips, Rect{290, 105, 440, 245});
    } else if (m_qr.IsNull() && tips.Load(GetImagePath(Text("weixin_tips.png", "alipay_tips.png")))) {
        dc.DrawImage(tips, Rect{290, 105, 460, 275});
    }
    std::string first, second;
    bool red = false;
    if (m_nPayMode == 1) {
        first = "请将此二维码展示", second = "给付款人扫一扫";
    } else if (m_nPayMode == 2) {
        const std::size_t n = m_editCode.GetWindowText().size();
        if (m_editCode.IsWindowEnabled()) first = "请将扫描枪对准", second = "付款人的二维码";
        else first = "正在通信,请稍后...";
        if (n >= 1 && n <= 17) first = "二维码长度错误", second.clear(), red = true;
    } else {
        second = "请选择付款方式";
    }
    dc.SetTextColor(red ? Rgb(227, 49, 49) : Rgb(162, 162, 162));
    dc.TextOut(310, 65, first);
    dc.TextOut(310, 85, second);
    if (!m_qr.IsNull() && m_nPayMode == 1) {
        // The code with its white surround inside the 170 x 170 picture.
        const Rect pic{280, 105, 450, 275};
        dc.FillSolidRect(pic, Rgb(255, 255, 255));
        const int side = std::min(m_qr.GetWidth(), pic.Width() - 20);
        const int at = (pic.Width() - side) / 2;
        dc.DrawImage(m_qr, Rect{pic.left + at, pic.top + at, pic.left + at + side, pic.top + at + side});
    }
}

bool CQrPayPage::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (int(id)) {
        case kPay:
            if (m_btnPay.IsWindowEnabled()) Start(1);
            return true;
        case kScanPay:
            if (m_btnScan.IsWindowEnabled()) Start(2);
            return true;
        case kQuery:
            if (!m_btnQuery.IsWindowEnabled()) return true;
            StopTimer();
            if (Window* w = GetDlgItem(kResult)) w->SetWindowText("");
            if (m_cycle.cycle >= 8) m_cycle.countdown = 10;
            Enable(kQuery, false);
            Enable(kExit, false);
            StartStateQuery();
            return true;
        case kExit: AskAbandonPayment(); return true;
        case kCodeEdit:
            if (code == EN_CHANGE) OnScanCodeChange();
            return true;
        default: break;
    }
    return CPayPage::OnCommand(id, code, control);
}

LResult CQrPayPage::WindowProc(const Message& msg) {
    if (IgnoredWhileEnding(msg.id) || (msg.id == WM_QR_ABANDON && IgnoredWhileEnding(WM_PAGE_DONE)))
        return 0;  // see OnDestroy
    if (msg.id == WM_PAGE_CANCEL) {
        if (m_worker.joinable()) m_worker.Join();
        Close();
        return 0;
    }
    if (msg.id == WM_QR_ABANDON) {
        OnAbandonQueried(msg.wParam == 1);
        return 0;
    }
    if (msg.id == WM_KEYDOWN && msg.wParam == 0x0D && !(m_editCode.IsWindowVisible() && m_editCode.IsWindowEnabled()))
        return 0;
    return CPayPage::WindowProc(msg);
}

// Pressing a pay button: the agreement first (once per page), then the mode.
void CQrPayPage::Start(int mode) {
    if (m_worker.joinable()) return;
    m_nWantedMode = mode;
    if (m_bAgreementKnown) {
        BeginPayment();
        return;
    }
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) {
        std::string status;
        if (QueryAgreementState(status) != 0) PostDone(kSignFailed);
        else PostDone(status.compare(0, 1, "1") == 0 ? kSigned : kNotSigned);
    });
}

int CQrPayPage::QueryAgreementState(std::string& status) {
    Json::Value req;
    req["AppHead"] = FillAppHead("8014");
    req["CYMerchNo"] = Ctx().m_strMerchNo;
    req["UserName"] = Ctx().m_strUserId;
    req["Flag"] = IsWeChat() ? "4" : "6";
    const std::string text = WriteJsonCompact(req);
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    const std::string wallet = Text("微信", "支付宝");
    Json::Value v;
    if (HttpPostJson(Ctx().m_strUrl, text, reply, error, 30) != 0 || reply.size() <= text.size()) {
        Box(wallet + "支付协议查询：前置通讯错误", MB_OK | MB_ICONERROR);
        return -1;
    }
    if (!ParseJsonText(reply.substr(text.size()), v) || !v.isObject()) {
        Box(wallet + "支付协议查询：前置返回数据格式错误", MB_OK | MB_ICONERROR);
        return -1;
    }
    if (v.isMember("RetCode") && JsonMemberText(v, "RetCode") != "00") {
        Box(wallet + "支付协议查询：前置返回数据错误", MB_OK | MB_ICONERROR);
        return -1;
    }
    const Json::Value& list = v["ContractData"];
    if (!list.isArray() || list.empty()) return -1;
    status = JsonMemberText(list[0], "Status");
    WriteLog(Text("微信支付", "支付宝支付"), ("网签状态:" + status).c_str());
    return 0;
}

void CQrPayPage::BeginPayment() {
    const int mode = m_nWantedMode;
    m_nPayMode = mode;
    if (Window* w = GetDlgItem(kModeName))
        w->SetWindowText(mode == 1 ? Text("微信收银", "支付宝收银") : Text("微信刷卡", "支付宝付款"));
    Show(kChooseHint, false);
    Show(2024, true);
    Show(kModeName, true);
    m_btnScan.EnableWindow(false);
    m_btnPay.EnableWindow(false);
    if (mode == 2) {
        m_editCode.ShowWindow(SW_SHOW);
        m_editCode.EnableWindow(true);
        m_editCode.SetFocus();
    } else {
        m_editCode.ShowWindow(SW_HIDE);
    }
    Invalidate();
    CClientDb store;
    if (store.Open(Params().storePath)) {
        store.SetPayCount(IsWeChat() ? "WeiXinPay" : "AliPay");
        store.Close();
    }
    m_bStarted = true;
    m_bBusy = mode == 1;
    m_btnExit.EnableWindow(false);
    m_worker = platform::JoiningThread([this, mode](const platform::StopFlag&) {
        try {
            if (const int left = SettleLeftPayments()) {
                if (left == kLeftPaid) FoundPaid();
                if (left == kLeftHeld) Box(kLeftUnknownText, MB_OK | MB_ICONINFORMATION);
                PostDone(left);
                return;
            }
            if (!CreateOrCheckOrder()) {
                PostDone(mode == 1 ? kOrderFailed : kScanOrderFailed);
                return;
            }
            if (mode == 2) {
                PostDone(kOrderMade);
                return;
            }
            if (std::atof(m_strSubtotal.c_str()) < 1.0 - 1e-9) {
                Box("您好,单笔交易金额不能低于￥:1.00,\n建议使用现金交易", MB_OK | MB_ICONINFORMATION);
                PostDone(kBelowMinimum);
                return;
            }
            QrCodeReply reply;
            MarkPayment();
            const int r = RequestQrCode(m_wallet, TradeInput(), reply);
            // No code reached the page, so none can be scanned.
            if (r != 0) ReleaseMark();
            if (r == 0 && !reply.codeUrl.empty()) m_strCodeUrl = reply.codeUrl;
            if (r == 0) LogBugInfo(Text("生成微信二维码成功", "生成支付宝二维码成功"), "ent", "suc|1");
            else if (r != -9) WriteLog(Text("微信支付", "支付宝支付"), Text("生成微信二维码失败", "生成支付宝二维码失败"));
            PostDone(r == 0 ? kQrReady : r == -9 ? kQrRefused : kQrFailed);
        } catch (...) {
            Box(mode == 1 ? Text("微信支付通讯失败，请重试!", "支付宝支付通讯失败，请重试!")
                          : Text("微信被扫支付出现异常，请重试!", "支付宝被扫支付出现异常，请重试!"));
            PostDone(mode == 1 ? kOrderFailed : kScanOrderFailed);
        }
    });
}

bool CQrPayPage::CreateOrCheckOrder() {
    const std::string name = m_nEntryCode == 3 ? "1002查询订单" : m_nEntryCode == 4 ? "1007生成订单" : "1001生成订单";
    const std::string wallet = Text("微信支付", "支付宝支付");
    const OrderAnswer a = ExchangeOrder(Ctx().m_strUrl, m_strOrderMessage, m_nEntryCode == 4 ? "1007_00" : "00",
                                        m_nEntryCode == 3 ? "fdo" : "cto");
    switch (a.outcome) {
        case OrderAnswer::Outcome::NoAnswer:
            Box(wallet + "：连接失败,请检查本地网络或者稍候再试!");
            PostEnable(kPay, true);
            return false;
        case OrderAnswer::Outcome::Echoed:
            WriteLog(wallet.c_str(), (wallet + "：订单服务器返回报文有误").c_str());
            PostEnable(kPay, true);
            return false;
        case OrderAnswer::Outcome::NotJson:
            Box(wallet + "：解包错误!");
            PostEnable(kPay, true);
            return false;
        case OrderAnswer::Outcome::Refused:
            PostText(kResult, "交易失败!" + a.retMessage);
            WriteLog(wallet.c_str(), (name + "失败,原因为:" + a.retMessage).c_str());
            PostEnable(kPay, true);
            return false;
        case OrderAnswer::Outcome::Ok: break;
    }
    m_strOrderReply = a.reply;
    if (m_nEntryCode != 3) {
        m_strOrderNo = a.orderNo;
        (void)StoreNewOrder(Params().storePath, m_strOrderRow, m_strOrderNo, m_nEntryCode == 4 ? "B" : "N");
    }
    WriteLog(wallet.c_str(), (name + "成功,订单号为:" + m_strOrderNo).c_str());
    m_nOrderMade = 1;
    StartDllWorker(m_strOrderNo, true);
    return true;
}

void CQrPayPage::OnScanCodeChange() {
    const std::string code = m_editCode.GetWindowText();
    if (code.size() > 17 && m_editCode.IsWindowEnabled()) {
        m_editCode.EnableWindow(false);
        m_strCode = code.substr(0, 18);
        // The code is paid only once the order step has ended.
        if (m_worker.joinable()) m_bCodePending = true;
        else StartScanPayment();
    }
    Invalidate();
}

void CQrPayPage::StartScanPayment() {
    m_bCodePending = false;
    if (m_worker.joinable()) return;
    m_btnExit.EnableWindow(false);
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) {
        int r = -4;
        try {
            r = PayByCustomerCode();
        } catch (...) {
            Box(Text("微信被扫支付出现异常，请重试!", "支付宝被扫支付出现异常，请重试!"));
        }
        if (r == 0) FoundPaid();
        PostDone(r == 0 ? kCodePaid : r == -5 ? kCodeDeclined : kCodeFailed);
    });
}

int CQrPayPage::PayByCustomerCode() {
    const char* tag = Text("微信被扫支付", "支付宝被扫支付");
    if (!m_pBankgate || !m_pBankgate->loaded()) {
        WriteLog(tag, "支付动态库句柄为空");
        Box("客户端配置不正确，请重新下载安装", MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    auto sale = m_pBankgate->FindAs<PfnQrSaleEx>("QRSaleEx");
    if (!sale) {
        WriteLog(tag, "获取 QRSale 函数地址失败");
        Box("获取 QRSale 函数地址失败", MB_OK | MB_ICONINFORMATION);
        return -2;
    }
    if (m_strCode.empty()) {
        WriteLog(tag, "未扫描到任何二维码信息");
        Box("未扫描到任何二维码信息", MB_OK | MB_ICONINFORMATION);
        return -3;
    }
    const std::string request = CustomerCodeRequest(m_wallet, Ctx().m_strMerchNo, m_strSubtotal, m_strCode);
    WriteLog(tag, ("付款码:" + MaskPayCode(m_strCode)).c_str());
    char reply[1024] = {};
    MarkPayment();
    (void)sale(request.c_str(), reply, m_strOrderNo.c_str(), m_strOrderReply.c_str(), &Ctx());
    reply[sizeof reply - 1] = 0;
    std::string result, detail, message;
    if (ParseCustomerCodeReply(reply, result, detail, message) != 0) {
        Box("支付返回出错", MB_OK | MB_ICONINFORMATION);
        return -4;
    }
    if (result != "00") {
        WriteLog(tag, ("支付不成功,错误信息：[" + detail + "] " + message + " ").c_str());
        return -5;
    }
    return 0;
}

void CQrPayPage::StartStateQuery() {
    if (m_worker.joinable()) return;
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) { ConfirmPaymentDone(); });
}

void CQrPayPage::ConfirmPaymentDone() {
    PostEnable(kQuery, false);
    PostEnable(kExit, false);
    int r = -1;
    try {
        r = QueryTradeState(m_wallet, TradeInput(), m_trade);
    } catch (...) {
        r = -1;
    }
    Learned(OutcomeOf(r, m_trade));
    if (r == 0) {
        WriteLog(Text("微信查询", "支付宝查询"), "查询到支付成功");
        FoundPaid();
        PostDone(kQueryPaid);
        return;
    }
    WriteLog(Text("微信查询", "支付宝查询"), "查询到没有支付成功");
    if (m_nPayMode == 2 && Box("请确定用户是否支付完成？", MB_OKCANCEL) != IDOK &&
        Box("是否取消支付？", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        PostMessage(WM_PAGE_CANCEL, 0, 0);
        return;
    }
    PostDone(kQueryNotPaid);
}

void CQrPayPage::OnResultState(int state) {
    switch (state) {
        case kSigned:
            m_bAgreementKnown = true;
            BeginPayment();
            return;
        case kNotSigned: {
            CWeixinWSign sign(this);
            sign.m_nKind = IsWeChat() ? 1 : 2;
            sign.DoModal();
            if (sign.m_bAccepted) {
                m_bAgreementKnown = true;
                BeginPayment();
            }
            return;
        }
        case kSignFailed: return;
        case kOrderFailed:
        case kBelowMinimum: break;
        case kQrReady:
            m_qr = MakeQrImage(m_strCodeUrl, QrLevel::High, 4);
            m_bQrShown = !m_qr.IsNull();
            if (m_bQrShown) {
                RestartTimer();
            } else {
                LogBugInfo("Out of memory", "ent", "fail");
                m_bStarted = false;
                m_btnPay.EnableWindow(true);
                m_btnPay.ShowWindow(SW_SHOW);
            }
            break;
        case kQrRefused:
            m_btnPay.EnableWindow(true);
            m_btnPay.ShowWindow(SW_SHOW);
            break;
        case kQrFailed:
            m_bStarted = false;
            m_btnPay.EnableWindow(true);
            m_btnPay.ShowWindow(SW_SHOW);
            break;
        case kOrderMade:
            m_btnExit.EnableWindow(true);
            if (m_bCodePending) StartScanPayment();
            break;
        case kScanOrderFailed:
            m_bCodePending = false;
            m_btnExit.EnableWindow(true);
            m_btnPay.EnableWindow(true);
            m_btnScan.EnableWindow(true);
            m_editCode.ShowWindow(SW_HIDE);
            m_nPayMode = 0;
            Invalidate();
            Box(Text("微信刷卡支付获取订单信息失败，请重试!", "支付宝付款获取订单信息失败，请重试!"));
            break;
        case kCodePaid:
        case kQueryPaid:
            m_bPaid = true;
            Complete();
            break;
        case kCodeDeclined:
            m_bQrShown = true;
            StartStateQuery();
            break;
        case kCodeFailed: break;
        case kLeftPaid:
            m_bCodePending = false;
            m_editCode.EnableWindow(false);
            m_bPaid = true;
            Complete();
            break;
        case kLeftHeld:
            // Back to the choice: pressing again looks the payment up again.
            m_bCodePending = false;
            m_btnPay.EnableWindow(true);
            m_btnScan.EnableWindow(true);
            m_editCode.EnableWindow(false);
            m_editCode.ShowWindow(SW_HIDE);
            m_nPayMode = 0;
            break;
        case kQueryNotPaid:
            m_btnPay.EnableWindow(false);
            m_btnPay.ShowWindow(SW_SHOW);
            if (m_cycle.cycle >= 2) {
                m_btnQuery.EnableWindow(true);
                m_btnQuery.ShowWindow(SW_SHOW);
            }
            RestartTimer();
            break;
        default: break;
    }
    if (!m_worker.joinable()) {
        m_bBusy = false;
        m_btnExit.EnableWindow(true);
        m_btnExit.ShowWindow(SW_SHOW);
    }
    Invalidate();
    if (m_bCloseWhenIdle && !m_worker.joinable()) Close();
}

void CQrPayPage::Complete() {
    RecordPaid();
    Show(kResultLabel, true);
    if (Window* w = GetDlgItem(kResult)) {
        w->SetWindowText("交易成功！");
        w->ShowWindow(SW_SHOW);
    }
    m_btnPay.EnableWindow(true);
    m_btnPay.ShowWindow(SW_HIDE);
    m_btnQuery.ShowWindow(SW_HIDE);
    m_btnExit.ShowWindow(SW_SHOW);
    m_editCode.ShowWindow(SW_HIDE);
    m_btnScan.ShowWindow(SW_HIDE);
    TellForm(WM_PAYFORM_REFRESH);
    StopTimer();
    Invalidate();
    CreateOrderLabels(65, 280);
}

void CQrPayPage::RecordPaid() {
    Params().result.paid = true;
    m_bPaid = true;
    CClientDb store;
    if (store.Open(Params().storePath)) {
        // The paid row and the mark's release in one commit.
        StoreBatch batch(store);
        const bool marked = m_strMarked == m_strOrderNo || !m_strLeftPayWay.empty();
        bool ok = store.SetOrderPaid("", m_strOrderNo, PayWayCode(), "1", "(null)", "0") == 0 &&
                  (!marked || clientdb::ReleaseWalletPayment(store, m_strOrderNo) == 0);
        if (batch.ok()) ok = ok && batch.Commit() == 0;
        if (ok) m_strMarked.clear();
        store.Close();
    }
}

void CQrPayPage::OnDestroy() {
    // An exit ends the form while a code payment or a query may be out: it is
    // waited for, and a payment it found is recorded as the page would have,
    // before the form's paid flag is read.
    StopTimer();
    FinishWorker();
    if (m_bFoundPaid && !m_bPaid) RecordPaid();
    CPayPage::OnDestroy();
}

void CQrPayPage::StopTimer() {
    KillTimer(kQueryTimer);
    m_bTimer = false;
}

void CQrPayPage::RestartTimer() {
    // A second per firing: the countdown falls by one each time, without a wait inside.
    SetTimer(kQueryTimer, 1000);
    m_bTimer = true;
}

void CQrPayPage::OnTimer(std::uintptr_t id) {
    if (id != kQueryTimer) {
        Default();
        return;
    }
    CountdownTick();
}

void CQrPayPage::CountdownTick() {
    const Rect area{340, 20, 400, 56};
    InvalidateRect(&area, false);
    if (!m_cycle.Tick()) return;
    m_btnQuery.EnableWindow(false);
    m_btnExit.EnableWindow(false);
    StopTimer();
    if (!m_cycle.AsksFirst()) {
        StartStateQuery();
    } else if (Box(m_nPayMode == 1 ? "请确定消费者已扫描二维码" : "请确定已扫描消费者给的二维码",
                   MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        StartStateQuery();
    } else {
        WriteLog(Text("微信查询", "支付宝查询"), "点击取消");
        WriteLog(Text("微信查询", "支付宝查询"), "重新计算");
        m_btnExit.EnableWindow(true);
        m_btnExit.ShowWindow(SW_SHOW);
        m_btnPay.EnableWindow(false);
        m_btnPay.ShowWindow(SW_HIDE);
        m_btnQuery.EnableWindow(true);
        m_btnQuery.ShowWindow(SW_SHOW);
        RestartTimer();
    }
    m_cycle.NextRound();
}

void CQrPayPage::AskAbandonPayment() {
    if (!m_btnExit.IsWindowEnabled() || m_worker.joinable()) return;
    StopTimer();
    m_btnQuery.EnableWindow(false);
    m_btnExit.EnableWindow(false);
    if (m_bPaid || m_strOrderNo.empty()) {
        Close();
        return;
    }
    // The last query runs on the worker; its answer decides on the UI thread.
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) {
        int r = -1;
        try {
            r = QueryTradeState(m_wallet, TradeInput(), m_trade);
        } catch (...) {
        }
        Learned(OutcomeOf(r, m_trade));
        if (r == 0) FoundPaid();
        PostMessage(WM_QR_ABANDON, WParam(r == 0 ? 1 : 0), 0);
    });
}

void CQrPayPage::OnAbandonQueried(bool paid) {
    if (m_worker.joinable()) m_worker.Join();
    if (paid) {
        // Paid after all: recorded before the form closes.
        Complete();
        Close();
        return;
    }
    if (Box("未查询到支付成功信息，是否放弃支付？", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        Close();
        return;
    }
    m_btnExit.EnableWindow(true);
    if (m_nPayMode == 2 && m_editCode.IsWindowEnabled()) return;
    RestartTimer();
    m_btnQuery.EnableWindow(true);
}

void CQrPayPage::ForwardCancel() {
    OnCancel();
}

void CQrPayPage::OnCancel() {
    // A page is not closed under its worker: the close follows the worker's end.
    if (m_worker.joinable()) {
        m_bCloseWhenIdle = true;
        return;
    }
    Close();
}

void CQrPayPage::Close() {
    m_bCloseWhenIdle = false;
    // Kept unless the host said the payment was not made: the next opening asks.
    if (m_outcome == TradeOutcome::NotPaid) ReleaseMark();
    StopTimer();
    DestroyOrderLabels();
    m_bBusy = false;
    TellForm(WM_PAYFORM_REFRESH);
    TellForm(WM_PAYFORM_CLOSE);
    if (m_bStarted) {
        if (Window* f = Form()) f->SendMessage(WM_COMMAND, WParam(IDOK), 0);
        m_bStarted = false;
    }
}

std::string CQrPayPage::PayWayCode() const {
    if (!m_strLeftPayWay.empty()) return m_strLeftPayWay;
    return IsWeChat() ? (m_nPayMode == 1 ? "4" : "5") : (m_nPayMode == 1 ? "6" : "7");
}

std::string CQrPayPage::SaleOutOrderNo() const {
    clientdb::OfflineOrderHead row;
    return ReadOrderRowText(m_strOrderRow, row) ? row.OutOrderNo : std::string();
}

void CQrPayPage::MarkPayment() {
    if (m_strOrderNo.empty() || m_strMarked == m_strOrderNo) return;
    CClientDb store;
    // Without the mark the payment still goes, as it always did; the log says so.
    if (store.Open(Params().storePath) &&
        clientdb::MarkWalletPayment(store, {m_strOrderNo, m_strSubtotal, PayWayCode(), SaleOutOrderNo()}) == 0) {
        m_strMarked = m_strOrderNo;
        m_outcome = TradeOutcome::Unknown;
    } else {
        WriteLog(Text("微信支付", "支付宝支付"), ("支付标记写入失败,订单号为:" + m_strOrderNo).c_str());
    }
    store.Close();
}

void CQrPayPage::ReleaseMark() {
    if (m_strMarked.empty()) return;
    CClientDb store;
    if (store.Open(Params().storePath) && clientdb::ReleaseWalletPayment(store, m_strMarked) == 0) m_strMarked.clear();
    store.Close();
}

void CQrPayPage::Learned(TradeOutcome outcome) {
    m_outcome = outcome;
}

int CQrPayPage::SettleLeftPayments() {
    std::vector<clientdb::WalletMark> marks;
    {
        CClientDb store;
        if (!store.Open(Params().storePath)) return 0;
        marks = clientdb::WalletMarks(store);
        store.Close();
    }
    const std::string sale = marks.empty() ? std::string() : SaleOutOrderNo();
    int found = 0;
    for (const clientdb::WalletMark& m : marks) {
        const QrWallet wallet = m.PayWay == "6" || m.PayWay == "7" ? QrWallet::Alipay : QrWallet::WeChat;
        const char* tag = wallet == QrWallet::WeChat ? "微信查询" : "支付宝查询";
        TradeStateReply reply;
        int r = -1;
        try {
            r = QueryTradeState(wallet, {Ctx().m_strUrl, Ctx().m_strMerchNo, m.OrderNo, m.Amount, m_strOrderMessage},
                                reply);
        } catch (...) {
            r = -1;
        }
        const TradeOutcome outcome = OutcomeOf(r, reply);
        const bool ours =
            m_nEntryCode == 3 ? m.OrderNo == m_strOrderNo : m.Amount == m_strSubtotal && m.OutOrderNo == sale;
        const char* said = outcome == TradeOutcome::Paid      ? "查询到支付成功"
                           : outcome == TradeOutcome::NotPaid ? "查询到没有支付成功"
                                                               : "交易结果未知";
        WriteLog(tag, ("上笔未完成订单" + m.OrderNo + ":" + said).c_str());
        if (outcome == TradeOutcome::Paid && ours && found != kLeftPaid) {
            // This sale was paid: completed as the page's own payment (which releases the mark).
            m_strOrderNo = m.OrderNo;
            m_strLeftPayWay = m.PayWay;
            found = kLeftPaid;
        } else if (outcome != TradeOutcome::Unknown) {
            // Another sale's order, or one the wallet never charged: its own row says so, the mark goes.
            CClientDb store;
            if (store.Open(Params().storePath)) {
                if (outcome == TradeOutcome::Paid) store.SetOrderPaid("", m.OrderNo, m.PayWay, "1", "(null)", "0");
                clientdb::ReleaseWalletPayment(store, m.OrderNo);
                store.Close();
            }
        } else if (ours && found == 0) {
            found = kLeftHeld;
        }
    }
    return found;
}
