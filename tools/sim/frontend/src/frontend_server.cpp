#include "sim/frontend_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "sim/frontend_cipher.h"
#include "sim/fault_text.h"
#include "sim/frontend_defaults.h"

namespace sim {
namespace {

// No real message comes near this; a larger body can only be a fault.
constexpr std::size_t kMaxBody = 8 * 1024 * 1024;
constexpr std::size_t kWorkers = 16;

// cpp-httplib does not hand its socket to a handler. To close a connection
// without answering, or to write on it behind the library's back, find the
// socket by its two ends; -1 when it is not found.
int findConnection(int localPort, const std::string& peerAddr, int peerPort) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string name = entry.path().filename().string();  // `end` points into it
        char* end = nullptr;
        const long fd = std::strtol(name.c_str(), &end, 10);
        if (*end != '\0') continue;
        sockaddr_in local{}, peer{};
        socklen_t len = sizeof local;
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &len) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != localPort)
            continue;
        len = sizeof peer;
        if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
            ntohs(peer.sin_port) != peerPort)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        if (peerAddr != text) continue;
        return static_cast<int>(fd);
    }
    return -1;
}

bool shutdownConnection(int localPort, const std::string& peerAddr, int peerPort) {
    const int fd = findConnection(localPort, peerAddr, peerPort);
    return fd >= 0 && ::shutdown(fd, SHUT_RDWR) == 0;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// An answer that never ends: no length, the body, then filler until the client
// hangs up or stalls for two seconds (at most 256 MiB, four times what a client
// may keep, so that one without a limit is caught, not stalled).
void sendEndless(int fd, int status, const std::string& body) {
    const timeval stall{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
    if (!sendAll(fd, "HTTP/1.1 " + std::to_string(status) +
                         " OK\r\nContent-Type: text/plain; charset=GBK\r\nConnection: close\r\n\r\n" + body))
        return;
    const std::string filler(64 * 1024, ' ');
    for (std::size_t sent = 0; sent < (std::size_t(256) << 20); sent += filler.size())
        if (!sendAll(fd, filler)) return;
}

// The answer as it goes on the wire, for the faults that write it by hand.
std::string httpAnswer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " OK\r\nContent-Type: text/plain; charset=GBK\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void garbleBody(std::string& body) {
    const std::size_t at = body.size() / 3;
    for (std::size_t i = at; i < body.size() && i < at + 8; ++i) body[i] = '#';
    if (body.empty()) body = "#";
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Services of the same server whose messages carry no head; they are routed by
// the end of their path under these names.
const char* serviceOfPath(const std::string& path) {
    static const char* const kServices[] = {"memberInterface/getPhone"};
    for (const char* s : kServices) {
        const std::string name = s;
        if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
            return s;
    }
    return nullptr;
}

Json::Value errorReply(const std::string& retCode, const std::string& retMessage) {
    Json::Value v(Json::objectValue);
    v["RetCode"] = retCode;
    v["RetMessage"] = retMessage;
    return v;
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (equalsNoCase(k, name)) return v;
    return {};
}

std::string writeJson(const Json::Value& value) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;  // keeps GBK bytes as they are instead of \u escapes
    return Json::writeString(b, value) + "\n";
}

std::optional<Json::Value> parseJson(const std::string& text, std::string* error) {
    Json::CharReaderBuilder b;
    b["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    Json::Value v;
    std::string err;
    if (!reader->parse(text.data(), text.data() + text.size(), &v, &err)) {
        if (error) *error = err;
        return std::nullopt;
    }
    return v;
}

class FrontEndServer::Impl {
public:
    Impl(const FrontEndOptions& o, const int& p) : options(o), port(p) {}

    void handle(const httplib::Request& req, httplib::Response& res);

    const FrontEndOptions& options;
    const int& port;
    httplib::Server http;
    std::thread thread;

    mutable std::mutex mu;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::vector<RecordedRequest> records;
    std::vector<std::uint64_t> ids;  // one per record: clearRequests() may run while a request is handled
    std::uint64_t nextId = 0;
    std::map<std::string, std::deque<FaultScript>> scripts;
    std::atomic<bool> listenEnded{false};

private:
    std::optional<FaultScript> takeScript(const std::string& transType, bool routed);
    void finish(std::uint64_t id, int status, const std::string& body, const std::string& json, bool dropped);
    // Position of the record with that id; records.size() once it was cleared.
    std::size_t position(std::uint64_t id) const {
        const auto it = std::find(ids.begin(), ids.end(), id);
        return static_cast<std::size_t>(it - ids.begin());
    }
};

std::optional<FaultScript> FrontEndServer::Impl::takeScript(const std::string& transType, bool routed) {
    std::lock_guard<std::mutex> lock(mu);
    // A message that could not be routed only meets the scripts for any request.
    std::vector<std::string> keys;
    if (routed) keys.push_back(transType);
    keys.push_back("*");
    for (const std::string& key : keys) {
        auto it = scripts.find(key);
        if (it == scripts.end() || it->second.empty()) continue;
        FaultScript s = it->second.front();
        int& times = it->second.front().script.times;
        if (times > 0 && --times == 0) it->second.pop_front();
        return s;
    }
    return std::nullopt;
}

void FrontEndServer::Impl::finish(std::uint64_t id, int status, const std::string& body,
                                  const std::string& json, bool dropped) {
    std::lock_guard<std::mutex> lock(mu);
    const std::size_t at = position(id);
    if (at == records.size()) return;
    RecordedRequest& r = records[at];
    r.replyStatus = status;
    r.replyBody = body;
    r.replyJson = json;
    r.dropped = dropped;
    changed.notify_all();
}

void FrontEndServer::Impl::handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    for (const auto& [k, v] : req.headers) {
        // cpp-httplib adds the two ends of the connection as headers of its own.
        if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
        rec.headers.emplace_back(k, v);
    }
    rec.body = req.body;

    Json::Value message;
    const Json::Value& read = message;  // reads must not add members
    if (cipher::looksEnveloped(rec.body)) {
        rec.enveloped = true;
        const auto opened = cipher::openEnvelope(rec.body, options.envelopeKeyHex);
        if (opened.ok)
            rec.opened = opened.text;
        else
            rec.error = opened.error;
    }
    if (rec.error.empty()) {
        std::string why;
        const auto parsed = parseJson(rec.message(), &why);
        if (!parsed) {
            rec.error = "message is not JSON: " + why;
        } else if (!parsed->isObject()) {
            rec.error = "message is not a JSON object";
        } else {
            message = *parsed;
            const Json::Value& tt = read["AppHead"]["TransType"];
            if (read["AppHead"].isObject() && tt.isString() && !tt.asString().empty())
                rec.transType = tt.asString();
            else if (const char* service = serviceOfPath(rec.path))
                rec.transType = service;  // a service without a message head, known by its path
            else
                rec.error = "message has no AppHead.TransType";
        }
    }
    const bool routed = rec.error.empty();

    std::uint64_t id;
    {
        std::lock_guard<std::mutex> lock(mu);
        id = nextId++;
        records.push_back(rec);
        ids.push_back(id);
        changed.notify_all();
    }
    if (options.onRequest) options.onRequest(rec);

    const std::optional<FaultScript> taken = takeScript(rec.transType, routed);
    const std::optional<Script> script = taken ? std::optional<Script>(taken->script) : std::nullopt;
    const LinkFault link = taken ? taken->link : LinkFault{};
    if (script && script->delay.count() > 0) {
        std::unique_lock<std::mutex> lock(mu);
        changed.wait_for(lock, script->delay, [this] { return stopping; });
    }
    if (script && script->drop) {
        // The client sees the connection end with no answer at all.
        if (shutdownConnection(port, req.remote_addr, req.remote_port)) {
            finish(id, 0, {}, {}, true);
            return;
        }
        res.status = 500;  // the connection was not found; say so rather than answer normally
        finish(id, 500, {}, {}, false);
        return;
    }

    int status = 200;
    std::string json;
    try {
        if (script && script->text) {
            json = *script->text;
        } else if (script && script->builder) {
            json = writeJson(script->builder(rec, message));
        } else if (!routed) {
            status = 400;
            json = writeJson(errorReply("98", "报文格式错误: " + rec.error));
        } else if (const DefaultReply* d = findDefaultReply(rec.transType)) {
            std::vector<RecordedRequest> earlier;
            if (d->readsEarlier) {
                std::lock_guard<std::mutex> lock(mu);
                earlier.assign(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(position(id)));
            }
            json = writeJson(d->build(rec, message, earlier));
        } else {
            json = writeJson(errorReply("99", "不支持的交易类型: " + rec.transType));
        }
    } catch (const std::exception& e) {
        // A fault of a reply builder, not of the client: answer 500 and keep serving.
        res.status = 500;
        json = writeJson(errorReply("97", std::string("reply builder failed: ") + e.what()));
        res.set_content(json, "text/plain; charset=GBK");
        finish(id, 500, json, json, false);
        return;
    }
    if (script) status = script->status;

    std::string body = json;
    if (rec.enveloped && routed && !(script && script->raw)) {
        const auto sealed = cipher::sealEnvelope(json, options.envelopeKeyHex);
        if (sealed) {
            body = *sealed;
        } else {
            status = 500;
            body = writeJson(errorReply("97", "envelope key is not 32 hexadecimal digits"));
        }
    }
    if (link.garble) garbleBody(body);
    if (link.cutAfter || link.twice || link.endless) {
        const int fd = findConnection(port, req.remote_addr, req.remote_port);
        if (fd < 0) {
            res.status = 500;
            finish(id, 500, {}, {}, false);
            return;
        }
        if (link.endless) {
            sendEndless(fd, status, body);
            ::shutdown(fd, SHUT_RDWR);
            finish(id, 0, body, json, true);
            return;
        }
        const std::string wire = httpAnswer(status, body);
        if (link.cutAfter) {
            sendAll(fd, wire.substr(0, std::min(*link.cutAfter, wire.size())));
            ::shutdown(fd, SHUT_RDWR);
            finish(id, 0, body, json, true);  // built, never arrived whole
            return;
        }
        sendAll(fd, wire);  // the library writes the same answer again behind it
    }
    res.status = status;
    res.set_content(body, "text/plain; charset=GBK");
    finish(id, status, body, json, false);
}

std::optional<FaultScript> parseFaultScript(const std::string& text) {
    FaultScript f;
    Script& s = f.script;
    for (const FaultPart& p : SplitFaultText(text)) {
        const long n = p.count();
        if (!p.value && p.name == "drop")
            s.drop = true;
        else if (!p.value && p.name == "garble")
            f.link.garble = true;
        else if (!p.value && p.name == "twice")
            f.link.twice = true;
        else if (!p.value && p.name == "endless")
            f.link.endless = true;
        else if (p.name == "delay" && n >= 0)
            s.delay = std::chrono::milliseconds(n);
        else if (p.name == "cut" && n >= 0)
            f.link.cutAfter = static_cast<std::size_t>(n);
        else if (p.name == "status" && n >= 100 && n < 600)
            s.status = static_cast<int>(n);
        else if (p.name == "times" && n > 0)
            s.times = static_cast<int>(n);
        else
            return std::nullopt;
    }
    return f;
}

FrontEndServer::FrontEndServer(FrontEndOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>(options_, port_)) {
    const auto key = cipher::fromHex(options_.envelopeKeyHex);
    if (!key || key->size() != 16)
        throw std::invalid_argument("front-end simulator: the envelope key must be 32 hexadecimal digits");
    Impl& impl = *impl_;
    impl.http.set_payload_max_length(kMaxBody);
    // Without SO_REUSEPORT, so that a second server on a taken port fails
    // instead of sharing it.
    impl.http.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Enough workers that delayed answers do not hold up other clients.
    impl.http.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    auto handler = [&impl](const httplib::Request& req, httplib::Response& res) { impl.handle(req, res); };
    impl.http.Post(".*", handler);
    if (options_.port == 0) {
        port_ = impl.http.bind_to_any_port(options_.host);
    } else if (impl.http.bind_to_port(options_.host, options_.port)) {
        port_ = options_.port;
    }
    if (port_ <= 0)
        throw std::runtime_error("front-end simulator cannot listen on " + options_.host + ":" +
                                 std::to_string(options_.port));
    impl.thread = std::thread([&impl] {
        impl.http.listen_after_bind();
        impl.listenEnded = true;
    });
    // stop() only takes effect once the loop runs, so wait for it.
    while (!impl.http.is_running() && !impl.listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FrontEndServer::~FrontEndServer() {
    {
        std::lock_guard<std::mutex> lock(impl_->mu);
        impl_->stopping = true;
        impl_->changed.notify_all();
    }
    impl_->http.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string FrontEndServer::baseUrl() const {
    return "http://" + options_.host + ":" + std::to_string(port_);
}
std::string FrontEndServer::url() const {
    return baseUrl() + "/cgi-bin/entrans";
}

void FrontEndServer::script(const std::string& transType, Script s, LinkFault link) {
    if (s.times == 0) return;
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->scripts[transType].push_back({std::move(s), link});
}

bool FrontEndServer::fault(const std::string& transType, const std::string& text) {
    auto f = parseFaultScript(text);
    if (!f) return false;
    if (text.find("times=") == std::string::npos) f->script.times = 1;
    script(transType, std::move(f->script), f->link);
    return true;
}

void FrontEndServer::clearScripts() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->scripts.clear();
}

std::vector<RecordedRequest> FrontEndServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->records;
}

std::size_t FrontEndServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->records.size();
}

std::size_t FrontEndServer::requestCount(const std::string& transType) const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    std::size_t n = 0;
    for (const auto& r : impl_->records) n += r.transType == transType;
    return n;
}

void FrontEndServer::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->records.clear();
    impl_->ids.clear();
}

bool FrontEndServer::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mu);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->records.size() >= n; });
}

std::optional<RecordedRequest> FrontEndServer::waitForTransType(const std::string& transType,
                                                                std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mu);
    std::optional<RecordedRequest> found;
    impl_->changed.wait_for(lock, timeout, [&] {
        for (const auto& r : impl_->records)
            if (r.transType == transType) {
                found = r;
                return true;
            }
        return false;
    });
    return found;
}

std::optional<RecordedRequest> FrontEndServer::waitForReply(std::size_t index,
                                                            std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mu);
    const bool ok = impl_->changed.wait_for(lock, timeout, [&] {
        return index < impl_->records.size() &&
               (impl_->records[index].replyStatus != 0 || impl_->records[index].dropped);
    });
    if (!ok) return std::nullopt;
    return impl_->records[index];
}

}  // namespace sim
