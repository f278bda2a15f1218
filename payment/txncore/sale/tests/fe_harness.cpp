#include "fe_harness.h"

#include "sale/card_packet.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

namespace saletest {

struct FrontEnd::Impl {
    sim::FrontEndServer fe;
};

namespace {
SeenRequest Seen(const sim::RecordedRequest& r) {
    SeenRequest s;
    s.transType = r.transType;
    s.enveloped = r.enveloped;
    s.message = r.message();
    if (const auto v = txncore::sale::ParseJson(s.message))
        s.packet = txncore::sale::FromHex((*v)["TransDataReq"].asString()).value_or("");
    if (const auto v = txncore::sale::ParseJson(r.replyJson); v && v->isObject()) {
        s.replyPacket = txncore::sale::FromHex((*v)["TransDataRsp"].asString()).value_or("");
        s.replyRetCode = (*v)["RetCode"].asString();
    }
    // A garbled or cut answer was built but never arrived whole.
    s.replyDelivered = r.replyStatus != 0 && !r.dropped;
    return s;
}
}  // namespace

FrontEnd::FrontEnd() : impl_(std::make_unique<Impl>()) {}
FrontEnd::~FrontEnd() = default;

std::string FrontEnd::url() const {
    return impl_->fe.url();
}

std::vector<SeenRequest> FrontEnd::requests() const {
    std::vector<SeenRequest> out;
    for (const auto& r : impl_->fe.requests()) out.push_back(Seen(r));
    return out;
}

int FrontEnd::count(const std::string& t) const {
    int n = 0;
    for (const auto& r : impl_->fe.requests()) n += r.transType == t;
    return n;
}

void FrontEnd::clear() {
    impl_->fe.clearRequests();
    impl_->fe.clearScripts();
}

void FrontEnd::refuse(const std::string& t, const std::string& code, const std::string& msg, int times) {
    impl_->fe.script(t, sim::ReplyWith{[code, msg](const sim::RecordedRequest&, const Json::Value& m) {
                         return sim::echoReply(m, code, msg);
                     }},
                     sim::Times{times});
}

void FrontEnd::drop(const std::string& t, int times) {
    impl_->fe.script(t, sim::Drop{}, sim::Times{times});
}

void FrontEnd::delay(const std::string& t, std::chrono::milliseconds d, int times) {
    impl_->fe.script(t, sim::Delay{d}, sim::Times{times});
}

bool FrontEnd::fault(const std::string& t, const std::string& script) {
    return impl_->fe.fault(t, script);
}

void FrontEnd::prompt(const std::string& message) {
    impl_->fe.script("1004", sim::ReplyWith{[message](const sim::RecordedRequest&, const Json::Value& m) {
                         Json::Value v = sim::echoReply(m, "00", "");
                         v["PromptMessage"] = message;
                         return v;
                     }},
                     sim::Times{1});
}

void FrontEnd::balance(const std::string& fen12) {
    impl_->fe.script("3001", sim::ReplyWith{[fen12](const sim::RecordedRequest& r, const Json::Value& m) {
                         Json::Value v = sim::findDefaultReply("3001")->build(r, m, {});
                         std::string p = txncore::sale::FromHex(v["TransDataRsp"].asString()).value_or("");
                         if (p.size() >= 144) p.replace(132, 12, fen12);  // the balance field of 0017
                         v["TransDataRsp"] = txncore::sale::ToHex(p);
                         return v;
                     }},
                     sim::Times{1});
}

void FrontEnd::spoilNextVoidMac() {
    impl_->fe.script("3001", sim::ReplyWith{[](const sim::RecordedRequest& r, const Json::Value& m) {
                         Json::Value v = sim::findDefaultReply("3001")->build(r, m, {});
                         std::string p = txncore::sale::FromHex(v["TransDataRsp"].asString()).value_or("");
                         if (!p.empty()) p.back() = static_cast<char>(p.back() ^ 0x01);
                         v["TransDataRsp"] = txncore::sale::ToHex(p);
                         return v;
                     }},
                     sim::Times{1});
}

void FrontEnd::signInEncrypted() {
    impl_->fe.script(
        "3000", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
            Json::Value v = sim::echoReply(m, "00", "");
            const std::string req = txncore::sale::FromHex(m["TransDataReq"].asString()).value_or("");
            const std::string term = req.size() >= 92 ? req.substr(84, 8) : std::string(8, ' ');
            const std::string block =
                std::string(sim::DemoAccount::kSignInKeyBlock) + sim::DemoAccount::kSignInKeyBlock;
            v["TransDataRsp"] =
                txncore::sale::ToHex(sim::cardReplyPacket(req, "0111", "000", "签到成功", term + block));
            return v;
        }},
        sim::Times{1});
}

void FrontEnd::reprintIsDialup() {
    impl_->fe.script("1002", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                         Json::Value v = sim::echoReply(m, "00", "");
                         v["CUPData"] = Json::Value(Json::objectValue);
                         v["PrintData"] = "898440153990001|" + m["CYOrderNo"].asString() + "|2000|12|";
                         return v;
                     }},
                     sim::Times{1});
}

std::optional<SeenRequest> FrontEnd::waitFor(const std::string& t, std::chrono::milliseconds timeout) const {
    const auto r = impl_->fe.waitForTransType(t, timeout);
    if (!r) return std::nullopt;
    return Seen(*r);
}

CardProof FrontEnd::check(const std::string& packet) {
    const auto c = sim::checkCardRequest(packet);
    return {c.macOk, c.pin};
}

}  // namespace saletest
