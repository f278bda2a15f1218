/*
 * Scripts the simulated front end's replies by TransType and turns the requests it received into
 * Seen records. One server inside Impl holds both the scripts and the recorded requests, so
 * clear() drops both together. The scripting calls only register what a coming request will meet;
 * a built reply is made later, when that request arrives.
 */
#include "posp_frontend.h"

#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

namespace pospt {

struct FrontEnd::Impl {
    sim::FrontEndServer fe;
};

FrontEnd::FrontEnd() : impl_(std::make_unique<Impl>()) {}
FrontEnd::~FrontEnd() = default;

std::string FrontEnd::url() const {
    return impl_->fe.url();
}

std::vector<Seen> FrontEnd::requests(const std::string& transType) const {
    std::vector<Seen> out;
    for (const auto& r : impl_->fe.requests()) {
        if (r.transType != transType) continue;
        Seen s;
        s.transType = r.transType;
        if (const auto v = sim::parseJson(r.message())) s.message = *v;
        // A message without this member gives a null value, whose text is empty. Hex that does not
        // decode also leaves the packet empty.
        s.packet = sim::cipher::fromHex(s.message["TransDataReq"].asString()).value_or("");
        // A scripted body may be plain text, so RetCode is read only from a JSON object; otherwise
        // answeredOk stays false.
        if (const auto a = sim::parseJson(r.replyJson); a && a->isObject())
            s.answeredOk = (*a)["RetCode"].asString() == "00";
        s.delivered = r.replyStatus != 0 && !r.dropped;
        out.push_back(std::move(s));
    }
    return out;
}

void FrontEnd::clear() {
    impl_->fe.clearRequests();
    impl_->fe.clearScripts();
}

// The spec is captured by value because the reply is built after this call has returned.
void FrontEnd::relayAnswer(const sim::RelayAnswerSpec& spec) {
    impl_->fe.script("4001", sim::ReplyWith{[spec](const sim::RecordedRequest&, const Json::Value& m) {
                         return sim::reply4001(m, &spec);
                     }},
                     sim::Times{1});
}

void FrontEnd::reply(const std::string& t, std::function<Json::Value(const Json::Value&)> build, int times) {
    impl_->fe.script(t, sim::ReplyWith{[build](const sim::RecordedRequest&, const Json::Value& m) {
                         return build(m);
                     }},
                     sim::Times{times});
}

void FrontEnd::replyText(const std::string& t, const std::string& body, int times) {
    impl_->fe.script(t, sim::Reply{body}, sim::Times{times});
}

void FrontEnd::drop(const std::string& t, int times) {
    impl_->fe.script(t, sim::Drop{}, sim::Times{times});
}

bool FrontEnd::fault(const std::string& t, const std::string& script) {
    return impl_->fe.fault(t, script);
}

void FrontEnd::delay(const std::string& t, std::chrono::milliseconds d, int times) {
    impl_->fe.script(t, sim::Delay{d}, sim::Times{times});
}

Json::Value FrontEnd::defaultReply(const std::string& t, const Json::Value& message) {
    // An unknown TransType gives a null value.
    const auto* d = sim::findDefaultReply(t);
    return d ? d->build(sim::RecordedRequest{}, message, {}) : Json::Value();
}

}  // namespace pospt
