#include "checkoutslip/card_page_steps.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/url_opener.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/page_utils.h"
#include "checkoutslip/receipt.h"
#include "clientdb/client_db.h"
#include "commonui/html_template.h"
#include "commonui/ui_messages.h"
#include "platform/private_file.h"
#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"

using namespace platform::ui;

namespace {
const HostContext& Ctx() {
    static HostContext none;
    return Params().hostContext ? *Params().hostContext : none;
}
}  // namespace

bool CCardPage::RefusedAmount(double amount, const hotkeys::ProfileKey& payKey, int keyId) {
    if (amount >= 1 && amount <= 500000) return false;
    UnregisterPageKey(keyId);
    MessageBox(GetSafeHwnd(),
               amount < 1 ? "您好,单笔交易金额不能低于￥1.00,\n建议使用现金交易。"
                          : "合计金额已超过50万,不能完成交易，请咨询客服。\n客服电话:" + ServiceTel(),
               kHintCaption, MB_ICONWARNING);
    RegisterPageKey(payKey, keyId);
    return true;
}

void CCardPage::StartPayWorker(CUIButton& pay, CUIButton& exit, std::initializer_list<int> clear, int keyId,
                               std::function<void()> work) {
    pay.EnableWindow(false);
    exit.EnableWindow(false);
    for (int id : clear)
        if (Window* w = GetDlgItem(id)) w->SetWindowText("");
    Invalidate();
    m_nIdle = 0;
    UnregisterPageKey(keyId);
    m_nBusy = 1;
    TellForm(WM_PAYFORM_REFRESH);
    m_worker = platform::JoiningThread([work = std::move(work)](const platform::StopFlag&) { work(); });
}

bool CCardPage::RunOrderStep(const char* tag, int progress, int message, const char* echoedBox,
                             std::string& printData) {
    const std::string p = m_nEntryCode == 3 ? "1002查询订单" : m_nEntryCode == 4 ? "1007生成订单" : "1001生成订单";
    PostText(progress, "正在" + p.substr(4) + ",请稍候.....");
    const OrderAnswer a = ::ExchangeOrder(Ctx().m_strUrl, m_strOrderMessage, m_nEntryCode == 4 ? "1007_00" : "00",
                                          m_nEntryCode == 3 ? "fdo" : "cto");
    switch (a.outcome) {
        case OrderAnswer::Outcome::NoAnswer:
            MessageBox(0, "连接失败,请检查本地网络或者稍候再试!", kHintCaption, MB_OK);
            WriteLog(tag, (p + "失败,原因为:网络故障").c_str());
            return false;
        case OrderAnswer::Outcome::Echoed:
            if (echoedBox) MessageBox(0, echoedBox, kHintCaption, MB_OK);
            WriteLog(tag, "订单服务器返回报文有误");
            PostText(progress, "");
            return false;
        case OrderAnswer::Outcome::NotJson:
            MessageBox(0, "解包错误!", kHintCaption, MB_OK);
            WriteLog(tag, (p + "失败,原因为:前置返回报文有误").c_str());
            return false;
        case OrderAnswer::Outcome::Refused:
            PostText(progress, "交易失败!");
            PostText(message, a.retMessage);
            WriteLog(tag, (p + "失败,原因为:" + a.retMessage).c_str());
            return false;
        case OrderAnswer::Outcome::Ok: break;
    }
    if (m_nEntryCode != 3) {
        m_strOrderNo = a.orderNo;
        WriteLog(tag, (p + "成功,订单号为:" + m_strOrderNo).c_str());
        (void)StoreNewOrder(Params().storePath, m_strOrderRow, m_strOrderNo, m_nEntryCode == 4 ? "B" : "N");
    }
    printData = a.printData.substr(0, 10240);
    m_nOrderMade = 1;
    StartDllWorker(m_strOrderNo, true);
    return true;
}

bool CCardPage::T0NoticeDeclined(const std::string& amount) {
    const HostContext& c = Ctx();
    if (QueryT0InfoText(Params().paymentLibrary, amount) != 0) return false;
    const std::string& code = c.m_strT0Info[2];
    if ((code == "01" || code == "03" || code == "04" || code == "18") && c.m_strT0Info[3] != "000" &&
        MessageBox(0, c.m_strT0Info[4], kHintCaption, MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL) {
        PostMessage(WM_PAGE_CANCEL, 0, 0);
        return true;
    }
    return false;
}

int CCardPage::ReprintOnTerminal(const char* tag, const std::string& missing, Hwnd cardWnd, Hwnd messageWnd,
                                 std::initializer_list<int> clear, const std::function<void()>& afterChange,
                                 bool settle) {
    HostParameters& hp = Params();
    const HostContext& c = Ctx();
    std::string serial;
    {
        CClientDb store;
        if (store.Open(hp.storePath)) store.NextSerialNo(serial);
    }
    if (serial.size() > 6) serial.resize(6);
    // The reprint uses the terminal too: it holds the terminal event as the
    // sale does, so that no other job reaches the terminal meanwhile.
    TerminalHold hold(hp.terminalEvent, EndingFlag());
    if (!hold.ok()) return 0;
    auto miss = [&](const char* name) { return missing + name + "失败"; };
    auto reprint = TxnFn<PfnBriskoReprint>("do_brisko_reprint", tag, miss("do_brisko_reprint").c_str());
    (void)TxnExport("GetPayError", tag, miss("GetPayError").c_str());
    auto change = TxnFn<PfnChangeHwn>("do_EChangeHWN", tag, miss("do_EChangeHWN").c_str());
    if (!reprint) return 0;
    KeepAlivePause pause(tag, missing);
    if (change) change(cardWnd, messageWnd, 0);
    if (afterChange) afterChange();
    for (int id : clear) PostText(id, "");
    char bank[4] = {};
    int bankLength = 0;
    const int rc = reprint(c.m_strUserId.c_str(), serial.c_str(), "00000000", c.m_strUrl.c_str(), m_strOrderNo.c_str(),
                           c.m_strMerchNo.c_str(), bank, &bankLength);
    if (settle) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return rc;
}

void CCardPage::ReportReprint(int rc, const char* tag, int progress, int result) {
    if (rc == 1) {
        WriteLog(tag, "重打印成功");
        PostText(progress, "打印成功!");
        return;
    }
    PostText(progress, "打印失败!");
    const PayError e = ReadPayError();
    PostText(result, FormatTaggedLine(e.code, e.text));
    WriteLog(tag, ("重打印失败,原因为:" + e.text).c_str());
}

void CCardPage::CreatePayButtons(CUIButton& pay, CUIButton& reprint, CUIButton& exit, CUIButton& ticket) {
    SkinButton(pay, IDOK, "立即付款", Du(45, 154, 50, 14), false);
    SkinButton(reprint, 1093, "重打印签购单", Du(45, 154, 50, 14), false);
    SkinButton(exit, IDCANCEL, "退出(ESC)", Du(161, 154, 50, 14), true);
    SkinButton(ticket, 2013, "打印购物小票", Du(103, 154, 50, 14), false);
    const bool limited = Params().limitFlag == 0;
    pay.EnableWindow(!limited);
    pay.ShowWindow(limited ? SW_HIDE : SW_SHOW);
    for (CUIButton* b : {&reprint, &ticket}) {
        b->EnableWindow(false);
        b->ShowWindow(SW_HIDE);
    }
}

Brush CCardPage::PageColor(Dc& dc, int id, std::initializer_list<int> orange, std::initializer_list<int> red,
                           std::initializer_list<int> redClear) {
    auto in = [id](std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    if (in(orange) || in(red)) {
        dc.SetTextColor(in(orange) ? Rgb(255, 120, 0) : Rgb(255, 0, 0));
        return Brush(Rgb(255, 255, 255));
    }
    dc.SetTextColor(in(redClear) ? Rgb(255, 0, 0) : Rgb(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    return Brush::Hollow();
}

KeepAlivePause::KeepAlivePause(const char* tag, const std::string& missing) {
    if (!Params().siblingProduct) return;
    start_ = TxnFn<PfnNoArgs>("StartLitAliv", tag, (missing + "StartLitAliv失败").c_str());
    auto stop = TxnFn<PfnNoArgs>("StopLitAliv", tag, (missing + "StopLitAliv失败").c_str());
    if (stop) {
        stop();
        stopped_ = true;
    }
}

void KeepAlivePause::Resume() {
    if (stopped_ && start_) start_();
    stopped_ = false;
}

int LargeAmountFlag(double amount, const char* tag) {
    const double limit = Ctx().m_dLargeAmountLimit;
    if (std::fabs(limit) > 0.0000001 && limit <= amount) {
        WriteLog(tag, "大额支付需要验证身份信息");
        return 1;
    }
    return 0;
}

std::function<bool(const std::string&)>& CServiceCentreLink::Opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

bool CServiceCentreLink::OpenTarget(const std::string& target, bool isFile) {
    if (Opener()) return Opener()(target);
    if (isFile) return platform::OpenLocalFile(target) == platform::OpenUrlError::Ok;
    return OpenWebAddress(target);
}

void CServiceCentreLink::Create(Window* page, int id, const char* bindCaption, int top, int lotteryTop) {
    m_page = page;
    m_nLotteryTop = lotteryTop < 0 ? top : lotteryTop;
    m_bHasCardPhone = !Ctx().m_strCardPhone.empty();
    m_btn.Create("", WS_CHILD | WS_TABSTOP, {0, 0, 10, 10}, page, id);
    m_btn.SetColorStyle(Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), false);
    if (m_bHasCardPhone) {
        m_btn.SetTextColors(Rgb(0, 0, 255), Rgb(37, 149, 182), Rgb(37, 149, 182), Rgb(0, 0, 255));
        m_btn.SetCaption("帆台服务中心", 0);
    } else {
        m_btn.SetTextColors(Rgb(255, 0, 0), Rgb(255, 0, 0), Rgb(255, 0, 0), Rgb(255, 0, 0));
        m_btn.SetCaption(bindCaption, 0);
    }
    m_btn.SetCursorId(IDC_HAND);
    m_btn.SetFontHeight(13);
    MemoryDc probe(1, 1);
    LogFont lf = DefaultLogFont();
    lf.lfHeight = 13;
    probe.SelectObject(Font(lf));
    const Size s = probe.GetTextExtent(m_btn.GetCaption());
    m_btn.MoveWindow(m_bHasCardPhone ? 280 : 320, top, s.cx + 4, s.cy + 2);
    m_btn.ShowWindow(SW_HIDE);
}

void CServiceCentreLink::PaintLottery(Dc& dc) {
    LogFont lf = DefaultLogFont();
    lf.SetFaceName("宋体");
    lf.lfHeight = 13;
    dc.SelectObject(Font(lf));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Rgb(0, 0, 0));
    if (!m_bHasCardPhone) {
        dc.TextOut(7, m_nLotteryTop, "绑定手机号到帆台卡可以获得抽奖机会，赶快绑定吧！");
        return;
    }
    dc.TextOut(7, m_nLotteryTop, "本笔交易清算成功后将赠送一张");
    dc.SetTextColor(Rgb(255, 0, 0));
    dc.TextOut(189, m_nLotteryTop, "抽奖券");
    dc.SetTextColor(Rgb(0, 0, 0));
    dc.TextOut(228, m_nLotteryTop, "，可点击");
    Rect link = m_btn.GetWindowRect();
    m_page->ScreenToClient(link);
    dc.TextOut(link.right, m_nLotteryTop, "查看。");
}

void CServiceCentreLink::Open(const char* failTag) {
    const HostContext& c = Ctx();
    std::string third;
    if (c.m_strCardPhone.empty()) LookupUrlInfo(46, third);
    CHtmlTemplate page("loginftk.html");
    const char* kFail = failTag;
    if (page.ReplaceHtmlValue(c.m_strUserId) == 1) return WriteLog(kFail, "读取文件失败或者没有打开文件");
    if (page.ReplaceHtmlValue(c.m_strPassword) == 2) return WriteLog(kFail, "没有找到关键字");
    if (page.ReplaceHtmlValue(third) == 3) return WriteLog(kFail, "文件有误");
    // The page carries the password: a private file of the user, not the
    // program directory, removed when the page goes.
    Remove();
    auto file = platform::WritePrivateFile("temp", ".html", page.PageText());
    if (!file) return WriteLog(kFail, "写入文件失败");
    m_file = file->string();
    (void)OpenTarget(m_file, true);
}

void CServiceCentreLink::Remove() {
    if (m_file.empty()) return;
    std::error_code ec;
    std::filesystem::remove(m_file, ec);
    m_file.clear();
}
