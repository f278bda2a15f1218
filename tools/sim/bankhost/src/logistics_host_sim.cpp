/*
 * Answers length-prefixed logistics messages over loopback TCP from one background thread, serving
 * one connection at a time until its peer leaves. Each request that unpacks is recorded, then
 * answered or left silent according to the script. The mutex guards the script and the recorded
 * requests, which the caller's thread shares with the serving thread.
 */
#include "sim/logistics_host_sim.h"

#include "loopback_listen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace sim {
namespace {

// n bytes, or false when the peer goes or the host stops.
bool readBytes(int fd, std::string& out, std::size_t n, const std::atomic<bool>& stop) {
    out.clear();
    while (out.size() < n && !stop) {
        pollfd p{fd, POLLIN, 0};
        // The 50 ms limit lets a quiet connection notice the stop flag.
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        // Capped at what is still missing, so bytes of the next frame stay in the socket.
        const ssize_t got = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (got <= 0) return false;
        out.append(buf, std::size_t(got));
    }
    return out.size() == n;
}

}  // namespace

LogisticsHostSim::LogisticsHostSim() {
    listen_ = ListenLoopback(0, port_);
    thread_ = std::thread([this] { serve(); });
}

LogisticsHostSim::~LogisticsHostSim() {
    stop_ = true;
    // Joined before the close, since the thread still polls and accepts on the listening socket.
    thread_.join();
    close(listen_);
}

void LogisticsHostSim::script(int answerAttempt, std::optional<std::string> code) {
    std::lock_guard<std::mutex> lock(mutex_);
    answerAttempt_ = answerAttempt;
    code_ = std::move(code);
}

std::vector<LogisticsHostRequest> LogisticsHostSim::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LogisticsHostSim::serve() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const int conn = accept(listen_, nullptr, nullptr);
        if (conn < 0) continue;
        std::string prefix, body;
        while (!stop_ && readBytes(conn, prefix, 2, stop_)) {
            // High byte first: 0x01 0x2C is 300. The unsigned casts keep bytes from 0x80 up from
            // turning negative.
            const std::size_t n = (std::uint8_t(prefix[0]) << 8) | std::uint8_t(prefix[1]);
            if (!readBytes(conn, body, n, stop_) || n < 11) break;
            const auto m = logistics::Unpack(body.substr(11));
            if (!m) continue;
            int attempt = 0, answerAt = 0;
            std::optional<std::string> code;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back({body.substr(0, 5), body.substr(5, 6), *m});
                // Counts over all connections and is not reset by script(): with answerAttempt 3,
                // requests 1 and 2 get no reply, later ones do.
                attempt = int(requests_.size());
                answerAt = answerAttempt_;
                code = code_;
            }
            if (attempt < answerAt) continue;
            logistics::Message reply;
            reply.type = "0210";
            for (int f : {2, 3, 4, 11, 41, 42})
                if (auto t = m->text(f)) reply.setText(f, *t);
            reply.setText(12, "093015");
            reply.setText(13, "1227");
            reply.setText(37, "LGS000000077");
            // Without a code the reply goes out lacking field 39.
            if (code) reply.setText(39, *code);
            // Explicit lengths, as the zero bytes would end the strings early.
            const std::string packed = std::string("\x60\x00\x00\x77\x00", 5) + std::string("\x60\x22\x00\x00\x00\x00", 6) +
                                       logistics::Pack(reply);
            const std::string frame = std::string{char(packed.size() >> 8), char(packed.size() & 0xFF)} + packed;
            (void)send(conn, frame.data(), frame.size(), MSG_NOSIGNAL);
        }
        close(conn);
    }
}

}  // namespace sim
