#include "sim/member_services.h"

#include <httplib.h>
#include <json/json.h>
#include <openssl/evp.h>

#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace sim {

class MemberServices::Impl {
public:
    httplib::Server http;
    std::thread thread;
    mutable std::mutex lock;
    mutable std::condition_variable arrived;
    std::string key;
    std::vector<MemberCard> cards;
    std::map<std::string, std::deque<std::optional<std::string>>> scripts;
    std::vector<MemberServiceRequest> requests;
    std::chrono::milliseconds delay{0};
};

namespace {

std::string Decode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::map<std::string, std::string> Fields(const std::string& body) {
    std::map<std::string, std::string> f;
    std::size_t at = 0;
    while (at <= body.size()) {
        const auto end = std::min(body.find('&', at), body.size());
        const std::string pair = body.substr(at, end - at);
        const auto eq = pair.find('=');
        if (eq != std::string::npos) f[pair.substr(0, eq)] = Decode(pair.substr(eq + 1));
        at = end + 1;
    }
    return f;
}

std::string Compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v);
}

}  // namespace

std::string MemberServices::md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

MemberServices::MemberServices(std::string marketingKey) : impl_(std::make_unique<Impl>()) {
    Impl& impl = *impl_;
    impl.key = std::move(marketingKey);
    auto handle = [&impl](const std::string& path, const httplib::Request& req, httplib::Response& res) {
        MemberServiceRequest r;
        r.path = path;
        r.body = req.body;
        r.fields = Fields(req.body);
        const auto mac = req.body.find("&r9_mac=");
        if (mac != std::string::npos)
            r.macOk = md5Hex(req.body.substr(0, mac) + impl.key) == req.body.substr(mac + 8);
        std::unique_lock<std::mutex> hold(impl.lock);
        impl.requests.push_back(r);
        impl.arrived.notify_all();
        if (impl.delay.count() > 0) {
            const auto wait = impl.delay;
            hold.unlock();
            std::this_thread::sleep_for(wait);
            hold.lock();
        }
        auto s = impl.scripts.find(path);
        if (s != impl.scripts.end() && !s->second.empty()) {
            const std::optional<std::string> body = s->second.front();
            if (s->second.size() > 1) s->second.pop_front();
            if (!body) {
                res.status = 500;  // the client sees an empty answer
                res.set_header("Connection", "close");
                return;
            }
            res.set_content(*body, "text/plain");
            return;
        }
        if (path == "member/getInfo") {
            Json::Value list(Json::arrayValue);
            for (const MemberCard& c : impl.cards) {
                if (c.phone != r.fields["phone"] && c.cardNo != r.fields["phone"]) continue;
                Json::Value e(Json::objectValue);
                e["cardNo"] = c.cardNo;
                e["memberName"] = c.memberName;
                e["amount"] = c.amount;
                e["jfen"] = c.jfen;
                e["acc_status"] = c.status;
                list.append(e);
            }
            res.set_content(list.empty() ? std::string("01") : Compact(list), "text/plain");
            return;
        }
        Json::Value v(Json::objectValue);
        for (const char* k : {"r4_result", "r5_afteramount", "r6_jfen", "r7_name", "r8_property"}) v[k] = "";
        if (!r.macOk) {
            v["r4_result"] = "03";
        } else {
            const long long fen = std::atoll(r.fields["r2_amount"].c_str());
            v["r4_result"] = "00";
            v["r5_afteramount"] = std::to_string(fen * 9 / 10);
            v["r6_jfen"] = std::to_string(fen / 100);
            v["r7_name"] = "会员九折";
            v["r8_property"] = "金卡会员";
        }
        res.set_content(Compact(v), "text/plain");
    };
    impl.http.Post(R"(/member/getInfo)", [handle](const httplib::Request& q, httplib::Response& s) {
        handle("member/getInfo", q, s);
    });
    impl.http.Post(R"(/algdate)", [handle](const httplib::Request& q, httplib::Response& s) { handle("algdate", q, s); });
    port_ = impl.http.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("member service simulator cannot listen");
    impl.thread = std::thread([&impl] { impl.http.listen_after_bind(); });
    while (!impl.http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

MemberServices::~MemberServices() {
    impl_->http.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string MemberServices::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void MemberServices::addCard(MemberCard card) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->cards.push_back(std::move(card));
}

void MemberServices::script(const std::string& path, std::optional<std::string> body) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->scripts[path].push_back(std::move(body));
}

void MemberServices::setDelay(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->delay = delay;
}

void MemberServices::clearScripts() {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->scripts.clear();
}

std::vector<MemberServiceRequest> MemberServices::requests() const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->requests;
}

bool MemberServices::waitFor(const std::string& path, std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(impl_->lock);
    return impl_->arrived.wait_for(hold, timeout, [&] {
        std::size_t count = 0;
        for (const auto& r : impl_->requests) count += r.path == path;
        return count >= n;
    });
}

}  // namespace sim
