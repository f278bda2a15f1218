#include "sim/push_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

PushServer::PushServer(int port) : port_(port) {
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    Listen();
    thread_ = std::thread([this] { Run(); });
}

PushServer::~PushServer() {
    stop_ = true;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    thread_.join();
    std::lock_guard lock(mutex_);
    for (int fd : {listener_, client_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

bool PushServer::Listen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port_));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    std::lock_guard lock(mutex_);
    port_ = ntohs(a.sin_port);
    listener_ = fd;
    return true;
}

void PushServer::Run() {
    while (!stop_) {
        pollfd fds[3];
        int n = 0;
        int listener = -1, client = -1;
        {
            std::lock_guard lock(mutex_);
            listener = listener_;
            client = client_;
        }
        fds[n++] = {wake_[0], POLLIN, 0};
        if (listener >= 0) fds[n++] = {listener, POLLIN, 0};
        if (client >= 0) fds[n++] = {client, POLLIN, 0};
        if (::poll(fds, nfds_t(n), 50) <= 0) continue;
        for (int i = 0; i < n; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (fds[i].fd == wake_[0]) {
                char c;
                (void)!::read(wake_[0], &c, 1);
            } else if (fds[i].fd == listener) {
                const int fd = ::accept(listener, nullptr, nullptr);
                if (fd < 0) continue;
                std::lock_guard lock(mutex_);
                if (client_ >= 0) ::close(client_);
                client_ = fd;
                pending_.clear();
                ++connections_;
                changed_.notify_all();
            } else if (fds[i].fd == client) {
                char buf[4096];
                const ssize_t got = ::read(client, buf, sizeof buf);
                std::lock_guard lock(mutex_);
                if (client_ != client) continue;
                if (got <= 0) {
                    ::close(client_);
                    client_ = -1;
                    continue;
                }
                pending_.append(buf, std::size_t(got));
                for (auto at = pending_.find('\n'); at != std::string::npos; at = pending_.find('\n')) {
                    logins_.push_back(pending_.substr(0, at));
                    pending_.erase(0, at + 1);
                }
                changed_.notify_all();
            }
        }
    }
}

std::vector<std::string> PushServer::logins() const {
    std::lock_guard lock(mutex_);
    return logins_;
}

bool PushServer::WaitForLogins(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return logins_.size() >= n; });
}

std::size_t PushServer::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool PushServer::Push(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    if (client_ < 0) return false;
    return ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

bool PushServer::PushSplit(const std::string& text, std::size_t at, std::chrono::milliseconds pause) {
    if (!Push(text.substr(0, at))) return false;
    std::this_thread::sleep_for(pause);
    return Push(text.substr(at));
}

void PushServer::CloseClient() {
    std::lock_guard lock(mutex_);
    if (client_ >= 0) ::close(client_);
    client_ = -1;
}

void PushServer::Refuse() {
    std::lock_guard lock(mutex_);
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
}

void PushServer::AcceptAgain() {
    Listen();
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
}

namespace {
// GBK bytes pass through; only what JSON requires is escaped.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}
}  // namespace

std::string InfoDataText(const std::map<std::string, std::string>& members) {
    std::string out = "{\"InfoData\":{";
    bool first = true;
    for (const auto& [k, v] : members) {
        if (!first) out += ',';
        first = false;
        out += Quoted(k) + ':' + Quoted(v);
    }
    return out + "}}";
}

}  // namespace sim
