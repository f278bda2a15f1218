#include "passthrough/t0_query.h"

#include <cstring>

#include "sale/card_packet.h"

namespace txncore::posp {

namespace {

inline constexpr int kT0TimeoutSeconds = 50;

std::string Fixed(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, '\0');
    return s;
}

}  // namespace

std::string T0AmountFen(const std::string& yuan) {
    const auto point = yuan.rfind('.');
    if (point == std::string::npos) return std::string(12, '0');
    std::string cents = yuan.substr(point + 1, 2);
    cents.resize(2, '0');
    std::string digits = yuan.substr(0, point) + cents;
    if (digits.size() > 12) digits = digits.substr(digits.size() - 12);
    return std::string(12 - digits.size(), '0') + digits;
}

std::string T0RequestPacket(const std::string& merchantNo, const std::string& terminalNo,
                            const std::string& yuan, std::uint64_t tick, const platform::CalendarTime& now) {
    std::string p = "0100";
    p += "0100";
    p += sale::Digits(tick, 24);
    p += "0030";
    p += sale::NowDigits14(now);
    p += "000";
    p += "06";
    p += "0000";
    p += "0000";
    p += std::string(6, '\0');
    p += Fixed(merchantNo, 15);
    p += Fixed(terminalNo, 8);
    p += T0AmountFen(yuan);
    return p;
}

int RunT0Query(sale::SaleHost& host, const char* merchantNo, const char* terminalNo, const char* yuan,
               const char* url, std::string& out) {
    host.log("brisko T+0请求开始", "信息");
    const std::string packet = T0RequestPacket(merchantNo ? merchantNo : "", terminalNo ? terminalNo : "",
                                               yuan ? yuan : "", host.tickCount(), host.localNow());
    Json::Value request(Json::objectValue);
    request["AppHead"] = sale::AppHead(host, "3003", host.nextSerialNo());
    request["CYInstNo"] = "00000000";
    request["TransDataReq"] = sale::ToHex(packet);
    host.log("前置数据发送", "信息");
    std::string replyText;
    const int posted = host.post(kT0TimeoutSeconds, url ? url : "", sale::WriteJson(request), replyText);
    host.log("前置数据接收", "信息");
    if (posted != sale::kPostOk) {
        host.log("前置通讯错误", "警告");
        out = "前置通讯错误";
        return -2;
    }
    const auto reply = sale::ParseJson(replyText);
    if (!reply || !reply->isObject()) {
        host.log("前置返回数据格式错误", "警告");
        out = "前置返回数据格式错误";
        return -3;
    }
    if (const auto code = sale::Member(*reply, "RetCode"); code && *code != "00") {
        out = sale::MemberOrEmpty(*reply, "RetMessage");
        return -4;
    }
    const auto data = sale::FromHex(sale::MemberOrEmpty(*reply, "TransDataRsp"));
    if (!data) {
        out = "交易前置数据转换错误";
        return -7;
    }
    const std::string& d = *data;
    bool prefixOk = d.size() > 4;
    for (std::size_t i = 0; prefixOk && i < 4; ++i) prefixOk = d[i] >= '0' && d[i] <= '9';
    if (!prefixOk || std::stoul(d.substr(0, 4)) != d.size() - 4) {
        out = "交易前置返回报文长度错误";
        return -10;
    }
    if (d.size() < 36 || d.compare(32, 4, "0030") != 0) {
        out = "交易前置返回报文类型出错";
        return -11;
    }
    if (d.size() < 53 || d.compare(50, 3, "000") != 0) {
        out = d.size() > 53 ? d.substr(53, 16) : std::string();
        return -12;
    }
    out = d.size() > 69 ? d.substr(69) : std::string();
    return 0;
}

void CopyT0Output(const std::string& text, char* buffer) {
    if (!buffer) return;
    const std::size_t limit = kT0OutputSize - 1;
    std::size_t n = 0;
    while (n < text.size()) {
        const bool lead = static_cast<std::uint8_t>(text[n]) >= 0x81 && static_cast<std::uint8_t>(text[n]) <= 0xFE;
        const std::size_t step = lead && n + 1 < text.size() ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    std::memcpy(buffer, text.data(), n);
}

}  // namespace txncore::posp
