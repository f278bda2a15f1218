#include "sale/sign_in.h"

#include <cstring>
#include <vector>

#include "sale/card_packet.h"

namespace txncore::sale {

namespace {

// Working keys pass through here; they are wiped when the step is done.
struct KeyBytes {
    std::vector<std::uint8_t> b;
    explicit KeyBytes(std::size_t n) : b(n) {}
    ~KeyBytes() { explicit_bzero(b.data(), b.size()); }
    KeyBytes(const KeyBytes&) = delete;
    KeyBytes& operator=(const KeyBytes&) = delete;
};

bool HexToKey(const std::string& hex, KeyBytes& out) {
    if (hex.size() != out.b.size() * 2) return false;
    for (std::size_t i = 0; i < out.b.size(); ++i) {
        auto nib = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                          : -1;
        };
        const int hi = nib(hex[2 * i]), lo = nib(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.b[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return true;
}

std::string KeyToHex(const KeyBytes& k) {
    return ToHex(std::string(k.b.begin(), k.b.end()));
}

}  // namespace

int SignInDayNumber(const platform::CalendarTime& utc) {
    return utc.year * 10000 + utc.month * 100 + utc.day;
}

int CheckBankSignInDate(SaleHost& host, char* keyText, int& keyLength) {
    const int today = SignInDayNumber(host.utcNow());
    const std::string stamp = host.readParam("YLSignInDate").substr(0, 64);
    int result = 1;
    if (!stamp.empty() && std::atoi(stamp.c_str()) == today) {
        const std::string k8 = host.readParam("YLtpktak_8").substr(0, 128);
        const std::string k16 = host.readParam("YLtpktak_16").substr(0, 128);
        if (!k8.empty()) {
            std::memcpy(keyText, k8.data(), std::min<std::size_t>(48, k8.size()));
            keyLength = 48;
            result = 0;
        } else if (!k16.empty()) {
            std::memcpy(keyText, k16.data(), std::min<std::size_t>(96, k16.size()));
            keyLength = 96;
            result = 0;
        }
    }
    host.writeParam("YLSignInDate", std::to_string(today));
    return result;
}

void ClearBankSignIn(SaleHost& host) {
    host.writeParam("YLSignInDate", "");
    host.writeParam("YLtpktak_8", "");
}

void ClearBankSignIn16(SaleHost& host) {
    host.writeParam("YLSignInDate", "");
    host.writeParam("YLtpktak_16", "");
}

int SendKeysToTerminal(SaleHost& host, const char* keyText, const int& keyLength) {
    if (!keyText) return -1;
    const PadApi& pad = host.pad();
    const std::string hex(keyText, strnlen(keyText, 128));
    if (keyLength == 48) {
        KeyBytes k(24);
        if (!HexToKey(hex.substr(0, 48), k) || !pad.sendsavetpktak || pad.sendsavetpktak(k.b.data()) != 1) {
            ClearBankSignIn(host);
            return -1;
        }
        return 1;
    }
    if (keyLength == 96) {
        KeyBytes k(48);
        if (!HexToKey(hex.substr(0, 96), k) || !pad.sendsavetpktak_Enc ||
            pad.sendsavetpktak_Enc(k.b.data()) != 1) {
            ClearBankSignIn16(host);
            return -1;
        }
        return 2;
    }
    ClearBankSignIn(host);
    ClearBankSignIn16(host);
    return -2;
}

int SendSignInRequest(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx,
                      int timeoutSeconds) {
    host.log("brisko签到开始", "信息");
    const std::string merch = WideToGbkText(order.merchantNo);
    if (merch.size() != 15) return -1;
    const std::string serial = host.nextSerialNo();
    std::string packet = "0088" + CardHeader(88, host.tickCount(), "0010", "06", id, host.localNow());
    packet += merch;
    packet.append(id.terminalNo, 8);
    const std::string orderNo = WideToGbkText(order.orderNo);
    const std::string amount = AmountDigits(order.amount);
    host.log("订单号:" + orderNo, "信息");
    host.log("金额：" + amount, "信息");

    const Json::Value req =
        CardRequest(host, "3000", serial, {order.institutionNo, packet, merch, orderNo, amount, TermNo(id)});
    host.log("签到数据发送", "信息");
    std::string reply;
    const int posted = host.post(timeoutSeconds, order.frontEndUrl, WriteJson(req), reply);
    host.log("签到数据接收", "信息");  // the reply carries the day's keys: never logged

    auto fail = [&](int code, const char* shown, const std::string& error) {
        if (shown) host.progress(shown);
        ctx.ErrorText = error;
        return code;
    };
    if (posted != kPostOk) return fail(-2, "前置通讯错误", "前置通讯错误");
    const auto v = ParseJson(reply);
    if (!v) return fail(-3, "前置返回数据格式错误", "前置返回数据格式错误");
    if (const auto t = RetCodeRefusal(*v, "消费异常：")) return fail(-4, nullptr, *t);
    if (MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial)
        return fail(-6, "前置返回流水号错误", "前置返回流水号错误");
    if (MemberOrEmpty(*v, "CYInstNo") != order.institutionNo)
        return fail(-4, "前置返回机构号错误", "前置返回机构号错误");
    if (MemberOrEmpty(*v, "CYMerchNo") != merch) return fail(-5, "前置返回商户号错误", "前置返回商户号错误");
    const auto rsp = FromHex(MemberOrEmpty(*v, "TransDataRsp"));
    if (!rsp) return fail(-7, "交易前置数据转换错误", "交易前置数据转换错误 ");
    std::string p = *rsp;
    if (CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(p.data()), p.size()) != 1 || p.size() < 69)
        return fail(-10, "交易前置返回报文长度错误", "交易前置返回报文长度错误");
    const std::string type = p.substr(32, 4);
    if (type != "0011" && type != "0111")
        return fail(-11, "交易前置返回报文类型出错", "交易前置返回报文类型出错");
    if (p.substr(50, 3) != "000") {
        CopySlice(ctx.HostAnswerCode, p, 50, 3);
        CopySlice(ctx.HostAnswerText, p, 53, 16);
        const std::string t = "交易前置返回错误：" + p.substr(53, 16);
        host.progress(t);
        ctx.ErrorText = t;
        explicit_bzero(p.data(), p.size());
        return -12;
    }
    const bool plain = type == "0011";
    ctx.KeyMode = plain ? 0 : 1;
    const std::size_t keyBytes = plain ? 24 : 48;
    KeyBytes key(keyBytes);
    const bool haveKey = p.size() >= 77 + keyBytes * 2 && HexToKey(p.substr(77, keyBytes * 2), key);
    explicit_bzero(p.data(), p.size());
    if (!haveKey) {
        if (!plain) {
            ClearBankSignIn16(host);
            ClearBankSignIn(host);
        }
        return fail(-13, "签到失败：工作密钥长度错误", "T04 签到失败：工作密钥长度错误");
    }
    // The halves are swapped before loading and stored swapped.
    KeyBytes swapped(keyBytes);
    const std::size_t half = keyBytes / 2;
    std::memcpy(swapped.b.data(), key.b.data() + half, half);
    std::memcpy(swapped.b.data() + half, key.b.data(), half);
    const PadApi& pad = host.pad();
    if (plain) {
        host.log("存储taktpk指令开始", "信息");
        if (!pad.sendsavetpktak || pad.sendsavetpktak(swapped.b.data()) != 1) {
            ClearBankSignIn(host);
            return fail(-13, "签到失败：主密钥不匹配", "T04 签到失败：主密钥不匹配");
        }
        host.writeParam("YLtpktak_8", KeyToHex(swapped));
        host.log("存储taktpk指令结束", "信息");
        host.log("签到成功", "信息");
    } else {
        host.log("全加密存储taktp指令开始", "信息");
        if (!pad.sendsavetpktak_Enc || pad.sendsavetpktak_Enc(swapped.b.data()) != 1) {
            ClearBankSignIn16(host);
            return fail(-13, "签到失败：主密钥不匹配", "T04 签到失败：主密钥不匹配");
        }
        host.writeParam("YLtpktak_16", KeyToHex(swapped));
        host.log("全加密存储taktp指令结束", "信息");
        host.log("全加密签到成功", "信息");
    }
    return 1;
}

int SignInWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    static const struct {
        const char* text;
        int timeout;
    } kAttempts[] = {{"正在签到...", 5},
                     {"签到失败,正在尝试再次链接...", 10},
                     {"签到再次失败,正在尝试最后一次链接...", 15}};
    int r = -2;
    for (const auto& a : kAttempts) {
        host.progress(a.text);
        r = SendSignInRequest(host, order, id, ctx, a.timeout);
        if (r != -2) return r;
    }
    CopyFixed(ctx.StepCode, "8888");
    host.publishError(order, ctx);
    return -2;
}

void NextTraceNo(SaleHost& host, std::uint8_t out[3]) {
    const std::string s = host.readParam("Serial");
    long long n = s.empty() ? 1 : std::atoll(s.c_str());
    if (n < 1) n = 1;
    const long long six = n % 1000000;  // the packed form holds six digits
    out[0] = static_cast<std::uint8_t>((six / 100000 % 10) << 4 | (six / 10000 % 10));
    out[1] = static_cast<std::uint8_t>((six / 1000 % 10) << 4 | (six / 100 % 10));
    out[2] = static_cast<std::uint8_t>((six / 10 % 10) << 4 | (six % 10));
    host.writeParam("Serial", std::to_string(n + 1));
}

}  // namespace txncore::sale
