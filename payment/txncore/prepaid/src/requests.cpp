// The four prepaid-card requests: build, MAC on the terminal, wrap, post, and
// the reply's checks in the order the front end's answers are judged.

#include <array>
#include <cstring>

#include "codec/conversions.h"
#include "codec/iso_envelope.h"
#include "prepaid/flows.h"
#include "prepaid/support.h"
#include "sale/card_packet.h"
#include "sale/iso_sign_in.h"
#include "sale/response_texts.h"
#include "sale/sign_in.h"

namespace txncore::prepaid {

namespace {

struct TxnTraits {
    PrepaidTxn txn;
    const char* transType;
    int timeout;
    const char* startLog;  // nullptr: none
    const char* sendLog;
    const char* sentLog;
    const char* voucherName;
    int refused;  // what every refusal after the echo checks returns
};

constexpr TxnTraits kSale{PrepaidTxn::Sale, "4006", 65, "消费开始", "请求信息发送开始", "请求信息发送结束", "消费", -1};
constexpr TxnTraits kBalance{PrepaidTxn::Balance, "4008",   65, "消费开始", "请求信息发送开始",
                             "请求信息发送结束",  "余额查询", 0};
constexpr TxnTraits kPassword{PrepaidTxn::Password, "4007", 300, nullptr, "改密请求发送开始", "改密请求发送结束",
                              nullptr, -1};
constexpr TxnTraits kVoid{PrepaidTxn::Void, "4009", 5, "消费撤销开始", "请求信息发送开始", "请求信息发送结束",
                          "撤销", -1};

// See PrepaidSaleOutcomeUnknown: set once the sale's request may have reached
// the host, cleared by an answer that says what the host did.
thread_local bool g_saleUnknown = false;

std::string TraceDigits(sale::SaleHost& host) {
    std::uint8_t t[3];
    sale::NextTraceNo(host, t);
    return sale::ToHex(std::string(reinterpret_cast<char*>(t), 3));
}

// One request; `field62` is the sale's JSON text or the void's reference.
int Send(const TxnTraits& tr, PrepaidHost& ph, TxnOrderRecord& order, const TermIdentityEx& id,
         PrepaidContext& ctx, const std::string& field62) {
    sale::SaleHost& host = ph.base();
    SaleContext& sc = ctx.sale;
    const bool password = tr.txn == PrepaidTxn::Password;
    const bool isSale = tr.txn == PrepaidTxn::Sale;
    if (isSale) g_saleUnknown = false;
    const bool withAmount = tr.txn == PrepaidTxn::Sale || tr.txn == PrepaidTxn::Void;
    auto fail = [&](int code, const std::string& text) {
        sc.ErrorText = text;
        return code;
    };
    if (tr.startLog) host.log(tr.startLog, "信息");

    PrepaidInput in;
    in.txn = tr.txn;
    in.requestKind = ctx.requestKind;
    in.transType = order.transType;
    in.posMode = order.posMode;
    in.noCard = ctx.noCard;
    in.cardNo = ReadFixed(sc.cardNo);
    in.track2 = sc.track2;
    in.track3 = sc.track3;
    in.orderNo = password ? std::string() : sale::WideToGbkText(order.orderNo);
    in.amount = password ? 0 : order.amount;
    in.termNo = sale::TermNo(id);
    in.merchantNo = sale::WideToGbkText(order.merchantNo).substr(0, 255);
    in.batch = host.readParam("Batch").substr(0, 6);
    in.pinBlock = password ? ctx.oldPin : sc.pinBlock;
    in.newPinBlock = password ? ctx.newPin : nullptr;
    in.field62 = field62;
    struct WipeInput {
        PrepaidInput& in;
        ~WipeInput() {
            for (std::string* s : {&in.cardNo, &in.track2, &in.track3}) explicit_bzero(s->data(), s->size());
        }
    } wipeInput{in};
    if (withAmount && (in.amount < 0 || in.amount >= kAmountLimit))
        return fail(tr.refused, "T01 传入金额有误");
    in.trace = TraceDigits(host);

    std::array<std::uint8_t, 24> keyBlock{};
    PrepaidEnvelopeKey(host, keyBlock.data());
    codec::CIsoEnvelope env(in.termNo.c_str(), in.merchantNo.c_str(), keyBlock.data(), kEnvelopeAddress,
                            keyBlock.data());
    codec::CIso8583Fields& rq = env.Request();
    PrepaidRequest built;
    if (BuildPrepaidRequest(in, rq, built) != BuildResult::Ok) return fail(tr.refused, "T01 传入金额有误");
    struct WipeRequest {
        PrepaidRequest& r;
        ~WipeRequest() {
            for (auto* v : {&r.f35, &r.f36, &r.f52, &r.f62}) WipeBytes(*v);
            explicit_bzero(r.macText.data(), r.macText.size());
        }
    } wipeRequest{built};
    if (tr.txn != PrepaidTxn::Password) host.log("订单号:" + in.orderNo, "信息");
    if (withAmount) host.log("交易金额:" + sale::AmountDigits(in.amount), "信息");

    // Only the sale uses the encrypted command for 16-byte keys.
    const bool enc = tr.txn == PrepaidTxn::Sale && sc.KeyMode == 1;
    std::uint8_t mac[16] = {};
    if (TerminalMac(ph, enc, built.macText, mac) != 1) return fail(tr.refused, "获取MAC失败");
    rq.SetFieldData(64, mac, 8);

    std::array<std::uint8_t, codec::kIsoMaxMessage> packed{};
    const int n = rq.Pack(false, packed.data(), packed.size());
    if (n <= 0) return fail(tr.refused, "组包失败");
    const std::vector<std::uint8_t> frame = WrapPrepaidMessage(in.termNo, in.merchantNo, keyBlock.data(),
                                                               built.messageType.c_str(), packed.data(),
                                                               static_cast<std::size_t>(n));
    explicit_bzero(packed.data(), packed.size());
    if (frame.empty()) return fail(tr.refused, "报文过长");

    const std::string serial = host.nextSerialNo();
    Json::Value req(Json::objectValue);
    req["AppHead"] = sale::AppHead(host, tr.transType, serial);
    req["CYInstNo"] = order.institutionNo;
    req["TransDataReq"] = sale::ToHex(std::string(frame.begin(), frame.end()));
    if (password) req["UserName"] = order.userName;
    req["CYMerchNo"] = in.merchantNo;
    req["CYOrderNo"] = in.orderNo;
    req["OrderPrice"] = sale::AmountDigits(in.amount);
    req["CYTermNo"] = in.termNo;
    req["OrderDate"] = "";
    req["OrderTime"] = "";
    req["Currency"] = "156";
    host.progress("正在发送消费请求,请稍候...");
    host.log(tr.sendLog, "信息");
    std::string reply;
    const int posted = host.post(tr.timeout, order.frontEndUrl, sale::WriteJson(req), reply);
    // -1 and -20: nothing left this machine.
    if (isSale && posted != -1 && posted != -20) g_saleUnknown = true;
    host.log(tr.sentLog, "信息");
    host.progress("消费数据接收并解析...");
    if (posted != sale::kPostOk && tr.txn != PrepaidTxn::Sale)
        return fail(-2, password ? "T14 网络错误" : "消费,前置通讯错误");

    const auto v = sale::ParseJson(reply);
    if (!v || !v->isObject()) return fail(-3, "消费,前置返回数据格式错误");
    // The password change is judged on its RetCode as well.
    if (const auto refusal = sale::RetCodeRefusal(*v, "消费异常："); refusal) {
        g_saleUnknown = false;
        return fail(-4, *refusal);
    }
    // A readable reply whose echoes differ is a refusal, as on the bank-card road.
    const bool echoesDiffer = sale::MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial ||
                              sale::MemberOrEmpty(*v, "CYInstNo") != order.institutionNo ||
                              sale::MemberOrEmpty(*v, "CYMerchNo") != in.merchantNo;
    if (echoesDiffer) g_saleUnknown = false;
    if (sale::MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial) return fail(-6, "消费,前置返回流水错误");
    if (sale::MemberOrEmpty(*v, "CYInstNo") != order.institutionNo) return fail(-4, "消费,前置返回机构号错误");
    if (sale::MemberOrEmpty(*v, "CYMerchNo") != in.merchantNo) return fail(-5, "前置返回商户号错误");
    const std::string rspHex = sale::MemberOrEmpty(*v, "TransDataRsp");
    std::vector<std::uint8_t> rsp(rspHex.size() / 2 + 1);
    const int half = static_cast<int>(rspHex.size() / 2);
    if (codec::HexTextToBytes(rspHex.c_str(), static_cast<int>(rspHex.size()), rsp.data(),
                              static_cast<int>(rsp.size())) < half)
        return fail(-7, "消费,交易前置数据转换错误");
    rsp.resize(static_cast<std::size_t>(half));

    std::vector<std::uint8_t> plain = UnwrapPrepaidReply(keyBlock.data(), rsp.data(), rsp.size());
    explicit_bzero(keyBlock.data(), keyBlock.size());
    codec::CIso8583Fields& rp = env.Reply();
    const bool unpacked = plain.size() > 6 && rp.Unpack(plain.data(), plain.size(), 6);
    WipeBytes(plain);
    if (!unpacked) return fail(tr.refused, "消费,交易前置返回数据为空");

    KeepReplyFields(host, rp, !password, ctx);
    // The balance amounts as they were decoded: into the sale's message text,
    // the void's message window.
    const std::pair<const char*, const std::string*> amounts[] = {{"余额:", &ctx.balance.balance},
                                                                  {"使用积分:", &ctx.balance.pointsUsed},
                                                                  {"通用积分:", &ctx.balance.generalPoints}};
    for (const auto& [label, value] : amounts) {
        if (value->empty()) continue;
        if (tr.txn == PrepaidTxn::Sale) sc.ErrorText += label + *value;
        if (tr.txn == PrepaidTxn::Void) ph.prompt(label + *value);
    }
    const auto answer = rp.GetFieldText(39);
    if (!answer) return fail(tr.refused, "消费,交易前置返回无应答码");
    const std::string code = answer->substr(0, 2);
    const int textKind = tr.txn == PrepaidTxn::Sale && ctx.requestKind == 10 ? 10 : 0;
    std::string answerText = sc.ErrorText;
    SignInAnswerTextFor(ph, textKind, code, answerText);

    if (code == "00") {
        if (tr.txn == PrepaidTxn::Balance || tr.txn == PrepaidTxn::Void) ph.prompt(answerText);
        // The password change is checked when the front end sends a MAC.
        if (!password || rp.Field(64)) {
            std::uint8_t check[16] = {};
            const std::string text = ReplyMacText(in);
            if (TerminalMac(ph, enc, text, check) != 1 || !ReplyMacMatches(check, rp.Field(64))) {
                host.log("交易失败", "警告");
                host.writeParam("tpktak_8", "");
                return fail(tr.refused, "交易失败");
            }
        }
        if (tr.voucherName) {
            CopyFixed(sc.HostAnswerCode, "00");
            CopyFixed(sc.TransStatus, "00");
            CopyFixed(sc.PaymentType, "商户储值卡");
            CopyFixed(sc.TransKind, tr.voucherName);
            CopyFixed(sc.PayChannel, "POS");
        }
        host.log("交易结果:" + code, "信息");
        ph.prompt(answerText);
        sc.ErrorText = answerText;
        g_saleUnknown = false;
        return 1;
    }
    g_saleUnknown = false;  // the host's own refusal
    host.log("交易结果:" + code, "信息");
    if (tr.txn == PrepaidTxn::Sale && (code == "A0" || code == "93")) {
        sale::ClearPrepaidSignIn(host);
        sale::ClearPrepaidSignIn16(host);
    }
    if (tr.txn == PrepaidTxn::Balance) host.writeParam("tpktak_8", "");
    ph.prompt(answerText);
    sc.ErrorText = answerText;
    return tr.refused;
}

}  // namespace

bool PrepaidSaleOutcomeUnknown() {
    return g_saleUnknown;
}

int SendPrepaidSaleRequest(PrepaidHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                           PrepaidContext& ctx, const std::string& jsonParams) {
    return Send(kSale, host, order, id, ctx, jsonParams);
}

int SendPrepaidBalanceRequest(PrepaidHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                              PrepaidContext& ctx) {
    return Send(kBalance, host, order, id, ctx, {});
}

int SendPrepaidPasswordRequest(PrepaidHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                               PrepaidContext& ctx) {
    return Send(kPassword, host, order, id, ctx, {});
}

int SendPrepaidVoidRequest(PrepaidHost& host, TxnOrderRecord& order, const TermIdentityEx& id,
                           PrepaidContext& ctx, const std::string& reference) {
    return Send(kVoid, host, order, id, ctx, reference);
}

void PrepaidEnvelopeKey(sale::SaleHost& host, std::uint8_t key[8]) {
    const std::vector<std::uint8_t> block = sale::IsoEnvelopeKeyBlock(host);
    std::memcpy(key, block.data(), 8);
}

}  // namespace txncore::prepaid
