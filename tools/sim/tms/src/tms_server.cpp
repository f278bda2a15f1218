#include "sim/tms_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace sim {

namespace {

const std::string kPrefix("\x60\x00\x02\x00\x00", 5);
constexpr int kReadTimeoutMs = 5000;

bool readAll(int fd, char* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kReadTimeoutMs) <= 0) return false;
        const ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r <= 0) return false;
        got += std::size_t(r);
    }
    return true;
}

void sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t r = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0) return;
        sent += std::size_t(r);
    }
}

std::string fit(const std::string& s, std::size_t n) {
    std::string out = s.substr(0, n);
    out.resize(n, ' ');
    return out;
}

}  // namespace

std::uint8_t TmsServer::xorOf(const std::string& bytes) {
    std::uint8_t x = 0;
    for (unsigned char c : bytes) x ^= c;
    return x;
}

std::string TmsServer::replyFrame(const TmsAnswer& a) {
    // 80 bytes of echo area, then code, version, a second version, two unused
    // bytes and the level digit.
    std::string body(80, ' ');
    body += fit(a.code, 2);
    body += fit(a.version, 14);
    body += ' ';
    body += fit("V0.9A0000010101", 14);
    body += "   ";  // 111 and the two unused bytes 112-113
    body += a.level;
    body += std::string(20, ' ');
    if (a.shortBody) body.resize(82);
    std::uint8_t check = xorOf(body);
    if (a.badCheck) check ^= 0x5A;
    const std::size_t rest = kPrefix.size() + body.size() + 1;
    std::string frame;
    frame.push_back(char(rest >> 8));
    frame.push_back(char(rest & 0xFF));
    frame += kPrefix + body;
    frame.push_back(char(check));
    return frame;
}

TmsServer::TmsServer(std::uint16_t port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || ::pipe(wakeFd_) != 0) throw std::runtime_error("tms sim: no socket");
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 8) != 0)
        throw std::runtime_error("tms sim: cannot listen");
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

TmsServer::~TmsServer() {
    (void)!::write(wakeFd_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
}

void TmsServer::setDefault(const TmsAnswer& a) {
    std::lock_guard<std::mutex> g(m_);
    default_ = a;
}

void TmsServer::script(const TmsAnswer& a) {
    std::lock_guard<std::mutex> g(m_);
    scripts_.push_back(a);
}

std::vector<TmsRequestSeen> TmsServer::requests() const {
    std::lock_guard<std::mutex> g(m_);
    return requests_;
}

bool TmsServer::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> g(m_);
    return cv_.wait_for(g, timeout, [&] { return requests_.size() >= n; });
}

void TmsServer::run() {
    for (;;) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) continue;
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serve(fd);  // one query per connection, as the client makes them
        ::close(fd);
    }
}

void TmsServer::serve(int fd) {
    char len[2];
    if (!readAll(fd, len, 2)) return;
    const std::size_t rest = (std::size_t(std::uint8_t(len[0])) << 8) | std::uint8_t(len[1]);
    std::string frame(rest, '\0');
    if (rest < kPrefix.size() + 1 || !readAll(fd, &frame[0], rest)) return;
    TmsRequestSeen seen;
    seen.body = frame.substr(kPrefix.size(), rest - kPrefix.size() - 1);
    seen.validFrame =
        frame.compare(0, kPrefix.size(), kPrefix) == 0 && std::uint8_t(frame.back()) == xorOf(seen.body);
    TmsAnswer a;
    {
        std::lock_guard<std::mutex> g(m_);
        requests_.push_back(seen);
        if (!scripts_.empty()) {
            a = scripts_.front();
            scripts_.pop_front();
        } else {
            a = default_;
        }
    }
    cv_.notify_all();
    if (a.drop) return;
    if (a.silent) {
        pollfd p{wakeFd_[0], POLLIN, 0};
        (void)poll(&p, 1, 12000);  // longer than the client waits
        return;
    }
    const std::string reply = replyFrame(a);
    if (!a.split) {
        sendAll(fd, reply);
        return;
    }
    for (std::size_t i = 0; i < reply.size(); i += 7) {
        sendAll(fd, reply.substr(i, 7));
        usleep(20000);
    }
}

}  // namespace sim
