#include "sim/kiosk_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "sim/frontend_cipher.h"

namespace sim {

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kStx = 0x02, kEtx = 0x03;

std::string text(const Bytes& b, std::size_t at, std::size_t n) {
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

std::string bytesOf(const std::string& hex) {
    return cipher::fromHex(hex).value_or(std::string());
}

}  // namespace

// ---- the line ---------------------------------------------------------------------------

KioskDeviceSim::KioskDeviceSim() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    slavePath_ = name;
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    wake_ = eventfd(0, EFD_NONBLOCK);
}

void KioskDeviceSim::start() {
    thread_ = std::thread(&KioskDeviceSim::run, this);
}

KioskDeviceSim::~KioskDeviceSim() {
    stop();
    ::close(wake_);
    ::close(slave_);
    ::close(master_);
}

void KioskDeviceSim::stop() {
    {
        std::lock_guard<std::mutex> g(m_);
        if (stop_) return;
        stop_ = true;
    }
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
}

std::vector<std::uint8_t> KioskDeviceSim::commands() const {
    std::lock_guard<std::mutex> g(m_);
    return commands_;
}

std::size_t KioskDeviceSim::count(std::uint8_t cmd) const {
    std::lock_guard<std::mutex> g(m_);
    return static_cast<std::size_t>(std::count(commands_.begin(), commands_.end(), cmd));
}

void KioskDeviceSim::setSilent(bool silent) {
    std::lock_guard<std::mutex> g(m_);
    silent_ = silent;
}

void KioskDeviceSim::run() {
    std::uint8_t buf[512];
    for (;;) {
        {
            std::lock_guard<std::mutex> g(m_);
            if (stop_) return;
        }
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
        const int n = ::poll(p, 2, 5);
        if (n > 0 && (p[0].revents & POLLIN)) {
            const ssize_t r = ::read(master_, buf, sizeof buf);
            for (ssize_t i = 0; i < r; ++i) feed(buf[i]);
        }
        onTick();
    }
}

// The device's own reading of a frame: STX, two length bytes, the body, the
// XOR check and ETX; anything else is skipped up to the next STX.
void KioskDeviceSim::feed(std::uint8_t b) {
    if (rx_.empty() && b != kStx) return;
    rx_.push_back(b);
    if (rx_.size() < 3) return;
    const std::size_t len = (std::size_t(rx_[1]) << 8) | rx_[2];
    if (len == 0 || len > 2048) return rx_.clear();
    if (rx_.size() < len + 5) return;
    std::uint8_t lrc = 0;
    for (std::size_t i = 1; i < len + 3; ++i) lrc ^= rx_[i];
    const bool ok = rx_[len + 3] == lrc && rx_[len + 4] == kEtx;
    const std::uint8_t cmd = rx_[3];
    const Bytes data(rx_.begin() + 4, rx_.begin() + 3 + static_cast<long>(len));
    rx_.clear();
    if (!ok) return;
    bool silent;
    {
        std::lock_guard<std::mutex> g(m_);
        commands_.push_back(cmd);
        silent = silent_;
    }
    if (!silent) onRequest(cmd, data);
}

void KioskDeviceSim::writeFrame(std::uint8_t cmd, const Bytes& data) {
    Bytes f{kStx, std::uint8_t((data.size() + 1) >> 8), std::uint8_t((data.size() + 1) & 0xFF), cmd};
    f.insert(f.end(), data.begin(), data.end());
    std::uint8_t lrc = 0;
    for (std::size_t i = 1; i < f.size(); ++i) lrc ^= f[i];
    f.push_back(lrc);
    f.push_back(kEtx);
    std::size_t done = 0;
    while (done < f.size()) {
        const ssize_t w = ::write(master_, f.data() + done, f.size() - done);
        if (w > 0)
            done += static_cast<std::size_t>(w);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void KioskDeviceSim::reply(std::uint8_t cmd, std::uint8_t status, const Bytes& data) {
    Bytes d{status};
    d.insert(d.end(), data.begin(), data.end());
    writeFrame(static_cast<std::uint8_t>(cmd | 0x80), d);
}

// ---- the card reader ---------------------------------------------------------------------

KioskReaderSim::KioskReaderSim() {
    start();
}

KioskReaderSim::~KioskReaderSim() {
    stop();
}

void KioskReaderSim::insert(const KioskCard& card) {
    std::lock_guard<std::mutex> g(m_);
    card_ = card;
    hasCard_ = true;
    insertedAt_ = std::chrono::steady_clock::now();
}

void KioskReaderSim::setStatus(std::int16_t status) {
    std::lock_guard<std::mutex> g(m_);
    status_ = status;
}

std::int32_t KioskReaderSim::lastStatusArgument() const {
    std::lock_guard<std::mutex> g(m_);
    return statusArgument_;
}

void KioskReaderSim::onRequest(std::uint8_t cmd, const Bytes& data) {
    std::unique_lock<std::mutex> g(m_);
    switch (cmd) {
        case 0x10:
            g.unlock();
            return reply(cmd, 0);
        case 0x11: {
            if (data.size() == 4)
                statusArgument_ = std::int32_t((std::uint32_t(data[0]) << 24) | (std::uint32_t(data[1]) << 16) |
                                               (std::uint32_t(data[2]) << 8) | data[3]);
            const auto s = static_cast<std::uint16_t>(status_);
            g.unlock();
            return reply(cmd, 0, {std::uint8_t(s >> 8), std::uint8_t(s & 0xFF)});
        }
        case 0x12: {
            const bool ready = hasCard_ && std::chrono::steady_clock::now() - insertedAt_ >=
                                               std::chrono::milliseconds(card_.insertAfterMs);
            if (!ready) {
                g.unlock();
                return reply(cmd, 1);
            }
            Bytes d;
            for (const std::string* t : {&card_.track1, &card_.track2, &card_.track3}) {
                d.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(t->size(), 255)));
                d.insert(d.end(), t->begin(), t->begin() + static_cast<long>(std::min<std::size_t>(t->size(), 255)));
            }
            g.unlock();
            return reply(cmd, 0, d);
        }
        case 0x13:
            hasCard_ = false;
            g.unlock();
            return reply(cmd, 0);
        case 0x14:
            g.unlock();
            return reply(cmd, 0);
        default:
            g.unlock();
            return reply(cmd, 0x7F);
    }
}

// ---- the secure module -------------------------------------------------------------------

KioskModuleSim::KioskModuleSim() : master_(KioskKeys::kMasterKey) {
    start();
}

KioskModuleSim::~KioskModuleSim() {
    stop();
}

void KioskModuleSim::setMasterKey(const std::string& hex) {
    std::lock_guard<std::mutex> g(m_);
    master_ = hex;
}

void KioskModuleSim::script(std::vector<KeyStroke> strokes) {
    std::lock_guard<std::mutex> g(m_);
    script_ = std::move(strokes);
    keysAt_.clear();
}

std::string KioskModuleSim::lastPin() const {
    std::lock_guard<std::mutex> g(m_);
    return lastPin_;
}

std::size_t KioskModuleSim::macCount() const {
    std::lock_guard<std::mutex> g(m_);
    return macs_;
}

std::vector<std::chrono::steady_clock::time_point> KioskModuleSim::keysSentAt() const {
    std::lock_guard<std::mutex> g(m_);
    return keysAt_;
}

std::string KioskModuleSim::clearKey(const Bytes& key16) const {
    const auto master = cipher::fromHex(master_);
    const auto clear = master ? cipher::tripleDesEcb(*master, std::string(key16.begin(), key16.end()), false)
                              : std::nullopt;
    return clear ? cipher::toHex(clear->substr(0, 8)) : std::string();
}

std::string KioskModuleSim::checkValue(const std::string& clearKeyHex) {
    const auto c = cipher::desEcb(bytesOf(clearKeyHex), std::string(8, '\0'), true);
    return c ? cipher::toHex(c->substr(0, 4)) : std::string();
}

std::string KioskModuleSim::enciphered(const std::string& clearKeyHex, const std::string& masterHex) {
    const auto c = cipher::tripleDesEcb(bytesOf(masterHex), bytesOf(clearKeyHex), true);
    return c ? cipher::toHex(*c) : std::string();
}

std::string KioskModuleSim::mac(const std::string& clearKeyHex, const std::string& data) {
    const auto m = cipher::desMac(bytesOf(clearKeyHex), data);
    return m ? *m : std::string();
}

std::string KioskModuleSim::pinBlock(const std::string& clearKeyHex, const std::string& pin) {
    std::string field(8, '\xFF');
    field[0] = static_cast<char>(pin.size());
    for (std::size_t i = 0; i < pin.size() && i < 12; ++i) {
        const int d = pin[i] - '0';
        char& b = field[1 + i / 2];
        b = static_cast<char>(i % 2 == 0 ? (d << 4) | (b & 0x0F) : (b & 0xF0) | d);
    }
    const auto c = cipher::desEcb(bytesOf(clearKeyHex), field, true);
    return c ? *c : std::string();
}

void KioskModuleSim::onRequest(std::uint8_t cmd, const Bytes& data) {
    std::unique_lock<std::mutex> g(m_);
    if (cmd == 0x20) {
        g.unlock();
        return reply(cmd, 0);
    }
    if (cmd == 0x21) {
        if (data.size() != 33) {
            g.unlock();
            return reply(cmd, 15);
        }
        entryKey_ = clearKey(Bytes(data.begin(), data.begin() + 16));
        entry_ = true;
        next_ = 0;
        typed_.clear();
        due_ = std::chrono::steady_clock::now() +
               std::chrono::milliseconds(script_.empty() ? 0 : script_[0].afterMs);
        g.unlock();
        return reply(cmd, 0);
    }
    if (cmd == 0x22) {
        if (data.size() < 17) {
            g.unlock();
            return reply(cmd, 3);
        }
        const std::string key = clearKey(Bytes(data.begin(), data.begin() + 16));
        const std::string m = mac(key, text(data, 16, data.size() - 16));
        ++macs_;
        g.unlock();
        return reply(cmd, m.size() == 8 ? 0 : 3, Bytes(m.begin(), m.end()));
    }
    g.unlock();
    reply(cmd, 0x7F);
}

void KioskModuleSim::onTick() {
    Bytes event;
    {
        std::lock_guard<std::mutex> g(m_);
        if (!entry_ || next_ >= script_.size() || std::chrono::steady_clock::now() < due_) return;
        const KeyStroke s = script_[next_++];
        if (next_ < script_.size()) due_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(script_[next_].afterMs);
        switch (s.key) {
            case KioskKey::Digit:
                typed_ += s.digit;
                event = {1, 42};
                break;
            case KioskKey::Backspace:
                if (!typed_.empty()) typed_.pop_back();
                event = {1, 14};
                break;
            case KioskKey::Enter: {
                const std::string block = pinBlock(entryKey_, typed_);
                event = {0, 13};
                event.insert(event.end(), block.begin(), block.end());
                lastPin_ = typed_;
                entry_ = false;
                break;
            }
            case KioskKey::Cancel:
                event = {255, 27};
                entry_ = false;
                break;
            case KioskKey::Timeout:
                event = {4, 0};
                entry_ = false;
                break;
        }
    }
    writeFrame(0xE1, event);
    std::lock_guard<std::mutex> g(m_);
    keysAt_.push_back(std::chrono::steady_clock::now());
}

}  // namespace sim
