#pragma once

// The terminal-management server simulator: TCP on 127.0.0.1, frames of a
// 2-byte big-endian length, the routing prefix 60 00 02 00 00, a body and an
// XOR check byte over the body; answers the version query "103".

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

// What the server answers to the next query (a script is used once; without
// one the default answer is "00" with the default version and level).
struct TmsAnswer {
    std::string code = "00";
    std::string version = "V1.0A0000010203";  // 14 characters are sent
    char level = '0';
    bool badCheck = false;   // flip the check byte
    bool shortBody = false;  // a body of 82 bytes only
    bool split = false;      // the reply in small pieces with pauses
    bool silent = false;     // read the query, answer nothing, keep the line
    bool drop = false;       // close at once after the query
};

struct TmsRequestSeen {
    std::string body;         // the request body as it arrived
    bool validFrame = false;  // prefix and check byte right
    // The fields of the query.
    std::string maker() const { return body.substr(0, 20); }
    std::string equipment() const { return body.substr(20, 20); }
    std::string serial() const { return body.substr(40, 38); }
    std::string queryCode() const { return body.size() >= 89 ? body.substr(86, 3) : std::string(); }
};

class TmsServer {
public:
    explicit TmsServer(std::uint16_t port = 0);
    ~TmsServer();
    TmsServer(const TmsServer&) = delete;
    TmsServer& operator=(const TmsServer&) = delete;

    std::uint16_t port() const { return port_; }
    void setDefault(const TmsAnswer& a);
    void script(const TmsAnswer& a);

    std::vector<TmsRequestSeen> requests() const;
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;

    // The frame the server sends for an answer (for tests of the frame itself).
    static std::string replyFrame(const TmsAnswer& a);
    static std::uint8_t xorOf(const std::string& bytes);

private:
    void run();
    void serve(int fd);

    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    TmsAnswer default_;
    std::deque<TmsAnswer> scripts_;
    std::vector<TmsRequestSeen> requests_;
    std::thread thread_;
};

}  // namespace sim
