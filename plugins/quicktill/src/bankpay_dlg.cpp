#include "quicktill/bankpay_dlg.h"

#include <cstdlib>

#include <json/value.h>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/json_text.h"
#include "base/order_row_text.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/page_utils.h"
#include "checkoutslip/receipt.h"
#include "clientdb/client_db.h"
#include "commonui/ui_messages.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "quicktill/amount_rows.h"
#include "quicktill/page_host.h"
#include "quicktill/till_state.h"
#include "quicktill_kit/cashier_checks.h"
#include "quicktill_kit/front_post.h"
#include "quicktill_kit/terminal_flag.h"
#include "widgets/plugin_helpers.h"

using namespace platform::ui;

namespace {


HostContext& Ctx() {
    static HostContext none;
    return Till().hostContext ? *Till().hostContext : none;
}

}  // namespace

CQuickTillBankpayDlg::CQuickTillBankpayDlg(Window* parent) : CTillCardDialog(parent, "网络pos支付", 285, 246) {
    m_nLinkNumerator = 31;
    m_nLinkHeight = 20;
}

CQuickTillBankpayDlg::~CQuickTillBankpayDlg() { m_worker.Join(); }  // before the job goes

bool CQuickTillBankpayDlg::OnInitDialog() {
    SetWindowText("网络pos支付");
    ShareTillWithPages();
    const HostContext& c = Ctx();
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    m_btnPay.Create("立即付款", child, At(16, 201, 67, 19), this, kPay);
    m_btnTicket.Create("打印购物小票", WS_CHILD, At(106, 201, 67, 19), this, kTicket);
    m_btnExit.Create("退出(ESC)", child, At(196, 201, 67, 19), this, kExit);
    SkinButtons({&m_btnPay, &m_btnTicket, &m_btnExit});
    for (CUIButton* b : {&m_btnPay, &m_btnTicket, &m_btnExit}) b->SetCursorId(5032);
    m_btnTicket.EnableWindow(false);
    AddText("支付方式 :", 9, 4, 51, 10);
    AddText("银行卡支付", 69, 4, 69, 12);
    AddText("小计:", 27, 17, 33, 13);
    auto red = [&](CUILabel& l, const std::string& text, int id, Rect r, ColorRef color = Rgb(255, 0, 0)) {
        l.Create(text, child, r, this, id);
        l.SetTextStyle(14, false, "宋体", color);
    };
    red(m_lblSubtotal, m_strSubtotal, kSubtotal, At(70, 17, 109, 11));
    Static& feeCaption = AddControl(5035, "手续费:", At(17, 32, 43, 13));
    red(m_lblFee, m_strFee, kFee, At(70, 31, 94, 11));
    Static& totalCaption = AddControl(5036, "应收总计:", At(13, 47, 47, 16));
    red(m_lblAmount, m_strAmount, kAmount, At(70, 47, 130, 11));
    AddControl(5037, "卡号:", At(16, 62, 44, 16));
    m_lblCard.Create("", child, At(70, 60, 179, 8), this, kCard);
    AddControl(5038, "提示信息:", At(14, 77, 45, 11));
    red(m_lblStatus, "", kStatus, At(28, 91, 227, 11));
    m_lblStatus.SetBold(true);
    m_lblMessage.Create("", child, At(28, 110, 251, 22), this, kMessage);
    red(m_lblError, "", kError, At(28, 122, 144, 13), Rgb(255, 120, 0));
    m_lblError.SetBold(true);
    AddText("感谢您使用岚帆台！如有疑问请致电：" + ServiceTelephone(), 2, 233, 257, 11);
    m_picTip.Create("", child, At(190, 3, 76, 36), this, kTipButton);
    m_picTipPage.Create("", WS_CHILD, At(13, 39, 15, 14), this, kTipPage);
    // The provider's links, shown once paid.
    m_service.Create(this, kService, "绑定", 258, 260);
    const long credit =
        LoanAmount(std::atof(m_strAmount.c_str()), std::atof(c.m_strFinDayPercent.c_str()));
    const std::string creditText = std::to_string(credit) + "元";
    m_lblCredit.Create(creditText, WS_CHILD, {126, 220, 126 + 12 * int(creditText.size()) / 2 + 8, 236}, this,
                       kCredit);
    m_lblCredit.SetTextStyle(16, false, "宋体", Rgb(255, 0, 0));
    Rect creditRect = m_lblCredit.GetWindowRect();
    ScreenToClient(creditRect);
    m_lblLoan.Create("放款", WS_CHILD, {creditRect.right + 5, 220, creditRect.right + 40, 236}, this, kLoan);
    m_lblLoan.SetTextStyle(16, false, "宋体", Rgb(128, 100, 162));
    m_lblLoan.SetCursorId(5034);
    // Hidden until paid.
    for (Window* w : {static_cast<Window*>(&m_lblCredit), static_cast<Window*>(&m_lblLoan),
                      static_cast<Window*>(&m_btnTicket), static_cast<Window*>(&m_picTipPage)})
        w->ShowWindow(SW_HIDE);
    if (c.m_strMerIsMerchFee == "1") {
        for (Window* w : {static_cast<Window*>(&feeCaption), static_cast<Window*>(&totalCaption),
                          static_cast<Window*>(&m_lblFee), static_cast<Window*>(&m_lblAmount)})
            w->ShowWindow(SW_HIDE);
        for (int id : {5037, kCard, 5038})
            if (Window* w = GetDlgItem(id)) {
                Rect r = w->GetWindowRect();
                ScreenToClient(r);
                w->MoveWindow(r.left, r.top - 45, r.Width(), r.Height());
            }
    }
    return true;
}

void CQuickTillBankpayDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    const Rect logo = MapDialogRect({158, 113, 0, 0});
    PaintBitmapAt(dc, 5026, logo.left, logo.top);
    const Rect tip = MapDialogRect({190, 3, 0, 0});
    PaintBitmapAt(dc, 5031, tip.left, tip.top);
    if (m_picTipPage.IsWindowVisible()) {
        const Rect page = MapDialogRect({13, 39, 0, 0});
        PaintBitmapAt(dc, 5025, page.left, page.top);
    }
    if (!m_bPaid) return;
    m_service.PaintLottery(dc);
    if (Ctx().m_strFinIsView == "1") {
        LogFont lf = DefaultLogFont();
        lf.SetFaceName("宋体");
        lf.lfHeight = 15;
        dc.SelectObject(Font(lf));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(Rgb(0, 0, 0));
        dc.TextOut(33, 220, "本笔新增授信");
    }
}

std::optional<Brush> CQuickTillBankpayDlg::OnCtlColor(Dc& dc, Window* child, unsigned ctlColor) {
    if (ctlColor != CTLCOLOR_STATIC || !child) return std::nullopt;
    const int id = child->GetDlgCtrlID();
    if (id == 0 || id == kCard || (id >= 5033 && id <= 5038)) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(Rgb(0, 0, 0));
    } else if (id == kMessage) {
        dc.SetBkColor(Rgb(255, 255, 255));
        dc.SetTextColor(Rgb(255, 120, 0));
    }
    return std::nullopt;
}

bool CQuickTillBankpayDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kService: m_service.Open("快速收银银行卡付款修改html失败"); return true;
        case kLoan:
            if (code == STN_CLICKED) OnLoanLink();
            return true;
        default: return CTillCardDialog::OnCommand(id, code, control);
    }
}

// The road of this press: "Z1" at the start of the terminal's flag is the
// pass-through road; no value or no store keeps the last press's road.
void CQuickTillBankpayDlg::ReadSaleMode() {
    const HostContext& c = Ctx();
    CClientDb store;
    if (!store.Open(c.m_strAppDir + "brisko.sqlite")) return;
    const std::string value = ReadApFteParam(store);
    store.Close();
    if (!value.empty()) m_nSaleMode = value.compare(0, 2, "Z1") == 0 ? 1 : 0;
}

BankpayJob& CQuickTillBankpayDlg::Job() {
    if (m_job) return *m_job;
    const HostContext& c = Ctx();
    BankpaySetup setup;
    setup.order.url = c.m_strUrl;
    setup.order.merchantNo = c.m_strMerchNo;
    setup.order.userName = c.m_strUserId;
    setup.order.amount = m_strAmount;
    setup.order.dbPath = m_strDbPath;
    setup.order.orderRequest = m_sOrderRequest;
    (void)ReadOrderRowText(m_strInsertHead, setup.order.head);
    setup.terminalNo = c.m_strTermNo;
    setup.siblingProduct = c.m_bPayWay[5] != 0;
    setup.largeAmountLimit = c.m_dLargeAmountLimit;
    setup.paymentLibrary = Till().paymentLibrary;
    setup.terminalEvent = Till().terminalEvent;
    setup.giveUpTerminal = &m_bGoing;
    setup.serviceTel = ServiceTelephone();
    setup.block = m_orderInfo;
    setup.pospJson = m_sPospJson;
    setup.cardWindow = m_lblCard.GetSafeHwnd();
    setup.messageWindow = m_lblMessage.GetSafeHwnd();
    setup.settleMs = m_settleMs;
    m_job = std::make_unique<BankpayJob>(std::move(setup), PostingHooks(kStatus, kError, kMessage));
    m_job->seam = m_seam;
    return *m_job;
}

void CQuickTillBankpayDlg::OnPayNow() {
    if (m_bBusy) return;
    ReadSaleMode();
    BankpayJob& job = Job();
    const int road = m_nSaleMode;
    if (m_bPaid) return BeginReprint([&job, road] { return job.Reprint(road); });
    if (RefusedCardAmount(m_strAmount)) return;
    m_btnExit.EnableWindow(false);
    m_btnPay.EnableWindow(false);
    if (HostContext* ctx = Till().hostContext; ctx && RefreshT0Info(*ctx, Till().paymentLibrary, m_strAmount) == 0) {
        const std::string& state = ctx->m_strT0Info[2];
        if ((state == "01" || state == "03" || state == "04" || state == "18") && ctx->m_strT0Info[3] != "000" &&
            MessageBox(GetSafeHwnd(), ctx->m_strT0Info[4], kCaption, MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL) {
            m_btnExit.EnableWindow(true);
            return OnExit();
        }
    }
    Start(false, [&job, road] { return job.Pay(road); });
}

void CQuickTillBankpayDlg::OnPaidShown() {
    m_service.Show();
    if (Ctx().m_strFinIsView == "1") {
        m_lblCredit.ShowWindow(SW_SHOW);
        m_lblLoan.ShowWindow(SW_SHOW);
    }
}

void CQuickTillBankpayDlg::OnLoanLink() {
    const HostContext& c = Ctx();
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("0002");
    m["UserData"]["UserName"] = c.m_strUserId;
    m["UserData"]["MerchNo"] = c.m_strMerchNo;
    LogBugInfo("tzj", "send", "");
    const auto answer = PostToFrontEnd(c.m_strUrl, WriteJsonCompact(m), 1024);
    auto hint = [this](const std::string& text) { ShowHintMessage(GetSafeHwnd(), text, 0); };
    if (!answer) {
        LogBugInfo("tzj", "rev", "tout");
        return hint("连接失败,请检查本地网络或者稍候再试");
    }
    Json::Value v;
    if (!ParseJsonText(*answer, v) || !v.isObject()) {
        LogBugInfo("tzj", "rev", "json");
        return hint("解包错误");
    }
    if (JsonMemberText(v, "RetCode") != "0002_00") {
        LogBugInfo("tzj", "rev", "fail");
        const std::string message = JsonMemberText(v, "RetMessage");
        hint(message);
        WriteLog("用户数据校验包发送失败,返回信息:", message.c_str());
        return;
    }
    LogBugInfo("tzj", "rev", "suc");
    // The ticket is a value of the address: encoded, and only https is opened.
    (void)CServiceCentreLink::OpenTarget("https://" + InfoSetting(Till().hostContext, "FinancingHost", "jr.example.com") +
                                             "/merchLogin!jump?loginTicket=" + PercentEncode(JsonMemberText(v, "Resons")),
                                         false);
}

LResult CQuickTillBankpayDlg::WindowProc(const Message& msg) {
    switch (msg.id) {
        case WM_HOST_LINKUSED:
            for (int id : {kStatus, kMessage, kError}) ShowLine(id, "");
            return 0;
        default: return CTillCardDialog::WindowProc(msg);
    }
}
