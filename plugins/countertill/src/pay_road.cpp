// The counter cashier window's two ways from a cart to an order: paid
// through the payment form, or saved to be paid later.

#include <json/value.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/json_text.h"
#include "base/order_row_text.h"
#include "clientdb/client_db.h"
#include "countertill/counter_dlg.h"
#include "platform/module.h"
#include "platform/ui/msgbox.h"
#include "quicktill_kit/fee_query.h"
#include "quicktill_kit/front_post.h"
#include "quicktill_kit/payment_form_road.h"
#include "quicktill_kit/terminal_flag.h"
#include "quicktill_kit/wait_job.h"
#include "xml/info_setting.h"

using namespace platform::ui;

namespace {

constexpr const char* kCaption = "岚帆台温馨提示";
constexpr int kSearchBox = 34503, kGrid = 25475, kDownloadButton = 25469, kNoGoodsButton = 35158;
// In yuan; an amount of exactly this value still passes. Both refusal messages spell the limit out
// as text, so they have to change with it.
constexpr double kMaxPayable = 500000.0;
constexpr std::size_t kMaxReply = 82920;

std::string DateTimeText(const LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string ServiceTel(const HostContext* ctx) {
    return ctx ? xml::InfoSetting(ctx->m_strAppDir, "ServiceTel", "400-000-0000") : "400-000-0000";
}

}  // namespace

// Needs m_road.m_strFee from QueryPayable, which OnPay and OnSaveOrder run first, because the
// order total is the cart total plus that fee. Replaces m_road.order as a whole, so an address
// taken from the former order is dead afterwards.
void CCounterTillUIDlg::BuildOrder(std::string& totalNum, std::string& goodsKinds, std::string& orderJson) {
    const HostContext* ctx = Context();
    CounterOrderInput in;
    in.total = m_cart.totalText;
    in.fee = m_road.m_strFee;
    in.appendValue = Counter().appendValue;
    if (ctx) {
        in.merchantNo = ctx->m_strMerchNo;
        in.userId = ctx->m_strUserId;
    }
    in.now = NowLocal();
    auto order = std::make_unique<BuiltOrder>();
    BuildCounterOrder(m_cart, in, *order);
    m_road.order = std::move(order);
    const OrderInfoBlock& b = m_road.order->block;
    // The block's fields are fixed arrays, so the length is bounded by the array and does not
    // depend on a terminator being there.
    totalNum.assign(b.totalNum, strnlen(b.totalNum, sizeof b.totalNum));
    goodsKinds.assign(b.goodsKinds, strnlen(b.goodsKinds, sizeof b.goodsKinds));
    orderJson = m_road.order->orderJson;
}

// Stores the cart's goods rows and composes the order head for the payment form, returning 0 when
// both are ready and 1 after telling the cashier of a failure. The head is not inserted here;
// OnPay hands its text to the form as SQL.
int CCounterTillUIDlg::PrepareOrderForPayment() {
    const HostContext* ctx = Context();
    m_road.m_bOrderSaved = false;
    std::string totalNum, goodsKinds, orderJson;
    BuildOrder(totalNum, goodsKinds, orderJson);
    std::string amount = m_cart.totalText;
    // The condition matches QueryPayable: with "0" the fee is added to the total, so 100.00 and a
    // fee of 0.60 give 100.60. In the other case the fee is "0.00" and the total stands.
    if (ctx && ctx->m_strMerIsMerchFee == "0")
        amount = FormatCartAmount(std::atof(m_cart.totalText.c_str()) + std::atof(m_road.m_strFee.c_str()));

    clientdb::CClientDb store;
    std::string serial, failure;
    if (!store.Open((ctx ? ctx->m_strAppDir : std::string()) + "client.db"))
        failure = "本地数据库打开失败";
    else
        failure = WriteCartToTempGoods(store, *m_road.order, {}, serial);
    store.Close();
    if (!failure.empty()) {
        // The form would store an order without its goods lines.
        WriteLog("柜台收银", failure.c_str());
        Ask(failure + "，不能完成交易", kCaption, MB_OK | MB_ICONWARNING);
        return 1;
    }
    const std::string when = DateTimeText(NowLocal());
    clientdb::OfflineOrderHead head;
    // The order carries the number one below the serial the store returned, so "125" gives "124".
    // SaveOrder counts the same way.
    head.term_seq = std::to_string(std::atol(serial.c_str()) - 1);
    if (ctx) {
        head.mid = ctx->m_strMerchNo;
        head.termid = ctx->m_strTermNo;
    }
    head.TotalNum = totalNum;
    head.amount = amount;
    head.SaveCash = m_cart.savingsText;
    head.AllDiscount = g_strOrderRate;
    head.order_date = when;
    head.trans_date = when;
    head.GoodsKinds = goodsKinds;
    head.OrderSrc = "C";
    head.PayState = "1";
    head.CheckState = "0";
    m_road.m_strInsertHead = WriteOrderRowText(head);
    m_road.m_strAmount = amount;
    return 0;
}

// The amount to pay: the total, or with the fee the front end adds when the
// cardholder pays it (queried behind the wait dialog). False when refused.
bool CCounterTillUIDlg::QueryPayable(double& payable) {
    HostContext* ctx = Context();
    const std::string total = m_cart.totalText;
    // Any value but "0", or no context, means no fee on top. The fee text is still set, because
    // BuildOrder reads it.
    if (!ctx || ctx->m_strMerIsMerchFee != "0") {
        m_road.m_strFee = "0.00";
        payable = std::atof(total.c_str());
        return true;
    }
    int rc = -1;
    std::string withFee, error;
    const std::string isT0 = ctx->m_bT0Enabled ? "1" : "0";
    // The job writes its results into locals of this function, and rc stays -1, a failure, unless
    // the query has set it.
    RunBehindWaitDialog(this, ctx->m_strAppDir + "image/checking.gif", [&] {
        rc = QueryFeeInfo(isT0, withFee, ctx->m_strUrl, ctx->m_strMerchNo, total, error);
    });
    if (rc != 0) {
        WriteLog("获取手续费失败", error.c_str());
        Ask("获取手续费失败：" + error, kCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    WriteLog("柜台收银--返回总金额:", withFee.c_str());
    payable = std::atof(withFee.c_str());
    // The front end returns the sum with the fee, and the fee is the difference: 100.60 less
    // 100.00 gives 0.60.
    m_road.m_strFee = FormatCartAmount(payable - std::atof(total.c_str()));
    return true;
}

void CCounterTillUIDlg::EnableRoadControls(bool enable) {
    for (int id : {kSearchBox, kDownloadButton, kNoGoodsButton, kChooserButtonId, kGrid})
        if (Window* w = GetDlgItem(id)) w->EnableWindow(enable);
}

// Runs the checks first, then stores the goods rows, and only then locks the window for the
// payment form. After the lock no path returns early, so the controls and hot keys come back
// whether or not the order was paid.
void CCounterTillUIDlg::OnPay() {
    HostContext* ctx = Context();
    if (!ctx) return;
    // Any of the eight ways counts: a merchant with QR pay only pays too.
    if (!HasPayWay(*ctx)) {
        Ask("您没有开通支付方式,请联系客服:" + ServiceTel(ctx), kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    double payable = 0;
    if (!QueryPayable(payable)) return;
    if (payable > kMaxPayable) {
        Ask("合计金额已超过50万,不能完成交易，请咨询客服。\n客服电话:" + ServiceTel(ctx), kCaption,
            MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_cart.IsLine(1)) {
        Ask("还没有选择商品,请选择后再确认付款", kCaption, MB_OK | MB_ICONWARNING);
        FocusSearch();
        return;
    }
    if (PrepareOrderForPayment() != 0) return;

    EnableRoadControls(false);
    UnregisterHotKeys();
    PaymentFormCall call;
    call.programDir = ctx->m_strAppDir;
    // MONEY includes the fee when the cardholder pays it, SUBMONEY is the cart total alone and
    // FACT the fee. The two check values are cut to their last digit, so 12 is passed as "2".
    call.params = {{"FACT", m_road.m_strFee},
                   {"SUBMONEY", m_cart.totalText},
                   {"MONEY", m_road.m_strAmount},
                   {"JSON", m_road.order->orderJson},
                   {"SQL", m_road.m_strInsertHead},
                   {"ENTER", "2"},
                   {"QFTEXISTS", ctx->m_bPayWay[5] ? "TRUE" : "FALSE"},
                   {"CHECKPOS", std::to_string(Counter().checkPos % 10)},
                   {"LIMITIP", std::to_string(Counter().limitIp % 10)},
                   {"ORDERINFO", ""},
                   {"POSPJSON", m_road.order->pospJson}};
    // The form is given the block inside m_road.order, which must therefore stay in place until
    // RunPaymentForm returns.
    call.block = &m_road.order->block;
    call.paymentLibrary = Counter().txnCore;
    call.terminalEvent = static_cast<platform::Event*>(Counter().terminalEvent);
    call.parent = GetSafeHwnd();
    call.ctx = ctx;
    call.payWays = &Counter().payWays;
    const PaymentFormOutcome outcome = RunPaymentForm(call);
    if (!outcome.warning.empty()) Ask(outcome.warning, kCaption, MB_OK | MB_ICONWARNING);
    if (outcome.paid) {
        // Paid is paid: a stock the store refused is told, not hidden.
        const std::string failure = LowerCartStock(ctx->m_strAppDir, m_cart);
        if (!failure.empty()) {
            WriteLog("柜台收银", failure.c_str());
            Ask("付款已完成，但本地" + failure + "，请核对商品库存", kCaption, MB_OK | MB_ICONWARNING);
        }
        // Cleared after the stock is lowered, since LowerCartStock reads goods numbers and
        // quantities from the cart's rows.
        ClearCart();
    }
    // The goods records go with the form's run.
    m_road.order->goods.clear();
    // Reset together with the list, so that the block and the list agree.
    m_road.order->block.goods = 0;
    if (outcome.paid) LowerT0Quota(*ctx, outcome.payWay, payable);
    EnableRoadControls(true);
    RegisterHotKeys();
    FocusSearch();
    RefreshT0Labels();
}

// Gets an order number, from the payment library or from the front end, and then writes the order
// to the local store under it. Returns 0 when both have worked and 1 otherwise, which keeps
// OnSaveOrder from opening the saved-order dialog.
int CCounterTillUIDlg::SaveOrder() {
    HostContext* ctx = Context();
    if (!ctx) return 1;
    m_road.m_bOrderSaved = true;
    WriteLog("整单折扣", (g_strOrderRate + "%").c_str());
    std::string totalNum, goodsKinds, orderJson;
    BuildOrder(totalNum, goodsKinds, orderJson);
    WriteLog("柜台收银--保存订单Json报文", orderJson.c_str());

    std::string apFte;
    {
        clientdb::CClientDb pay;
        // If this database can't be opened the text stays empty, which does not match "Z1", and
        // the order goes to the front end.
        if (pay.Open(ctx->m_strAppDir + "brisko.sqlite")) apFte = ReadApFteParam(pay);
    }
    std::string orderNo;
    if (apFte.compare(0, 2, "Z1") == 0) {
        using CreateFn = int (*)(char*);
        auto create = reinterpret_cast<CreateFn>(platform::FindExport(Counter().txnCore, "OfflineCreateOrder"));
        char buffer[30] = {};
        // The buffer starts zeroed and at most 29 of its 30 bytes are read. A missing export, a
        // non-zero result and an empty number all leave orderNo empty and end in the refusal
        // below.
        if (create && create(buffer) == 0) orderNo.assign(buffer, strnlen(buffer, sizeof buffer - 1));
        if (orderNo.empty()) {
            // A local order without a number could never be paid or found.
            Ask("脱机订单生成失败", kCaption, MB_OK | MB_ICONWARNING);
            return 1;
        }
        WriteLog("脱机订单保存成功,订单号", orderNo.c_str());
    } else {
        std::optional<std::string> reply;
        RunBehindWaitDialog(this, ctx->m_strAppDir + "image/checking.gif",
                            [&] { reply = PostToFrontEnd(ctx->m_strUrl, orderJson, kMaxReply, 30); });
        if (!reply) {
            Ask("连接失败,请检查本地网络或者稍候再试!", kCaption, MB_OK);
            return 1;
        }
        Json::Value answer;
        if (!ParseJsonText(*reply, answer) || !answer.isObject()) {
            Ask("解包错误!", kCaption, MB_OK);
            return 1;
        }
        // The first two characters decide, so "00" and "0000" both pass and an empty code does
        // not.
        if (JsonMemberText(answer, "RetCode").compare(0, 2, "00") != 0) {
            Ask(JsonMemberText(answer, "RetMessage"), kCaption, MB_OK);
            return 1;
        }
        orderNo = JsonMemberText(answer, "CYOrderNo");
        if (orderNo.empty()) {
            Ask("前置未返回订单号,订单保存失败", kCaption, MB_OK);
            return 1;
        }
        WriteLog("联机订单保存成功,订单号", orderNo.c_str());
        (void)StartDllWorker(orderNo, true);
    }
    // Kept before the local store is tried: the number already exists by now, and the failure
    // message below names it.
    m_road.m_strOrderNo = orderNo;
    m_road.m_strOrderTime = DateTimeText(NowLocal());

    clientdb::CClientDb store;
    std::string serial, failure;
    if (!store.Open(ctx->m_strAppDir + "client.db")) {
        failure = "本地数据库打开失败";
    } else {
        failure = WriteCartToTempGoods(store, *m_road.order, orderNo, serial);
        // The goods rows are committed by the time the order head is inserted. The head's amount
        // is m_strPayAmount, which OnSaveOrder sets before calling.
        if (failure.empty() &&
            store.InsertOrder(orderNo, std::to_string(std::atol(serial.c_str()) - 1), ctx->m_strMerchNo,
                              ctx->m_strTermNo, totalNum, m_road.m_strPayAmount, m_cart.savingsText, g_strOrderRate + "%",
                              m_road.m_strOrderTime, goodsKinds) != 0)
            failure = "保存订单失败";
    }
    store.Close();
    m_road.m_strAmount = m_cart.totalText;
    if (!failure.empty()) {
        WriteLog("柜台收银", failure.c_str());
        Ask("订单" + orderNo + "未能保存到本地：" + failure, kCaption, MB_OK | MB_ICONWARNING);
        return 1;
    }
    OrderInfoBlock& block = m_road.order->block;
    // The block was built before the number was known. Zeroing the field and copying at most its
    // size less one keeps a terminator, even for a number cut short.
    std::memset(block.orderNo, 0, sizeof block.orderNo);
    std::memcpy(block.orderNo, orderNo.data(), std::min(orderNo.size(), sizeof block.orderNo - 1));
    m_road.order->pospJson = WithOrderNoFirst(m_road.order->pospJson, orderNo);
    return 0;
}

void CCounterTillUIDlg::OnSaveOrder() {
    HostContext* ctx = Context();
    if (!ctx) return;
    // A refused or failed save must not leave the number of an earlier order behind.
    m_road.m_strOrderNo.clear();
    if (!m_cart.IsLine(1)) {
        Ask("还没有选择商品,请选择后再保存", kCaption, MB_OK | MB_ICONWARNING);
        FocusSearch();
        return;
    }
    double payable = 0;
    if (!QueryPayable(payable)) return;
    if (payable > kMaxPayable) {
        Ask("合计金额已超过50万,不能保存订单，请咨询客服。\n客服电话:" + ServiceTel(ctx), kCaption,
            MB_OK | MB_ICONWARNING);
        return;
    }
    m_road.m_strPayAmount = FormatCartAmount(payable);
    if (SaveOrder() != 0) return;

    UnregisterHotKeys();
    SavedOrderView view;
    // RunSaveIndentDialog reads these by position, from the order number at 0 to the discount rate
    // at 6, so the order of the list is fixed.
    view.texts = {m_road.m_strOrderNo, m_road.m_strOrderTime, m_cart.totalText, m_road.m_strPayAmount, m_road.m_strFee,
                  m_cart.savingsText, g_strOrderRate + "%", "", "", ""};
    view.block = m_road.order->block;
    view.pospJson = m_road.order->pospJson;
    SavedOrderOutcome outcome;
    if (m_savedOrderDialog) outcome = m_savedOrderDialog(this, view);
    // Any other ending keeps the cart and its discount rate, so the cashier can go on with the
    // same goods.
    if (outcome.ok) {
        ClearCart();
        g_strOrderRate = "100";
        g_strGoodsSum = "0.00";
        m_cart.rateText = "100%";
        ShowCart();
    }
    // Independent of ok: a paid order uses up quota even if the dialog was closed another way.
    if (outcome.paid) LowerT0Quota(*ctx, outcome.payWay, payable);
    RegisterHotKeys();
    FocusSearch();
    RefreshT0Labels();
}
