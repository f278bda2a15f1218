#include "fundsweep/collection.h"

#include <json/value.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/request_head.h"
#include "base/server_request.h"
#include "clientdb/client_db.h"
#include "platform/named_mutex.h"

namespace fund {

namespace {

constexpr const char* kTag = "资金归集";

std::string Member(const Json::Value& v, const char* name) {
    if (!v.isObject()) return {};
    const Json::Value* m = v.find(name, name + std::strlen(name));
    if (!m || !m->isString()) return {};
    std::string s = m->asString();
    return s == "null" || s == "(null)" ? std::string() : s;
}

// Member of the reply's "userData", read in place when the reply is JSON: the
// fee's answer is on the way to its pop-up, and a tree of the whole reply
// would only delay it.
std::string UserMember(const CServerRequest& r, const char* name) {
    if (const JsonReply* inPlace = r.ReplyInPlace()) {
        const JsonReply::Value m = inPlace->Root().Member("userData").Member(name);
        if (!m.IsString()) return {};
        std::string s = m.Text();
        return s == "null" || s == "(null)" ? std::string() : s;
    }
    return Member(r.ParsedReply()["userData"], name);
}

std::size_t GbkCharacters(const std::string& s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n)
        i += (static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < s.size()) ? 2 : 1;
    return n;
}

int Send(CServerRequest& r, std::string& error) {
    char message[kRequestMessageSize] = {};
    const int rc = r.SendAndUnpack(message);
    if (rc != 0) error = message;
    return rc;
}

}  // namespace

std::string NowText() {
    char date[12] = {}, time[12] = {};
    FormatDateDashed(date);
    FormatTimeColon(time);
    return std::string(date) + " " + time;
}

int LoadMerchantAccount(MerchantAccountInfo& out, std::string& error) {
    CServerRequest r;
    r.FillHeadFromConfig("7014", GetTimeHHMMSS(), 3);
    const int rc = Send(r, error);
    if (rc != 0) return rc;
    out.FeePayFlag = UserMember(r, "FeePayFlag");
    out.MerbailBank = UserMember(r, "MerbailBank");
    out.PayBankAcc = UserMember(r, "PayBankAcc");
    out.Phone = UserMember(r, "Phone");
    return 0;
}

std::string CheckForm(const CollectionForm& f) {
    if (f.amount.empty()) return "付款金额最小是10.00元";
    if (std::atof(f.amount.c_str()) < 10.00 - 1e-9) return "付款金额必须在10.00-50000.00元之间";
    if (f.sms && f.mphone.empty()) return "输入手机号码错误，请输入正确的号码！";
    return {};
}

int AskFee7015(const CollectionForm& f, const MerchantAccountInfo& a, FeeQuote& out, std::string& error) {
    CServerRequest r;
    r.FillHeadFromConfig("7015", GetTimeHHMMSS(), 3);
    r.AddRequestField(3, "IsSend", f.sms ? "1" : "0");
    r.AddRequestField(3, "PayAcc", a.PayBankAcc);
    r.AddRequestField(3, "Amount", f.amount);
    r.AddRequestField(3, "Note", f.note);
    r.AddRequestField(3, "Mphone", f.mphone);
    r.AddRequestField(3, "Useage", f.useage);
    r.AddRequestField(3, "FeePayFlag", a.FeePayFlag);
    const int rc = Send(r, error);
    if (rc != 0) {
        WriteLog(kTag, ("资金归集发送请求7015 返回码：" + std::to_string(rc) + "," + error).c_str());
        return rc;
    }
    out.message = UserMember(r, "Message");
    out.rate = UserMember(r, "Rate");
    out.tradAmount = UserMember(r, "TradAmount");
    return 0;
}

void LogFeeAnswered() {
    WriteLog(kTag, "发7015获取手续费的请求成功");
}

int RequestFee7015(const CollectionForm& f, const MerchantAccountInfo& a, FeeQuote& out, std::string& error) {
    const int rc = AskFee7015(f, a, out, error);
    if (rc == 0) LogFeeAnswered();
    return rc;
}

bool OverLimit(const std::string& tradAmount) {
    return std::atof(tradAmount.c_str()) >= 50000.00 - 1e-9;
}

std::string OverLimitText(const std::string& tel) {
    return "尊敬的商户，您好！此次交易金额合计已超过5万元，\r\n不能完成交易，若有疑问，请致客服电话：" + tel;
}

std::string ShownFee(const FeeQuote& q, const MerchantAccountInfo& a) {
    return a.FeePayFlag == "2" ? "0.00" : q.rate;
}

int CreateOrder7017(const std::string& tradAmount, const std::string& rate, const std::string& phone,
                    CollectionOrder& out, std::string& error) {
    CServerRequest r;
    r.SetSectionName(3, "OrderData");
    r.FillHeadFromConfig("7017", GetTimeHHMMSS(), 3);
    r.AddRequestField(3, "Amount", tradAmount);
    r.AddRequestField(3, "Rate", rate);
    r.AddRequestField(3, "Phone", phone);
    WriteLog(kTag, "资金归集发送请求7017==>");
    const int rc = Send(r, error);
    r.SetSectionName(3, "userData");
    if (rc != 0) {
        WriteLog(kTag, ("资金归集发送请求7017 返回码：" + std::to_string(rc) + "," + error).c_str());
        return rc;
    }
    WriteLog(kTag, "资金归集发送请求7017，成功返回");
    out.orderNo = Member(r.ParsedReply(), "OrderNo");
    out.printData = Member(r.ParsedReply(), "PrintData");
    if (out.printData.empty() || out.orderNo.empty()) {
        error = "订单数据不完整，请稍后再试！";
    } else if (GbkCharacters(out.orderNo) > kOrderNoMax || out.printData.size() > kPrintDataMax ||
               GbkCharacters(tradAmount) > kAmountMax) {
        error = "订单数据过长，无法付款！";
    } else {
        return 0;
    }
    WriteLog(kTag, ("资金归集7017订单不能付款：" + error).c_str());
    return -3;
}

int RecordCollection(const HostContext& ctx, const std::string& orderNo, const std::string& tradAmount) {
    clientdb::UsageOrder o;
    o.OrderNo = orderNo;
    o.term_seq = "(null)";
    o.mid = ctx.m_strMerchNo;
    o.termid = ctx.m_strInstNo;
    o.TotalNum = "1";
    o.amount = tradAmount;
    o.SaveCash = "(null)";
    o.AllDiscount = "(null)";
    o.order_date = NowText();
    o.OrderSrc = "C";
    o.PayState = "4";
    o.CheckState = "1";
    o.Currency = "156";
    o.OrderType = "F";
    o.Useage = "";
    CClientDb db;
    if (!db.Open(ctx.m_strAppDir + "client.db")) return -2;
    // Like every writer of the store: one at a time across the programs.
    static platform::NamedMutex store("buginfo");
    platform::NamedMutexLock hold(store, std::chrono::milliseconds(60000));
    if (!hold.acquired()) {
        WriteLog("数据", "保存制单数据失败！");
        return -1;
    }
    return db.InsertUsageOrder(o);
}

int QueryDetail7013(const std::string& orderNo, OrderDetail& out, std::string& error) {
    CServerRequest r;
    r.FillHeadFromConfig("7013", GetTimeHHMMSS(), 3);
    r.AddRequestField(3, "OrderNo", orderNo);
    const int rc = Send(r, error);
    if (rc != 0) {
        WriteLog("资金归集查询明细", error.c_str());
        return rc;
    }
    const Json::Value& user = r.ParsedReply()["userData"];
    if (!user.isObject()) return kNoUserData;
    out.cardNo = Member(user, "CardNo");
    out.payer = Member(user, "PayMerchName");
    const std::pair<std::string OrderDetail::*, const char*> fields[] = {
        {&OrderDetail::orderNo, "OrderNo"},     {&OrderDetail::termNo, "TermNo"},
        {&OrderDetail::amount, "Amount"},       {&OrderDetail::transDate, "TransDate"},
        {&OrderDetail::transTime, "TransTime"}, {&OrderDetail::type, "Type"},
        {&OrderDetail::merchNo, "MerchNo"},     {&OrderDetail::setDay, "SetDay"},
        {&OrderDetail::procCode, "ProcCode"},   {&OrderDetail::transType, "TransType"},
        {&OrderDetail::respCode, "RespCode"},   {&OrderDetail::operatorName, "Operator"},
        {&OrderDetail::sysrefNo, "SysrefNo"},   {&OrderDetail::bankName, "BankName"},
        {&OrderDetail::traceNo, "TraceNo"},     {&OrderDetail::merchName, "MerchName"},
        {&OrderDetail::rate, "Rate"}};
    for (const auto& [member, name] : fields) out.*member = Member(user, name);
    WriteLog("资金归集查询明细", ("7013 OrderNo:" + orderNo + ",CardNo:" + clientdb::MaskCardNo(out.cardNo)).c_str());
    return 0;
}

void TranslateCodes(OrderDetail& d) {
    auto upper = [](std::string& s) {  // ASCII letters only, never inside a double-byte character
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (static_cast<unsigned char>(s[i]) >= 0x81) {
                ++i;
                continue;
            }
            if (s[i] >= 'a' && s[i] <= 'z') s[i] = char(s[i] - 'a' + 'A');
        }
    };
    if (d.type == "F") d.type = "资金归集";
    if (d.respCode == "00") d.respCode = "成功 ";
    upper(d.transType);
    static const std::pair<const char*, const char*> settle[] = {
        {"Y", "已结算"}, {"N", "未结算"}, {"A", "已达账"}, {"W", "未达账"}, {"P", "已划付"}};
    for (const auto& [code, text] : settle)
        if (d.transType == code) d.transType = text;
    upper(d.type);
    static const std::pair<const char*, const char*> kinds[] = {
        {"N", "消费"}, {"D", "商户储值卡充值"}, {"K", "对外付款"}, {"F", "资金归集"}};
    for (const auto& [code, text] : kinds)
        if (d.type == code) d.type = text;
    if (d.procCode.empty()) d.procCode = "未处理";
}

}  // namespace fund
