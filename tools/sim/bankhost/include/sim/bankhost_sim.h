#pragma once
// The cashier control's front-end host on 127.0.0.1 for tests and the demo:
// text frames, plain or under the triple-DES envelope, answered as scripted per
// type code. Written from the wire format alone: it shares no code with the
// control.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

struct BankHostScript {
    std::string code = "000";  // three characters
    bool silent = false;       // no answer at all
    bool otherSerial = false;  // answer under another serial first
    std::chrono::milliseconds delay{0};
    int replyType = 0;  // 0: the request's type + 1
    std::string body{};  // the reply's body after the 65-byte header
};

struct BankHostRequest {
    int type = 0;
    std::string serial;  // 24 digits
    std::string message;  // the whole message, header included
    bool enciphered = false;
};

class BankHostSim {
public:
    explicit BankHostSim(const std::array<std::uint8_t, 16>& key, std::uint16_t port = 0);
    ~BankHostSim();
    BankHostSim(const BankHostSim&) = delete;
    BankHostSim& operator=(const BankHostSim&) = delete;

    std::uint16_t port() const { return port_; }
    void script(int type, const BankHostScript& s);
    std::vector<BankHostRequest> requests() const;

    // The envelope's cipher, also for tests that check the wire.
    static std::string Crypt3Des(const std::array<std::uint8_t, 16>& key, const std::string& in, bool encrypt);

private:
    void serve();
    void answer(int conn, const BankHostRequest& r);

    std::array<std::uint8_t, 16> key_;
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<int, BankHostScript> scripts_;
    std::vector<BankHostRequest> requests_;
    std::thread thread_;
};

}  // namespace sim
