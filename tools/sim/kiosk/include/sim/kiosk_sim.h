#pragma once

// The kiosk's card reader and secure module on pseudo-terminals, speaking the
// frames of the kiosk kits (payment/kiosk). Point a COM number at devicePath()
// with SUITE_COM<n>. Everything they hold - cards, keys, PINs - is test data.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

struct KioskKeys {
    // The module's master key (two-key triple DES) and the working keys the
    // test front end hands out under it, in the clear.
    static constexpr const char* kMasterKey = "7C3A91E5D2B84F06A5C1E93D7B2F6048";
    static constexpr const char* kTak = "5E4D3C2B1A098F7E";
    static constexpr const char* kTpk = "6B1F4D8A2C7E9035";
};

struct KioskCard {
    std::string track1;
    std::string track2 = "6222021234567890123=25121010000012300";
    std::string track3;
    int insertAfterMs = 0;  // from insert(): reads before then find no card
};

enum class KioskKey { Digit, Backspace, Enter, Cancel, Timeout };
struct KeyStroke {
    int afterMs = 0;  // after the entry started, or after the stroke before
    KioskKey key = KioskKey::Digit;
    char digit = '1';
};

// What both devices share: the pty, a frame parser of their own, the thread.
class KioskDeviceSim {
public:
    KioskDeviceSim();
    virtual ~KioskDeviceSim();
    KioskDeviceSim(const KioskDeviceSim&) = delete;
    KioskDeviceSim& operator=(const KioskDeviceSim&) = delete;
    const std::string& devicePath() const { return slavePath_; }
    // Commands received, in order (the command byte).
    std::vector<std::uint8_t> commands() const;
    std::size_t count(std::uint8_t cmd) const;
    void setSilent(bool silent);  // reads and records, never answers

protected:
    // Called on the device thread for each request; answers with reply().
    virtual void onRequest(std::uint8_t cmd, const std::vector<std::uint8_t>& data) = 0;
    // Called on the device thread about every 5 ms.
    virtual void onTick() {}
    void reply(std::uint8_t cmd, std::uint8_t status, const std::vector<std::uint8_t>& data = {});
    void writeFrame(std::uint8_t cmd, const std::vector<std::uint8_t>& data);
    // The device's thread: started by the subclass once it is whole, stopped
    // by its destructor before anything of it goes.
    void start();
    void stop();
    mutable std::mutex m_;

private:
    void run();
    void feed(std::uint8_t b);
    int master_ = -1, slave_ = -1, wake_ = -1;
    std::string slavePath_;
    std::thread thread_;
    bool stop_ = false;
    bool silent_ = false;
    std::vector<std::uint8_t> commands_;
    std::vector<std::uint8_t> rx_;
};

class KioskReaderSim : public KioskDeviceSim {
public:
    KioskReaderSim();
    ~KioskReaderSim() override;
    void insert(const KioskCard& card);
    void setStatus(std::int16_t status);
    std::int32_t lastStatusArgument() const;

protected:
    void onRequest(std::uint8_t cmd, const std::vector<std::uint8_t>& data) override;

private:
    bool hasCard_ = false;
    KioskCard card_;
    std::chrono::steady_clock::time_point insertedAt_;
    std::int16_t status_ = 0;
    std::int32_t statusArgument_ = 0;
};

class KioskModuleSim : public KioskDeviceSim {
public:
    KioskModuleSim();
    ~KioskModuleSim() override;
    void setMasterKey(const std::string& hex);
    // The keys of the next PIN entry.
    void script(std::vector<KeyStroke> strokes);
    // The PIN of the last confirmed entry, the key it was made under.
    std::string lastPin() const;
    std::size_t macCount() const;
    // When each key event went out on the line, in order (cleared by script()).
    std::vector<std::chrono::steady_clock::time_point> keysSentAt() const;

    // The working key's check value as the module computes it: the first 4
    // bytes of its encryption of 8 zero bytes, hex.
    static std::string checkValue(const std::string& clearKeyHex);
    // A working key under the master key, as the front end sends it (hex).
    static std::string enciphered(const std::string& clearKeyHex, const std::string& masterHex = KioskKeys::kMasterKey);
    // The module's MAC (ANSI X9.9 under the working key), for the front end.
    static std::string mac(const std::string& clearKeyHex, const std::string& data);
    // The PIN block of a PIN (ISO format 0, account field zero) under a key.
    static std::string pinBlock(const std::string& clearKeyHex, const std::string& pin);

protected:
    void onRequest(std::uint8_t cmd, const std::vector<std::uint8_t>& data) override;
    void onTick() override;

private:
    std::string clearKey(const std::vector<std::uint8_t>& key16) const;
    std::string master_;
    std::vector<KeyStroke> script_;
    bool entry_ = false;
    std::size_t next_ = 0;
    std::chrono::steady_clock::time_point due_;
    std::string typed_, entryKey_, lastPin_;
    std::size_t macs_ = 0;
    std::vector<std::chrono::steady_clock::time_point> keysAt_;
};

}  // namespace sim
