#include "sale/card_packet.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "codec/conversions.h"
#include "sale/sign_in.h"

namespace txncore::sale {

std::string Digits(std::uint64_t value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    if (static_cast<int>(s.size()) > width) s = s.substr(s.size() - static_cast<std::size_t>(width));
    return s;
}

std::string AmountDigits(std::int64_t fen) {
    return Digits(static_cast<std::uint32_t>(static_cast<std::uint64_t>(fen) & 0xFFFFFFFFu), 12);
}

std::string NowDigits14(const platform::CalendarTime& t) {
    return Digits(t.year, 4) + Digits(t.month, 2) + Digits(t.day, 2) + Digits(t.hour, 2) +
           Digits(t.minute, 2) + Digits(t.second, 2);
}

std::string DataTimeText(const platform::CalendarTime& t) {
    return Digits(t.year, 4) + "-" + Digits(t.month, 2) + "-" + Digits(t.day, 2) + " " + Digits(t.hour, 2) +
           ":" + Digits(t.minute, 2) + ":" + Digits(t.second, 2);
}

std::string CardHeader(int totalLength, std::uint32_t tick, const std::string& code, const char* kind,
                       const TermIdentityEx& id, const platform::CalendarTime& now) {
    std::string h = Digits(static_cast<std::uint64_t>(totalLength), 4) + Digits(tick, 24);
    h += code.substr(0, 4);
    h += NowDigits14(now) + "000" + std::string(kind, 2);
    h.append(id.terminalType, 4);
    h.append(id.softwareVersion, 4);
    h.append(6, '\0');
    return h;
}

std::string ToHex(const std::string& bytes) {
    static const char* k = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(k[c >> 4]);
        out.push_back(k[c & 0x0F]);
    }
    return out;
}

namespace {
int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::optional<std::string> FromHex(const std::string& text) {
    if (text.size() % 2) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = Nibble(text[i]), lo = Nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>((hi << 4) | lo));
    }
    return out;
}

std::string WriteJson(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;  // GBK bytes go through unescaped
    return Json::writeString(b, v) + "\n";
}

std::optional<Json::Value> ParseJson(const std::string& text) {
    Json::CharReaderBuilder b;
    b["collectComments"] = false;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    Json::Value v;
    std::string err;
    if (!r->parse(text.data(), text.data() + text.size(), &v, &err) || !v.isObject()) return std::nullopt;
    return v;
}

std::optional<std::string> Member(const Json::Value& v, const char* name) {
    if (!v.isObject()) return std::nullopt;
    const Json::Value* m = v.find(name, name + std::char_traits<char>::length(name));
    if (!m || m->isNull()) return std::nullopt;
    if (m->isString()) return m->asString();
    if (m->isNumeric() || m->isBool()) return m->asString();
    return std::nullopt;
}

std::string MemberOrEmpty(const Json::Value& v, const char* name) {
    return Member(v, name).value_or(std::string());
}

std::string WideToGbkText(const std::u16string& w) {
    if (w.empty()) return {};
    std::string out(w.size() * 2 + 4, '\0');
    const int n = codec::WideToGbk(w.c_str(), out.data(), static_cast<int>(out.size() - 1));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

std::u16string GbkToWideText(const char* gbk) {
    if (!gbk || !*gbk) return {};
    std::u16string w(std::strlen(gbk) + 1, u'\0');
    codec::GbkToWide(gbk, w.data(), static_cast<int>(w.size()));
    w.resize(std::char_traits<char16_t>::length(w.c_str()));
    return w;
}

std::string OrderField20(const std::string& gbkOrder) {
    if (gbkOrder.size() >= 20) return gbkOrder.substr(0, 20);
    return std::string(20 - gbkOrder.size(), '0') + gbkOrder;
}

std::string TermNo(const TermIdentityEx& id) {
    std::size_t n = 0;
    while (n < 8 && id.terminalNo[n]) ++n;
    return std::string(id.terminalNo, n);
}

Json::Value AppHead(SaleHost& host, const char* transType, const std::string& serial) {
    Json::Value h(Json::objectValue);
    h["TransType"] = transType;
    h["SerialNo"] = serial;
    h["DataTime"] = DataTimeText(host.localNow());
    h["HardVer"] = host.hardVersion();
    h["SoftVer"] = host.softVersion();
    return h;
}

std::string TrimmedField(const std::string& reply, std::size_t at, std::size_t len) {
    std::string s = reply.substr(at, len);
    auto is = [](char c) { return c == ' ' || c == '\0' || c == '\xFF'; };
    while (!s.empty() && is(s.back())) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && is(s[b])) ++b;
    return s.substr(b);
}

std::string MacedCardPacket(SaleHost& host, const TermIdentityEx& id, SaleContext& ctx, std::string& body,
                            std::size_t macLength, const char* code) {
    std::memset(ctx.mac, 0, sizeof ctx.mac);
    unsigned char mac[16] = {};
    if (host.pad().sendgetmac)
        host.pad().sendgetmac(reinterpret_cast<const unsigned char*>(body.data()),
                              static_cast<int>(std::min(macLength, body.size())), mac);
    std::memcpy(ctx.mac, mac, 8);
    body.append(ctx.mac, 8);
    const int total = static_cast<int>(kHeaderSize + body.size());
    std::string packet = Digits(static_cast<std::uint64_t>(total), 4) +
                         CardHeader(total, host.tickCount(), code, "03", id, host.localNow()) + body;
    explicit_bzero(body.data(), body.size());
    return packet;
}

Json::Value CardRequest(SaleHost& host, const char* transType, const std::string& serial,
                        const CardRequestFields& f) {
    Json::Value req(Json::objectValue);
    req["AppHead"] = AppHead(host, transType, serial);
    req["CYInstNo"] = f.institutionNo;
    req["TransDataReq"] = ToHex(f.packet);
    req["CYMerchNo"] = f.merchantNo;
    req["CYOrderNo"] = f.orderNo;
    req["OrderPrice"] = f.price;
    req["CYTermNo"] = f.termNo;
    req["OrderDate"] = "";
    req["OrderTime"] = "";
    req["Currency"] = "156";
    return req;
}

std::optional<std::string> RetCodeRefusal(const Json::Value& reply, const std::string& what) {
    const auto rc = Member(reply, "RetCode");
    if (!rc || *rc == "00") return std::nullopt;
    std::string t = what + "错误码" + *rc;
    if (const auto m = Member(reply, "RetMessage")) t += "--" + *m;
    return t;
}

int CheckPacketReply(SaleHost& host, const Json::Value& v, const std::string& serial,
                     const std::string& instNo, const std::string& merch, const char* trade,
                     const char* messageType, bool enc, SaleContext& ctx, std::string& reply) {
    const std::string name(trade);
    if (MemberOrEmpty(v["AppHead"], "SerialNo") != serial) return ctx.ErrorText = "前置返回流水号错误", -6;
    if (MemberOrEmpty(v, "CYInstNo") != instNo) return ctx.ErrorText = "前置返回机构号错误", -4;
    if (MemberOrEmpty(v, "CYMerchNo") != merch) return ctx.ErrorText = "前置返回商户号错误", -5;
    const auto rsp = FromHex(MemberOrEmpty(v, "TransDataRsp"));
    if (!rsp) return ctx.ErrorText = name + "，交易前置数据转换错误", -7;
    reply = *rsp;
    if (CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()) != 1 ||
        reply.size() < 69)
        return ctx.ErrorText = name + "，交易前置返回报文长度错误", -12;
    if (reply.substr(32, 4) != messageType) return ctx.ErrorText = name + "，交易前置返回报文类型出错", -11;
    if (reply.substr(50, 3) != "000") {
        std::memset(ctx.HostAnswerCode, 0, sizeof ctx.HostAnswerCode);
        std::memset(ctx.HostAnswerText, 0, sizeof ctx.HostAnswerText);
        CopySlice(ctx.HostAnswerCode, reply, 50, 3);
        CopySlice(ctx.HostAnswerText, reply, 53, 16);
        ctx.ErrorText = name + "，交易前置返回错误：" + reply.substr(53, 16);
        if (enc)
            ClearBankSignIn16(host);
        else
            ClearBankSignIn(host);
        return -12;
    }
    return 1;
}

}  // namespace txncore::sale
