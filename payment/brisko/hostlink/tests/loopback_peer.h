#pragma once
// A one-connection TCP peer on 127.0.0.1 for the link's tests: the test writes
// the host's bytes and reads what the client sent.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class LoopbackPeer {
public:
    LoopbackPeer() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 4);
        socklen_t n = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~LoopbackPeer() {
        if (conn_ >= 0) close(conn_);
        close(listen_);
    }
    std::uint16_t port() const { return port_; }
    bool accept() {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) return false;
        conn_ = ::accept(listen_, nullptr, nullptr);
        return conn_ >= 0;
    }
    void send(const std::vector<std::uint8_t>& b) { (void)::send(conn_, b.data(), b.size(), MSG_NOSIGNAL); }
    void send(const std::string& s) { (void)::send(conn_, s.data(), s.size(), MSG_NOSIGNAL); }
    // Reads exactly n bytes (within 5 s).
    std::vector<std::uint8_t> read(std::size_t n) {
        std::vector<std::uint8_t> b(n);
        std::size_t got = 0;
        while (got < n) {
            pollfd p{conn_, POLLIN, 0};
            if (poll(&p, 1, 5000) != 1) break;
            const ssize_t r = recv(conn_, b.data() + got, n - got, 0);
            if (r <= 0) break;
            got += std::size_t(r);
        }
        b.resize(got);
        return b;
    }
    void hangUp() {
        close(conn_);
        conn_ = -1;
    }

private:
    int listen_ = -1;
    int conn_ = -1;
    std::uint16_t port_ = 0;
};
