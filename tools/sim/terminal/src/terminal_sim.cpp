/*
 * Plays the terminal's end of a serial link on a pseudo-terminal, so that a program under test can
 * open the slave side as if a device were attached. One worker thread polls the master side, feeds
 * each byte to the frame reader and hands whole frames on to be checked, recorded and answered by
 * the handler for the chosen protocol. Handlers build a normal reply, and a script queued for that
 * request code may change, distort, delay or suppress it before it is written. Test threads set up
 * card, keys and scripts and read back what arrived; that shared state lies behind one
 * non-recursive mutex, so code that holds it must not call a method that locks it again. A
 * condition variable wakes tests that wait for frames.
 */
#include "sim/terminal_sim.h"

#include <cstdio>
#include <fcntl.h>
#include <openssl/des.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include "sim/fault_text.h"
#include "sim/terminal_mac.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace sim {

namespace {

// Bounds the whole frame, length and trailer bytes included. A larger length read in LenHi or
// TagLenLo is dropped as noise, so a stray pair of bytes there cannot keep the reader waiting for
// data that will not come.
constexpr std::size_t kMaxFrame = 8192;
// A request is written whole; a pause this long inside one means the bytes
// before it were noise (another protocol probing the port).
constexpr auto kInterByteGap = std::chrono::milliseconds(20);

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

void add(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}
void add(Bytes& b, const Bytes& s) {
    b.insert(b.end(), s.begin(), s.end());
}

// Cuts or fills on the right, which keeps fixed-width fields aligned: fit("7", 4, '0') gives
// "7000", not "0007". Use digits() for numbers.
std::string fit(const std::string& s, std::size_t n, char fill) {
    std::string r = s.substr(0, n);
    r.resize(n, fill);
    return r;
}

// Fills on the left and does not cut: digits(7, 3) is "007", but digits(123, 2) stays "123" and
// would shift whatever follows it in a fixed layout.
std::string digits(std::size_t v, int width) {
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

// Input that is already a multiple of 8 comes back unchanged, with no extra block, so the receiver
// needs a length from elsewhere to tell filling from data.
Bytes padTo8(Bytes b) {
    while (b.size() % 8) b.push_back(0);
    return b;
}

std::uint8_t xorAll(const std::uint8_t* p, std::size_t n) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < n; ++i) x ^= p[i];
    return x;
}

// Enciphers PIN blocks until a 1003 or 1103 request has stored a key block of at least 8 bytes.
const Bytes kDefaultPik = {0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE};

}  // namespace

// The simulator's own incremental frame reader, one byte at a time.
struct TerminalSim::Parser {
    // Plain frames go Idle, LenHi, Body; tag frames go Idle, TagLead1, TagLenHi, TagLenLo,
    // TagRest. In the Combined protocol a frame starting with 04 takes the tag path first and
    // crosses over to Body once a later byte shows it to be plain.
    enum class State { Idle, LenHi, Body, TagLead1, TagLenHi, TagLenLo, TagRest };
    Protocol proto;
    State st = State::Idle;
    // Holds the frame from its first byte, length bytes included, so offsets here are the same as
    // those onFrame and the handlers use.
    Bytes buf;
    // Total size the frame will have, counted like buf; it has a meaning once the length has been
    // read.
    std::size_t need = 0;
    // Trade requests over USB are 60 bytes whatever their length field says.
    std::atomic<bool> usbTrades{false};

    explicit Parser(Protocol p) : proto(p) {}
    // The plain length from the two bytes read.
    bool plainLength() {
        // Low byte first, and the two length bytes are not counted in the length: 04 01 means
        // 0x0104 = 260 bytes to follow, so 262 in all.
        need = (buf[0] | (static_cast<std::size_t>(buf[1]) << 8)) + 2;
        st = State::Body;
        return need == 2;
    }
    // Clears buf too, so a caller that wants the frame has to copy it first. The protocol and the
    // USB setting stay.
    void reset() {
        st = State::Idle;
        buf.clear();
        need = 0;
    }
    bool idle() const { return st == State::Idle; }

    // Returns true when `buf` holds a whole frame.
    bool feed(std::uint8_t b, bool& noise) {
        // A true result and noise exclude each other. After noise the reader is back in Idle with
        // an empty buffer, and the next byte starts a new frame.
        noise = false;
        switch (st) {
            case State::Idle:
                buf.assign(1, b);
                // Landi frames must start with 04. In Combined a first byte of 04 is ambiguous,
                // since it may also be the low length byte of a plain frame, so the decision is
                // left to the next two bytes.
                if (proto == Protocol::Landi || (proto == Protocol::Combined && b == 0x04)) {
                    if (b != 0x04) {
                        noise = true;
                        buf.clear();
                        return false;
                    }
                    st = State::TagLead1;
                } else {
                    st = State::LenHi;
                }
                return false;
            case State::LenHi:
                buf.push_back(b);
                // For example 06 00 gives 8. A length of zero completes the frame at once with two
                // bytes, which onFrame then records as invalid because there is no room for a
                // code.
                need = (buf[0] | (static_cast<std::size_t>(b) << 8)) + 2;
                if (need > kMaxFrame) {
                    noise = true;
                    reset();
                    return false;
                }
                st = State::Body;
                return need == 2;
            case State::Body:
                buf.push_back(b);
                // Must run before the size comparison below: with the sixth byte the code is
                // complete, and a frame whose length field says 4 would otherwise end right here.
                // The flag is atomic because a test thread sets it while this thread reads it.
                if (usbTrades && buf.size() == 6 && std::equal(buf.begin() + 2, buf.end(), "1203")) need = 60;
                return buf.size() == need;
            case State::TagLead1:
                buf.push_back(b);
                if (proto == Protocol::Combined && b != 0x00) return plainLength();
                if (b != 0x00) {
                    noise = true;
                    reset();
                    return false;
                }
                st = State::TagLenHi;
                return false;
            case State::TagLenHi:
                buf.push_back(b);
                // A plain frame of four bytes (a bare code) also begins 04 00;
                // its next byte is a digit, a tag frame's a small length.
                if (proto == Protocol::Combined && b >= '0') {
                    // Two length bytes plus the four-digit code. No acceptable tag frame is lost
                    // by this choice: a high length byte of '0' (0x30) would mean at least 12288
                    // bytes, which is above kMaxFrame.
                    need = 6;
                    st = State::Body;
                    return false;
                }
                st = State::TagLenLo;
                return false;
            case State::TagLenLo:
                buf.push_back(b);
                // Tag frames carry the high byte first, unlike plain ones. The 8 covers the four
                // bytes of head, the 04 FF trailer and the two CRC bytes, so a length of 00 10
                // gives 24.
                need = ((static_cast<std::size_t>(buf[2]) << 8) | b) + 8;
                if (need > kMaxFrame) {
                    noise = true;
                    reset();
                    return false;
                }
                st = State::TagRest;
                return false;
            case State::TagRest:
                buf.push_back(b);
                return buf.size() == need;
        }
        return false;
    }
};

// Bitwise CRC-16 with polynomial 0x1021, high bit first, starting from 0 and with no final XOR.
// The ASCII text "123456789" gives 0x31C3, which is handy for checking a change here.
std::uint16_t TerminalSim::crc16(const std::uint8_t* p, std::size_t n) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= static_cast<std::uint16_t>(p[i] << 8);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

// Each field is the XOR of its name, the name, a zero, a two-byte length with the high byte first,
// and the value. A field "<A" holding 31 becomes 7D 3C 41 00 00 01 31: 7 bytes, so the head is 04
// 00 00 07 and the whole frame has 15 bytes. onFrame takes frames apart by the same layout.
Bytes TerminalSim::tagFrame(const std::vector<std::pair<std::string, Bytes>>& fields) {
    Bytes body;
    for (const auto& [name, v] : fields) {
        body.push_back(xorAll(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
        add(body, name);
        body.push_back(0);
        body.push_back(static_cast<std::uint8_t>(v.size() >> 8));
        body.push_back(static_cast<std::uint8_t>(v.size()));
        add(body, v);
    }
    Bytes f = {0x04, 0x00, static_cast<std::uint8_t>(body.size() >> 8),
               static_cast<std::uint8_t>(body.size())};
    add(f, body);
    f.push_back(0x04);
    f.push_back(0xFF);
    // Taken after the 04 FF trailer is in place, because the CRC covers the head and the trailer
    // as well as the fields.
    const std::uint16_t c = crc16(f.data(), f.size());
    f.push_back(static_cast<std::uint8_t>(c >> 8));
    f.push_back(static_cast<std::uint8_t>(c));
    return f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The key must have at least 8 bytes. Only whole blocks are processed; a shorter tail would come
// out as zeros, which is why callers pass their text through padTo8 first.
Bytes TerminalSim::desEcb(const Bytes& key8, const Bytes& data, bool encrypt) {
    DES_cblock k;
    std::memcpy(k, key8.data(), 8);
    DES_key_schedule ks;
    // The unchecked variant accepts a key of any parity. Keys from callKey are XOR results and
    // would often fail a parity check.
    DES_set_key_unchecked(&k, &ks);
    Bytes out(data.size());
    for (std::size_t off = 0; off + 8 <= data.size(); off += 8) {
        DES_cblock i, o;
        std::memcpy(i, data.data() + off, 8);
        DES_ecb_encrypt(&i, &o, &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
        std::memcpy(out.data() + off, o, 8);
    }
    return out;
}
#pragma GCC diagnostic pop

// Two-key triple DES, encrypt-decrypt-encrypt with the halves used as k1, k2, k1; decryption runs
// the same steps inverted. The key needs 16 bytes, and two equal halves reduce it to single DES.
Bytes TerminalSim::des3Ecb(const Bytes& key16, const Bytes& data, bool encrypt) {
    const Bytes k1(key16.begin(), key16.begin() + 8), k2(key16.begin() + 8, key16.begin() + 16);
    return encrypt ? desEcb(k1, desEcb(k2, desEcb(k1, data, true), false), true)
                   : desEcb(k1, desEcb(k2, desEcb(k1, data, false), true), false);
}

// Derives the key for one request by XORing the first 8 bytes of the material with characters 2 to
// 9 of the control string; the first two characters play no part. With "0123456789" byte 0 is
// XORed with '2' (0x32). Where the control is too short, the material byte is used as it is. The
// material must hold at least 8 bytes.
Bytes TerminalSim::callKey(const Bytes& material, const std::string& control) {
    Bytes k(8);
    for (std::size_t i = 0; i < 8; ++i)
        k[i] = static_cast<std::uint8_t>(
            material[i] ^ static_cast<std::uint8_t>(i + 2 < control.size() ? control[i + 2] : 0));
    return k;
}

TerminalSim::TerminalSim(Protocol p) : protocol_(p), parser_(std::make_unique<Parser>(p)) {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    slavePath_ = name;
    termios t{};
    tcgetattr(slave_, &t);
    // Without raw mode the line discipline would echo, translate carriage returns and act on
    // control characters, which would corrupt binary frames.
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    // Non-blocking, so a full buffer makes write() fail at once and wait in poll instead of
    // hanging inside the system call.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    wake_ = eventfd(0, EFD_NONBLOCK);
    // Started last, since run() uses the descriptors and the parser right away. The slave
    // descriptor stays open here as well, so the master sees no hang-up when the program under
    // test closes its own.
    thread_ = std::thread(&TerminalSim::run, this);
}

TerminalSim::~TerminalSim() {
    {
        std::lock_guard<std::mutex> g(m_);
        stop_ = true;
    }
    // An eventfd takes exactly 8 bytes per write. This ends the poll in run() early, and the flag
    // set above makes the loop return.
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    // The descriptors may be closed only after the join, because until then the worker can still
    // poll, read or write them.
    thread_.join();
    ::close(wake_);
    ::close(slave_);
    ::close(master_);
}

void TerminalSim::run() {
    std::uint8_t buf[512];
    for (;;) {
        {
            std::lock_guard<std::mutex> g(m_);
            if (stop_) return;
        }
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
        const int n = ::poll(p, 2, 50);
        // A failed poll, such as one interrupted by a signal, goes back to the stop check and
        // tries again.
        if (n < 0) continue;
        if (p[1].revents & POLLIN) continue;  // stop is checked above
        if (p[0].revents & POLLIN) {
            const ssize_t r = ::read(master_, buf, sizeof buf);
            if (r > 0) onBytes(buf, static_cast<std::size_t>(r));
        } else if (p[0].revents & (POLLHUP | POLLERR)) {
            // A hang-up is reported by every poll until it is over, so without this pause the loop
            // would spin at full speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// Runs on the worker thread, as do the parser and the handlers. While a delayed reply is pending
// no bytes are read; they wait in the pseudo-terminal until this call returns.
void TerminalSim::onBytes(const std::uint8_t* p, std::size_t n) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> g(m_);
        raw_.insert(raw_.end(), p, p + n);
    }
    cv_.notify_all();
    // A display has no frames and sends no reply; its state is worked out from the raw bytes on
    // demand, in displayLamp and displayAmount.
    if (protocol_ == Protocol::Display) return;
    // The gap is measured between reads, not between single bytes. If three bytes of a frame are
    // followed by 25 ms of silence, those three are recorded as one invalid frame and the new
    // bytes start afresh.
    if (!parser_->idle() && now - lastByte_ > kInterByteGap) {
        onFrame(parser_->buf, false);  // a fragment: recorded as garbled
        parser_->reset();
    }
    lastByte_ = now;
    for (std::size_t i = 0; i < n; ++i) {
        bool noise = false;
        if (parser_->feed(p[i], noise)) {
            // Copied before the reset, which empties the buffer, and reset before the frame is
            // handled, so that the next byte begins a new frame.
            Bytes f = parser_->buf;
            parser_->reset();
            onFrame(f, true);
        } else if (noise) {
            // Records the byte that revealed the noise, not what was collected before it: for
            // Landi input 04 01 the entry holds just 01.
            onFrame(Bytes{p[i]}, false);
        }
    }
}

// Checks a frame, records it whether valid or not, and answers if it is valid. Fragments and noise
// arrive with complete set to false and are recorded with an empty code.
void TerminalSim::onFrame(const Bytes& f, bool complete) {
    bool valid = complete;
    std::string code;
    std::map<std::string, Bytes> tags;
    // Repeats the parser's own test for Combined, so both agree on the kind of frame. A bare plain
    // code beginning 04 00 has 6 bytes and fails the size condition.
    const bool landi = protocol_ == Protocol::Landi ||
                       (protocol_ == Protocol::Combined && f.size() >= 8 && f[0] == 0x04 && f[1] == 0x00 &&
                        f[2] < '0');
    if (complete && landi) {
        const std::size_t n = f.size();
        const std::uint16_t c = crc16(f.data(), n - 2);
        valid = f[n - 4] == 0x04 && f[n - 3] == 0xFF && f[n - 2] == (c >> 8) && f[n - 1] == (c & 0xFF);
        // Fields.
        std::size_t off = 4;
        // First index after the fields, which is where the 04 FF trailer sits: the parser sized
        // the frame from the same two bytes, so this equals n - 4.
        const std::size_t end = 4 + ((static_cast<std::size_t>(f[2]) << 8) | f[3]);
        while (valid && off < end) {
            std::size_t z = off + 1;
            while (z < end && f[z] != 0) ++z;
            // z stands on the zero after the name, and two length bytes must still fit before the
            // end. For the field 7D 3C 41 00 00 01 31 at offset 4, z is 7, the length is read from
            // 8 and 9, the value is at 10 and the end is 11.
            if (z + 3 > end) {
                valid = false;
                break;
            }
            const std::string name(f.begin() + static_cast<long>(off) + 1, f.begin() + static_cast<long>(z));
            const std::size_t vl = (static_cast<std::size_t>(f[z + 1]) << 8) | f[z + 2];
            if (name.empty() || f[off] != xorAll(f.data() + off + 1, name.size()) || z + 3 + vl > end) {
                valid = false;
                break;
            }
            // A tag that occurs twice keeps its last value.
            tags[name] =
                Bytes(f.begin() + static_cast<long>(z) + 3, f.begin() + static_cast<long>(z + 3 + vl));
            off = z + 3 + vl;
        }
        if (valid && tags.count("<msgType"))
            code = std::string(tags["<msgType"].begin(), tags["<msgType"].end());
    } else if (complete && f.size() >= 6) {
        // Bytes 0 and 1 are the length, bytes 2 to 5 the code. Below, the check byte is the XOR of
        // everything before it, length bytes included; Dpos frames carry one except over USB, and
        // 1119 carries one in every plain-framed protocol.
        code.assign(f.begin() + 2, f.begin() + 6);
        bool usb;
        {
            std::lock_guard<std::mutex> g(m_);
            usb = usb_;
        }
        if ((protocol_ == Protocol::Dpos && !usb) || code == "1119")
            valid = xorAll(f.data(), f.size() - 1) == f.back();
    } else if (complete) {
        valid = false;
    }
    bool deaf;
    {
        std::lock_guard<std::mutex> g(m_);
        // Recorded before any answer goes out, so a test woken by waitFrames may see the request
        // while the reply is still on its way.
        frames_.push_back({protocol_, f, valid, code, std::chrono::steady_clock::now()});
        if (landi && valid) {
            // handleLandi reads the tags from here. Both run on the worker thread, so no other
            // request can replace them in between.
            lastTags_ = tags;
            landiRequests_.push_back(tags);
        }
        deaf = deaf_;
    }
    cv_.notify_all();
    if (!valid || deaf) return;  // a terminal does not answer what it cannot read
    if (landi)
        handleLandi(f);
    else if (protocol_ == Protocol::Plain || protocol_ == Protocol::Combined)
        handlePlain(f);
    else if (protocol_ == Protocol::Dpos)
        handleDpos(f);
}

// Each request uses up one script of its code, in the order they were queued; once the queue is
// empty the normal answer returns. The script is handed out as a copy, so the mutex is free again
// while the reply is delayed.
std::optional<Script> TerminalSim::nextScript(const std::string& code) {
    std::lock_guard<std::mutex> g(m_);
    auto it = scripts_.find(code);
    if (it == scripts_.end() || it->second.empty()) return std::nullopt;
    Script s = it->second.front();
    it->second.pop_front();
    return s;
}

// Returns once every byte is written. A write may take just part of the data, and when the buffer
// is full the loop waits up to 50 ms at a time for room.
void TerminalSim::write(const Bytes& b) {
    std::size_t off = 0;
    while (off < b.size()) {
        const ssize_t w = ::write(master_, b.data() + off, b.size() - off);
        if (w > 0) {
            off += static_cast<std::size_t>(w);
        } else {
            pollfd p{master_, POLLOUT, 0};
            (void)::poll(&p, 1, 50);
        }
    }
}

void TerminalSim::deliver(Bytes reply, const std::optional<Script>& s) {
    if (s) {
        if (s->silent) return;
        // The order of these steps matters: a raw reply replaces the built one first, then the
        // distortions apply to whichever is in use. With both truncate and a cut of 4, a 21-byte
        // reply shrinks to 10 and then to 4. A cut beyond the end changes nothing.
        if (s->raw) reply = *s->raw;
        if (s->garble && !reply.empty()) reply.back() ^= 0x5A;
        if (s->truncate) reply.resize(reply.size() / 2);
        if (s->cutAfter) reply.resize(std::min(*s->cutAfter, reply.size()));
        // Against a deadline, so that the late answer comes when asked for
        // (steps of 10 ms would add their oversleeps up); stops promptly.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(s->delayMs);
        for (auto now = std::chrono::steady_clock::now(); now < until;
             now = std::chrono::steady_clock::now()) {
            {
                // Looked at on every round, because the destructor joins this thread and would
                // otherwise have to wait out a long scripted delay.
                std::lock_guard<std::mutex> g(m_);
                if (stop_) return;
            }
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(10)));
        }
    }
    write(reply);
    if (s && s->twice) write(reply);
}

// One unknown part, a negative count or a value on a plain switch such as "silent" rejects the
// whole text, so a mistyped fault is not half applied. When a setting is repeated, the last one
// counts.
std::optional<TerminalScript> parseTerminalFault(const std::string& text) {
    TerminalScript s;
    for (const FaultPart& p : SplitFaultText(text)) {
        const long n = p.count();
        if (!p.value && p.name == "silent")
            s.silent = true;
        else if (!p.value && p.name == "garble")
            s.garble = true;
        else if (!p.value && p.name == "truncate")
            s.truncate = true;
        else if (!p.value && p.name == "twice")
            s.twice = true;
        else if (p.name == "cut" && n >= 0)
            s.cutAfter = static_cast<std::size_t>(n);
        else if (p.name == "delay" && n >= 0)
            s.delayMs = static_cast<int>(n);
        else if (p.name == "status" && p.value && !p.value->empty())
            s.status = *p.value;
        else
            return std::nullopt;
    }
    return s;
}

// Code, status and data from the script take precedence over the handler's own, each one
// separately, so a script can change the status and leave the rest of a normal reply intact.
void TerminalSim::answerPlain(const std::string& code, const std::string& status, const Bytes& data,
                              const std::optional<Script>& s, bool checkByte) {
    Bytes body;
    add(body, s && !s->replyCode.empty() ? s->replyCode : code);
    add(body, s && !s->status.empty() ? s->status : status);
    add(body, s && s->data ? *s->data : data);
    // The length counts the check byte but not itself. Code "1014" with status "00" and no data
    // gives 06 00 and 8 bytes in all; with a check byte it gives 07 00 and 9 bytes.
    const std::size_t len = body.size() + (checkByte ? 1 : 0);
    Bytes f = {static_cast<std::uint8_t>(len & 0xFF), static_cast<std::uint8_t>(len >> 8)};
    add(f, body);
    if (checkByte) f.push_back(xorAll(f.data(), f.size()));
    if (s && s->garble && !checkByte) {
        // Without a check byte a garbled frame shows as a length that is never met.
        f[0] = static_cast<std::uint8_t>(f[0] + 5);
        // The fault is already built into the length, so garble is switched off in a copy;
        // otherwise deliver would alter the last byte as well.
        std::optional<Script> rest = s;
        rest->garble = false;
        return deliver(std::move(f), rest);
    }
    deliver(std::move(f), s);
}

namespace {

// ISO format-0 PIN block under the PIN key.
Bytes pinBlock(const std::string& pin, const std::string& pan, const Bytes& pik) {
    // Starts as the PIN length, then the digits packed two to a byte, then F filling: PIN 1234
    // gives 04 12 34 FF FF FF FF FF. At most 14 digits fit.
    Bytes field(8, 0xFF);
    field[0] = static_cast<std::uint8_t>(pin.size());
    for (std::size_t i = 0; i < pin.size() && i < 14; ++i) {
        const std::uint8_t d = static_cast<std::uint8_t>(pin[i] - '0');
        std::uint8_t& b = field[1 + i / 2];
        b = (i % 2 == 0) ? static_cast<std::uint8_t>((d << 4) | (b & 0x0F))
                         : static_cast<std::uint8_t>((b & 0xF0) | d);
    }
    // The twelve digits before the last one, which is the check digit. From 1234567890123456 this
    // takes 456789012345. A number of fewer than 13 digits counts as twelve zeros.
    std::string digits12 = pan.size() >= 13 ? pan.substr(pan.size() - 13, 12) : std::string(12, '0');
    // The first two bytes stay zero, so the XOR leaves the length and the first two PIN digits
    // alone. The two examples above combine to 04 12 71 98 76 FE DC BA before encryption.
    Bytes panField(8, 0);
    for (std::size_t i = 0; i < 12; ++i) {
        const std::uint8_t d = static_cast<std::uint8_t>(digits12[i] - '0');
        std::uint8_t& b = panField[2 + i / 2];
        b = (i % 2 == 0) ? static_cast<std::uint8_t>(d << 4) : static_cast<std::uint8_t>(b | d);
    }
    for (int i = 0; i < 8; ++i) field[static_cast<std::size_t>(i)] ^= panField[static_cast<std::size_t>(i)];
    return TerminalSim::desEcb(pik, field, true);
}

// Without a separator find_first_of returns npos, and substr then yields the whole track.
std::string panOf(const std::string& track2) {
    const auto eq = track2.find_first_of("=D");
    return track2.substr(0, eq);
}

}  // namespace

// Answers plain requests by code; onFrame has made sure that at least six bytes are there. The
// settings are copied under the lock and the lock is released, because nextScript, expectedMac and
// deliver take it themselves.
void TerminalSim::handlePlain(const Bytes& f) {
    const std::string code(f.begin() + 2, f.begin() + 6);
    const Bytes data(f.begin() + 6, f.end());
    TestCard card;
    TestIdentity id;
    Bytes km;
    {
        std::lock_guard<std::mutex> g(m_);
        card = card_;
        id = identity_;
        km = keyMaterial_;
    }
    // Returns before nextScript, so a script queued for one of these codes is not used up.
    if (code == "1017" || code == "1018" || code == "1299") return;  // no answer
    const auto s = nextScript(code);
    auto reply = [&](const std::string& rc, const Bytes& d, const std::string& status = "00") {
        answerPlain(rc, status, d, s);
    };
    if (code == "1001") {
        // The long 1304 answer has its status at bytes 8-9 and fixed text where answerPlain puts a
        // scripted status. A request with a scripted status therefore gets the short 1002 answer,
        // which carries it in the usual place.
        if (id.long1304 && !(s && !s->status.empty())) {
            Bytes d;
            add(d, "00");  // bytes 8-9
            add(d, fit(id.termNo, 8, ' '));
            add(d, fit(id.version, 4, '0'));
            add(d, fit(id.type, 4, '0'));
            for (const Bytes* v : {&id.hdFte, &id.biFte, &id.apFte}) {
                d.push_back(static_cast<std::uint8_t>(v->size()));
                add(d, *v);
            }
            d.push_back(static_cast<std::uint8_t>(id.equName.size()));
            add(d, id.equName);
            answerPlain("1304", "XY", d, s);
        } else {
            Bytes d;
            add(d, fit(id.termNo, 8, ' '));
            add(d, fit(id.version, 4, '0'));
            add(d, fit(id.type, 4, '0'));
            reply("1002", d);
        }
        return;
    }
    // Ten control characters at the given offset, or ten '0' characters if the request is too
    // short to hold them.
    const auto controlOf = [&](std::size_t at) {
        return at + 10 <= data.size() ? std::string(data.begin() + static_cast<long>(at),
                                                    data.begin() + static_cast<long>(at) + 10)
                                      : std::string(10, '0');
    };
    if (code == "1005" || code == "1405" || code == "1055") {
        // Here the control is the tail of the request, whatever comes before it.
        const std::string control =
            data.size() >= 10 ? std::string(data.end() - 10, data.end()) : std::string(10, '0');
        const Bytes key = callKey(km, control);
        Bytes payload;
        // The length digits go inside the cipher so that the receiver can drop the filling: a
        // track of 37 characters becomes "37" plus the track, 39 bytes, filled to 40. An empty
        // third track is sent as a clear "000", while an empty first track adds nothing.
        add(payload, desEcb(key, padTo8(text(digits(card.track2.size(), 2) + card.track2)), true));
        if (card.track3.empty())
            add(payload, "000");
        else
            add(payload, desEcb(key, padTo8(text(digits(card.track3.size(), 3) + card.track3)), true));
        if (!card.track1.empty())
            add(payload, desEcb(key, padTo8(text(digits(card.track1.size(), 2) + card.track1)), true));
        const std::string rc = code == "1005" ? "1006" : code == "1405" ? "1406" : "1056";
        if (code == "1055") {
            Bytes d;
            d.push_back(static_cast<std::uint8_t>(card.kind));
            d.push_back(static_cast<std::uint8_t>(payload.size()));
            add(d, payload);
            reply(rc, d);
        } else {
            reply(rc, payload);
        }
        return;
    }
    if (code == "1105") {
        // The full-encryption terminal keeps the tracks for the markers of its pack command.
        std::lock_guard<std::mutex> g(m_);
        replacements_["|t2xxx"] = digits(card.track2.size(), 2) + card.track2;
        replacements_["|t3xxx"] = card.track3.empty() ? "000" : digits(card.track3.size(), 3) + card.track3;
        replacements_["|t1xxx"] = card.track1.empty() ? "00" : digits(card.track1.size(), 2) + card.track1;
    }
    // Kept apart from the block above so that the mutex is released before the reply, as deliver
    // may lock it.
    if (code == "1105") return reply("1106", text(fit(card.cardNo20, 20, ' ')));
    if (code == "1057") {
        Bytes d = card.icHead;
        d.push_back(static_cast<std::uint8_t>(card.icData.size()));
        add(d, card.icData);
        return reply("1058", d);
    }
    if (code == "1059") return reply("1060", {});
    if (code == "1007" || code == "1107" || code == "1117") {
        Bytes pik = kDefaultPik;
        {
            std::lock_guard<std::mutex> g(m_);
            if (keyBlock_.size() >= 8) pik.assign(keyBlock_.begin(), keyBlock_.begin() + 8);
        }
        std::string pin = card.pin;
        {
            std::lock_guard<std::mutex> g(m_);
            // Each PIN request takes the next queued PIN, so a test can let the same card enter a
            // wrong PIN first; after that the card's own PIN applies.
            if (!pinQueue_.empty()) {
                pin = pinQueue_.front();
                pinQueue_.pop_front();
            }
        }
        const Bytes pb = pinBlock(pin, panOf(card.track2), pik);
        {
            std::lock_guard<std::mutex> g(m_);
            pinBlock_ = pb;
            // Eight raw bytes, which may include zeros, stored for a later 1109 request. 1107
            // depends on this, because its answer carries no block.
            replacements_["|pb008"] = std::string(pb.begin(), pb.end());
            if (data.size() >= 12) replacements_["|mn012"] = std::string(data.begin(), data.begin() + 12);
        }
        if (code == "1107") return reply("1108", {});
        return reply(code == "1007" ? "1008" : "1118", pb);
    }
    if (code == "1009") return reply("1010", expectedMac(data));
    if (code == "1119") {
        // The last byte is the check byte that onFrame has verified, and it is not part of the
        // MAC. There is at least one data byte: the bare frame 04 00 "1119" has XOR 35 over its
        // first five bytes, not its last byte 39, and does not get this far.
        const Bytes macData(data.begin(), data.end() - 1);
        return answerPlain("1120", "00", expectedMac(macData), s, true);
    }
    if (code == "1003" || code == "1103") {
        {
            std::lock_guard<std::mutex> g(m_);
            // From now on this block supplies the PIN key and the key for expectedMac, so tests
            // that check either must send their key request first.
            keyBlock_ = data;
        }
        return reply(code == "1003" ? "1004" : "1104", {});
    }
    if (code == "1113") {
        std::optional<Bytes> fullKey;
        {
            std::lock_guard<std::mutex> g(m_);
            fullKey = fullKey_;
        }
        // With a full-encryption key the data is enciphered, and a voucher counts as printed only
        // if it could be opened and filled in. Without the key, 1113 falls through to the plain
        // printing below.
        if (fullKey) {
            std::string printedText;
            const std::string st = printEnciphered(*fullKey, data, printedText);
            if (st == "00") {
                std::lock_guard<std::mutex> g(m_);
                printed_.push_back(printedText);
            }
            return reply("1114", {}, st);
        }
    }
    if (code == "1015" || code == "1019" || code == "1113") {
        {
            std::lock_guard<std::mutex> g(m_);
            printed_.emplace_back(data.begin(), data.end());
        }
        return reply(code == "1113" ? "1114" : "1016", {});
    }
    if (code == "1011") return reply("1012", text("123456"));
    if (code == "1029") {
        {
            std::lock_guard<std::mutex> g(m_);
            // Leaves out the first four bytes; the minimum keeps the iterator inside a shorter
            // request.
            printed_.emplace_back(data.begin() + std::min<std::size_t>(4, data.size()), data.end());
        }
        return reply("1030", {});
    }
    if (code == "1013") return reply("1014", {});
    if (code == "1115") {
        std::optional<Bytes> fullKey;
        {
            std::lock_guard<std::mutex> g(m_);
            fullKey = fullKey_;
        }
        // A scripted status skips the deciphering, so nothing is added to tips_ in that case.
        if (fullKey && !(s && !s->status.empty())) {
            std::vector<std::string> lines;
            const std::string st = showEnciphered(*fullKey, data, lines);
            if (st == "00") {
                std::lock_guard<std::mutex> g(m_);
                tips_.push_back(lines);
            }
            return reply("1116", {}, st);
        }
        return reply("1116", {});
    }
    if (code == "1030" || code == "1121") {
        std::string typed;
        {
            std::lock_guard<std::mutex> g(m_);
            typed = typed_;
        }
        // The first byte is the length of a part that is skipped. With a length of 4, a 1121
        // request needs at least 14 data bytes and its six-character marker lies at 8 to 13.
        const std::size_t pl = data.empty() ? 0 : data[0];
        if (code == "1121") {
            if (data.size() >= 1 + pl + 2 + 1 + 6) {
                const std::string repl(data.begin() + static_cast<long>(1 + pl + 3),
                                       data.begin() + static_cast<long>(1 + pl + 9));
                std::lock_guard<std::mutex> g(m_);
                // The request itself names the marker; a later 1109 puts the typed text in its
                // place, so the 1122 answer need not carry it.
                replacements_[repl] = typed;
            }
            return reply("1122", {});
        }
        const Bytes key = callKey(km, controlOf(1 + pl + 1));
        Bytes d;
        d.push_back(static_cast<std::uint8_t>(typed.size()));
        add(d, desEcb(key, padTo8(text(typed)), true));
        return reply("1031", d);
    }
    if (code == "1032") {
        std::string kind, idd;
        {
            std::lock_guard<std::mutex> g(m_);
            kind = idKind_;
            idd = idData_;
        }
        const Bytes key = callKey(km, controlOf(0));
        Bytes d;
        add(d, fit(kind, 2, '0'));
        // High byte first, unlike the frame length, and counting the text before filling: 100
        // characters give 00 64, followed by 104 bytes of cipher.
        d.push_back(static_cast<std::uint8_t>(idd.size() >> 8));
        d.push_back(static_cast<std::uint8_t>(idd.size()));
        add(d, desEcb(key, padTo8(text(idd)), true));
        return reply("1033", d);
    }
    if (code == "1109") {
        const std::size_t n = data.size() >= 2 ? (data[0] | (static_cast<std::size_t>(data[1]) << 8)) : 0;
        // The end is limited to what arrived, so a length field that is too large does not read
        // past the data.
        std::string t(data.begin() + 2, data.begin() + static_cast<long>(std::min(data.size(), n + 2)));
        std::map<std::string, std::string> repl;
        {
            std::lock_guard<std::mutex> g(m_);
            repl = replacements_;
        }
        bool any = false;
        for (const auto& [k, v] : repl) {
            // The search goes on behind the inserted value, so a value that contains its own
            // marker does not make the loop run forever.
            for (auto pos = t.find(k); pos != std::string::npos; pos = t.find(k, pos + v.size())) {
                t.replace(pos, k.size(), v);
                any = true;
            }
        }
        std::optional<Bytes> fullKey;
        {
            std::lock_guard<std::mutex> g(m_);
            fullKey = fullKey_;
            if (fullKey) {
                // The counter goes up with every pack request while a full key is set, whether or
                // not the text has the marker, and clear() does not reset it. The first packet
                // gets "00000001". The 8 below is the length of this number, the 6 that of the
                // marker.
                const std::string trace = digits(++packCount_, 8);
                for (auto pos = t.find("|tr008"); pos != std::string::npos; pos = t.find("|tr008", pos + 8)) {
                    t.replace(pos, 6, trace);
                    any = true;
                }
            }
        }
        Bytes d;
        if (!fullKey) {
            add(d, "0001");
            add(d, t);
            return reply("1110", d, any ? "00" : "01");
        }
        // The finished packet with its MAC, enciphered for the front end.
        Bytes packet = text(t);
        // The MAC covers the text before filling and is then enciphered along with it. The length
        // digits count text and MAC but not the filling: 100 bytes of text and an 8-byte MAC give
        // "0108" and 112 bytes of cipher.
        add(packet, expectedMac(packet));
        add(d, digits(packet.size(), 4));
        add(d, des3Ecb(*fullKey, padTo8(packet), true));
        return reply("1110", d, any ? "00" : "01");
    }
    // Unknown request: a real pad stays silent.
}

void TerminalSim::handleDpos(const Bytes& f) {
    const std::string code(f.begin() + 2, f.begin() + 6);
    TestDpos d;
    bool check;
    {
        std::lock_guard<std::mutex> g(m_);
        d = dpos_;
        // Over USB the replies leave out the check byte, matching what onFrame expects of the
        // requests.
        check = !usb_;
    }
    const auto s = nextScript(code);
    if (code == "1201") {
        Bytes body;
        if (d.reply1302) add(body, "XX");
        add(body, fit(d.merchant, 15, ' '));
        add(body, fit(d.termNo, 8, ' '));
        add(body, fit(d.version, 4, '0'));
        add(body, fit(d.field, 6, ' '));
        add(body, fit(d.zeros, 4, '0'));
        add(body, fit(d.deviceType, 4, '0'));
        // The placeholder put in front of the body is cut off again here, since answerPlain writes
        // it in the status position itself.
        if (d.reply1302) {
            // 1302: bytes 6-7 unused, status at 8-9.
            Bytes data(body.begin() + 2, body.end());
            Bytes st;
            add(st, s && !s->status.empty() ? s->status : d.status);
            add(st, data);
            std::optional<Script> rest = s;
            if (rest) rest->status.clear();  // already placed at 8-9
            answerPlain("1302", "XX", st, rest, check);
        } else {
            answerPlain("1202", d.status, body, s, check);
        }
        return;
    }
    if (code == "1013") return answerPlain("1014", "00", {}, s, check);
    if (code == "1203") {
        // The order number is echoed from bytes 8 to 27 and the amount from 28 to 39 of the
        // request, so a test can match the answer to its trade. Requests too short for them get
        // spaces and zeros instead.
        const std::string order = f.size() > 28 ? std::string(f.begin() + 8, f.begin() + 28) : std::string();
        Bytes body;
        // The receiver finds these fields by position, so every width counts. They add up to 153
        // bytes; with the code, a two-character status and the check byte the length field is 160,
        // or A0 00.
        add(body, "0000012345");                 // field 1
        add(body, fit(d.responseCode, 2, '0'));  // field 2: bank response
        add(body, fit(order, 20, ' '));          // field 3
        add(body, std::string(20, ' '));         // field 4
        add(body,
            f.size() > 40 ? std::string(f.begin() + 28, f.begin() + 40) : std::string(12, '0'));  // amount
        add(body, "000123");                                                                      // 6
        add(body, "000456");                                                                      // 7
        add(body, "123456");                                                                      // 8
        add(body, "654321");                                                                      // 9
        add(body, "112233");                                                                      // 10
        add(body, "1221");                                                                        // 11
        add(body, fit(d.merchant, 15, ' '));                                                      // 12
        add(body, fit(d.termNo, 8, ' '));                                                         // 13
        add(body, "REF000000001");                                                                // 14
        add(body, fit("622202******0123", 20, ' '));                                              // 15
        answerPlain("1204", d.status, body, s, check);
    }
}

void TerminalSim::answerLandi(std::vector<std::pair<std::string, Bytes>> fields,
                              const std::optional<Script>& s) {
    if (s) {
        // Runs before the tag changes below, so a script that sets both a status and the <Result
        // tag ends up with the tag's value.
        for (auto& [name, v] : fields) {
            if (name == "<Result" && !s->status.empty()) v = text(s->status);
            if (name == "<msgType" && !s->replyCode.empty()) v = text(s->replyCode);
        }
        for (const auto& [name, v] : s->tags) {
            auto it =
                std::find_if(fields.begin(), fields.end(), [&](const auto& p) { return p.first == name; });
            // A tag without a value removes the field from the reply, which lets a test see how a
            // missing field is handled. A tag the reply does not have yet is added at the end.
            if (!v) {
                if (it != fields.end()) fields.erase(it);
            } else if (it != fields.end()) {
                it->second = *v;
            } else {
                fields.emplace_back(name, *v);
            }
        }
    }
    Bytes f = tagFrame(fields);
    if (s && s->garble) {
        f[f.size() - 1] ^= 0x5A;  // CRC
        std::optional<Script> rest = s;
        // Needed because deliver applies the same XOR to the same last byte, which would restore
        // the correct CRC.
        rest->garble = false;
        return deliver(std::move(f), rest);
    }
    deliver(std::move(f), s);
}

// Works from the tags onFrame has just stored, so the frame itself is not parsed a second time. A
// type that matches no branch gets no reply, though a script queued for it is still used up.
void TerminalSim::handleLandi(const Bytes&) {
    std::map<std::string, Bytes> req;
    TestIdentity id;
    TestCard card;
    Bytes km;
    bool passThroughRun;
    {
        std::lock_guard<std::mutex> g(m_);
        req = lastTags_;
        id = identity_;
        card = card_;
        km = keyMaterial_;
        passThroughRun = passThroughRun_;
    }
    const std::string type(req["<msgType"].begin(), req["<msgType"].end());
    const auto s = nextScript(type);
    // A missing tag gives an empty value, so optional request fields can be echoed without a
    // check.
    const auto tv = [&](const char* name) { return req.count(name) ? req[name] : Bytes{}; };
    using Fields = std::vector<std::pair<std::string, Bytes>>;
    if (type == "1001") {
        return answerLandi(Fields{{"<msgType", text("1304")},
                                  {"<Result", text("00")},
                                  {"<TrNumber", text(id.termNo)},
                                  {"<TrType", text(id.type)},
                                  {"<SfVersion", text(id.version)},
                                  {"<HdFte", id.hdFte},
                                  {"<BiFte", id.biFte},
                                  {"<ApFte", id.apFte},
                                  {"<EquName", text(id.equName)},
                                  {"<Sequence", text(id.sequence)},
                                  {"<TrIndex", Bytes{id.trIndex}},
                                  {"<PosVersion", text(id.posVersion)},
                                  {"<PosCompany", text(id.posCompany)}},
                           s);
    }
    if (type == "9005") {
        const Bytes ck = tv("<TckKey");
        // Same derivation as for plain requests, with the control taken from a tag. An empty first
        // track is sent here as a clear "00", where the plain 1006 answer leaves it out.
        const Bytes key = callKey(km, std::string(ck.begin(), ck.end()));
        Fields f{{"<msgType", text("9006")}, {"<Result", text("00")}};
        f.emplace_back("<Track2",
                       desEcb(key, padTo8(text(digits(card.track2.size(), 2) + card.track2)), true));
        f.emplace_back("<Track3",
                       card.track3.empty()
                           ? text("000")
                           : desEcb(key, padTo8(text(digits(card.track3.size(), 3) + card.track3)), true));
        f.emplace_back("<Track1",
                       card.track1.empty()
                           ? text("00")
                           : desEcb(key, padTo8(text(digits(card.track1.size(), 2) + card.track1)), true));
        return answerLandi(f, s);
    }
    if (type == "1030") {
        {
            std::lock_guard<std::mutex> g(m_);
            const Bytes b = tv("<SpBody");
            printed_.emplace_back(b.begin(), b.end());
        }
        return answerLandi(
            Fields{{"<msgType", text("1031")}, {"<Result", text("00")}, {"<Rtmsg", text("OK")}}, s);
    }
    if (type == "9003") {
        Bytes control = tv("<TsCtrl");
        std::optional<Bytes> data;
        if (req.count("<ComMsg")) data = tv("<ComMsg");
        // In a pass-through run a request with control 1 is answered with control 2 and a message
        // built from its order number; any other control is answered with 3, and the request's own
        // message, if present, goes back. Outside a run both are echoed. Scripted tags are applied
        // later and override either.
        if (passThroughRun) {
            const bool first = control == Bytes{1};
            control = Bytes{static_cast<std::uint8_t>(first ? 2 : 3)};
            if (first) data = text("POSP<" + std::string(req["<OrderNo"].begin(), req["<OrderNo"].end()) + ">");
        }
        Fields f{{"<msgType", text("9004")},
                 {"<Result", text("00")},
                 {"<UPMerch", text("898310048161234")},
                 {"<UPTrNu", text("10000001")},
                 {"<OrderNo", tv("<OrderNo")},
                 {"<EncType", tv("<EncType")},
                 {"<TsCtrl", control},
                 {"<TsType", tv("<TsType")},
                 {"<VOUCHER", text("000123")},
                 {"<AUTH", text("654321")},
                 {"<ReferNo", text("REF000000001")},
                 {"<Amount", tv("<Amount")},
                 {"<Date", text("1221")},
                 {"<CardNo", text("622202******0123")},
                 {"<UPRes", text("00")},
                 {"<SettleDate", text("1221")},
                 {"<Time", text("143009")},
                 {"<BatchNo", text("000001")},
                 {"<UCHER", text("000124")},
                 {"<IssueInst", text("01020000")},
                 {"<RecvInst", text("48020000")},
                 {"<Rtmsg", text("OK")}};
        if (data) f.emplace_back("<ComMsg", *data);
        return answerLandi(f, s);
    }
    if (type == "1034") {
        int saved;
        {
            // A save that carries a record counts it; the answer says how many it holds.
            std::lock_guard<std::mutex> g(m_);
            // A scripted answer does not count as a save, so a test can fail one and see the
            // number stay. After two saves the <ARN field reads "000002".
            if (req.count("<EScript") && !s) ++savedRecords_;
            saved = savedRecords_;
        }
        return answerLandi(Fields{{"<msgType", text("1035")},
                                  {"<Result", text("00")},
                                  {"<DID", text("DID0001")},
                                  {"<ARN", text(digits(static_cast<std::size_t>(saved), 6))},
                                  {"<Rtmsg", text("saved")}},
                           s);
    }
    if (type == "1036")
        return answerLandi(
            Fields{{"<msgType", text("1037")}, {"<Result", text("00")}, {"<Rtmsg", text("changed")}}, s);
    if (type == "1038") {
        Fields f{{"<msgType", text("1039")}, {"<Result", text("00")}, {"<Rtmsg", text("updated")}};
        // Each value is the tag name without '<' plus a 1, such as "CSN1" for <CSN, so a test can
        // tell at once if two fields were mixed up.
        for (const char* t : {"<OKA", "<UB", "<UE", "<UN", "<END", "<UID", "<TSN", "<TDE", "<TTM", "<CSNL",
                              "<CSN", "<CNOL", "<CNO", "<OAL", "<OAD"})
            f.emplace_back(t, text(std::string(t + 1) + "1"));
        return answerLandi(f, s);
    }
}

// Like the other setters this may be called while the worker runs. Handlers copy the settings when
// they start, so a change applies to requests handled after it.
void TerminalSim::setCard(const TestCard& c) {
    std::lock_guard<std::mutex> g(m_);
    card_ = c;
}
void TerminalSim::setIdentity(const TestIdentity& i) {
    std::lock_guard<std::mutex> g(m_);
    identity_ = i;
}
void TerminalSim::setDpos(const TestDpos& d) {
    std::lock_guard<std::mutex> g(m_);
    dpos_ = d;
}
// At least 8 bytes are needed, as callKey reads that many without looking at the size.
void TerminalSim::setKeyMaterial(const Bytes& k) {
    std::lock_guard<std::mutex> g(m_);
    keyMaterial_ = k;
}
void TerminalSim::setPassThroughRun(bool on) {
    std::lock_guard<std::mutex> g(m_);
    passThroughRun_ = on;
}
void TerminalSim::setTypedInput(const std::string& s) {
    std::lock_guard<std::mutex> g(m_);
    typed_ = s;
}
void TerminalSim::setIdentityData(const std::string& kind2, const std::string& data) {
    std::lock_guard<std::mutex> g(m_);
    idKind_ = kind2;
    idData_ = data;
}
// The full-encryption voucher: the front end's reply deciphered, its MAC
// checked, the layout codes filled from it ("|C" text, "|M" amount; positions
// from 0, both ends included). The status the terminal answers.
// The front end's reply body ends in its cipher of the given length: the record
// zero-filled to whole blocks, then its MAC, under two-key triple DES. "05" it
// holds no cipher, "06" the MAC fails.
std::string TerminalSim::openReply(const Bytes& key16, const std::uint8_t* body, std::size_t n, std::size_t cipher,
                                   std::string& record) const {
    // The smallest cipher is one block of record and one block of MAC. It sits at the end of the
    // body: with n = 100 and cipher = 32 it is bytes 68 to 99, giving 24 bytes of record and 8 of
    // MAC.
    if (cipher < 16 || cipher % 8 || cipher > n) return "05";
    const std::uint8_t* p = body + (n - cipher);
    const Bytes plain = des3Ecb(key16, Bytes(p, p + cipher), false);
    record.assign(plain.begin(), plain.end() - 8);
    // The MAC covers the record with its zero filling. It uses the stored key block, not key16,
    // and expectedMac locks the mutex, so callers must not hold it.
    if (expectedMac(text(record)) != Bytes(plain.end() - 8, plain.end())) return "06";
    return "00";
}

// Fills the layout codes ("|C" a character range, "|M" an amount in fen shown
// as yuan) from the record; false for a range outside it or an amount that is
// no number.
bool TerminalSim::fillLayoutCodes(const std::string& in, const std::string& record, std::string& out) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        // A code is 8 characters: the bar, the letter, and two three-digit positions. With the
        // record "ABCDEF", "|C002004" becomes "CDE". A bar that does not start such a code is
        // copied as ordinary text.
        const bool code = in[i] == '|' && i + 8 <= in.size() && (in[i + 1] == 'C' || in[i + 1] == 'M') &&
                          std::all_of(in.begin() + static_cast<long>(i + 2), in.begin() + static_cast<long>(i + 8),
                                      isDigit);
        if (!code) {
            out += in[i++];
            continue;
        }
        const std::size_t from = std::stoul(in.substr(i + 2, 3)), to = std::stoul(in.substr(i + 5, 3));
        if (from > to || to >= record.size()) return false;
        const std::string value = record.substr(from, to - from + 1);
        if (in[i + 1] == 'C') {
            out += value;
        } else {
            const auto first = value.find_first_not_of(' ');
            // Leading spaces are dropped and at least one digit must follow. The limit of 18
            // digits keeps the number within 64 bits, so stoull cannot overflow. "  12345" comes
            // out as "123.45" and "5" as "0.05".
            if (first == std::string::npos || value.size() - first > 18 ||
                !std::all_of(value.begin() + static_cast<long>(first), value.end(), isDigit))
                return false;
            const std::uint64_t fen = std::stoull(value.substr(first));
            out += std::to_string(fen / 100) + "." + digits(fen % 100, 2);
        }
        i += 8;
    }
    return true;
}

// The data holds the cipher length, the body length n, the body, the voucher length, the voucher,
// a one-byte footer length and the footer; the two-byte lengths have the low byte first. On a
// failure out may hold part of the text, so use it only when the status is "00".
std::string TerminalSim::printEnciphered(const Bytes& key16, const Bytes& d, std::string& out) const {
    if (d.size() < 4) return "05";
    const std::size_t cipher = d[0] | (static_cast<std::size_t>(d[1]) << 8);
    const std::size_t n = d[2] | (static_cast<std::size_t>(d[3]) << 8);
    // The 3 stands for the two voucher length bytes and the footer length byte, which are read
    // before their contents are checked. With n = 40 the voucher length is at 44 and 45 and the
    // voucher starts at 46.
    if (4 + n + 3 > d.size()) return "05";
    std::string record;
    if (const std::string st = openReply(key16, d.data() + 4, n, cipher, record); st != "00") return st;
    const std::size_t t = d[4 + n] | (static_cast<std::size_t>(d[5 + n]) << 8);
    if (6 + n + t + 1 > d.size()) return "05";
    const std::string voucher(d.begin() + static_cast<long>(6 + n), d.begin() + static_cast<long>(6 + n + t));
    const std::size_t f = d[6 + n + t];
    if (7 + n + t + f > d.size()) return "05";
    const std::string footer(d.begin() + static_cast<long>(7 + n + t), d.begin() + static_cast<long>(7 + n + t + f));
    if (!fillLayoutCodes(voucher, record, out)) return "04";
    // The footer is added as it came, after the codes were filled, so a bar in it stays as it is.
    out += footer;
    return "00";
}

// 1115: the time digits, the cipher's length, the reply body behind its
// length, then four texts each behind its one-byte length.
std::string TerminalSim::showEnciphered(const Bytes& key16, const Bytes& d, std::vector<std::string>& lines) const {
    if (d.size() < 6) return "01";
    const std::size_t cipher = d[2] | (static_cast<std::size_t>(d[3]) << 8);
    const std::size_t n = d[4] | (static_cast<std::size_t>(d[5]) << 8);
    if (6 + n + 1 > d.size()) return "01";
    std::string record;
    // A failed MAC keeps its own status, while every other error in this request is reported as
    // "01".
    if (const std::string st = openReply(key16, d.data() + 6, n, cipher, record); st != "00")
        return st == "06" ? "06" : "01";
    // Steps over the body and the single byte behind it to the first text length.
    std::size_t at = 6 + n + 1;
    lines.clear();
    // All four lengths must be present, though a length of zero is allowed and gives an empty
    // line. After a failure lines may be partly filled; handlePlain keeps them only on "00".
    for (int k = 0; k < 4; ++k) {
        if (at >= d.size()) return "01";
        const std::size_t len = d[at++];
        if (at + len > d.size()) return "01";
        std::string line;
        if (!fillLayoutCodes(std::string(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + len)),
                             record, line))
            return "01";
        lines.push_back(line);
        at += len;
    }
    return "00";
}

void TerminalSim::setFullEncryptionKey(const Bytes& key16) {
    std::lock_guard<std::mutex> g(m_);
    // Any size other than 16 turns full encryption off, so an empty key brings the plain forms of
    // 1109, 1113 and 1115 back.
    fullKey_ = key16.size() == 16 ? std::optional<Bytes>(key16) : std::nullopt;
}
void TerminalSim::setUsbFrames(bool usb) {
    std::lock_guard<std::mutex> g(m_);
    usb_ = usb;
    // The parser keeps its own copy because it runs without the mutex, while onFrame and
    // handleDpos read usb_ under it.
    parser_->usbTrades = usb;
}
void TerminalSim::setDeaf(bool deaf) {
    std::lock_guard<std::mutex> g(m_);
    deaf_ = deaf;
}
void TerminalSim::queuePins(const std::vector<std::string>& pins) {
    std::lock_guard<std::mutex> g(m_);
    // Replaces whatever was still queued, whereas script() adds to the end of its queue.
    pinQueue_.assign(pins.begin(), pins.end());
}
void TerminalSim::script(const std::string& code, Script s) {
    std::lock_guard<std::mutex> g(m_);
    scripts_[code].push_back(std::move(s));
}

std::vector<Received> TerminalSim::frames() const {
    std::lock_guard<std::mutex> g(m_);
    // Returned as a copy, so the caller can go through it while the worker goes on recording.
    return frames_;
}

std::vector<Received> TerminalSim::framesWith(const std::string& code) const {
    std::lock_guard<std::mutex> g(m_);
    std::vector<Received> out;
    for (const auto& f : frames_)
        if (f.code == code) out.push_back(f);
    return out;
}

Bytes TerminalSim::rawReceived() const {
    std::lock_guard<std::mutex> g(m_);
    return raw_;
}

// Goes through everything received since the last clear(), and the last ESC 's' command wins: 1B
// 73 34 gives 4. The result is -1 if there was none.
int TerminalSim::displayLamp() const {
    const Bytes b = rawReceived();
    int lamp = -1;
    for (std::size_t i = 0; i + 2 < b.size(); ++i)
        if (b[i] == 0x1B && b[i + 1] == 's') lamp = b[i + 2] - '0';
    return lamp;
}

// Finds the last finished ESC Q A command, whose text runs up to a carriage return: 1B 51 41
// "12.50" 0D shows "12.50". While a newer one is still arriving, the amount before it is returned.
std::string TerminalSim::displayAmount() const {
    const Bytes b = rawReceived();
    std::string shown;
    for (std::size_t i = 0; i + 2 < b.size(); ++i) {
        if (b[i] != 0x1B || b[i + 1] != 'Q' || b[i + 2] != 'A') continue;
        const auto end = std::find(b.begin() + static_cast<long>(i) + 3, b.end(), 0x0D);
        if (end == b.end()) break;  // not finished yet
        shown.assign(b.begin() + static_cast<long>(i) + 3, end);
    }
    return shown;
}

// Forgets what was received but keeps the setup: scripts, card, keys, marker values and the last
// request's tags stay. Queued PINs are the exception and go too.
void TerminalSim::clear() {
    std::lock_guard<std::mutex> g(m_);
    frames_.clear();
    raw_.clear();
    savedRecords_ = 0;
    pinQueue_.clear();
    printed_.clear();
    tips_.clear();
    landiRequests_.clear();
}

void TerminalSim::clearScripts() {
    std::lock_guard<std::mutex> g(m_);
    scripts_.clear();
}

// Counts all frames since the last clear(), invalid ones included, so n is a total and not a
// number of new frames. It returns at once if enough are there already, and false when the time
// runs out first.
bool TerminalSim::waitFrames(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, timeout, [&] { return frames_.size() >= n; });
}

void TerminalSim::sendKeepAlive() {
    // A bare code behind its length of 4, sent from the caller's thread without a request and
    // without going through a script.
    write(Bytes{0x04, 0x00, '1', '2', '9', '8'});
}
void TerminalSim::sendRaw(const Bytes& b) {
    write(b);
}

Bytes TerminalSim::lastPinBlock() const {
    std::lock_guard<std::mutex> g(m_);
    return pinBlock_;
}

Bytes TerminalSim::storedKeyBlock() const {
    std::lock_guard<std::mutex> g(m_);
    return keyBlock_;
}

Bytes TerminalSim::expectedMac(const Bytes& data) const {
    Bytes block;
    {
        std::lock_guard<std::mutex> g(m_);
        block = keyBlock_;
    }
    // The key block is copied and the mutex released before the MAC is computed. The method takes
    // the lock itself, so it must be called without it.
    return x99Mac(terminalMacKey(block), data);
}

std::vector<std::string> TerminalSim::printed() const {
    std::lock_guard<std::mutex> g(m_);
    return printed_;
}

std::vector<std::vector<std::string>> TerminalSim::tips() const {
    std::lock_guard<std::mutex> g(m_);
    return tips_;
}

std::map<std::string, Bytes> TerminalSim::lastRequestTags() const {
    std::lock_guard<std::mutex> g(m_);
    return lastTags_;
}

std::vector<std::map<std::string, Bytes>> TerminalSim::landiRequests(const std::string& msgType) const {
    std::lock_guard<std::mutex> g(m_);
    std::vector<std::map<std::string, Bytes>> out;
    for (const auto& tags : landiRequests_) {
        const auto it = tags.find("<msgType");
        // The list holds valid requests only, in the order they came, since onFrame stores the
        // tags after its checks.
        if (it != tags.end() && std::string(it->second.begin(), it->second.end()) == msgType) out.push_back(tags);
    }
    return out;
}

// Turns one step into changes to the normal 9004 answer. A field the step leaves unset gets no
// entry, so the value handleLandi chose stays in the reply.
Script passThroughAnswer(const PassThroughStep& step) {
    Script s;
    const auto text = [](const std::string& v) { return Bytes(v.begin(), v.end()); };
    s.tags["<TsCtrl"] = Bytes{step.control};
    if (!step.transType.empty()) s.tags["<TsType"] = text(step.transType);
    if (step.terminalData) s.tags["<ComMsg"] = text(*step.terminalData);
    if (step.orderNo) s.tags["<OrderNo"] = text(*step.orderNo);
    if (step.auth) s.tags["<AUTH"] = text(*step.auth);
    if (!step.upRes.empty()) s.tags["<UPRes"] = text(step.upRes);
    // Applied after the named fields, so an extra entry with the same tag replaces them.
    for (const auto& [tag, value] : step.extra) s.tags[tag] = text(value);
    // Zero leaves the status empty, and the reply keeps its usual "00". Other results are written
    // with at least two digits, 5 as "05".
    if (step.result) {
        char code[8];
        std::snprintf(code, sizeof code, "%02d", step.result);
        s.status = code;
    }
    return s;
}

}  // namespace sim
