#pragma once
// The logistics host on 127.0.0.1 for tests: two-byte frames carrying the
// TPDU, the header and a message of the logistics layout; it records each
// request and answers only the attempt it is told to, with field 39 as
// scripted. Written from the wire format alone.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/bankhost_logistics.h"

namespace sim {

struct LogisticsHostRequest {
    std::string tpdu, header;  // 5 and 6 bytes
    logistics::Message message;
};

class LogisticsHostSim {
public:
    LogisticsHostSim();
    ~LogisticsHostSim();
    LogisticsHostSim(const LogisticsHostSim&) = delete;
    LogisticsHostSim& operator=(const LogisticsHostSim&) = delete;

    std::uint16_t port() const { return port_; }
    // The attempt answered (1 the first; later ones are answered too), and
    // field 39 of the answer (nothing: left out).
    void script(int answerAttempt, std::optional<std::string> code);
    std::vector<LogisticsHostRequest> requests() const;

private:
    void serve();
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    int answerAttempt_ = 1;
    std::optional<std::string> code_ = std::string("00");
    std::vector<LogisticsHostRequest> requests_;
    std::thread thread_;
};

}  // namespace sim
