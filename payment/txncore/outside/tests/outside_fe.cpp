#include "outside_fe.h"

#include "sale/card_packet.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

namespace outsidetest {

struct FrontEnd::Impl {
    sim::FrontEndServer fe;
};

FrontEnd::FrontEnd() : impl_(std::make_unique<Impl>()) {}
FrontEnd::~FrontEnd() = default;

std::string FrontEnd::url() const {
    return impl_->fe.url();
}

std::vector<Seen> FrontEnd::requests() const {
    std::vector<Seen> out;
    for (const auto& r : impl_->fe.requests()) {
        Seen s;
        s.transType = r.transType;
        if (const auto v = txncore::sale::ParseJson(r.message())) {
            s.message = *v;
            if ((*v)["TransDataReq"].isString())
                s.packet = txncore::sale::FromHex((*v)["TransDataReq"].asString()).value_or("");
        }
        out.push_back(s);
    }
    return out;
}

std::vector<Seen> FrontEnd::of(const std::string& t) const {
    std::vector<Seen> out;
    for (auto& s : requests())
        if (s.transType == t) out.push_back(s);
    return out;
}

void FrontEnd::clear() {
    impl_->fe.clearRequests();
    impl_->fe.clearScripts();
}

void FrontEnd::reply(const std::string& t, std::function<Json::Value(const Json::Value&)> build, int times) {
    impl_->fe.script(t, sim::ReplyWith{[build](const sim::RecordedRequest&, const Json::Value& m) { return build(m); }},
                     sim::Times{times});
}

void FrontEnd::edit(const std::string& t, std::function<void(Json::Value&)> edit, int times) {
    impl_->fe.script(t,
                     sim::ReplyWith{[t, edit](const sim::RecordedRequest& r, const Json::Value& m) {
                         Json::Value v = sim::findDefaultReply(t)->build(r, m, {});
                         edit(v);
                         return v;
                     }},
                     sim::Times{times});
}

void FrontEnd::raw(const std::string& t, const std::string& text, int times) {
    impl_->fe.script(t, sim::Reply{text}, sim::Times{times});
}

void FrontEnd::drop(const std::string& t, int times) {
    impl_->fe.script(t, sim::Drop{}, sim::Times{times});
}

void FrontEnd::refuse(const std::string& t, const std::string& code, const std::string& msg, int times) {
    impl_->fe.script(t,
                     sim::ReplyWith{[code, msg](const sim::RecordedRequest&, const Json::Value& m) {
                         return sim::echoReply(m, code, msg);
                     }},
                     sim::Times{times});
}

Json::Value FrontEnd::echo(const Json::Value& m) {
    Json::Value v = sim::echoReply(m, "00", "");
    v.removeMember("RetCode");
    v.removeMember("RetMessage");
    return v;
}

}  // namespace outsidetest
