#include "remitdesk/single_payout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/daily_log.h"
#include "base/helpers.h"
#include "base/server_request.h"
#include "remitdesk/utilities.h"

namespace remit {

namespace {

Refusal Warn(const char* text, int focus = 0) {
    Refusal r;
    r.text = text;
    r.focus = focus;
    return r;
}

std::string Today(const char* format) {
    char text[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

}  // namespace

std::optional<long long> ToFen(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e13) return std::nullopt;
    return std::llround(v * 100.0);
}

std::string FenText(long long fen) {
    char text[32];
    const long long whole = std::llabs(fen);
    std::snprintf(text, sizeof text, "%s%lld.%02lld", fen < 0 ? "-" : "", whole / 100, whole % 100);
    return text;
}

std::optional<Refusal> CheckPayeeFields(const PayoutForm& f) {
    if (f.payeeName.empty()) return Warn("请输入收款人姓名");
    if (f.account.empty()) return Warn("请输入收款人卡账号");
    if (f.bankKindText.empty()) return Warn("请选择收款行别");
    if (f.provId.empty()) return Warn("请选择省份地区");
    if (f.cityId.empty()) return Warn("请选择城市地区");
    if (f.branchText.empty()) return Warn("请选择开户网点");
    if (f.amount.empty()) return Warn("请输入付款金额");
    if (f.purpose.empty()) return Warn("请输入用途");
    return std::nullopt;
}

std::optional<Refusal> CheckPayerAndAmount(const PayoutForm& f) {
    if (f.payer.account.empty()) return Warn("请选择付款人");
    const auto fen = ToFen(f.amount);
    if (!fen || *fen <= 0) return Warn("请输入付款金额");
    return std::nullopt;
}

QuoteResult QuotePayout(const PayoutForm& f, const std::string& serviceTel, int mobileFocus) {
    return QuotePayout(f, [&] { return serviceTel; }, mobileFocus);
}

QuoteResult QuotePayout(const PayoutForm& f, const std::function<std::string()>& serviceTel, int mobileFocus) {
    QuoteResult out;
    if (f.sms) {
        if (f.mobile.empty()) {
            out.refusal = Warn("请输入手机号。", mobileFocus);
            return out;
        }
        if (!HasPhoneLength(f.mobile)) {
            out.refusal = Warn("请输入正确的手机号码。");
            return out;
        }
    }
    const auto fen = ToFen(f.amount);
    if (!fen || *fen < 100) {
        out.refusal.text = "您好,单笔交易金额不得小于1元";
        out.refusal.caption = "岚帆台温馨提示";
        out.refusal.error = true;
        return out;
    }
    Quote q;
    q.smsFee = f.sms ? kSmsFee : "0.00";
    q.amount = f.sms ? FenText(*fen) : f.amount;
    try {
        CServerRequest request;
        request.FillHeadFromConfig("7006", GetTimeHHMMSS(), 3);
        request.AddRequestField(2, "Amount", q.amount);
        char message[kRequestMessageSize] = {};
        const int rc = request.SendAndUnpack(message);
        if (rc != 0) {
            const std::string error = RequestErrorText(message, rc);
            WriteLog("付款制单", ("获取手续费失败，返回信息：" + error).c_str());
            out.refusal.text = error;
            out.refusal.caption = "错误";
            out.refusal.error = true;
            return out;
        }
        q.fee = request.JsonFieldString("Rate");
        const auto trade = ToFen(request.JsonFieldString("TradeAmount"));
        if (!trade || *trade >= kPayoutCeilingFen) {
            out.refusal.text =
                "尊敬的商户，您好！此次交易金额合计已超过50万元，\r\n不能完成交易，若有疑问，请致客服电话：" + serviceTel();
            return out;
        }
        // In fen: 100.50 and the notice make 100.70, not 100.69999.
        q.total = FenText(*trade + (f.sms ? *ToFen(kSmsFee) : 0));
    } catch (...) {
        WriteLog("付款制单", "获取手续费时出现异常");
        out.refusal.text = "获取手续费时出现异常";
        out.refusal.caption = "错误";
        out.refusal.error = true;
        return out;
    }
    out.quote = q;
    return out;
}

std::optional<Refusal> CheckOrderFields(const PayoutForm& f) {
    if (f.payeeName.empty()) return Warn("请输入收款人姓名");
    if (f.account.empty()) return Warn("请输入收款人卡账号");
    if (f.bankKindText.empty()) return Warn("请选择收款行别");
    if (f.branchText.empty()) return Warn("请选择开户网点");
    if (f.purpose.empty()) return Warn("请输入汇款信息用途");
    if (f.amount.empty()) return Warn("请输入付款金额");
    if (f.payer.account.empty()) return Warn("请选择付款人");
    if (f.provId.empty()) return Warn("请选择省份地区");
    if (f.cityId.empty()) return Warn("请选择城市地区");
    return std::nullopt;
}

OrderResult CreateOrder(const PayoutForm& f, const Quote& q, const std::string& userName, const std::string& merchNo) {
    OrderResult out;
    const std::string day = Today("%Y-%m-%d"), time = Today("%H:%M:%S");
    CServerRequest request;
    request.FillHeadFromConfig("7003", GetTimeHHMMSS(), 3);
    const std::pair<const char*, std::string> fields[] = {
        {"UserName", userName},      {"Payway", "2"},
        {"Merch", merchNo},          {"Transday", day},
        {"Transtime", time},         {"Type", "K"},
        {"Transchannel", "a"},       {"Amount", q.total},
        {"Rate", q.fee},             {"Note", f.note},
        {"Status", "0"},             {"Mphone", f.sms ? f.mobile : std::string()},
        {"Useage", f.purpose},       {"ReceiveName", f.payeeName},
        {"ReceiveNombankid", f.bankKind}, {"ReceiveNombank", f.bankKindText},
        {"ReceiveAcc", f.account},   {"ReceiveBankid", f.branchKey},
        {"ReceiveBank", f.branchText}, {"Provid", f.provId},
        {"Areacode", f.cityId},      {"PayName", f.payer.name},
        {"PayAcc", f.payer.account}, {"PayBankid", f.payer.bankId},
        {"PayBank", f.payer.bank},   {"SmsRate", q.smsFee},
        {"CheckUser", ""},           {"CheckStatus", ""},
        {"CheckRemark", ""}};
    for (const auto& [name, value] : fields) request.AddRequestField(3, name, value);
    char message[kRequestMessageSize] = {};
    const int rc = request.SendAndUnpack(message);
    if (rc != 0) {
        out.error = RequestErrorText(message, rc);
        WriteLog("7003单笔制单请求返回", out.error.c_str());
        return out;
    }
    out.orderNo = request.JsonFieldString("OrderNo");
    WriteLog("付款制单", ("生成订单号：" + out.orderNo).c_str());
    if (out.orderNo.empty()) {
        out.code = 2;
        return out;
    }
    out.code = 0;
    out.local.OrderNo = out.orderNo;
    out.local.amount = q.total;
    out.local.order_date = day + " " + time;
    out.local.Useage = f.purpose;
    return out;
}

ConfirmResult ConfirmOrder(const std::string& orderNo, const PayoutForm& f, const Quote& q) {
    ConfirmResult out;
    try {
        CServerRequest request;
        request.FillHeadFromConfig("7009", GetTimeHHMMSS(), 3);
        const auto total = ToFen(q.total);
        const std::pair<const char*, std::string> fields[] = {
            {"ReceiveAcc", f.account},  {"ReceiveName", f.payeeName},    {"ReceiveBankId", f.branchKey},
            {"ReceveBank", f.branchText}, {"PayAcc", f.payer.account},   {"PayName", f.payer.name},
            {"PayBankId", f.payer.bankId}, {"PayBank", f.payer.bank},    {"Rate", q.fee},
            {"SmsRate", q.smsFee},      {"Amount", total ? FenText(*total) : q.total},
            {"implType", "1"},          {"isMany", "1"},                 {"Num", "1"}};
        for (const auto& [name, value] : fields) request.AddRequestField(3, name, value);
        request.AddSecondaryField(3, "OrderNo", orderNo);
        AddRequestItem(request, "OrderData");
        char message[kRequestMessageSize] = {};
        const int rc = request.SendWithItemsAndUnpack(message);
        request.Lock(false);
        out.printData = rc == 0 ? request.JsonFieldString("PrintData") : std::string();
        if (rc != 0 || out.printData.empty()) {
            out.error = rc != 0 ? RequestErrorText(message, rc) : "没有返回打印数据";
            WriteLog("付款制单", ("付款制单确认返回信息：" + out.error).c_str());
            return out;
        }
        WriteLog("付款制单", "付款制单确认成功！");
        out.ok = true;
    } catch (...) {
        WriteLog("付款制单", "确认付款出现异常");
        out.error = "确认付款出现异常";
    }
    return out;
}

void AddToPayees(const PayoutForm& f, const std::string& merchNo) {
    if (!f.addToBook) return;
    CServerRequest request;
    request.FillHeadFromConfig("7001", GetTimeHHMMSS(), 3);
    request.AddRequestField(2, "MsgType", "0");
    request.AddRequestField(2, "oprType", "0");
    const std::pair<const char*, std::string> fields[] = {
        {"ID", ""},           {"Name", f.payeeName},   {"Account", f.account}, {"ProvId", f.provId},
        {"CityId", f.cityId}, {"NomBankId", f.bankKind}, {"BankId", f.branchKey}, {"Phone", f.mobile},
        {"Remark", ""},       {"MerchId", merchNo}};
    for (const auto& [name, value] : fields) request.AddRequestField(3, name, value);
    char message[kRequestMessageSize] = {};
    (void)request.SendAndUnpack(message);
}

}  // namespace remit
