// The terminal's offline mode: records downloaded from the front end into the
// terminal, stored transactions uploaded, and the mode switch. One record per call.

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "codec/conversions.h"
#include "codec/iso_envelope.h"
#include "prepaid/flows.h"
#include "prepaid/offline_record.h"
#include "prepaid/support.h"
#include "sale/card_packet.h"
#include "sale/iso_sign_in.h"
#include "sale/sign_in.h"

namespace txncore::prepaid {

namespace {

// The key the front end shares for the offline messages (test data elsewhere:
// this is the shipped default of the setting).
constexpr const char* kShippedOfflineKey = "3B7A19C5E2D4806F";

// The merchant number's room in the request, up to the terminal number.
constexpr std::size_t kMerchantWidth = OfflineTermRequest::kTerminalNo - OfflineTermRequest::kMerchantNo;

void PutFixed(OfflineTermRequest& r, std::size_t at, const std::string& v, std::size_t width) {
    std::memset(r.fixed + at, 0, width);
    std::memcpy(r.fixed + at, v.data(), std::min(v.size(), width));
}

std::string TodayDigits(const platform::CalendarTime& t) {
    return sale::NowDigits14(t).substr(0, 8);
}
std::string NowTime(const platform::CalendarTime& t) {
    return sale::NowDigits14(t).substr(8, 6);
}

struct Offline {
    PrepaidHost& host;
    sale::SaleHost& base;
    bool upload;
    TxnOrderRecord order;
    TermIdentityEx id{};
    PrepaidContext ctx;
    OfflineTermRequest req;
    OfflineTermReply rep;
    std::string merchant, device, term;

    Offline(PrepaidHost& h, bool up) : host(h), base(h.base()), upload(up) {}

    int close(int code) {
        base.exitComPort();
        return code;
    }
    int fail(int code, const char* stepCode) {
        ReportFailure(host, order, ctx, stepCode);
        return code;
    }

    // The step's message, posted in 4006; the reply's ISO message in `rp`
    // after the front end's checks and field 39. 1, or the step's failure.
    int exchange(codec::CIsoEnvelope& env, const std::string& amount12) {
        codec::CIso8583Fields& rq = env.Request();
        std::array<std::uint8_t, codec::kIsoMaxMessage> packed{};
        const int n = rq.Pack(false, packed.data(), packed.size());
        if (n <= 0) return ctx.sale.ErrorText = "组包失败", kOfflineNoAnswer;
        std::uint8_t key[8];
        OfflineEnvelopeKey(base, key);
        const auto frame = WrapPrepaidMessage(term, merchant, key, "0200", packed.data(), static_cast<std::size_t>(n));
        if (frame.empty()) return ctx.sale.ErrorText = "报文过长", kOfflineNoAnswer;
        const std::string serial = base.nextSerialNo();
        Json::Value j(Json::objectValue);
        j["AppHead"] = sale::AppHead(base, "4006", serial);
        j["CYInstNo"] = order.institutionNo;
        j["TransDataReq"] = sale::ToHex(std::string(frame.begin(), frame.end()));
        j["CYMerchNo"] = merchant;
        j["CYOrderNo"] = "";
        j["OrderPrice"] = amount12;
        j["CYTermNo"] = term;
        j["OrderDate"] = "";
        j["OrderTime"] = "";
        j["Currency"] = "156";
        base.progress("正在发送消费请求,请稍候...");
        base.log("请求信息发送开始", "信息");
        std::string reply;
        const int posted = base.post(65, order.frontEndUrl, sale::WriteJson(j), reply);
        base.log("请求信息发送结束", "信息");
        base.progress("消费数据接收并解析...");
        if (posted != sale::kPostOk) return ctx.sale.ErrorText = "消费,前置通讯错误", kOfflineNoAnswer;
        const auto v = sale::ParseJson(reply);
        if (!v || !v->isObject()) return ctx.sale.ErrorText = "消费,前置返回数据格式错误", kOfflineNoAnswer;
        if (const auto refusal = sale::RetCodeRefusal(*v, "消费异常："))
            return ctx.sale.ErrorText = *refusal, kOfflineRefused;
        if (sale::MemberOrEmpty((*v)["AppHead"], "SerialNo") != serial)
            return ctx.sale.ErrorText = "消费,前置返回流水错误", kOfflineRefused;
        if (sale::MemberOrEmpty(*v, "CYInstNo") != order.institutionNo)
            return ctx.sale.ErrorText = "消费,前置返回机构号错误", kOfflineRefused;
        if (sale::MemberOrEmpty(*v, "CYMerchNo") != merchant)
            return ctx.sale.ErrorText = "前置返回商户号错误", kOfflineRefused;
        std::vector<std::uint8_t> rsp;
        if (!HexTextToBytesChecked(sale::MemberOrEmpty(*v, "TransDataRsp"), rsp))
            return ctx.sale.ErrorText = "消费,交易前置数据转换错误", kOfflineNoAnswer;
        std::vector<std::uint8_t> plain = UnwrapPrepaidReply(key, rsp.data(), rsp.size());
        explicit_bzero(key, sizeof key);
        codec::CIso8583Fields& rp = env.Reply();
        const bool unpacked = plain.size() > 6 && rp.Unpack(plain.data(), plain.size(), 6);
        WipeBytes(plain);  // a download's reply carries the record's key texts
        if (!unpacked) return ctx.sale.ErrorText = "消费,交易前置数据转换错误", kOfflineNoAnswer;
        const auto answer = rp.GetFieldText(39);
        const std::string code = answer ? answer->substr(0, 2) : std::string();
        std::string text = ctx.sale.ErrorText;
        SignInAnswerTextFor(host, 0, code, text);
        host.prompt(text);
        ctx.sale.ErrorText = text;
        const bool hex = code.size() == 2 && std::isxdigit(static_cast<unsigned char>(code[0])) &&
                         std::isxdigit(static_cast<unsigned char>(code[1]));
        if (!hex || codec::HexPairToByte(code.c_str()) != 0) {
            base.log("交易结果:" + code, "信息");
            return kOfflineRefused;
        }
        return 1;
    }

    // The reply MAC: the terminal's over `text` against the first 8 bytes of field 64.
    int checkMac(codec::CIsoEnvelope& env, const std::string& text) {
        std::uint8_t mac[16] = {};
        const codec::IsoFieldValue* f64 = env.Reply().Field(64);
        if (TerminalMac(host, false, text, mac) == 1 && f64 && f64->data && f64->held >= 8 &&
            std::memcmp(mac, f64->data, 8) == 0)
            return 1;
        base.log("交易失败", "警告");
        base.writeParam("tpktak_8", "");
        ctx.sale.ErrorText = "交易失败";
        return kOfflineBadMac;
    }

    // The request MAC into field 64; a failed MAC command fails the step.
    bool setMac(codec::CIso8583Fields& rq, const std::string& text, std::uint8_t* mac) {
        if (TerminalMac(host, false, text, mac) != 1) return ctx.sale.ErrorText = "获取MAC失败", false;
        rq.SetFieldData(64, mac, 8);
        return true;
    }

    int download() {
        base.log("消费开始", "信息");
        std::array<std::uint8_t, 24> block{};
        OfflineEnvelopeKey(base, block.data());
        codec::CIsoEnvelope env(term.c_str(), merchant.c_str(), block.data(), kEnvelopeAddress, block.data());
        explicit_bzero(block.data(), block.size());
        codec::CIso8583Fields& rq = env.Request();
        rq.ClearRequest();
        rq.SetMessageType("0600");
        rq.SetFieldText(3, "700000");
        rq.SetFieldText(41, term.c_str());
        rq.SetFieldText(42, merchant.c_str());
        const platform::CalendarTime now = base.localNow();
        req.downloadDate = TodayDigits(now);
        req.downloadTime = NowTime(now);
        if (const auto f = host.pad().do_save) (void)f(&req, &rep);  // its answer is not used
        const std::string f62 = std::string(15, '0') + std::string(6, '0');
        rq.SetFieldText(62, f62.c_str());
        const std::string batch = base.readParam("Batch").substr(0, 6);
        rq.SetFieldText(63, batch.c_str());
        std::uint8_t mac[16] = {};
        if (!setMac(rq, term, mac)) return kOfflineNoAnswer;
        if (const int r = exchange(env, sale::AmountDigits(order.amount)); r != 1) return r;
        if (const int r = checkMac(env, "00" + term); r != 1) return r;

        const codec::IsoFieldValue* f = env.Reply().Field(62);
        const std::string text =
            f && f->data ? std::string(reinterpret_cast<const char*>(f->data), static_cast<std::size_t>(f->held))
                         : std::string();
        const auto record = UnpackOfflineRecord(text);
        if (!record) return ctx.sale.ErrorText = "脱机记录格式错误", kOfflineNoAnswer;
        PutFixed(req, 0, record->id, 29);
        PutFixed(req, OfflineTermRequest::kMerchantNo, record->merchantNo, kMerchantWidth);
        PutFixed(req, OfflineTermRequest::kTerminalNo, record->terminalNo, 8);
        req.text1 = record->script;
        req.text2 = record->key1;
        req.text3 = record->key2;
        base.writeParam("Batchoff", record->id);
        rep = OfflineTermReply{};
        const auto save = host.pad().do_save;
        const int saved = save ? save(&req, &rep) : -100;
        explicit_bzero(req.text2.data(), req.text2.size());
        explicit_bzero(req.text3.data(), req.text3.size());
        if (saved != 1 || ReadFixed(rep.Result) != "00") return -1;
        const int received = std::atoi(rep.ARN);
        if (received < record->total) {
            base.progress("需要下发的条数：" + std::to_string(record->total) +
                          "      已经接收的条数:" + std::to_string(received));
            return 5;
        }
        std::strcpy(req.changeData, "01");
        const auto change = host.pad().do_change;
        if (change && change(&req, &rep) == 1) {
            base.progress("已经接收完毕，切换离线模式成功");
            return 1;
        }
        base.progress("已经接收完毕，切换离线模式失败");
        return -1;
    }

    int uploadStep() {
        base.log("消费开始", "信息");
        std::string okn = base.readParam("OKN");
        if (okn.empty()) base.writeParam("OKN", okn = "000000");
        PutFixed(req, OfflineTermRequest::kOkn, okn, 6);
        if (const auto f = host.pad().do_update) (void)f(&req, &rep);
        if (ReadFixed(rep.END) == "01") {
            base.progress("所有记录已经取出");
            base.writeParam("OKN", "000000");
            return -6;
        }
        if (ReadFixed(rep.UID).empty()) {
            base.progress("上传流水号为空，数据已经被删除");
            base.writeParam("OKN", "000000");
            return -7;
        }
        const std::string record = PackOfflineRecord(rep, merchant, term, device);
        const std::string card = rep.CNO;
        // Kept from the design: the stored transaction carries no amount text
        // the update fills, so the upload sends 0.
        const std::int64_t amount = 0;
        const std::string amount12 = sale::AmountDigits(amount);
        std::array<std::uint8_t, 24> block{};
        OfflineEnvelopeKey(base, block.data());
        codec::CIsoEnvelope env(term.c_str(), merchant.c_str(), block.data(), kEnvelopeAddress, block.data());
        explicit_bzero(block.data(), block.size());
        codec::CIso8583Fields& rq = env.Request();
        rq.ClearRequest();
        rq.SetMessageType("0620");
        rq.SetFieldText(3, "700001");
        std::uint8_t trace[3];
        sale::NextTraceNo(base, trace);
        const std::string traceText = sale::ToHex(std::string(reinterpret_cast<char*>(trace), 3));
        rq.SetFieldText(11, traceText.data(), traceText.size());
        static const std::uint8_t f22[2] = {0x00, 0x21}, f23[2] = {0x00, 0x22};
        rq.SetFieldData(22, f22, 2);
        rq.SetFieldData(23, f23, 2);
        rq.SetFieldText(4, amount12.data(), amount12.size());
        rq.SetFieldText(41, term.c_str());
        rq.SetFieldText(42, merchant.c_str());
        rq.SetFieldText(2, card.c_str());
        rq.SetFieldData(55, reinterpret_cast<const std::uint8_t*>(record.data()), static_cast<int>(record.size()));
        const std::string batch = base.readParam("Batch").substr(0, 6);
        rq.SetFieldText(63, batch.c_str());
        const std::string cardPart = std::to_string(card.size()) + card + amount12;
        std::uint8_t mac[16] = {};
        if (!setMac(rq, cardPart + term, mac)) return kOfflineNoAnswer;
        if (const int r = exchange(env, amount12); r != 1) return r;
        if (const int r = checkMac(env, cardPart + "00" + term); r != 1) return r;
        const codec::IsoFieldValue* f55 = env.Reply().Field(55);
        const std::string ack =
            f55 && f55->data ? std::string(reinterpret_cast<const char*>(f55->data), static_cast<std::size_t>(f55->held))
                             : std::string();
        if (ack.empty()) return ctx.sale.ErrorText = "前置未确认上传记录", kOfflineNoAck;
        const std::string count = ack.substr(std::min<std::size_t>(15, ack.size()), 6);
        base.writeParam("OKN", count);
        const int stored = std::atoi(rep.OKA), taken = std::atoi(count.c_str());
        base.progress("需要上传的条数：" + std::to_string(stored) + "      前置接收的条数:" + std::to_string(taken));
        return taken < stored ? 5 : 1;
    }

    // 1 a terminal that can work offline; -1 none; -10 no identity-init entry.
    int findOfflineTerminal(int port) {
        const PrepaidPad& pad = host.pad();
        TermIdentity info{};
        const int known = pad.GetTerInf ? pad.GetTerInf(&info) : 0;
        if ((known == 1 || known == 2) && pad.exitcomport) pad.exitcomport();
        if (!pad.tellixInit) {
            base.progress("没有找到入口函数");
            return -10;
        }
        base.log("查找串口开始", "信息");
        const int r = pad.tellixInit(0, port);
        base.log("查找串口结束", "信息");
        if (r != 1 && r != 2) {
            base.progress("没有找到机具");
            return -1;
        }
        if (r == 2) {
            if (pad.exitcomport) pad.exitcomport();
            return 1;
        }
        info = TermIdentity{};
        if (!pad.GetTerInf || pad.GetTerInf(&info) != 1) {
            base.progress("没有找到机具");
            return -1;
        }
        if (info.offlineCapable == 0) return -1;
        if (pad.exitcomport) pad.exitcomport();
        return 1;
    }

    int run(const char* deviceCode, const char* merchantNo, const char* institutionNo, const char* url) {
        base.log(upload ? "脱机上传开始" : "脱机下传开始", "信息");
        base.preflight();
        order.institutionNo = institutionNo ? institutionNo : "";
        order.frontEndUrl = url ? url : "";
        order.merchantNo = sale::GbkToWideText(merchantNo);
        merchant = sale::WideToGbkText(order.merchantNo).substr(0, 32);
        device = deviceCode ? deviceCode : "";
        PutFixed(req, OfflineTermRequest::kMerchantNo, merchant, kMerchantWidth);
        PutFixed(req, OfflineTermRequest::kEid, device, 4);
        std::strcpy(req.changeData, upload ? "00" : "01");
        base.resetPayError(ctx.sale);

        int found = 0;
        const int port = base.pad().findport ? base.pad().findport(0, &found) : 0;
        if (!upload) {
            if (host.pad().exitcomport) host.pad().exitcomport();
        } else {
            if (findOfflineTerminal(port) != 1) return -9;
            if (base.pad().endcomport) base.pad().endcomport();
        }
        base.log("机具串口:" + std::to_string(port), "信息");
        if (FindPrepaidTerminal(host, order, id, ctx) != 1) return fail(-1, "9999");
        if (const auto init = host.pad().sendinitterminal_Landi) (void)init();
        term = sale::TermNo(id);
        PutFixed(req, OfflineTermRequest::kTerminalNo, term, 8);

        const int today = TodayNumber(base);
        const std::string stamp = base.readParam("SignInDate");
        // Kept as designed: "0" ends the call at once.
        if (stamp == "0") return close(kOfflineSignInSkipped);
        if (!base.readParam("tpktak_8").empty()) {
            std::uint8_t keys[48] = {};
            sale::ReadTerParamHex(base, "tpktak_8", keys, 48);
            const auto save = base.pad().sendsavetpktak;
            const bool stored = save && save(keys) == 1;
            explicit_bzero(keys, sizeof keys);
            if (!stored) {
                base.log("存储tpktak失败", "警告");
                base.writeParam("tpktak_8", "");
                base.progress("存储tpktak错误");
                ctx.sale.ErrorText = "存储tpktak错误";
                if (upload) DeleteStoredvalueVal();
                return fail(-1, nullptr);
            }
        } else if (sale::IsoSignIn(sale::IsoForm::Offline, base, order, id, ctx.sale, 65) != 1) {
            if (upload) DeleteStoredvalueVal();
            return fail(-2, nullptr);
        }
        base.writeParam("SignInDate", std::to_string(today));
        if (std::atoi(stamp.c_str()) != today) base.writeParam("SignInSymbol", "1");

        const int r = upload ? uploadStep() : download();
        if (r == 1) return close(1);
        if (!upload && r == 5) return close(0);
        return fail(r, "8888");
    }
};

}  // namespace

void OfflineEnvelopeKey(sale::SaleHost& host, std::uint8_t key[8]) {
    std::vector<std::uint8_t> k;
    const std::string row = host.readParam("OfflineEnvelopeKey");
    if (row.size() != 16 || !HexTextToBytesChecked(row, k)) HexTextToBytesChecked(kShippedOfflineKey, k);
    std::memcpy(key, k.data(), 8);
    explicit_bzero(k.data(), k.size());
}

int OfflineDownload(PrepaidHost& host, const char*, const char* deviceCode, const char* merchantNo, const char*,
                    const char* institutionNo, const char* url) {
    const auto o = std::make_unique<Offline>(host, false);
    return o->run(deviceCode, merchantNo, institutionNo, url);
}

int OfflineUpload(PrepaidHost& host, const char*, const char* deviceCode, const char* merchantNo, const char*,
                  const char* institutionNo, const char* url) {
    const auto o = std::make_unique<Offline>(host, true);
    return o->run(deviceCode, merchantNo, institutionNo, url);
}

int OfflineChange(PrepaidHost& host, const char* switchCode, const char* deviceCode, const char* merchantNo) {
    sale::SaleHost& base = host.base();
    const auto o = std::make_unique<Offline>(host, false);
    if (base.connectTerminal(o->order, o->id, o->ctx.sale) != 1) return o->fail(-1, "9999");
    PutFixed(o->req, OfflineTermRequest::kTerminalNo, sale::TermNo(o->id), 8);
    if (const auto init = host.pad().sendinitterminal_Landi) (void)init();
    std::strncpy(o->req.changeData, switchCode ? switchCode : "", sizeof o->req.changeData - 1);
    PutFixed(o->req, OfflineTermRequest::kEid, deviceCode ? deviceCode : "", 4);
    PutFixed(o->req, OfflineTermRequest::kMerchantNo, merchantNo ? merchantNo : "", kMerchantWidth);
    const auto change = host.pad().do_change;
    const int r = change ? change(&o->req, &o->rep) : -1;
    base.exitComPort();
    return r;
}

}  // namespace txncore::prepaid
