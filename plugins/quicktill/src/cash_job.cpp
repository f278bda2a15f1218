#include "quicktill/cash_job.h"

#include <json/value.h>

#include <cstdio>
#include <cstdlib>

#include "base/daily_log.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "checkoutslip/order_step.h"
#include "clientdb/client_db.h"
#include "quicktill_kit/front_post.h"

namespace {

constexpr const char* kTag = "快速收银现金交易";
constexpr const char* kNoNetwork = "连接失败,请检查本地网络或者稍候再试!";

}  // namespace

std::string CashNoticeRequest(const std::string& merchantNo, const std::string& orderNo, const std::string& amount,
                              const std::string& userName) {
    char fen[64];
    std::snprintf(fen, sizeof fen, "%.lf", std::atof(amount.c_str()) * 100.0);
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead("1004");
    m["CYInstNo"] = "00000000";
    m["CYMerchNo"] = merchantNo;
    m["CYOrderNo"] = orderNo;
    m["Amount"] = fen;
    m["TransStatus"] = "01";
    m["PaymentType"] = "现金";
    m["TransKind"] = "消费";
    m["PayChannel"] = "收银机";
    m["UserName"] = userName;
    return WriteJsonCompact(m);
}

CashJob::CashJob(CashOrder order, CashJobHooks hooks) : order_(std::move(order)), hooks_(std::move(hooks)) {}

std::optional<CreatedOrder> CreateTillOrder(const TillOrder& order, const OrderCreateTexts& texts,
                                            const TillJobHooks& hooks) {
    const std::string bug = texts.bugType;
    hooks.status(texts.status);
    LogBugInfo(bug, "send", "");
    const auto answer = PostToFrontEnd(order.url, order.orderRequest, 10240);
    if (!answer) {
        LogBugInfo(bug, "rev", "tout");
        hooks.box(kNoNetwork);
        WriteLog(texts.logTag, "1001生成订单失败,原因为:网络故障");
        return std::nullopt;
    }
    Json::Value v;
    if (!ParseJsonText(*answer, v) || !v.isObject()) {
        LogBugInfo(bug, "rev", "json");
        hooks.box("解包错误!");
        WriteLog(texts.logTag, "1001生成订单,失败,原因为:前置返回报文有误,解包失败");
        return std::nullopt;
    }
    if (JsonMemberText(v, "RetCode").substr(0, 2) != "00") {
        LogBugInfo(bug, "rev", "fail");
        const std::string message = JsonMemberText(v, "RetMessage").substr(0, 1024);
        if (texts.refusalOnStatus) {
            hooks.status("交易失败!");
            hooks.message(message);
        } else {
            hooks.error(message);
        }
        WriteLog(texts.logTag, ("1001生成订单失败,原因为:" + message).c_str());
        return std::nullopt;
    }
    LogBugInfo(bug, "rev", "suc");
    CreatedOrder created{JsonMemberText(v, "CYOrderNo"), JsonMemberText(v, "PrintData")};
    WriteLog(texts.successTag, created.orderNo.c_str());
    {
        clientdb::CClientDb store;
        if (store.Open(order.dbPath)) {
            StoreNewOrderRows(store, order.head, created.orderNo);
            store.Close();
        }
    }
    if (hooks.orderStored) hooks.orderStored(created.orderNo);
    if (hooks.orderCreated) hooks.orderCreated(created.orderNo);
    return created;
}

void StoreNewOrderRows(CClientDb& store, const clientdb::OfflineOrderHead& head, const std::string& orderNo) {
    StoreBatch batch(store);  // one transaction, one file sync
    store.MoveTempGoodsAs(orderNo);
    store.InsertOrderLine(head, orderNo, "N");
    if (batch.ok()) (void)batch.Commit();
}

namespace {

// A new order's address report, sent when the attempt is over: its request
// would share the link with the notice.
struct ReportAtTheEnd {
    const TillJobHooks& hooks;
    std::string orderNo;
    ~ReportAtTheEnd() {
        if (orderNo.empty() || !hooks.orderCreated) return;
        try {
            hooks.orderCreated(orderNo);
        } catch (...) {
        }
    }
};

}  // namespace

bool CashJob::Run() {
    // The attempt's diagnostic rows are stored after its own commits.
    const BugInfoHold rowsAfterThePayment;
    ReportAtTheEnd report{hooks_, {}};
    WriteLog(kTag, "线程启动");
    if (!created_) {
        static constexpr OrderCreateTexts kTexts{kTag, "ct0", "正在生成订单,请稍候....",
                                                 "快速收银界面现金交易订单生成成功,订单号为:", false};
        TillJobHooks hooks = hooks_;
        hooks.orderCreated = [&report](const std::string& no) { report.orderNo = no; };
        const auto made = CreateTillOrder(order_, kTexts, hooks);
        if (!made) return false;
        orderNo_ = made->orderNo;
        created_ = true;
    }
    if (noticeAccepted_) {
        hooks_.status("数据处理中,请稍候....");
        return StorePaidRow();
    }
    return NotifyCashPaid();
}

// Success is told only once the row says paid: a payment the store does not
// hold is no success. The front end has it already, so a retry stores the row
// without a second notice.
bool CashJob::StorePaidRow() {
    clientdb::CClientDb store;
    // 1 the order's row is there, 0 it is not, -1 the store did not say.
    const auto row = [&] {
        std::string type;
        if (store.GetOrderType(orderNo_, type) != 0) return -1;
        return type.empty() ? 0 : 1;
    };
    bool stored = store.Open(order_.dbPath);
    if (stored) {
        // The order's rows may have been refused when it was made; without its
        // row the paid mark would change nothing and still report done. Stored
        // again only when the store says it has none: never a second row.
        int had = row();
        if (had == 0) {
            StoreNewOrderRows(store, order_.head, orderNo_);
            had = row();
        }
        stored = had == 1 && store.SetOrderPaidByCash(orderNo_) == 0;
    }
    if (!stored) {
        WriteLog(kTag, "1004订单状态通知成功,本地订单状态保存失败");
        hooks_.error(kPaidRowNotStoredText);
        return false;
    }
    hooks_.status("交易成功!");
    hooks_.error("");
    WriteLog(kTag, "交易成功");
    return true;
}

bool CashJob::NotifyCashPaid() {
    hooks_.status("数据处理中,请稍候....");
    const std::string request = CashNoticeRequest(order_.merchantNo, orderNo_, order_.amount, order_.userName);
    LogBugInfo("onf", "send", "");
    const auto answer = PostToFrontEnd(order_.url, request, 82920);
    if (!answer) {
        LogBugInfo("onf", "rev", "tout");
        hooks_.box(kNoNetwork);
        WriteLog(kTag, "1004订单状态通知,原因为:网络故障");
        return false;
    }
    Json::Value v;
    if (!ParseJsonText(*answer, v) || !v.isObject()) {
        LogBugInfo("onf", "rev", "json");
        hooks_.box("解包错误!");
        WriteLog(kTag, "1004订单状态通知,原因为:前置返回报文有误");
        return false;
    }
    const std::string code = JsonMemberText(v, "RetCode").substr(0, 2);
    const std::string message = JsonMemberText(v, "RetMessage").substr(0, 2048);
    if (code == "00") {
        LogBugInfo("onf", "rev", "suc");
        noticeAccepted_ = true;
        // The dialog turns to the paid state beside the row's commit.
        if (hooks_.accepted) hooks_.accepted(orderNo_);
        return StorePaidRow();
    }
    LogBugInfo("onf", "rev", "fail");
    WriteLog("现金交易", ("1004订单状态通知失败,原因为:" + message).c_str());
    hooks_.error(message);
    clientdb::CClientDb store;
    if (store.Open(order_.dbPath)) store.SetOrderFailedWithMessage(message, orderNo_);
    return false;
}
