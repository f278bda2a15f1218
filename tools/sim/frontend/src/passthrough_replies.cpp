/*
 * Builds and takes apart the binary packets that travel as hexadecimal text inside the JSON of
 * requests 4001 and 3003. Each reply function decodes the request packet, answers "96" if its
 * layout does not fit, and otherwise wraps a freshly built answer packet in a success reply. The
 * two packet kinds differ: 4001 uses binary little-endian lengths at fixed offsets, while 3003
 * uses four decimal digits. The functions share no state, and only the clock makes two answers to
 * the same request differ.
 */
#include "sim/passthrough_replies.h"

#include <cstdio>
#include <ctime>

#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"

namespace sim {

namespace {

// Lowest byte first: the bytes 01 02 00 00 give 513. The caller must make sure that four bytes
// exist from at onwards.
std::uint32_t le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

void putLe32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string upToZero(const std::string& s) {
    return s.substr(0, s.find('\0'));
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Overwrites in place and never changes the length of p, so later offsets stay valid. A long value
// is cut to width; a short one leaves the rest of the field as it was.
void place(std::string& p, std::size_t at, const std::string& v, std::size_t width) {
    p.replace(at, std::min(v.size(), width), v.substr(0, width));
}

std::string nowText(const char* format) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

std::string text(const Json::Value& v) {
    return v.isString() ? v.asString() : std::string();
}

}  // namespace

// The layout is a 218-byte head, n bytes of extra text, then the terminal data. ok is set only
// after all checks pass, so callers must test it before using the fields.
RelayRequest decodeRelayRequest(const std::string& p) {
    RelayRequest r;
    if (p.size() < 218) return r;
    r.length = le32(p, 0);
    r.length2 = le32(p, 12);
    const std::uint32_t n = le32(p, 214);
    // The first length leaves out its own four bytes; the second runs from offset 16 to the end of
    // the extra text. With n = 10 and 5 bytes of terminal data the packet has 233 bytes, and the
    // lengths are 229 and 212.
    if (r.length + 4 != p.size() || r.length2 != 202 + n || 218 + std::size_t(n) > p.size()) return r;
    r.tick = p.substr(28, 24);
    r.dateTime = p.substr(52, 14);
    r.transType = p.substr(84, 4);
    r.businessCode = upToZero(p.substr(88, 8));
    r.cupMerchantNo = p.substr(96, 15);
    r.cupTerminalNo = p.substr(111, 8);
    r.merchantNo = p.substr(119, 15);
    r.terminalNo = p.substr(134, 8);
    r.cardNo = trimRight(p.substr(142, 20));
    r.orderNo = upToZero(p.substr(162, 20));
    r.operatorName = trimRight(p.substr(182, 32));
    r.extraText = p.substr(218, n);
    r.terminalData = p.substr(218 + n);
    r.ok = true;
    return r;
}

std::string relayAnswerPacket(const RelayRequest& q, const RelayAnswerSpec& a) {
    // The head starts as zero bytes, so unfilled places and the two lengths, written last, already
    // have their room.
    std::string p(142, '\0');
    place(p, 24, "0025", 4);
    place(p, 28, q.tick, 24);
    place(p, 52, nowText("%Y%m%d%H%M%S"), 14);
    place(p, 66, a.code, 2);
    place(p, 68, a.text, 16);
    place(p, 84, q.transType, 4);
    place(p, 88, a.businessCode.empty() ? q.businessCode : a.businessCode, 8);
    place(p, 96, a.merchantNo.empty() ? q.merchantNo : a.merchantNo, 15);
    place(p, 111, a.terminalNo.empty() ? q.terminalNo : a.terminalNo, 8);
    p.push_back(static_cast<char>(a.title.size() & 0xFF));
    p += a.title;
    // Two-byte length, low byte first: 300 is written as 2C 01. The title above has a single
    // length byte instead.
    const auto len2 = [&](std::size_t n) {
        p.push_back(static_cast<char>(n & 0xFF));
        p.push_back(static_cast<char>((n >> 8) & 0xFF));
    };
    // The skew changes only the announced length; the body itself is still appended whole.
    len2(static_cast<std::size_t>(static_cast<long>(a.body.size()) + a.bodyLengthSkew));
    p += a.body;
    len2(a.sign.size());
    p += a.sign;
    len2(a.footer.size());
    p += a.footer;
    // Must happen before the terminal data is appended, because this length ends with the footer.
    // The length at offset 0 covers the terminal data and so is written after it.
    putLe32(p, 12, static_cast<std::uint32_t>(p.size() - 16));
    p += a.terminalData;
    putLe32(p, 0, static_cast<std::uint32_t>(static_cast<long>(p.size()) - 4 + a.lengthSkew));
    return p;
}

Json::Value reply4001(const Json::Value& m, const RelayAnswerSpec* spec) {
    const auto packet = cipher::fromHex(text(m["TransDataReq"]));
    // Bad hexadecimal becomes an empty packet, which fails the size check and ends in the same
    // "96" reply.
    const RelayRequest q = decodeRelayRequest(packet ? *packet : std::string());
    if (!q.ok) return echoReply(m, "96", "报文格式错误");
    RelayAnswerSpec a;
    if (spec) {
        a = *spec;
    } else {
        a.title = "银联POS签购单";
        a.body = "商户名称:测试商户\n金额:<b>RMB 12.34</b>\n";
        a.sign = "持卡人签名";
        a.footer = "本人确认以上交易";
        a.terminalData = "FE<" + q.terminalData + ">";
    }
    Json::Value v = echoReply(m, "00", "交易成功");
    v["TransDataRsp"] = cipher::toHex(relayAnswerPacket(q, a));
    return v;
}

std::string encodeHex(const std::string& bytes) {
    return cipher::toHex(bytes);
}

std::string decodeHex(const std::string& hex) {
    return cipher::fromHex(hex).value_or(std::string());
}

std::string printStateOf(const std::string& packet) {
    if (packet.size() < 146 || packet.compare(32, 4, "0018") != 0) return {};
    return packet.substr(138, 4);
}

// The length stands twice in front, and its value counts the second copy but not the first. The
// fixed part takes 65 bytes, so 10 bytes of data give "0075" twice and 79 bytes in total.
std::string t0ReplyPacket(const std::string& request, const std::string& code, const std::string& text16,
                          const std::string& data) {
    std::string p = "0000";
    p += request.size() >= 32 ? request.substr(8, 24) : std::string(24, '0');
    p += "0030";
    p += nowText("%Y%m%d%H%M%S");
    std::string c = code.substr(0, 3), t = text16.substr(0, 16);
    c.resize(3, ' ');
    t.resize(16, ' ');
    p += c + t + data;
    char n[8];
    std::snprintf(n, sizeof n, "%04zu", p.size() % 10000);
    p.replace(0, 4, n);
    return n + p;
}

Json::Value reply3003(const Json::Value& m) {
    const auto packet = cipher::fromHex(text(m["TransDataReq"]));
    const std::string req = packet ? *packet : std::string();
    if (req.size() != 104 || req.compare(0, 8, "01000100") != 0 || req.compare(32, 4, "0030") != 0)
        return echoReply(m, "96", "报文格式错误");
    Json::Value v = echoReply(m, "00", "交易成功");
    v["TransDataRsp"] = cipher::toHex(t0ReplyPacket(req, "000", "交易成功", kT0Data));
    return v;
}

}  // namespace sim
