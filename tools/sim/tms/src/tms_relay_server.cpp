#include "sim/tms_relay_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace sim {

namespace {

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t r = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0) return false;
        sent += std::size_t(r);
    }
    return true;
}

}  // namespace

std::string TmsRelayServer::frame(const std::string& body) {
    std::string f;
    f.push_back(char((body.size() >> 8) & 0xFF));
    f.push_back(char(body.size() & 0xFF));
    return f + body;
}

TmsRelayServer::TmsRelayServer(std::uint16_t port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || ::pipe(wakeFd_) != 0) throw std::runtime_error("tms relay sim: no socket");
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 4) != 0)
        throw std::runtime_error("tms relay sim: cannot listen");
    socklen_t len = sizeof a;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread(&TmsRelayServer::run, this);
}

TmsRelayServer::~TmsRelayServer() {
    {
        std::lock_guard<std::mutex> g(m_);
        stop_ = true;
    }
    (void)!::write(wakeFd_[1], "x", 1);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
}

void TmsRelayServer::script(const TmsRelayAnswer& a) {
    std::lock_guard<std::mutex> g(m_);
    scripts_.push_back(a);
}

std::vector<std::string> TmsRelayServer::requests() const {
    std::lock_guard<std::mutex> g(m_);
    return requests_;
}

int TmsRelayServer::connections() const {
    std::lock_guard<std::mutex> g(m_);
    return connections_;
}

bool TmsRelayServer::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> g(m_);
    return cv_.wait_for(g, timeout, [&] { return requests_.size() >= n; });
}

void TmsRelayServer::run() {
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) continue;
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        {
            std::lock_guard<std::mutex> g(m_);
            ++connections_;
        }
        serve(fd);
        ::close(fd);
    }
}

void TmsRelayServer::serve(int fd) {
    std::string in;
    char buf[4096];
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) continue;
        if (p[1].revents) return;
        const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) return;
        in.append(buf, std::size_t(r));
        while (in.size() >= 2) {
            const std::size_t n = (std::size_t(std::uint8_t(in[0])) << 8) | std::uint8_t(in[1]);
            if (in.size() < n + 2) break;
            const std::string body = in.substr(2, n);
            in.erase(0, n + 2);
            TmsRelayAnswer a;
            {
                std::lock_guard<std::mutex> g(m_);
                requests_.push_back(body);
                if (!scripts_.empty()) {
                    a = scripts_.front();
                    scripts_.pop_front();
                }
            }
            cv_.notify_all();
            if (a.drop) return;
            if (a.silent) continue;
            if (a.frames.empty()) a.frames.push_back("ok:" + body);
            std::string out = a.raw;
            if (out.empty())
                for (const auto& f : a.frames) out += frame(f);
            if (a.split) {
                for (char c : out) {
                    if (!sendAll(fd, std::string(1, c))) return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            } else if (a.merged || !a.raw.empty()) {
                if (!sendAll(fd, out)) return;
            } else {
                for (std::size_t i = 0; i < a.frames.size(); ++i) {
                    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // apart on the wire
                    if (!sendAll(fd, frame(a.frames[i]))) return;
                }
            }
        }
    }
}

}  // namespace sim
