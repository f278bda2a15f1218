// The 4001 relay: the terminal's packet to the front end and its answer back.
#include <cstring>

#include "passthrough/engine.h"
#include "passthrough/relay_packet.h"
#include "sale/card_packet.h"

namespace txncore::posp {

namespace {

inline constexpr int kRelayTimeoutSeconds = 300;

int Fail(sale::SaleHost& base, PospTxnRecord& rec, const std::string& text, int code) {
    base.progress(text);
    rec.frontEndError = text;
    rec.failureText = text;
    return code;
}

void WipeString(std::string& s) {
    volatile char* v = s.empty() ? nullptr : &s[0];
    for (std::size_t i = 0; i < s.size(); ++i) v[i] = 0;
    s.clear();
}

}  // namespace

int RelayPospToFrontEnd(PospHost& host, PospTxnRecord& rec) {
    sale::SaleHost& base = host.base();
    rec.voucherTitle.clear();
    rec.voucherBody.clear();
    rec.voucherSign.clear();
    rec.voucherFooter.clear();
    rec.frontEndCode.clear();
    if (const int c = CheckRelayFields(rec)) return c;

    std::string packet = BuildRelayPacket(rec, base.tickCount(), base.localNow());
    const std::string hex = sale::ToHex(packet);
    WipeString(packet);  // it carries the card number
    rec.message.clear();
    rec.messageLength = 0;

    const std::string serial = base.nextSerialNo();
    Json::Value request(Json::objectValue);
    request["AppHead"] = sale::AppHead(base, "4001", serial);
    request["CYInstNo"] = rec.institutionNo;
    request["TransDataReq"] = hex;
    request["CYMerchNo"] = rec.merchantNo;
    request["CYTermNo"] = rec.terminalNo;
    request["CYOrderNo"] = rec.orderNo ? rec.orderNo : "";
    request["OrderDate"] = "";
    request["OrderTime"] = "";
    request["Currency"] = rec.currency;
    const std::string json = sale::WriteJson(request);

    base.log("透传数据请求发送开始", "信息");
    std::string replyText;
    const int posted = base.post(kRelayTimeoutSeconds, rec.frontEndUrl, json, replyText);
    base.log("透传数据请求发送结束", "信息");
    if (posted != sale::kPostOk) {
        base.sleepMs(500);
        return Fail(base, rec, "前置通讯错误", -2);
    }
    const auto reply = sale::ParseJson(replyText);
    if (!reply || !reply->isObject()) return Fail(base, rec, "前置返回数据格式错误", -3);
    const Json::Value& v = *reply;
    if (sale::MemberOrEmpty(v, "RetCode") != "00") return Fail(base, rec, sale::MemberOrEmpty(v, "RetMessage"), -10);
    if (sale::MemberOrEmpty(v["AppHead"], "SerialNo") != serial) return Fail(base, rec, "前置返回流水号错误", -6);
    if (sale::MemberOrEmpty(v, "CYInstNo") != rec.institutionNo) return Fail(base, rec, "前置返回机构号错误", -4);
    if (sale::MemberOrEmpty(v, "CYMerchNo") != rec.merchantNo) return Fail(base, rec, "前置返回商户号错误", -5);
    const auto answerBytes = sale::FromHex(sale::MemberOrEmpty(v, "TransDataRsp"));
    RelayAnswer answer;
    const int read =
        answerBytes ? ReadRelayAnswer(*answerBytes, rec.merchantNo, rec.terminalNo, rec.businessCode, answer) : -7;
    switch (read) {
        case 0:
            break;
        case -11:
            return Fail(base, rec, "透传返回的岑越商户号异常", -11);
        case -12:
            return Fail(base, rec, "透传返回的岑越终端号异常", -12);
        case -13:
            return Fail(base, rec, "透传返回的岑越业务代码异常", -13);
        default:
            return Fail(base, rec, "报文长度异常", -7);
    }
    rec.frontEndCode = answer.code;
    rec.resultMessage = answer.text;
    if (answer.code != "00")
        host.setPayError(-1, "", answer.code.size() == 2 ? answer.code : std::string(), answer.text);
    if (!answer.title.empty()) rec.voucherTitle = answer.title;
    if (!answer.body.empty()) rec.voucherBody = answer.body;
    if (!answer.sign.empty()) rec.voucherSign = answer.sign;
    if (!answer.footer.empty()) rec.voucherFooter = answer.footer;
    rec.message = std::move(answer.terminalData);
    rec.messageLength = static_cast<std::int32_t>(rec.message.size());
    return 0;
}

}  // namespace txncore::posp
