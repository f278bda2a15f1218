// Card reading, IC data, PIN, MAC and working keys over the plain frame.
#include <cctype>
#include <cstring>
#include <string>

#include "commands.h"
#include "link_state.h"
#include "padlink/padlink.h"
#include "padlink/plain_frame.h"
#include "plain_exchange.h"

namespace padlink {

namespace {

constexpr int kTrack1Cap = 128, kTrack2Cap = 64, kTrack3Cap = 128, kCardNoCap = 40, kMaskedCap = 25;

int exchangeCode(Exchange e) {
    return e == Exchange::WrongCode ? -4 : -3;
}

bool digits(const std::uint8_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

int number(const std::uint8_t* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

// Terminals older than type 3 know only "01".
std::string modeDigits(int mode) {
    return State().typeNumber < 3 ? std::string("01") : twoDigits(mode + 1);
}

std::size_t roundUp8(std::size_t n) {
    return (n + 7) / 8 * 8;
}

// A work copy of the enciphered payload, wiped on the way out.
struct Payload {
    std::array<std::uint8_t, kReplyBuffer> b{};
    std::size_t n = 0;
    ~Payload() { Wipe(b.data(), b.size()); }
};

// Deciphers the track blocks of a 1006/1406/1056 payload into the buffers.
int readTracks(const CallKey& key, const std::uint8_t* data, std::size_t size, char* t1, char* t2, char* t3,
               char* cardNo) {
    Payload p;
    p.n = std::min(size, p.b.size());
    std::memcpy(p.b.data(), data, p.n);
    if (p.n < 8) return -20;
    std::uint8_t first[8];
    std::memcpy(first, p.b.data(), 8);
    key.decipher(first, 8);
    const bool ok = digits(first, 2);
    const int n2 = ok ? number(first, 2) : 0;
    Wipe(first, 8);
    if (!ok) return -20;
    const std::size_t block2 = roundUp8(static_cast<std::size_t>(n2) + 2);
    if (block2 > p.n) return -20;  // the payload cannot hold the block it announces
    key.decipher(p.b.data(), block2);
    std::memset(t2, 0, kTrack2Cap);
    std::memset(t3, 0, kTrack3Cap);
    std::memset(t1, 0, kTrack1Cap);
    if (block2 < 21 || block2 > 40) return 0;
    std::memcpy(t2, p.b.data(), block2);
    std::memset(cardNo, 0, kCardNoCap);
    for (std::size_t i = 2, o = 0; i < block2 && o < kCardNoCap - 1; ++i) {
        const char c = static_cast<char>(p.b[i]);
        if (c == '\0' || c == '=') break;
        cardNo[o++] = c;
    }
    std::size_t off = block2;
    if (p.n < off + 8) return 1;
    std::uint8_t* t3p = p.b.data() + off;
    if (std::memcmp(t3p, "000", 3) == 0 || (t3p[0] == 0 && t3p[1] == 0 && t3p[2] == 0)) {
        off += 3;
    } else {
        std::uint8_t head[8];
        std::memcpy(head, t3p, 8);
        key.decipher(head, 8);
        const bool d3 = digits(head, 3);
        const int m = d3 ? number(head, 3) : 0;
        Wipe(head, 8);
        if (!d3) return 1;
        const std::size_t block3 = roundUp8(static_cast<std::size_t>(m) + 3);
        if (off + block3 > p.n) return 1;  // announced past the payload: left empty
        key.decipher(t3p, block3);
        // Three length digits and the track; a track longer than the buffer is cut.
        std::memcpy(t3, t3p, std::min<std::size_t>(static_cast<std::size_t>(m) + 3, kTrack3Cap - 1));
        off += block3;
    }
    if (p.n < off + 8) return 1;
    std::uint8_t* t1p = p.b.data() + off;
    if (std::memcmp(t1p, "00", 2) == 0 || (t1p[0] == 0 && t1p[1] == 0)) return 1;
    key.decipher(t1p, p.n - off);
    if (!digits(t1p, 2)) return 1;
    const std::size_t j = static_cast<std::size_t>(number(t1p, 2));
    std::memcpy(t1, t1p, std::min(std::min(j + 2, p.n - off), static_cast<std::size_t>(kTrack1Cap - 1)));
    return 1;
}

int cardRead(const char* req, const char* rep, bool icLayout, int mode, int lo, int hi,
             const unsigned char* keyMaterial, const char* control, char* t1, char* t2, char* t3, char* kind,
             char* cardNo) {
    LinkState& s = State();
    if (!s.terminal) return -1;
    const std::int64_t amount = JoinAmount(lo, hi);
    if (mode < 0 || amount < 0 || !control || !t1 || !t2 || !t3 || !keyMaterial || !cardNo) return -2;
    if (icLayout && !kind) return -2;
    if (std::strlen(control) < 10) return -2;
    std::vector<std::uint8_t> data;
    appendText(data, modeDigits(mode));
    appendText(data, amountDigits(amount, 0));
    appendText(data, std::string_view(control, 10));
    Reply r;
    const Exchange e =
        PlainExchange(*s.terminal, buildPlainFrame(req, {data.data(), data.size()}), 100000, 300, rep, r);
    if (e != Exchange::Ok) return exchangeCode(e);
    if (r.len < 8) return -3;
    if (!r.statusIs("00")) return r.statusIs("02") ? -5 : r.statusIs("03") ? -7 : -6;
    const CallKey key(keyMaterial, control);
    if (!icLayout)
        return readTracks(key, r.buf.data() + 8, static_cast<std::size_t>(r.len - 8), t1, t2, t3, cardNo);
    if (r.len < 10) return -7;
    *kind = static_cast<char>(r.buf[8]);
    const std::size_t n = std::min<std::size_t>(r.buf[9], static_cast<std::size_t>(r.len - 10));
    return readTracks(key, r.buf.data() + 10, n, t1, t2, t3, cardNo);
}

std::vector<std::uint8_t> pinRequest(const char* code, int lo, int hi, bool zeros) {
    std::vector<std::uint8_t> d;
    appendText(d, amountDigits(JoinAmount(lo, hi), 12));
    if (zeros) d.insert(d.end(), 12, 0);
    return buildPlainFrame(code, {d.data(), d.size()});
}

int simpleStatus(const char* req, const char* rep, const std::uint8_t* block, std::size_t n) {
    LinkState& s = State();
    if (!s.terminal) return -1;
    if (!block) return -2;
    Reply r;
    const Exchange e = PlainExchange(*s.terminal, buildPlainFrame(req, {block, n}), 10000, 300, rep, r);
    if (e != Exchange::Ok) return exchangeCode(e);
    return r.statusIs("00") ? 1 : -5;
}

}  // namespace
}  // namespace padlink

using namespace padlink;

extern "C" {

PADLINK_API int sendgettrack(int mode, int lo, int hi, const unsigned char* km, const char* control, char* t1,
                             char* t2, char* t3, char* cardNo) {
    return guarded(-3, [=] {
        return cardRead("1005", "1006", false, mode, lo, hi, km, control, t1, t2, t3, nullptr, cardNo);
    });
}

PADLINK_API int sendget_ICtrack(int mode, int lo, int hi, const unsigned char* km, const char* control,
                                char* t1, char* t2, char* t3, char* cardNo) {
    return guarded(-3, [=] {
        return cardRead("1405", "1406", false, mode, lo, hi, km, control, t1, t2, t3, nullptr, cardNo);
    });
}

PADLINK_API int sendgettrack_IC(int mode, int lo, int hi, const unsigned char* km, const char* control,
                                char* t1, char* t2, char* t3, char* kind, char* cardNo) {
    return guarded(-3, [=] {
        return cardRead("1055", "1056", true, mode, lo, hi, km, control, t1, t2, t3, kind, cardNo);
    });
}

PADLINK_API int sendgettrack_Enc(int mode, int lo, int hi, const void*, char* masked) {
    return guarded(-3, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        if (!masked) return -2;
        std::vector<std::uint8_t> d;
        appendText(d, modeDigits(mode));
        appendText(d, amountDigits(JoinAmount(lo, hi), 0));
        Reply r;
        const Exchange e =
            PlainExchange(*s.terminal, buildPlainFrame("1105", {d.data(), d.size()}), 100000, 300, "1106", r);
        if (e != Exchange::Ok) return exchangeCode(e);
        if (r.len < 8) return -3;
        if (!r.statusIs("00")) return r.statusIs("02") ? -5 : r.statusIs("03") ? -7 : -6;
        // Too short for the card number: the short-frame result, not status 03's -7.
        if (r.len < 28) return -3;
        std::string no(reinterpret_cast<const char*>(r.buf.data()) + 8, 20);
        no = no.c_str();  // stops at a NUL
        const auto first = no.find_first_not_of(" \t\r\n");
        const auto last = no.find_last_not_of(" \t\r\n");
        no = first == std::string::npos ? std::string() : no.substr(first, last - first + 1);
        for (std::size_t i = 6; i + 4 < no.size(); ++i) no[i] = '*';
        std::memset(masked, 0, kMaskedCap);
        std::memcpy(masked, no.data(), std::min<std::size_t>(no.size(), kMaskedCap - 1));
        return 1;
    });
}

PADLINK_API int sendgetICdata(int mode, unsigned char* head3, int* length, unsigned char* data) {
    return guarded(-3, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        if (mode < 0 || !head3 || !length || !data) return -2;
        const std::string m = modeDigits(mode);
        Reply r;
        const Exchange e =
            PlainExchange(*s.terminal, buildPlainFrame("1057", ByteView(m)), 100000, 300, "1058", r);
        if (e != Exchange::Ok) return exchangeCode(e);
        if (r.len < 8) return -3;
        if (r.statusIs("01")) return -5;
        if (r.statusIs("02")) return -6;
        if (!r.statusIs("00")) return -7;
        if (r.len < 12) return -20;
        std::memcpy(head3, r.buf.data() + 8, 3);
        *length = r.buf[11];
        if (r.len - 12 != *length) return -20;
        std::memcpy(data, r.buf.data() + 12,
                    static_cast<std::size_t>(*length));  // at most 255 < kIcDataCapacity
        return 1;
    });
}

PADLINK_API int sendgettrack_IC_finish(int mode, const unsigned char* head3, int length,
                                       const unsigned char* data) {
    return guarded(-3, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        if (mode < 0 || length < 0 || length > 255 || !head3 || !data) return -2;
        std::vector<std::uint8_t> d;
        appendText(d, modeDigits(mode));
        appendBytes(d, head3, 3);
        d.push_back(static_cast<std::uint8_t>(length));
        appendBytes(d, data, static_cast<std::size_t>(length));
        Reply r;
        const Exchange e =
            PlainExchange(*s.terminal, buildPlainFrame("1059", {d.data(), d.size()}), 100000, 300, "1060", r);
        if (e != Exchange::Ok) return exchangeCode(e);
        if (r.len < 8) return -3;
        if (r.statusIs("00")) return 1;
        if (r.statusIs("01")) return -5;
        if (r.statusIs("02")) return -6;
        return -9;
    });
}

PADLINK_API int sendgetpin(int lo, int hi, unsigned char* pinBlock) {
    return guarded(-3, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        if (!pinBlock) return -2;
        Reply r;
        const Exchange e =
            PlainExchange(*s.terminal, pinRequest("1007", lo, hi, false), 100000, 300, "1008", r);
        if (e != Exchange::Ok) return exchangeCode(e);
        if (r.len < 8) return -3;
        if (r.statusIs("01")) return -6;
        if (!r.statusIs("00")) return -5;
        if (frameLengthField(r.view()) < 14 || r.len < 16) return -7;
        std::memcpy(pinBlock, r.buf.data() + 8, 8);
        return 1;
    });
}

PADLINK_API int sendgetpin_Enc(int lo, int hi) {
    return guarded(-3, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        Reply r;
        const Exchange e =
            PlainExchange(*s.terminal, pinRequest("1107", lo, hi, false), 100000, 300, "1108", r);
        if (e != Exchange::Ok) return exchangeCode(e);
        if (r.len < 8) return -3;
        if (r.statusIs("00")) return 1;
        return r.statusIs("01") ? -6 : -5;
    });
}

PADLINK_API int sendgetpin_Enc_new(int lo, int hi, unsigned char* pinBlock) {
    return guarded(-3, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        if (!pinBlock) return -2;
        Reply r;
        const Exchange e =
            PlainExchange(*s.terminal, pinRequest("1117", lo, hi, true), 100000, 300, "1118", r);
        if (e != Exchange::Ok) return exchangeCode(e);
        if (r.len < 8) return -3;
        if (r.statusIs("01")) return -6;
        if (!r.statusIs("00")) return -5;
        if (r.len < 16) return -3;  // too short for the block: never read past the frame
        std::memcpy(pinBlock, r.buf.data() + 8, 8);
        return 1;
    });
}

PADLINK_API int sendgetmac(const unsigned char* data, int length, unsigned char* mac) {
    return guarded(-3, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        if (!data || !mac || length <= 0) return -2;
        Reply r;
        const Exchange e =
            PlainExchange(*s.terminal, buildPlainFrame("1009", {data, static_cast<std::size_t>(length)}),
                          10000, 300, "1010", r);
        if (e != Exchange::Ok) return exchangeCode(e);
        if (r.len < 8 || !r.statusIs("00")) return r.len < 8 ? -3 : -5;
        if (r.len < 16) return -3;
        std::memset(mac, 0, 16);
        std::memcpy(mac, r.buf.data() + 8, 8);
        return 1;
    });
}

PADLINK_API int sendgetmac_Enc(const unsigned char* data, int length, unsigned char* mac) {
    return guarded(-2, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        if (!data || !mac || length <= 0) return -2;
        Reply r;
        const Exchange e = PlainExchange(
            *s.terminal, buildPlainFrame("1119", {data, static_cast<std::size_t>(length)}, true), 10000, 300,
            "1120", r, true);
        if (e == Exchange::NoReply) return -2;
        if (e == Exchange::Short || e == Exchange::BadCheck) return -3;
        if (e == Exchange::WrongCode) return -4;
        if (r.len < 8) return -3;
        if (!r.statusIs("00")) return -5;
        if (r.len < 16) return -3;
        std::memset(mac, 0, 16);
        std::memcpy(mac, r.buf.data() + 8, 8);
        return 1;
    });
}

PADLINK_API int sendsavetpktak(const unsigned char* block24) {
    return guarded(-3, [=] { return simpleStatus("1003", "1004", block24, 24); });
}

PADLINK_API int sendsavetpktak_Enc(const unsigned char* block48) {
    return guarded(-3, [=] { return simpleStatus("1103", "1104", block48, 48); });
}

}  // extern "C"
