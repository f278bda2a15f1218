/*
 * Plays a bank host on a background thread that serves one connection at a time. The first byte of
 * a frame selects the dialect: text frames go from serve to answer, two-byte frames to answerIso,
 * and both finish in sendAnswer, which applies the scripted fault. Requests are recorded before
 * they are answered, so an unanswered one can still be inspected. The mutex guards scripts,
 * records and the keys set later; the serving thread copies what it needs and lets go of the lock
 * before it sleeps or sends.
 */
#include "sim/bankhost_sim.h"

#include "loopback_listen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace sim {
namespace {

// The remainder keeps the result at exactly four digits, the width of the text length fields.
std::string digits4(std::size_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04zu", v % 10000);
    return b;
}

// Blanks are skipped and another non-digit ends the number: "  65" gives 65, "12x4" gives 12, and
// no digits give 0.
int decimal(const std::string& s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n && i < s.size(); ++i) {
        if (s[i] == ' ') continue;
        if (s[i] < '0' || s[i] > '9') break;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// Reads exactly n bytes unless the peer goes or stop is set.
bool readAll(int fd, std::string& out, std::size_t n, const std::atomic<bool>& stop) {
    out.resize(n);
    std::size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (stop) return false;
        // The short timeout brings the loop back to the stop flag about every 100 ms, so the
        // destructor's join isn't held up by a quiet peer.
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t r = recv(fd, &out[got], n - got, 0);
        // Zero means the peer closed and a negative value an error; both end the connection.
        if (r <= 0) return false;
        got += std::size_t(r);
    }
    return true;
}

// MSG_NOSIGNAL matters because writing to a closed connection would otherwise raise SIGPIPE and
// could end the process.
void sendAll(int fd, const std::string& s) { (void)send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

// Zero means that no answer is sent. Types without a case of their own get the next number, so 101
// is answered by 102.
int replyType(int type) {
    switch (type) {
    case 10: return 11;
    case 24: return 20;
    case 120: return 113;
    case 18: return 18;   // the print status: a bare acknowledgement
    case 103: return 0;  // taken without an answer
    default: return type + 1;
    }
}

// Waits for the next byte and tells the framing by it: text frames begin with a
// length digit (or a blank), two-byte frames of any length a client can hold
// with a byte under '0'.
int peekFirst(int fd, const std::atomic<bool>& stop) {
    for (;;) {
        if (stop) return -1;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        unsigned char c = 0;
        // MSG_PEEK leaves the byte in the socket, so the reader chosen from it still gets its
        // whole length prefix.
        if (recv(fd, &c, 1, MSG_PEEK) != 1) return -1;
        return c;
    }
}

std::string bytesOfHex(const char* hex) {
    std::string out;
    // Stops before an unpaired last digit. std::stoi throws on a pair that doesn't start with a
    // hex digit, so this suits fixed strings and not received data.
    for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2) out += char(std::stoi(std::string(hex + i, 2), nullptr, 16));
    return out;
}

std::string replyIsoType(const std::string& type) {
    std::string t = type;
    // Raises the third digit: "0200" becomes "0210" and "0800" becomes "0810".
    if (t.size() >= 3) t[2] = char(t[2] + 1);
    return t;
}

}  // namespace

// ECB over whole blocks without padding: 20 input bytes give 16 output bytes, so callers that need
// the tail must pad first.
std::string BankHostSim::Crypt3Des(const std::array<std::uint8_t, 16>& key, const std::string& in, bool encrypt) {
    std::string out(in.size() + 8, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    EVP_CipherInit_ex(ctx, EVP_des_ede_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(&out[0]), &n,
                     reinterpret_cast<const unsigned char*>(in.data()), int(in.size() / 8 * 8));
    EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(&out[n]), &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(std::size_t(n + m));
    return out;
}

// A CBC MAC: the data is chained from a zero IV, and the last cipher block, which depends on the
// blocks before it, is the result.
std::string BankHostSim::MacX99(const std::array<std::uint8_t, 8>& key, const std::string& data) {
    std::string padded = data;
    padded.resize((padded.size() + 7) / 8 * 8, '\0');
    // Empty data is treated as one zero block, so there is a last block to return.
    if (padded.empty()) padded.assign(8, '\0');
    std::string chained(padded.size() + 8, '\0');
    unsigned char iv[8] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    // Two equal halves make triple DES single DES (the default provider has no plain DES).
    unsigned char twice[16];
    std::memcpy(twice, key.data(), 8);
    std::memcpy(twice + 8, key.data(), 8);
    EVP_EncryptInit_ex(ctx, EVP_des_ede_cbc(), nullptr, twice, iv);
    // With padding off and whole blocks as input, the update delivers the complete output and no
    // final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(&chained[0]), &n,
                      reinterpret_cast<const unsigned char*>(padded.data()), int(padded.size()));
    EVP_CIPHER_CTX_free(ctx);
    return chained.substr(padded.size() - 8, 8);
}

std::string BankHostSim::FullEncryptionReply(const std::array<std::uint8_t, 16>& key,
                                             const std::array<std::uint8_t, 8>& mak, const std::string& record) {
    std::string padded = record;
    padded.resize((padded.size() + 7) / 8 * 8, '\0');
    // The MAC covers the padded record and is enciphered with it: a 20-byte record becomes 24 + 8
    // = 32 bytes.
    return Crypt3Des(key, padded + MacX99(mak, padded), true);
}

BankHostSim::BankHostSim(const std::array<std::uint8_t, 16>& key, std::uint16_t port, const char* address)
    : key_(key) {
    // The socket and port_ must be set before the thread starts, because serve uses listen_ at
    // once.
    listen_ = ListenLoopback(port, port_, address);
    thread_ = std::thread([this] { serve(); });
}

BankHostSim::~BankHostSim() {
    // The order matters: the socket is closed after the join, so serve can't poll a descriptor
    // that is already closed or reused.
    stop_ = true;
    thread_.join();
    close(listen_);
}

// Replaces the whole script of this request type. answer copies it per request, so a change
// affects later requests and not one already under way.
void BankHostSim::script(int type, const BankHostScript& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[type] = s;
}

// Returns a copy, since the serving thread may append while the caller reads.
std::vector<BankHostRequest> BankHostSim::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void BankHostSim::setFullEncryptionKey(const std::array<std::uint8_t, 16>& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    fullKey_ = key;
}

void BankHostSim::setCardValues(const BankHostCardValues& v) {
    std::lock_guard<std::mutex> lock(mutex_);
    cardValues_ = v;
}

// Until a key is set, answerIso drops two-byte frames without recording or answering them.
void BankHostSim::setIsoKey(const std::array<std::uint8_t, 8>& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    isoKey_ = key;
}

// The key is the type of the request, such as "0200", not that of the reply.
void BankHostSim::scriptIso(const std::string& type, const BankHostIsoScript& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    isoScripts_[type] = s;
}

std::vector<BankHostIsoRequest> BankHostSim::isoRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return isoRequests_;
}

const std::string& BankHostSim::SignOnKeys48() {
    // A local static is built once, even with several threads calling, so the returned reference
    // stays valid.
    static const std::string keys = std::string(kSignOnKeys24) + "0F1E2D3C4B5A69788796A5B4C3D2E1F00123456789ABCDEF";
    return keys;
}

void BankHostSim::serve() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        // A second client waits in the listen queue until the current connection ends.
        const int conn = accept(listen_, nullptr, nullptr);
        if (conn < 0) continue;
        std::string prefix, body;
        for (bool open = true; open;) {
            const int first = peekFirst(conn, stop_);
            if (first < 0) break;
            // A blank is below '0' too, so it needs the exception to count as text.
            if (first < '0' && first != ' ') {
                if (!readAll(conn, prefix, 2, stop_)) break;
                const std::size_t n = std::size_t(std::uint8_t(prefix[0])) << 8 | std::uint8_t(prefix[1]);
                if (!readAll(conn, body, n, stop_)) break;
                open = answerIso(conn, body);
                continue;
            }
            if (!readAll(conn, prefix, 4, stop_)) break;
            const int n = decimal(prefix, 0, 4);
            if (!readAll(conn, body, std::size_t(n), stop_)) break;
            BankHostRequest r;
            // Four FF bytes after an inner length mark an enciphered body; the cipher begins at
            // offset 8.
            if (body.size() >= 8 && body.compare(4, 4, std::string(4, '\xFF')) == 0) {
                const std::string plain = Crypt3Des(key_, body.substr(8), false);
                const int len = decimal(plain, 0, 4);
                // The plain text starts with its own four-digit length. A wrong key mostly gives
                // nonsense here; the request is then dropped while the connection stays open.
                if (len <= 0 || std::size_t(len) + 4 > plain.size()) continue;
                r.message = plain.substr(4, std::size_t(len));
                r.enciphered = true;
            } else {
                r.message = body;
            }
            // 65 bytes is the fixed header, with the serial at 4 and the type at 28. The check
            // also lets answer cut the body off at 65 without substr throwing.
            if (r.message.size() < 65) continue;
            r.serial = r.message.substr(4, 24);
            r.type = decimal(r.message, 28, 4);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(r);
            }
            open = answer(conn, r);
        }
        close(conn);
    }
}

// The result tells serve whether to keep the connection open; Close and Cut end it.
bool BankHostSim::sendAnswer(int conn, const std::string& frame, BankHostFault fault, const std::string& merged,
                             std::size_t cutAfter) {
    switch (fault) {
    case BankHostFault::Close: return false;
    case BankHostFault::Cut: sendAll(conn, frame.substr(0, std::min(cutAfter, frame.size()))); return false;
    case BankHostFault::Garbled: {
        // The size is unchanged, so the frame still reads as complete: of 120 bytes, 80 to 87 turn
        // into '#'.
        std::string g = frame;
        // In the body's last part, where the answer's values lie.
        for (std::size_t i = g.size() * 2 / 3; i < g.size() && i < g.size() * 2 / 3 + 8; ++i) g[i] = '#';
        sendAll(conn, g);
        return true;
    }
    case BankHostFault::Twice: sendAll(conn, frame + frame); return true;
    case BankHostFault::Split:
        sendAll(conn, frame.substr(0, frame.size() / 2));
        // The pause makes it likely that the client receives the halves in separate reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sendAll(conn, frame.substr(frame.size() / 2));
        return true;
    case BankHostFault::Merged: sendAll(conn, merged + frame); return true;
    case BankHostFault::Oversize:
        // Announces 9999 bytes, or 0x0FFF = 4095 in the binary framing, but sends at most 16 more
        // and keeps the connection open, so the client is left waiting.
        sendAll(conn, (frame[0] >= '0' ? std::string("9999") : std::string("\x0F\xFF", 2)) + frame.substr(2, 16));
        return true;
    case BankHostFault::None: sendAll(conn, frame); return true;
    }
    return true;
}

bool BankHostSim::answer(int conn, const BankHostRequest& r) {
    BankHostScript s;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = scripts_.find(r.type); it != scripts_.end()) s = it->second;
    }
    // A reply type in the script wins over the usual one, even where the usual one would mean no
    // answer.
    int type = s.replyType ? s.replyType : replyType(r.type);
    if (s.silent || type == 0) return true;
    if (s.delay.count() > 0) std::this_thread::sleep_for(s.delay);
    std::string in = r.message.substr(65);
    // Every echoed number of the request's body starts within its first 62 bytes.
    if (s.echoFault)
        for (std::size_t at : {0u, 15u, 30u, 42u})
            if (at < in.size()) in[at] = in[at] == '9' ? '8' : '9';
    // Extends the body with blanks first, so a short request still gives parts of full width and
    // substr can't throw.
    auto part = [&](std::size_t at, std::size_t n) { return (in + std::string(at + n, ' ')).substr(at, n); };
    std::string body;
    // Full encryption selects the longer key string and reply type 111. A scripted reply type
    // replaces 111 but leaves the key string as it is.
    if (r.type == 10) {
        // The terminal number, then the working keys as hex.
        if (s.fullEncryption && !s.replyType) type = 111;
        body = part(15, 8) + (s.fullEncryption ? SignOnKeys48() : std::string(kSignOnKeys24));
    } else if (r.type == 101) {
        body = part(0, 15) + kPermitCode + part(15, 15) + part(30, 8) + part(42, 20) + s.verdict;
    } else if (r.type == 105) {
        body = part(0, 15) + part(15, 15) + part(30, 8) + part(50, 20) + s.verdict;
    } else {
        // Works on a copy; when cardReply reports true, the copy replaces the recorded request.
        BankHostRequest checked = r;
        if (cardReply(checked, s, type, body)) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Searches from the newest entry, because a client may send the same serial again.
            for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
                if (it->serial == r.serial) {
                    *it = checked;
                    break;
                }
        }
    }
    // Comes after the branches above, so a scripted body replaces theirs while the reply type they
    // chose remains.
    if (s.body) body = *s.body;
    auto frame = [&](const std::string& serial) {
        char t[16];
        std::snprintf(t, sizeof t, "%04d", type);
        std::string m = "0000" + serial + t + "20261227120000" + (s.code + "000").substr(0, 3) + "SIMULATED HOST  " + body;
        // The length is known only once the message is built, so it overwrites the four zeros at
        // the front. The same number is then put before the message as the frame prefix.
        m.replace(0, 4, digits4(m.size()));
        if (!r.enciphered) return digits4(m.size()) + m;
        // A 100-byte message plus its length is 104 bytes, already whole blocks. The marker part
        // brings it to 112, so both the inner and the outer length read "0112".
        std::string p = digits4(m.size()) + m;
        p.resize((p.size() + 7) / 8 * 8, '\0');
        const std::string c = Crypt3Des(key_, p, true);
        const std::string e = digits4(c.size() + 8) + std::string(4, '\xFF') + c;
        return digits4(e.size()) + e;
    };
    // A complete reply with a foreign serial goes out ahead of the real one, so the client has to
    // match serials.
    if (s.otherSerial) sendAll(conn, frame(std::string(24, '9')));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
            if (it->serial == r.serial) {
                // Noted before sending, so whoever has received the answer finds the record up to
                // date. A code other than 000 is the result itself; with a scripted body the
                // result stays empty, as it isn't known from the script.
                it->answerResult = s.code.substr(0, 3) != "000" ? s.code : s.body ? std::string() : s.result;
                it->answerWhole = s.fault == BankHostFault::None || s.fault == BankHostFault::Split ||
                                  s.fault == BankHostFault::Twice;
                break;
            }
    }
    return sendAnswer(conn, frame(r.serial), s.fault, frame(std::string(24, '8')), s.cutAfter);
}

bool BankHostSim::answerIso(int conn, const std::string& frame) {
    std::optional<std::array<std::uint8_t, 8>> key;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        key = isoKey_;
    }
    if (!key) return true;
    const auto opened = iso::Unwrap(frame, *key);
    // Six bytes precede the message inside the body; they are recorded separately, and the reply
    // gets six of its own.
    if (!opened || opened->second.size() < 6) return true;
    const auto message = iso::Unpack(opened->second.substr(6));
    if (!message) return true;
    BankHostIsoRequest r{opened->first, opened->second.substr(0, 6), *message};
    BankHostIsoScript s;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        isoRequests_.push_back(r);
        if (auto it = isoScripts_.find(r.message.type); it != isoScripts_.end()) s = it->second;
    }
    // The print-result notice (0200, processing code 900009) is not answered.
    if (s.silent || (r.message.type == "0200" && r.message.get(3) == std::string("\x90\x00\x09", 3))) return true;
    if (s.delay.count() > 0) std::this_thread::sleep_for(s.delay);

    iso::Message reply;
    reply.type = replyIsoType(r.message.type);
    for (int n : {2, 3, 4, 11, 25, 41, 42, 49})
        if (r.message.has(n)) {
            reply.setBytes(n, r.message.get(n));
            // setBytes has just cleared the digit count. Without restoring it, a 19-digit field 2
            // would go back announced as 20 digits.
            if (auto d = r.message.digits.find(n); d != r.message.digits.end()) reply.digits[n] = d->second;
        }
    if (s.echoFault) {
        // Must follow the echo loop, which would otherwise put the request's values back.
        reply.setText(11, "999999");
        reply.setText(41, "ECHOFALT");
    }
    reply.setText(12, "120000");
    reply.setText(13, "1227");
    reply.setText(37, "SIM000000001");
    if (!s.code.empty()) reply.setText(39, s.code);
    if (r.message.type == "0800") {
        reply.setBytes(62, bytesOfHex(kIsoWorkingKeys));
        reply.setText(63, "000001");
    } else {
        reply.setText(54, "C000000012345");
    }
    // Scripted fields override the defaults above, and the drops come last, so a field named in
    // both is absent.
    for (const auto& [n, text] : s.set) reply.setText(n, text);
    for (int n : s.drop) {
        reply.fields.erase(n);
        reply.digits.erase(n);
    }
    const auto packed = iso::Pack(reply);
    // A reply that can't be packed, for instance after a scripted value too long for its prefix,
    // is simply not sent.
    if (!packed) return true;
    // The reply keeps the terminal and trace of the request; only the type differs.
    iso::Envelope head = r.envelope;
    head.type = reply.type;
    std::array<std::uint8_t, 8> sealWith = *key;
    // A changed key leaves the clear header readable while the body deciphers to nonsense under
    // the real key.
    if (s.garbled)
        for (auto& b : sealWith) b = std::uint8_t(b ^ 0x5A);
    // The two zero bytes are an empty frame for the Merged fault. With a cut position of 0, Cut
    // hangs up without sending a byte.
    return sendAnswer(conn, iso::Wrap(head, std::string("\x60\x00\x80\x22\x00\x00", 6) + *packed, sealWith),
                      s.fault, std::string(2, '\0'), 0);
}

}  // namespace sim
