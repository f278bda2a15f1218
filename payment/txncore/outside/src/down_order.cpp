#include "outside/down_order.h"

#include <cstring>

#include "sale/card_packet.h"

namespace txncore::outside {

using sale::MemberOrEmpty;

int DownloadOrderInfo(sale::SaleHost& host, const DownOrderArgs& a, char* out) {
    if (!a.url || !a.institutionNo || !a.merchantNo || !a.terminalNo || !a.businessCode || !a.query || !out)
        return -1;
    const platform::CalendarTime now = host.localNow();
    const std::string stamp = sale::DataTimeText(now);
    const std::string serial = host.nextSerialNo();
    const std::uint32_t tick = host.tickCount();

    Json::Value req(Json::objectValue);
    Json::Value head(Json::objectValue);
    head["TransType"] = "4004";
    head["SerialNo"] = serial;
    head["DataTime"] = stamp;
    head["HardVer"] = "";
    head["SoftVer"] = "";
    req["AppHead"] = head;
    req["CYInstNo"] = a.institutionNo;
    req["CYMerchNo"] = a.merchantNo;
    req["CYTermNo"] = a.terminalNo;
    Json::Value td(Json::objectValue);
    td["Reserved"] = "00000000";
    td["MsgType"] = "0027";
    td["StreamCode"] = sale::Digits(tick, 24);
    td["MsgTime"] = stamp.substr(11);
    td["Bicode"] = a.businessCode;
    td["Merch"] = a.merchantNo;
    td["Termid"] = a.terminalNo;
    td["Query"] = a.query;
    req["TransDataReq"] = td;

    auto fail = [&](const std::string& text, int code) {
        host.progress(text);
        return code;
    };
    host.log("订单下载请求发送开始", "信息");
    std::string reply;
    const int posted = host.post(kDownOrderPostSeconds, a.url, sale::WriteJson(req), reply);
    host.log("订单下载请求发送结束", "信息");
    if (posted != sale::kPostOk) return fail("前置通讯错误", -2);
    const auto v = sale::ParseJson(reply);
    if (!v || !v->isObject()) return fail("前置返回数据格式错误", -3);
    const Json::Value& rh = (*v)["AppHead"];
    if (MemberOrEmpty(rh, "TransType") != "4014") return fail("返回json报文类型错误", -4);
    if (MemberOrEmpty(rh, "SerialNo") != serial) return fail("返回流水号错误", -5);
    if (const auto code = sale::Member(*v, "RetCode"); code && *code != "00") {
        const auto message = sale::Member(*v, "RetMessage");
        return fail(message ? *message + ":" + *code : "异常：错误码" + *code, -6);
    }
    if (MemberOrEmpty(*v, "CYInstNo") != a.institutionNo) return fail("返回岑越机构号错误", -7);
    if (MemberOrEmpty(*v, "CYMerchNo") != a.merchantNo) return fail("返回岑越商户号错误", -8);
    if (MemberOrEmpty(*v, "CYTermNo") != a.terminalNo) return fail("返回岑越终端号错误", -9);
    const auto info = sale::Member((*v)["TransDataReq"], "OrderInfo");
    if (!info) return fail("前置返回数据为空", -10);
    if (info->size() > kDownOrderMax) return fail("前置返回数据过长", -11);
    std::memcpy(out, info->data(), info->size());
    out[info->size()] = '\0';
    return 1;
}

}  // namespace txncore::outside
