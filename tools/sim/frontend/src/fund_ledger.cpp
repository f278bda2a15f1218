#include "sim/fund_ledger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sim/frontend_defaults.h"

namespace sim {

namespace {
std::string Text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}
std::string Money(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}
}  // namespace

FundLedger::FundLedger(FrontEndServer& server) {
    auto serve = [this, &server](const char* code, Json::Value (FundLedger::*fn)(const Json::Value&)) {
        server.script(code, ReplyWith{[this, fn](const RecordedRequest&, const Json::Value& m) {
                          return (this->*fn)(m);
                      }});
    };
    serve("7014", &FundLedger::reply7014);
    serve("7015", &FundLedger::reply7015);
    serve("7017", &FundLedger::reply7017);
    serve("7013", &FundLedger::reply7013);
}

Json::Value FundLedger::reply7014(const Json::Value& m) {
    std::lock_guard<std::mutex> hold(lock_);
    if (knobs_.refuseAccount) return echoReply(m, "7014_01", "商户账号不存在");
    Json::Value v = echoReply(m, "7014_00", "交易成功");
    Json::Value& u = v["userData"];
    u["FeePayFlag"] = knobs_.feePayFlag;
    u["MerbailBank"] = "测试归集银行";
    u["PayBankAcc"] = "6222000000000000001";
    u["Phone"] = knobs_.phone;
    return v;
}

Json::Value FundLedger::reply7015(const Json::Value& m) {
    std::lock_guard<std::mutex> hold(lock_);
    if (knobs_.refuseFee) return echoReply(m, "7015_01", "手续费查询失败");
    const Json::Value& u = m["userData"];
    const double amount = std::atof(Text(u["Amount"]).c_str());
    const double rate = std::max(2.00, std::round(amount * 0.3) / 100.0);
    Json::Value v = echoReply(m, "7015_00", "交易成功");
    Json::Value& out = v["userData"];
    out["Message"] = "您有一笔" + Money(amount) + "元的资金归集";
    out["Rate"] = Money(rate);
    out["TradAmount"] = knobs_.tradAmount.empty() ? Money(amount + rate) : knobs_.tradAmount;
    return v;
}

Json::Value FundLedger::reply7017(const Json::Value& m) {
    std::lock_guard<std::mutex> hold(lock_);
    if (knobs_.refuseOrder) return echoReply(m, "7017_01", "订单生成失败");
    char no[40];
    std::snprintf(no, sizeof no, "F2026122700%04d", next_++);
    std::string orderNo = no;
    if (knobs_.longOrderNo) orderNo += "123456789";
    const std::string amount = Text(m["OrderData"]["Amount"]);
    orders_[orderNo] = amount;
    Json::Value v = echoReply(m, "7017_00", "交易成功");
    v["OrderNo"] = orderNo;
    // The sale text the payment core reads: merchant, order, fen, kind, then
    // the fixed fields of a collection.
    const long fen = std::lround(std::atof(amount.c_str()) * 100);
    v["PrintData"] = knobs_.nullPrintData ? std::string("null")
                                          : Text(m["TransData"]["CYMerchNo"]) + "|" + orderNo + "|" +
                                                std::to_string(fen) +
                                                "|0|127.0.0.1|9080|http://127.0.0.1/|商户|305440157220105|"
                                                "03055800|0| |0021| | | | |0|0| | |00000000|";
    return v;
}

Json::Value FundLedger::reply7013(const Json::Value& m) {
    std::lock_guard<std::mutex> hold(lock_);
    if (knobs_.refuseDetail) return echoReply(m, "7013_01", "订单查询失败");
    Json::Value v = echoReply(m, "7013_00", "交易成功");
    if (knobs_.noUserData) return v;
    const std::string no = Text(m["userData"]["OrderNo"]);
    Json::Value& u = v["userData"];
    u["OrderNo"] = no;
    const auto it = orders_.find(no);
    u["Amount"] = it == orders_.end() ? "" : it->second;
    u["CardNo"] = it == orders_.end() ? "" : kCardNo;
    u["PayMerchName"] = it == orders_.end() ? "" : kPayer;
    u["MerchNo"] = Text(m["TransData"]["CYMerchNo"]);
    u["TermNo"] = "10000001";
    u["Type"] = "F";
    u["TransType"] = "n";
    u["RespCode"] = "00";
    u["ProcCode"] = "";
    u["TransDate"] = "20261227";
    u["TransTime"] = "101500";
    u["Rate"] = "2.00";
    u["BankName"] = "测试发卡银行";
    if (knobs_.twoUserData) v["zNote"]["userData"]["CardNo"] = "6222600810099990000";
    return v;
}

std::map<std::string, std::string> FundLedger::orders() const {
    std::lock_guard<std::mutex> hold(lock_);
    return orders_;
}

}  // namespace sim
