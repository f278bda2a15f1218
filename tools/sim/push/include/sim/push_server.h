#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

// The notice push server on 127.0.0.1 (a free port unless one is given): takes
// one client at a time, records the 7022 line it announces itself with, and
// pushes notice texts on request. Its thread is joined in the destructor.
class PushServer {
public:
    explicit PushServer(int port = 0);
    ~PushServer();
    PushServer(const PushServer&) = delete;
    PushServer& operator=(const PushServer&) = delete;

    int port() const { return port_; }

    // The announced lines in order (without their line feed).
    std::vector<std::string> logins() const;
    bool WaitForLogins(std::size_t n, std::chrono::milliseconds timeout) const;
    // Connections accepted so far.
    std::size_t connections() const;

    // One write of the bytes to the client; false without one.
    bool Push(const std::string& bytes);
    // The text in two writes, cut at `at`, a pause between them.
    bool PushSplit(const std::string& text, std::size_t at, std::chrono::milliseconds pause);
    // Closes the client's connection.
    void CloseClient();
    // Stops listening (connections are refused) or listens again on the same port.
    void Refuse();
    void AcceptAgain();

private:
    void Run();
    bool Listen();
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int port_ = 0;
    int listener_ = -1;
    int client_ = -1;
    std::string pending_;
    std::vector<std::string> logins_;
    std::size_t connections_ = 0;
    std::atomic<bool> stop_{false};
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

// A pushed text: {"InfoData":{...}} with the given members (GBK), compact.
std::string InfoDataText(const std::map<std::string, std::string>& members);

}  // namespace sim
