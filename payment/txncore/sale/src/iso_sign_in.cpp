#include "sale/iso_sign_in.h"

#include <cstring>
#include <memory>

#include "codec/conversions.h"
#include "codec/iso_envelope.h"
#include "sale/card_packet.h"
#include "sale/sign_in.h"

namespace txncore::sale {

namespace {

// Shared with the front end; a setting whose default is this value.
constexpr const char* kShippedEnvelopeKey = "3B7A19C5E2D4806F5C1E8A93D07B24F6A1C3E5071992B4D6";

std::vector<std::uint8_t> HexBytes(const std::string& hex) {
    const auto b = FromHex(hex);
    return b ? std::vector<std::uint8_t>(b->begin(), b->end()) : std::vector<std::uint8_t>();
}

}  // namespace

std::vector<std::uint8_t> IsoEnvelopeKeyBlock(SaleHost& host) {
    auto k = HexBytes(host.readParam("IsoEnvelopeKey"));
    if (k.size() != 24) k = HexBytes(kShippedEnvelopeKey);
    return k;
}

void ClearPrepaidSignIn(SaleHost& host) {
    host.writeParam("Integrate_sign", "");
    host.writeParam("SignInDate", "");
    host.writeParam("tpktak_8", "");
}

void ClearPrepaidSignIn16(SaleHost& host) {
    host.writeParam("Integrate_sign", "");
    host.writeParam("SignInDate", "");
    host.writeParam("tpktak_16", "");
}

void ReadTerParamHex(SaleHost& host, const char* name, std::uint8_t* buffer, int size) {
    if (!buffer || size <= 0) return;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    std::string text = host.readParam(name);
    if (text.empty()) return;
    text.resize(static_cast<std::size_t>(size), '\0');
    std::size_t o = 0;
    for (int i = 0; i + 1 < size || (i < size && size % 2); i += 2) {
        const char hi = text[static_cast<std::size_t>(i)];
        const char lo = i + 1 < size ? text[static_cast<std::size_t>(i) + 1] : '0';
        const int h = codec::HexDigitValue(hi), l = codec::HexDigitValue(lo);
        buffer[o++] = static_cast<std::uint8_t>(((h < 0 ? 0 : h) << 4) | (l < 0 ? 0 : l));
    }
    std::memset(buffer + o, 0, static_cast<std::size_t>(size) - o);
}

void WriteTerParamHex(SaleHost& host, const char* name, const std::uint8_t* bytes, int count) {
    if (!bytes || count <= 0) return;
    host.writeParam(
        name, ToHex(std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count))));
}

int CheckPrepaidSignInDate(SaleHost& host, char* keyText, int& keyLength) {
    const int today = SignInDayNumber(host.utcNow());
    const std::string stamp = host.readParam("SignInDate");
    if (stamp.empty()) {
        host.writeParam("SignInSymbol", "1");
    } else if (std::atoi(stamp.c_str()) == today) {
        const std::string k8 = host.readParam("tpktak_8").substr(0, 128);
        const std::string k16 = host.readParam("tpktak_16").substr(0, 128);
        if (!k8.empty() || !k16.empty()) {
            host.writeParam("SignInSymbol", "0");
            const std::string& k = k8.empty() ? k16 : k8;
            keyLength = k8.empty() ? 96 : 48;
            std::memcpy(keyText, k.data(),
                        std::min<std::size_t>(k.size(), static_cast<std::size_t>(keyLength)));
        } else {
            host.writeParam("SignInSymbol", "1");
        }
    } else {
        host.writeParam("SignInSymbol", "1");
    }
    host.writeParam("SignInDate", std::to_string(today));
    return std::atoi(host.readParam("SignInSymbol").c_str());
}

int SendPrepaidKeysToTerminal(SaleHost& host, const char* keyText, const int& keyLength) {
    if (!keyText) return -1;
    const PadApi& pad = host.pad();
    const auto k = HexBytes(std::string(keyText, strnlen(keyText, 128))
                                .substr(0, static_cast<std::size_t>(std::max(0, keyLength))));
    if (keyLength == 48) {
        if (k.size() != 24 || !pad.sendsavetpktak || pad.sendsavetpktak(k.data()) != 1)
            return ClearPrepaidSignIn(host), -1;
        return 1;
    }
    if (keyLength == 96) {
        if (k.size() != 48 || !pad.sendsavetpktak_Enc || pad.sendsavetpktak_Enc(k.data()) != 1)
            return ClearPrepaidSignIn16(host), -1;
        return 2;
    }
    ClearPrepaidSignIn(host);
    ClearPrepaidSignIn16(host);
    return -2;
}

int IsoSignIn(IsoForm form, SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx,
              int timeoutSeconds) {
    host.resetPayError(ctx);
    const std::string merch = WideToGbkText(order.merchantNo).substr(0, 255);
    const std::string term = TermNo(id);
    const auto key = IsoEnvelopeKeyBlock(host);
    auto env =
        std::make_unique<codec::CIsoEnvelope>(term.c_str(), merch.c_str(), key.data(), "0080", key.data());
    std::uint8_t trace[3];
    NextTraceNo(host, trace);  // the offline road has its own counter in name only: both read "Serial"
    const std::string traceText = ToHex(std::string(reinterpret_cast<char*>(trace), 3));
    codec::CIso8583Fields& rq = env->Request();
    rq.ClearRequest();
    rq.SetMessageType("0800");
    rq.SetFieldText(3, "960000");
    rq.SetFieldText(11, traceText.data(), traceText.size());
    rq.SetFieldText(41, term.c_str());
    rq.SetFieldText(42, merch.c_str());
    std::uint8_t body[1024] = {0x60, 0x22, 0x00, 0x80, 0x00, 0x00};
    const int packed = rq.Pack(false, body + 6, sizeof body - 6);
    host.log("签到组包开始", "信息");
    std::uint8_t frame[2048] = {};
    std::size_t frameLen = 0;
    if (packed > 0)
        frameLen = env->Wrap("0800", body, static_cast<std::size_t>(packed) + 6, true, frame, sizeof frame);
    host.log("签到加密后", "信息");

    const std::string serial = host.nextSerialNo();
    Json::Value req(Json::objectValue);
    req["AppHead"] = AppHead(host, "4005", serial);
    req["CYInstNo"] = order.institutionNo;
    req["TransDataReq"] = ToHex(std::string(reinterpret_cast<char*>(frame), frameLen));
    req["CYMerchNo"] = merch;
    req["CYOrderNo"] = WideToGbkText(order.orderNo);
    req["OrderPrice"] = AmountDigits(order.amount);
    req["CYTermNo"] = term;
    req["OrderDate"] = "";
    req["OrderTime"] = "";
    req["Currency"] = "156";
    host.log("订单号:" + WideToGbkText(order.orderNo), "信息");
    host.log("交易金额:" + AmountDigits(order.amount), "信息");
    host.log("签到报文发送", "信息");
    std::string reply;
    const int posted = host.post(timeoutSeconds, order.frontEndUrl, WriteJson(req), reply);
    host.log("签到报文接收", "信息");  // the reply carries keys: never logged
    auto fail = [&](int code, const char* shown, const char* text) {
        if (shown) host.progress(shown);
        if (text) ctx.ErrorText = text;
        return code;
    };
    if (posted != kPostOk) return fail(-2, "前置通讯错误", "T14 网络错误");
    const auto v = ParseJson(reply);
    if (!v) return fail(-3, "前置返回数据格式错误", "前置返回数据格式错误");
    if (MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial)
        return fail(-6, "前置返回流水号错误", "前置返回流水号错误");
    if (MemberOrEmpty(*v, "CYInstNo") != order.institutionNo)
        return fail(-4, "前置返回机构号错误", "前置返回机构号错误");
    if (MemberOrEmpty(*v, "CYMerchNo") != merch) return fail(-5, "前置返回商户号错误", "前置返回商户号错误");
    const auto rsp = FromHex(MemberOrEmpty(*v, "TransDataRsp"));
    if (!rsp) return fail(-7, "交易前置数据转换错误", "交易前置数据转换错误 ");
    std::vector<std::uint8_t> plain(rsp->size() + 16);
    const std::size_t n = env->Unwrap(reinterpret_cast<const std::uint8_t*>(rsp->data()), rsp->size(),
                                      plain.data(), plain.size());
    codec::CIso8583Fields& rp = env->Reply();
    const bool unpacked = n > 6 && rp.Unpack(plain.data(), n, 6);
    // Keys count only from a reply that says it accepted the sign-in.
    const auto answer = unpacked ? rp.GetFieldText(39) : std::nullopt;
    if (!unpacked || !answer || answer->size() < 2 || codec::HexPairToByte(answer->c_str()) != 0) {
        explicit_bzero(plain.data(), plain.size());
        return fail(-1, "交易前置返回错误", "交易前置返回错误 ");
    }
    host.progress("签到成功");
    ctx.ErrorText = "签到成功 ";
    if (const auto batch = rp.GetFieldText(63)) {
        const std::string b = batch->substr(0, 10);
        CopyFixed(ctx.cupBatchNo, b);
        host.writeParam("Batch", b);
    }
    const codec::IsoFieldValue* f62 = rp.Field(62);
    std::vector<std::uint8_t> keys;
    if (f62 && f62->data && f62->length > 0) keys.assign(f62->data, f62->data + f62->length);
    explicit_bzero(plain.data(), plain.size());
    struct Wipe {
        std::vector<std::uint8_t>& k;
        ~Wipe() { explicit_bzero(k.data(), k.size()); }
    } wipe{keys};
    if (keys.empty()) return -1;
    const PadApi& pad = host.pad();
    if (form != IsoForm::SignPack) {
        if (keys.size() < 24) return fail(-1, "存储tpktak错误", "存储tpktak错误 ");
        WriteTerParamHex(host, "tpktak_8", keys.data(), 24);
        host.log("存储tpktak发送", "信息");
        if (!pad.sendsavetpktak || pad.sendsavetpktak(keys.data()) != 1) {
            host.writeParam("tpktak_8", "");
            return fail(-1, "存储tpktak错误", "存储tpktak错误 ");
        }
        host.log("存储tpktak接收", "信息");
        host.log("存储tpktak成功", "信息");
        return 1;
    }
    if (keys.size() == 24) {
        if (!pad.sendsavetpktak || pad.sendsavetpktak(keys.data()) != 1) return ClearPrepaidSignIn(host), -1;
        ctx.KeyMode = 0;
        WriteTerParamHex(host, "tpktak_8", keys.data(), 24);
        return 1;
    }
    if (keys.size() == 32) {
        std::uint8_t block[48] = {};
        std::memcpy(block, keys.data(), 16);
        const codec::IsoFieldValue* f52 = rp.Field(52);
        if (f52 && f52->data && f52->length >= 8) std::memcpy(block + 16, f52->data, 8);
        std::memcpy(block + 24, keys.data() + 20, 8);
        std::memcpy(block + 32, keys.data() + 20, 8);
        std::memcpy(block + 40, keys.data() + 28, 4);
        const bool ok = pad.sendsavetpktak_Enc && pad.sendsavetpktak_Enc(block) == 1;
        if (ok) {
            ctx.KeyMode = 1;
            WriteTerParamHex(host, "tpktak_16", block, 48);
        }
        explicit_bzero(block, sizeof block);
        if (!ok) return ClearPrepaidSignIn16(host), -1;
        return 1;
    }
    return 1;
}

namespace {

int WithRetries(IsoForm form, SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                SaleContext& ctx) {
    static const struct {
        const char* text;
        int timeout;
    } kAttempts[] = {{"正在签到...", 5},
                     {"签到失败,正在尝试再次链接...", 10},
                     {"签到再次失败,正在尝试最后一次链接...", 15}};
    for (const auto& a : kAttempts) {
        host.progress(a.text);
        const int r = IsoSignIn(form, host, order, id, ctx, a.timeout);
        if (r != -2) return r;
    }
    CopyFixed(ctx.StepCode, "9999");
    host.publishError(order, ctx);
    return -2;
}

}  // namespace

int IsoSignInWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id, SaleContext& ctx) {
    return WithRetries(IsoForm::Prepaid, host, order, id, ctx);
}

int SendSignPackWithRetries(SaleHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                            SaleContext& ctx) {
    return WithRetries(IsoForm::SignPack, host, order, id, ctx);
}

}  // namespace txncore::sale
