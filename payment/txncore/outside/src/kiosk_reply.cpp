// The checks of the kiosk's sign-in and sale replies, once the reply's
// TransDataRsp is decoded: every field is read inside the bytes received.

#include <cstring>

#include "outside/kiosk.h"
#include "sale/card_packet.h"
#include "txncore/utilities.h"

namespace txncore::outside {

namespace {

// Decoded offsets (the 4-digit length comes first).
constexpr std::size_t kTypeAt = 32, kResultAt = 50, kResultTextAt = 53, kKeysAt = 77;
constexpr std::size_t kSaleFieldsEnd = 308, kMacSize = 8;
constexpr std::size_t kMacFrom = 69;

bool LengthOk(const std::string& p) {
    return p.size() >= 4 &&
           CheckLengthPrefix(reinterpret_cast<const std::uint8_t*>(p.data()), p.size()) == 1;
}

std::string Slice(const std::string& p, std::size_t at, std::size_t n) {
    return at < p.size() ? p.substr(at, n) : std::string();
}

int HexValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Hex pairs from `at` up to the first pair that is not hex, at most `max` bytes.
std::size_t HexRun(const std::string& p, std::size_t at, std::uint8_t* out, std::size_t max) {
    std::size_t n = 0;
    while (n < max && at + 2 * n + 1 < p.size()) {
        const int hi = HexValue(p[at + 2 * n]), lo = HexValue(p[at + 2 * n + 1]);
        if (hi < 0 || lo < 0) break;
        out[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return n;
}

}  // namespace

int CheckKioskKeys(const KioskKits& kits, const std::uint8_t tak[12], const std::uint8_t tpk[12]) {
    if (!kits.ESAM_CalcMAC) return -2;
    for (const std::uint8_t* k : {tpk, tak}) {
        std::uint8_t key[16] = {}, zeros[8] = {}, mac[8] = {};
        std::memcpy(key, k, 8);
        if (kits.ESAM_CalcMAC(key, zeros, 8, mac) != 0) return -2;
        if (std::memcmp(mac, k + 8, 4) != 0) return -1;
    }
    return 0;
}

int CheckKioskSignInReply(const KioskKits& kits, KioskWorkKeys& keys, const std::string& p, SaleContext& ctx,
                          std::string& shown) {
    auto fail = [&](const char* progress, const char* error, int code) {
        shown = progress;
        ctx.ErrorText = error;
        return code;
    };
    if (!LengthOk(p) || p.size() < kResultTextAt + 16)
        return fail("交易前置返回报文长度错误", "交易前置返回报文长度错误", -12);
    const std::string type = Slice(p, kTypeAt, 4);
    if (type != "0011" && type != "0111") return fail("交易前置返回报文类型出错", "交易前置返回报文类型出错", -11);
    if (Slice(p, kResultAt, 3) != "000") {
        CopyFixed(ctx.HostAnswerCode, Slice(p, kResultAt, 3));
        CopyFixed(ctx.HostAnswerText, Slice(p, kResultTextAt, 16));
        const std::string t = "交易前置返回错误：" + Slice(p, kResultTextAt, 16);
        shown = t;
        ctx.ErrorText = t;
        return -12;
    }
    if (type == "0111") return 1;  // no keys: the kept ones stay
    std::uint8_t block[24] = {};
    if (HexRun(p, kKeysAt, block, 24) != 24)
        return fail("签到失败：工作密钥长度错误", "T04 签到失败：工作密钥长度错误", -13);
    if (CheckKioskKeys(kits, block, block + 12) != 0)
        return fail("签到失败：主密钥不匹配", "T04签到失败：主密钥不匹配", -13);
    std::memcpy(keys.tak, block, 8);
    std::memcpy(keys.tpk, block + 12, 8);
    explicit_bzero(block, sizeof block);
    return 1;
}

int CheckKioskSaleReply(const std::string& p, const std::string& orderNo, const std::string& amount12,
                        const KioskMacFn& mac, const platform::CalendarTime& now, SaleContext& ctx) {
    auto fail = [&](const char* text, int code) {
        ctx.ErrorText = text;
        return code;
    };
    if (!LengthOk(p) || p.size() < kResultTextAt + 16) return fail("消费,交易前置返回报文长度错误", -12);
    if (Slice(p, kTypeAt, 4) != "0020") return fail("消费，交易前置返回报文类型出错", -11);
    if (Slice(p, kResultAt, 3) != "000") {
        CopyFixed(ctx.HostAnswerCode, Slice(p, kResultAt, 3));
        CopyFixed(ctx.HostAnswerText, Slice(p, kResultTextAt, 16));
        ctx.ErrorText = "消费,交易前置返回错误：" + Slice(p, kResultTextAt, 16);
        return -12;
    }
    // Every field below and the MAC behind them must be inside the reply.
    if (p.size() < kSaleFieldsEnd + kMacSize) return fail("消费,交易前置返回报文长度错误", -12);
    const std::string echo = p.substr(77, 20);
    if (orderNo.empty() || orderNo.size() > 20 || echo.compare(20 - orderNo.size(), orderNo.size(), orderNo) != 0)
        return fail("T12 消费，返回非当前订单号", -13);
    sale::CopySlice(ctx.outOrderNo, p, 77, 20);
    if (p.substr(97, 12) != amount12) return fail("T01 消费，返回金额错误", -14);
    sale::CopySlice(ctx.cupAmount, p, 97, 12);
    // The module's MAC of the bytes from 69 up to the MAC; its first 4 bytes as
    // upper-case hex must be the reply's last 8 characters.
    const std::string m = mac(p.substr(kMacFrom, p.size() - kMacSize - kMacFrom));
    if (m.size() < 4 || sale::ToHex(m.substr(0, 4)) != p.substr(p.size() - kMacSize))
        return fail("T15 返回报文mac校验错", -14);
    sale::CopySlice(ctx.cupCardNo, p, 109, 20);
    sale::CopySlice(ctx.StepCode, p, 129, 3);
    sale::CopySlice(ctx.cupRefNo, p, 132, 12);
    sale::CopySlice(ctx.cupBank1, p, 144, 11);
    sale::CopySlice(ctx.cupBank2, p, 155, 11);
    sale::CopySlice(ctx.cupTermSerial, p, 166, 6);
    CopyFixed(ctx.cupTime, sale::Digits(static_cast<std::uint64_t>(now.year % 100), 2) + p.substr(172, 10));
    sale::CopySlice(ctx.cupUserName, p, 182, 24);
    sale::CopySlice(ctx.cupTermNo, p, 206, 8);
    sale::CopySlice(ctx.cupMerchNo, p, 214, 15);
    sale::CopySlice(ctx.cupAuth, p, 229, 6);
    CopyFixed(ctx.cupCardExpDate, sale::TrimmedField(p, 235, 7));
    sale::CopySlice(ctx.cupExtra, p, 242, 6);
    sale::CopySlice(ctx.cupBatchNo, p, 242, 6);
    CopyFixed(ctx.cupIssueInst, sale::TrimmedField(p, 248, 30));
    CopyFixed(ctx.cupRecvInst, sale::TrimmedField(p, 278, 30));
    if (p.substr(129, 3) != "000") return fail("T47 消费，银联返回码错误", -15);
    return 1;
}

}  // namespace txncore::outside
