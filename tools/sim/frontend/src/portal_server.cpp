/*
 * Runs a small HTTP server on a free local port that serves pages set by the caller, answers the
 * sign-on check and records the requests it handles. Handlers run on the library's threads while
 * the owner sets pages and reads the record, so both sides go through the one lock in Impl.
 * Content can be changed while the server runs and applies to the next request. A caller can block
 * until a path has been requested a given number of times. Destruction stops the server, cuts idle
 * connections and then joins the thread.
 */
#include "sim/portal_server.h"

#include <httplib.h>
#include <json/json.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "sim/frontend_cipher.h"

namespace sim {

class PortalServer::Impl {
public:
    httplib::Server http;
    std::thread thread;
    // Guards the requests, pages, respCode, ticket and raw members below.
    mutable std::mutex lock;
    mutable std::condition_variable arrived;
    std::vector<PortalRequest> requests;
    std::map<std::string, std::pair<std::string, std::string>> pages;  // path -> body, type
    std::string respCode = "00";
    std::string ticket = "TK20261227000001";
    // When set, this text replaces the JSON answer of the sign-on check.
    std::optional<std::string> raw;
};

namespace {

// Ends the server side of every connection still open on the port, so that a
// worker waiting for a request that never comes (a browser's spare connection)
// gives up at once instead of holding the stop.
void DropOpenConnections(int port) {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return;
    while (const dirent* e = readdir(fds)) {
        // Skips "." and "..", as the descriptors are listed under plain numbers.
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const int fd = std::atoi(e->d_name);
        if (fd == dirfd(fds)) continue;
        sockaddr_in local{};
        socklen_t size = sizeof local;
        int listening = 0;
        socklen_t flagSize = sizeof listening;
        // The list covers the whole process, so only IPv4 sockets whose local port is the server's
        // are touched; the client end of a connection has another local port.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != port)
            continue;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagSize) != 0 || listening) continue;
        // The connection is shut down but not closed: the descriptor still belongs to the library.
        // Closing it here could free its number for reuse while a worker still holds it.
        shutdown(fd, SHUT_RDWR);
    }
    closedir(fds);
}

// The JSON text of a userCheck body: hexadecimal triple-DES ECB, the last
// block filled with 0xD0.
std::string OpenReqStr(const std::string& hex, const std::string& keyHex) {
    const auto key = cipher::fromHex(keyHex);
    const auto data = cipher::fromHex(hex);
    // The cipher works on blocks of 8 bytes, so any other length cannot be a whole message. Every
    // failure gives an empty text, and the request is still recorded.
    if (!key || !data || data->empty() || data->size() % 8) return {};
    auto plain = cipher::tripleDesEcb(*key, *data, false);
    if (!plain) return {};
    while (!plain->empty() && static_cast<unsigned char>(plain->back()) == 0xD0) plain->pop_back();
    return *plain;
}

}  // namespace

PortalServer::PortalServer(std::string signOnKeyHex) : keyHex_(std::move(signOnKeyHex)), impl_(std::make_unique<Impl>()) {
    Impl& impl = *impl_;
    // Takes the lock itself, and the mutex is not recursive, so handlers must call this before
    // they lock. Decryption happens before locking and does not hold up other threads.
    auto record = [&impl, this](const httplib::Request& req) {
        PortalRequest r;
        r.method = req.method;
        r.path = req.path;
        r.body = req.body;
        const auto q = req.target.find('?');
        if (q != std::string::npos) r.query = req.target.substr(q + 1);
        if (req.path == "/userCheck.action") r.opened = OpenReqStr(req.body, keyHex_);
        std::lock_guard<std::mutex> hold(impl.lock);
        impl.requests.push_back(r);
        impl.arrived.notify_all();
        return r;
    };
    // The library tries routes in the order they were added, so this one must come before the ".*"
    // route for POST. A GET of the same path goes to the pages.
    impl.http.Post("/userCheck.action", [&impl, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        std::lock_guard<std::mutex> hold(impl.lock);
        if (impl.raw) {
            res.set_content(*impl.raw, "text/plain");
            return;
        }
        Json::Value v(Json::objectValue);
        v["respCode"] = impl.respCode;
        v["ticket"] = impl.ticket;
        res.set_content(Json::FastWriter().write(v), "application/json");
    });
    impl.http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 404) res.set_content("<html><body>404</body></html>", "text/html");
    });
    auto serve = [&impl, record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        std::lock_guard<std::mutex> hold(impl.lock);
        // Pages are stored without the leading slash: "/a/b.html" is looked up as "a/b.html", and
        // the root as an empty name.
        auto it = impl.pages.find(req.path.substr(1));
        if (it == impl.pages.end()) {
            res.status = 404;
            return;
        }
        res.set_content(it->second.first, it->second.second);
    };
    impl.http.Get(".*", serve);
    impl.http.Post(".*", serve);
    // One request per connection. The wait for it stays the library's (seconds):
    // a loaded machine may take far longer than a few milliseconds between a
    // client's connect and its request; the stop ends idle connections itself.
    impl.http.set_keep_alive_max_count(1);
    // Binding comes before the thread starts, so the port number is known when the constructor
    // returns.
    port_ = impl.http.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("portal simulator cannot listen");
    // The wait that follows lets the constructor return only once the server is running, so a
    // client can connect at once.
    impl.thread = std::thread([&impl] { impl.http.listen_after_bind(); });
    while (!impl.http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PortalServer::~PortalServer() {
    // The order matters: stop ends the accepting of connections, the drop wakes workers waiting on
    // open ones, and only then can the join finish quickly.
    impl_->http.stop();
    DropOpenConnections(port_);
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string PortalServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void PortalServer::page(const std::string& path, std::string body, std::string contentType) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->pages[path] = {std::move(body), std::move(contentType)};
}

void PortalServer::userCheck(std::string respCode, std::string ticket) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    // Clears a raw answer set earlier, which would otherwise keep hiding the new code and ticket.
    impl_->raw.reset();
    impl_->respCode = std::move(respCode);
    impl_->ticket = std::move(ticket);
}

void PortalServer::userCheckRaw(std::string body) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->raw = std::move(body);
}

std::vector<PortalRequest> PortalServer::requests() const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->requests;
}

std::size_t PortalServer::countOf(const std::string& path) const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    std::size_t n = 0;
    // The path is given without its leading slash. Any method counts, and so do requests answered
    // with 404.
    for (const auto& r : impl_->requests) n += r.path == "/" + path ? 1 : 0;
    return n;
}

bool PortalServer::waitFor(const std::string& path, std::size_t n, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // countOf locks and unlocks by itself, so it must run before the lock is taken below. An
    // arrival between the two would be missed by the wait, which is why each wait lasts at most 20
    // ms before counting again.
    while (countOf(path) < n) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::unique_lock<std::mutex> hold(impl_->lock);
        impl_->arrived.wait_for(hold, std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace sim
