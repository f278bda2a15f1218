#pragma once

// The terminal-management server as the update relay meets it: TCP on
// 127.0.0.1, frames of a 2-byte big-endian length and a body in both
// directions. The server never reads the bodies; each request gets the next
// scripted answer (or the default: one frame "ok:" + the request body).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

struct TmsRelayAnswer {
    std::vector<std::string> frames;  // bodies to send; empty: the default answer
    bool split = false;   // the frames in 1-byte pieces with pauses
    bool merged = false;  // all frames in one send
    bool silent = false;  // no answer, keep the line
    bool drop = false;    // close the connection instead of answering
    std::string raw;      // exactly these bytes instead (may break the framing)
};

class TmsRelayServer {
public:
    explicit TmsRelayServer(std::uint16_t port = 0);
    ~TmsRelayServer();
    TmsRelayServer(const TmsRelayServer&) = delete;
    TmsRelayServer& operator=(const TmsRelayServer&) = delete;

    std::uint16_t port() const { return port_; }
    void script(const TmsRelayAnswer& a);

    // Request bodies in arrival order, over every connection.
    std::vector<std::string> requests() const;
    int connections() const;
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;

    static std::string frame(const std::string& body);

private:
    void run();
    void serve(int fd);

    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::deque<TmsRelayAnswer> scripts_;
    std::vector<std::string> requests_;
    int connections_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace sim
