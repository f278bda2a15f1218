#include "mainwnd/bankpay_dlg.h"
#include "mainwnd/info_setting.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <thread>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "base/terminal_wait.h"
#include "clientdb/client_db.h"
#include "mainwnd/bankpay_rules.h"
#include "mainwnd/setter_table.h"
#include "platform/ui/dc.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "platform/ui/resources.h"
#include "xml/xml_config.h"

using namespace platform::ui;

namespace {
constexpr const char* kCaption = "岚帆台温馨提示";
constexpr int kPay = 1, kCancel = 2, kTicket = 3, kAmount = 1092, kCard = 1080, kPrompt = 35242, kStatus = 1103,
              kErrorLine = 1079, kLink = 35342;

using PfnOfflineCreateOrder = int (*)(char*);
using PfnPospSale = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, char*, int);
using PfnPospReverse = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, const char*, const char*, char*);
using PfnPospReprint = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, char*);
using PfnBriskoSale = int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*, char*,
                              int);
using PfnBriskoReprint = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                 char*, int*);
using PfnPrintTicket = int (*)(const char*);
using PfnGetPayError = int (*)(char*, char*, char*);
using PfnNoArgs = int (*)();
using PfnChangeHwn = int (*)(std::uint64_t, std::uint64_t, std::uint64_t);

std::string Now(const char* format) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

std::string Setting(const std::string& appDir, const char* key, const char* fallback) {
    return InfoSetting(appDir, key, fallback);
}

void Box(const std::string& text, unsigned icon) { MessageBox(0, text, kCaption, MB_OK | icon); }

}  // namespace

CPsBankpayDlg::CPsBankpayDlg(Window* parent, BankpayEnv env) : Dialog(parent), m_env(env) {
    SetTemplate("网络pos支付", WS_POPUP | WS_CAPTION | WS_SYSMENU, Size{kWidth, kHeight});
}

CPsBankpayDlg::~CPsBankpayDlg() {
    DestroyWindow();
}

void CPsBankpayDlg::SetSale(const std::string& outOrderNo, const std::string& amountText) {
    m_strOutOrderNo = outOrderNo;
    m_strAmount = amountText;
}

void CPsBankpayDlg::ShowAt(int x, int y) {
    if (!IsWindow()) CreateModeless();
    m_bPlacing = true;
    SetTopMost(true);
    MoveWindow(x, y, kWidth, kHeight);
    m_bPlacing = false;
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
}

bool CPsBankpayDlg::OnInitDialog() {
    m_bEnding = false;  // a window made again after an end serves sales again
    SetWindowText("网络pos支付");
    CreateControls();
    return true;
}

void CPsBankpayDlg::CreateControls() {
    const auto child = WS_CHILD | WS_VISIBLE;
    struct LabelRow {
        int id, height;
        const char* text;
        Rect r;
        bool red;
    };
    const std::string footer = "感谢您使用岚帆台！如有疑问请致电：" +
                               Setting(m_env.ctx->m_strAppDir, bankpay::kServiceTelKey, bankpay::kServiceTelDefault);
    const LabelRow rows[] = {{1051, 15, "支付方式 :", {30, 30, 110, 50}, false},
                             {1052, 15, "银行卡支付", {115, 30, 230, 50}, false},
                             {1053, 15, "卡号:", {30, 65, 110, 85}, false},
                             {1054, 16, "应收:", {30, 105, 110, 127}, true},
                             {1055, 15, "提示信息:", {30, 150, 110, 170}, false},
                             {1093, 14, "请核对金额", {300, 105, 400, 127}, true},
                             {1094, 15, footer.c_str(), {10, 365, 428, 385}, false}};
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        const auto& row = rows[i];
        m_labels[i].Create(row.text, child, row.r, this, row.id);
        m_labels[i].SetTextStyle(row.height, false, "宋体", row.red ? Rgb(255, 0, 0) : Rgb(0, 0, 0));
    }
    m_editAmount.Create("", child | WS_BORDER, {115, 100, 290, 130}, this, kAmount);
    LogFont amountFont;
    amountFont.lfHeight = 22;
    amountFont.lfWeight = 700;
    amountFont.SetFaceName("宋体");
    m_editAmount.SetFont(amountFont);
    m_card.Create("", child, {115, 65, 400, 85}, this, kCard);
    m_prompt.Create("", child, {115, 150, 420, 190}, this, kPrompt);
    m_status.Create("", child, {30, 200, 420, 220}, this, kStatus);
    m_errorLine.Create("", child, {30, 225, 420, 245}, this, kErrorLine);
    struct ButtonRow {
        CUIButton* b;
        int id;
        const char* text;
        Rect r;
    };
    // Above the order-number line that a sale adds at 30/41 of the height.
    const ButtonRow buttons[] = {{&m_btnPay, kPay, "立即付款", {40, 252, 155, 279}},
                                 {&m_btnTicket, kTicket, "打印购物小票", {162, 252, 277, 279}},
                                 {&m_btnCancel, kCancel, "取消(ESC)", {284, 252, 399, 279}}};
    for (const auto& row : buttons) {
        row.b->Create("", child | WS_TABSTOP, row.r, this, row.id);
        // Without the skin's bitmaps the buttons keep a plain face of their colours.
        if (ResourcePath(ResourceKind::Bitmap, 132))
            row.b->SetBitmaps(132, 133, 131, 130, false);
        else
            row.b->SetColorStyle(Rgb(35, 125, 200), Rgb(55, 145, 220), Rgb(25, 105, 180), Rgb(160, 160, 160), false);
        row.b->SetCaption(row.text, 0);
        row.b->SetTextColor(Rgb(255, 255, 255));
    }
    m_btnTicket.EnableWindow(false);
    m_btnTicket.ShowWindow(SW_HIDE);
}

std::optional<Brush> CPsBankpayDlg::OnCtlColor(Dc& dc, Window* child, unsigned) {
    if (!child) return std::nullopt;
    const int id = child->GetDlgCtrlID();
    if (id == kPrompt || id == kErrorLine) dc.SetTextColor(Rgb(255, 120, 0));
    else if (id == kStatus || id == kAmount) dc.SetTextColor(Rgb(255, 0, 0));
    else if (id == kCard) dc.SetTextColor(Rgb(0, 0, 0));
    else return std::nullopt;
    dc.SetBkColor(Rgb(255, 255, 255));
    return Brush(Rgb(255, 255, 255));
}

void CPsBankpayDlg::OnPaint() {
    PaintDc dc(this);
    dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
}

std::string CPsBankpayDlg::controlText(int id) const {
    if (auto* w = GetDlgItem(id)) return w->GetWindowText();
    return {};
}

void CPsBankpayDlg::OnShowWindow(bool show, unsigned status) {
    Default();
    if (!show || m_bPaid) return;
    for (int id : {kStatus, kPrompt, kErrorLine, kCard})
        if (auto* w = GetDlgItem(id)) w->SetWindowText("");
    m_btnPay.SetCaption("立即付款", 0);
    m_btnTicket.EnableWindow(false);
    m_btnTicket.ShowWindow(SW_HIDE);
    m_editAmount.SetWindowText(m_strAmount);
}

LResult CPsBankpayDlg::WindowProc(const Message& msg) {
    // A going window's worker reports to nothing: no controls made or enabled.
    if (m_bEnding && (msg.id == WM_BANKPAY_TEXT || msg.id == WM_BANKPAY_DONE)) return 0;
    switch (msg.id) {
        case WM_MOVE:
            if (!m_bPlacing && IsWindowVisible()) {
                const Rect r = GetWindowRect();
                m_bMoved = true;
                m_nLeft = r.left;
                m_nTop = r.top;
            }
            break;
        case WM_BANKPAY_TEXT:
            if (auto* w = GetDlgItem(int(msg.wParam))) w->SetWindowText(msg.text);
            return 0;
        case WM_BANKPAY_DONE:
            if (m_worker.joinable()) m_worker.Join();
            if (msg.lParam == 1) {
                EnableButtons(true, true, true);
            } else {
                m_btnCancel.EnableWindow(true);
                if (msg.wParam == 1) ShowAfterSale();
                else m_btnPay.EnableWindow(true);
            }
            Invalidate();
            return 0;
        default:
            break;
    }
    return Dialog::WindowProc(msg);
}

bool CPsBankpayDlg::OnCommand(unsigned id, unsigned code, Hwnd control) {
    switch (id) {
        case kPay: OnPay(); return true;
        case kCancel: OnCancel(); return true;
        case kTicket: OnPrintTicket(); return true;
        default: return Dialog::OnCommand(id, code, control);
    }
}

void CPsBankpayDlg::EnableButtons(bool one, bool two, bool three) {
    m_btnPay.EnableWindow(one);
    m_btnCancel.EnableWindow(two);
    m_btnTicket.EnableWindow(three);
}

void* CPsBankpayDlg::Export(const char* name) const {
    return m_env.txncore && m_env.txncore->handle() ? platform::FindExport(m_env.txncore->handle(), name) : nullptr;
}

void CPsBankpayDlg::SavePosition() {
    if (!m_bMoved) return;
    m_bMoved = false;
    CXmlConfig config;
    const std::string path = m_env.ctx->m_strAppDir + xml::kSnapReaderXml;
    config.SetValue(path.c_str(), xml::kInfoSection, "leftpos", std::to_string(m_nLeft).c_str());
    config.SetValue(path.c_str(), xml::kInfoSection, "toppos", std::to_string(m_nTop).c_str());
    if (m_env.settingsWindow) platform::ui::SendMessage(m_env.settingsWindow, WM_HOST_SNAPSETTINGS, 0, 0);
}

void CPsBankpayDlg::ReadRoad() {
    CClientDb store;
    if (!store.Open(m_env.ctx->m_strAppDir + "brisko.sqlite")) return;
    std::string value;
    store.GetTerminalParam("ApFte_2_8", value);
    store.Close();
    if (!value.empty()) m_nPassThrough = value.compare(0, 2, "Z1") == 0 ? 1 : 0;
}

void CPsBankpayDlg::OnPay() {
    if (m_worker.joinable()) return;
    SavePosition();
    ReadRoad();
    if (m_bPaid) return StartReprint();
    const std::string text = m_editAmount.GetWindowText();
    const std::string tel = Setting(m_env.ctx->m_strAppDir, bankpay::kServiceTelKey, bankpay::kServiceTelDefault);
    double amount = 0;
    switch (bankpay::CheckAmount(text, &amount)) {
        case bankpay::AmountCheck::Empty: return Box("金额不能为空,请重新输入", MB_ICONINFORMATION);
        case bankpay::AmountCheck::BelowMinimum:
            return Box("您好,单笔交易金额不能低于￥:1.00,\n建议使用现金交易", MB_ICONINFORMATION);
        case bankpay::AmountCheck::AboveMaximum:
            return Box("合计金额已超过50万,不能完成交易，请咨询客服。\n客服电话:" + tel, MB_ICONINFORMATION);
        case bankpay::AmountCheck::Ok: break;
    }
    // Once the order exists its amount is the one paid: a retry pays that
    // order, a different amount needs Cancel and a new order.
    if (m_nOrderCreated && bankpay::AmountInFen(amount) != bankpay::AmountInFen(m_dAmount)) {
        m_editAmount.SetWindowText(bankpay::FormatAmount(m_dAmount));
        return Box("订单已生成,金额不能修改;如需修改金额请取消后重新付款", MB_ICONINFORMATION);
    }
    PrepareLocalOrder(amount);
    EnableButtons(false, false, m_btnTicket.IsWindowEnabled());
    m_strAmount = text;
    m_dAmount = amount;
    bankpay::OrderRequestValues r;
    r.merchNo = m_env.ctx->m_strMerchNo;
    r.userName = m_env.ctx->m_strUserId;
    r.outOrderNo = m_strOutOrderNo;
    r.date = Now("%Y-%m-%d");
    r.time = Now("%H:%M:%S");
    r.goods = {m_strGoodsId, m_strGoodsName};
    r.fen = bankpay::AmountInFen(amount);
    Json::Value request = bankpay::BuildOrderRequestBody(r);
    request["AppHead"] = FillAppHead("1001");
    m_strOrderRequest = WriteJsonCompact(request);
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) { PayThread(); });
}

void CPsBankpayDlg::PrepareLocalOrder(double amount) {
    const std::string formatted = bankpay::FormatAmount(amount);
    const std::string fen = bankpay::AmountInFen(amount);
    CClientDb store;
    if (store.Open(m_env.ctx->m_strAppDir + "client.db")) {
        store.ClearTempGoods();
        store.GetFirstGoods(m_strGoodsId, m_strGoodsName);
        clientdb::TempGoodsLine line;
        line.OrderNo = "0";
        line.ID = 1;
        line.CYMerchNo = m_env.ctx->m_strMerchNo;
        line.GoodsID = m_strGoodsId;
        line.GoodsName = m_strGoodsName;
        line.MarketPrice = line.PrePrice = line.Subtotal = formatted;
        line.num = "1";
        store.InsertTempGoods(line);
        std::string serial;
        store.NextSerialNo(serial);
        const std::string now = Now("%Y-%m-%d %H:%M:%S");
        m_head = clientdb::OfflineOrderHead{m_strOutOrderNo, serial, m_env.ctx->m_strMerchNo, m_env.ctx->m_strTermNo,
                                            "1", formatted, "", "", now, now, "1", "O", "1", "0"};
        store.Close();
    }
    if (m_nPassThrough && !m_nOrderCreated) {
        m_block = bankpay::MakeOrderInfoBlock(fen);
        m_strOrderText = bankpay::BuildOrderText(MakeAppendValue(1, m_env.ctx->m_strMerchNo,
                                                                 ReadAppendCheckText(m_env.ctx->m_strAppDir)),
                                                 {m_strGoodsId, m_strGoodsName}, formatted, fen);
    }
}

void CPsBankpayDlg::PostText(int id, const std::string& text) {
    PostTextMessage(GetSafeHwnd(), WM_BANKPAY_TEXT, text, WParam(id));
}

void CPsBankpayDlg::PayThread() {
    WriteLog("第三方收银软件", "付款线程启动");
    int state = 2;
    try {
        if (m_nOrderCreated || CreateOrder()) {
            CardSale();
            state = m_nLastResult == 1 ? 1 : 2;
        }
    } catch (...) {
        Box("通讯失败，请重试!", MB_ICONINFORMATION);
        WriteLog("银行卡交易异常");
        for (int id : {kStatus, kPrompt, kErrorLine}) PostText(id, "");
    }
    WriteLog("第三方收银软件", "付款线程结束");
    PostMessage(WM_BANKPAY_DONE, WParam(state), 0);
}

bool CPsBankpayDlg::CreateOrder() {
    PostText(kStatus, "正在生成订单,请稍后.....");
    return m_nPassThrough ? CreateOfflineOrder() : CreateFrontEndOrder();
}

bool CPsBankpayDlg::CreateOfflineOrder() {
    auto create = reinterpret_cast<PfnOfflineCreateOrder>(Export("OfflineCreateOrder"));
    if (!create) return false;
    char buffer[33] = {};
    if (create(buffer) != 0) {
        MessageBox(0, "脱机订单生成失败", kCaption, MB_OK);
        return false;
    }
    m_strOrderNo.assign(buffer, strnlen(buffer, 32));
    WriteLog("银行卡付款交易脱机订单生成成功,订单号", m_strOrderNo.c_str());
    CClientDb store;
    if (store.Open(m_env.ctx->m_strAppDir + "client.db")) {
        store.SetTempGoodsOrderNo(m_strOrderNo);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        store.MoveTempGoods();
        store.InsertOrderLine(m_head, m_strOrderNo, "N");
        store.Close();
    }
    m_nOrderCreated = 1;
    StartDllWorker(m_strOrderNo, false);
    return true;
}

bool CPsBankpayDlg::CreateFrontEndOrder() {
    std::string reply = m_strOrderRequest;
    char error[kHttpErrorTextSize] = {};
    const int rc = HttpPostJson(m_env.ctx->m_strUrl, m_strOrderRequest, reply, error, 30);
    const std::string answer =
        rc == 0 && reply.size() > m_strOrderRequest.size() ? reply.substr(m_strOrderRequest.size()) : std::string();
    if (answer.empty()) {
        MessageBox(0, "连接失败,请检查本地网络或者稍后再试!", kCaption, MB_OK);
        WriteLog("第三方交易", "1001生成订单失败,原因为:网络故障");
        m_nOrderCreated = 0;
        return false;
    }
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) {
        MessageBox(0, "解包错误!", kCaption, MB_OK);
        WriteLog("第三方交易", "1001生成订单,失败,原因为:前置返回报文有误,解包失败");
        m_nOrderCreated = 0;
        return false;
    }
    const std::string code = v["RetCode"].isString() ? v["RetCode"].asString() : std::string();
    if (code.compare(0, 2, "00") != 0) {
        const std::string message = v["RetMessage"].isString() ? v["RetMessage"].asString().substr(0, 1024) : "";
        PostText(kStatus, "交易失败");
        PostText(kPrompt, message);
        WriteLog("第三方交易", ("1001生成订单失败,原因为:" + message).c_str());
        m_nOrderCreated = 0;
        return false;
    }
    m_strOrderNo = v["CYOrderNo"].isString() ? v["CYOrderNo"].asString() : std::string();
    WriteLog("第三方交易订单生成成功,订单号为:", m_strOrderNo.c_str());
    CClientDb store;
    if (store.Open(m_env.ctx->m_strAppDir + "client.db")) {
        store.SetTempGoodsOrderNo(m_strOrderNo);
        store.MoveTempGoods();
        store.InsertOrderLine(m_head, m_strOrderNo, "N");
        store.Close();
    }
    m_strPrintData = v["PrintData"].isString() ? v["PrintData"].asString().substr(0, 10240) : std::string();
    m_nOrderCreated = 1;
    StartDllWorker(m_strOrderNo, false);
    return true;
}

void CPsBankpayDlg::CardSale() {
    const HostContext& c = *m_env.ctx;
    const std::string fen = bankpay::AmountInFen(m_dAmount);
    if (m_nPassThrough) {
        bankpay::SetBlockOrderNo(m_block, m_strOrderNo);
        m_strOrderText = bankpay::PutOrderNo(m_strOrderText, m_strOrderNo);
    }
    for (int id : {kStatus, kPrompt, kErrorLine}) PostText(id, "");
    const bool qr = c.m_bPayWay[5] != 0;
    m_nLastResult = kNoResult;
    TerminalHold hold(m_env.terminalEvent, &m_bEnding);
    if (!hold.ok()) return;  // the window went while the terminal was busy
    if (qr)
        if (auto stop = reinterpret_cast<PfnNoArgs>(Export("StopLitAliv"))) stop();
    if (auto change = reinterpret_cast<PfnChangeHwn>(Export("do_EChangeHWN")))
        change(m_card.GetSafeHwnd(), m_prompt.GetSafeHwnd(), 0);
    CClientDb store;
    store.Open(c.m_strAppDir + "client.db");
    std::string serial;
    store.NextSerialNo(serial);
    int large = 0;
    if (std::fabs(c.m_dLargeAmountLimit) > 0.0000001 && c.m_dLargeAmountLimit <= m_dAmount) {
        large = 1;
        WriteLog("第三方交易", "需要大额身份验证");
    }
    const std::string biz = Setting(c.m_strAppDir, bankpay::kPospBizCodeKey, bankpay::kPospBizCodeDefault);
    const char* block = reinterpret_cast<const char*>(&m_block);
    char result[257] = {};
    char card[33] = {};
    if (m_nPassThrough) {
        WriteLog("第三方交易", "posp 付款");
        if (auto sale = reinterpret_cast<PfnPospSale>(Export("POSP_Sale")))
            m_nLastResult = sale(c.m_strUserId.c_str(), c.m_strUrl.c_str(), "00000000", c.m_strMerchNo.c_str(),
                                 c.m_strTermNo.c_str(), biz.c_str(), fen.c_str(), "156", block,
                                 m_strOrderText.c_str(), result, large);
    } else {
        WriteLog("第三方交易", "传统付款");
        char bank[4] = {};
        int bankLength = 0;
        if (auto sale = reinterpret_cast<PfnBriskoSale>(Export("do_brisko_sale")))
            m_nLastResult = sale(c.m_strUserId.c_str(), serial.c_str(), "00000000", c.m_strUrl.c_str(),
                                 m_strPrintData.c_str(), bank, &bankLength, card, large);
    }
    m_strCardNo.assign(card, strnlen(card, 32));
    if (m_strCardNo.empty()) m_strCardNo = "(null)";
    if (m_nLastResult == 1) {
        WriteLog("第三方交易", "交易成功");
        const std::string voidNo = m_nPassThrough ? std::string(result + 223, strnlen(result + 223, 33)) : "(null)";
        store.SetOrderPaid(m_strCardNo, m_strOrderNo, "2", "1", voidNo, "0");
        if (m_strCardNo != "(null)") PostText(kCard, clientdb::MaskCardNo(m_strCardNo));
        PostText(kStatus, "请妥善保管好签购单，谢谢!");
    } else {
        char first[8] = {}, second[8] = {}, message[512] = {};
        if (auto error = reinterpret_cast<PfnGetPayError>(Export("GetPayError"))) error(first, second, message);
        std::string text(message, strnlen(message, 511));
        if (text.empty()) text = "(null)";
        std::string flag = "1";
        if (m_nLastResult == 9) {
            if (auto reverse = reinterpret_cast<PfnPospReverse>(Export("POSP_reverse")))
                (void)reverse(c.m_strUserId.c_str(), c.m_strUrl.c_str(), "00000000", c.m_strMerchNo.c_str(),
                              c.m_strTermNo.c_str(), biz.c_str(), fen.c_str(), "156", block, m_strOrderText.c_str(),
                              result);
            flag = "4";
        }
        const std::string a(first, strnlen(first, 7)), b(second, strnlen(second, 7));
        store.SetOrderFailed(text, a.empty() ? "(null)" : a, b.empty() ? "(null)" : b, m_strCardNo, m_strOrderNo,
                             flag);
        PostText(kErrorLine, bankpay::ErrorCodeLine(a, b));
        const std::string tel = Setting(c.m_strAppDir, bankpay::kServiceTelKey, bankpay::kServiceTelDefault);
        if (a.compare(0, 4, "8888") == 0)
            MessageBox(0,
                       "前置通讯超时：\n1、请您到银行卡当天交易查询查看交易是否成功，如成功选择订单明细进行重打印。\n2、"
                       "交易不成功，请检查您的网络环境是否通畅，再重新交易。\n3、如还有疑问请致电客服热线" +
                           tel + ".\n",
                       kCaption, MB_OK);
        else if (a.compare(0, 4, "9999") == 0)
            MessageBox(0,
                       "机具通讯超时：\n1.请检查签购单是否成功打印，如遇到异常情况，请点击“银行卡当天交易查询”功能按钮"
                       "选择重新打印；\n2.请确认是否正确连接机具传输线；\n3.如需帮助，请致电客服热线 " +
                           tel + "\n",
                       kCaption, MB_OK);
        WriteLog("第三方交易", ("付款失败,原因" + text).c_str());
    }
    if (qr)
        if (auto start = reinterpret_cast<PfnNoArgs>(Export("StartLitAliv"))) start();
    store.Close();
}

void CPsBankpayDlg::ShowAfterSale() {
    m_bPaid = true;
    m_btnPay.EnableWindow(true);
    m_btnPay.SetCaption("重打印签购单", 0);
    m_btnCancel.EnableWindow(true);
    m_btnTicket.EnableWindow(true);
    m_btnTicket.ShowWindow(SW_SHOW);
    const Rect client = GetClientRect();
    const int top = client.Height() * 30 / 41;
    const struct {
        const char* text;
        int left, right;
        bool link;
    } parts[] = {{"点击订单号:", 2, 100, false}, {nullptr, 100, 235, true}, {"查看订单明细", 235, 335, false}};
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        m_links[i] = std::make_unique<CCreateStatic>();
        m_links[i]->SetFontStyle(16, parts[i].link, 400);
        if (parts[i].link) m_links[i]->SetTextColor(Rgb(0, 0, 255));
        m_links[i]->SetItemText(parts[i].text ? parts[i].text : m_strOrderNo,
                                {parts[i].left, top, parts[i].right, top + 30}, this,
                                parts[i].link ? kLink : int(kLink + 1 + i));
    }
    Invalidate();
}

void CPsBankpayDlg::StartReprint() {
    EnableButtons(false, false, false);
    m_worker = platform::JoiningThread([this](const platform::StopFlag&) { ReprintThread(); });
}

void CPsBankpayDlg::ReprintThread() {
    const HostContext& c = *m_env.ctx;
    try {
        std::string serial;
        {
            CClientDb store;
            if (store.Open(c.m_strAppDir + "client.db")) store.NextSerialNo(serial);
        }
        // The reprint asks the road that took the payment.
        void* reprint = Export(m_nPassThrough ? "POSP_RePrint" : "do_brisko_reprint");
        if (!reprint) {
            PostMessage(WM_BANKPAY_DONE, 0, 1);
            return;
        }
        const bool qr = c.m_bPayWay[5] != 0;
        int result = 0;
        {
            TerminalHold hold(m_env.terminalEvent, &m_bEnding);
            if (!hold.ok()) return;
            if (qr)
                if (auto stop = reinterpret_cast<PfnNoArgs>(Export("StopLitAliv"))) stop();
            PostText(kStatus, "");
            PostText(kErrorLine, "");
            if (auto change = reinterpret_cast<PfnChangeHwn>(Export("do_EChangeHWN")))
                change(m_card.GetSafeHwnd(), m_prompt.GetSafeHwnd(), 0);
            if (m_nPassThrough) {
                const std::string biz = Setting(c.m_strAppDir, bankpay::kPospBizCodeKey, bankpay::kPospBizCodeDefault);
                char out[257] = {};
                result = reinterpret_cast<PfnPospReprint>(reprint)(
                    c.m_strUserId.c_str(), c.m_strUrl.c_str(), "00000000", c.m_strMerchNo.c_str(), c.m_strTermNo.c_str(),
                    biz.c_str(), "000000", reinterpret_cast<const char*>(&m_block), out);
            } else {
                char bank[4] = {};
                int bankLength = 0;
                result = reinterpret_cast<PfnBriskoReprint>(reprint)(c.m_strUserId.c_str(), serial.c_str(), "00000000",
                                                                     c.m_strUrl.c_str(), m_strOrderNo.c_str(),
                                                                     c.m_strMerchNo.c_str(), bank, &bankLength);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (qr)
                if (auto start = reinterpret_cast<PfnNoArgs>(Export("StartLitAliv"))) start();
        }
        if (result == 1) {
            PostText(kStatus, "打印成功!");
        } else {
            PostText(kStatus, "打印失败!");
            char first[8] = {}, second[8] = {}, message[512] = {};
            if (auto error = reinterpret_cast<PfnGetPayError>(Export("GetPayError"))) error(first, second, message);
            PostText(kErrorLine, bankpay::ErrorCodeLine(std::string(first, strnlen(first, 7)),
                                                        std::string(second, strnlen(second, 7))));
        }
    } catch (...) {
        Box("重打印出现异常", MB_ICONWARNING);
    }
    PostMessage(WM_BANKPAY_DONE, 0, 1);
}

void CPsBankpayDlg::OnPrintTicket() {
    EnableButtons(false, false, false);
    std::string lines;
    {
        CClientDb store;
        if (store.Open(m_env.ctx->m_strAppDir + "client.db")) store.GetOrderGoodsText(m_strOrderNo, lines);
    }
    const std::string text = bankpay::BuildReceiptText({m_env.ctx->m_strMerchName, m_env.ctx->m_strUserId,
                                                        m_strOrderNo, Now("%Y-%m-%d %H:%M:%S"), lines, m_strAmount});
    if (auto print = reinterpret_cast<PfnPrintTicket>(Export("do_briskodpos_printticket"))) (void)print(text.c_str());
    EnableButtons(true, true, true);
}

void CPsBankpayDlg::OnCancel() {
    if (m_worker.joinable()) return;  // the sale decides first
    m_nOrderCreated = 0;
    m_nLastResult = kNoResult;
    m_bPaid = m_bMoved = false;
    m_strOrderText.clear();
    for (auto& l : m_links) l.reset();
    std::error_code ec;
    for (const char* name : {"temp.bmp", "temp1.bmp"})
        std::filesystem::remove(m_env.ctx->m_strAppDir + name, ec);
    ShowWindow(SW_HIDE);
}

void CPsBankpayDlg::OnDestroy() {
    if (!m_worker.joinable()) return;
    m_bEnding = true;
    // A plain join would deadlock on a worker's box (it waits for this thread).
    PumpUntil([this](std::chrono::milliseconds wait) { return m_worker.JoinFor(wait); });
}
