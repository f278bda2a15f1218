#include "checkoutslip/order_step.h"

#include <json/value.h>

#include <cmath>

#include "base/daily_log.h"
#include "base/http_transport.h"
#include "base/json_text.h"
#include "base/order_row_text.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"

bool OrderTypeAllowed(const std::string& orderType, const std::string& payWay, const std::string& allowed) {
    if (orderType.empty() || allowed.find(orderType[0]) == std::string::npos) return false;
    return !(orderType[0] == 'N' && !payWay.empty() && payWay[0] == '3');
}

bool SavedOrderAllowed(const std::string& storePath, const std::string& orderNo, const std::string& allowed) {
    std::string type, payWay;
    CClientDb store;
    if (store.Open(storePath)) {
        store.GetOrderType(orderNo, type);
        store.GetOrderPayWay(orderNo, payWay);
        store.Close();
    }
    return OrderTypeAllowed(type, payWay, allowed);
}

OrderAnswer ExchangeOrder(const std::string& url, const std::string& message, const std::string& expected,
                          const std::string& type, bool prefix) {
    using O = OrderAnswer::Outcome;
    OrderAnswer a;
    LogBugInfo(type, "send", "");
    std::string reply;
    char error[kHttpErrorTextSize] = {};
    const int rc = HttpPostJson(url, message, reply, error, 30);
    if (rc != 0 || reply.empty()) {
        LogBugInfo(type, "rev", "tout");
        a.outcome = O::NoAnswer;
        return a;
    }
    if (reply.size() <= message.size()) {
        LogBugInfo(type, "rev", "json");
        a.outcome = O::Echoed;
        return a;
    }
    std::string answer = reply.substr(message.size());
    if (answer.size() > 82920) answer.resize(82920);
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) {
        LogBugInfo(type, "rev", "json");
        a.outcome = O::NotJson;
        return a;
    }
    WriteLog("银行卡交易,订单返回码比较", expected.c_str());
    const std::string code = JsonMemberText(v, "RetCode");
    if (prefix ? code.compare(0, expected.size(), expected) != 0 : code != expected) {
        LogBugInfo(type, "rev", "fail");
        a.retMessage = JsonMemberText(v, "RetMessage").substr(0, 1024);
        a.outcome = O::Refused;
        return a;
    }
    LogBugInfo(type, "rev", "suc");
    a.orderNo = JsonMemberText(v, "CYOrderNo");
    a.printData = JsonMemberText(v, "PrintData");
    a.reply = answer;
    a.outcome = O::Ok;
    return a;
}

bool StoreNewOrder(const std::string& storePath, const std::string& orderRowText, const std::string& orderNo,
                   const std::string& orderType) {
    clientdb::OfflineOrderHead row;
    if (!ReadOrderRowText(orderRowText, row)) {
        WriteLog("订单保存失败", "订单行数据有误");
        return false;
    }
    CClientDb store;
    if (!store.Open(storePath)) return false;
    // One transaction: the goods renamed, moved and the row inserted together,
    // so another process never sees the goods without their order.
    // The batch ends before the close: a refused batch rolls back and gives the
    // store's lock back on its connection.
    bool ok = false;
    {
        StoreBatch batch(store);
        ok = store.SetTempGoodsOrderNo(orderNo) == 0 && store.MoveTempGoods() == 0 &&
             store.InsertOrderLine(row, orderNo, orderType) == 0;
        if (batch.ok()) ok = ok && batch.Commit() == 0;
    }
    store.Close();
    if (!ok) WriteLog("订单保存失败", orderNo.c_str());
    return ok;
}

std::string InsertOrderNo(const std::string& pospJson, const std::string& orderNo) {
    if (pospJson.find("OrderNo") != std::string::npos) return pospJson;
    // The number is a JSON string: a quote or backslash in it cannot end it.
    std::string value = WriteJsonCompact(Json::Value(orderNo));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    const std::string pair = "\"OrderNo\":" + value + ",";
    const auto brace = pospJson.find('{');
    std::string out = pospJson;
    out.insert(brace == std::string::npos ? 0 : brace + 1, pair);
    return out;
}

long LoanAmount(double total, double percent) {
    return long(std::floor(total * percent / 100.0 + 0.5));
}
