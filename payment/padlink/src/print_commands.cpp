// Voucher print, display texts, extra input and template completion.
#include <cstring>
#include <string>

#include "commands.h"
#include "link_state.h"
#include "padlink/padlink.h"
#include "padlink/plain_frame.h"
#include "plain_exchange.h"

namespace padlink {

// Rewrites every backslash-n pair as one line feed in place, zero-fills the
// freed tail; returns the number of characters removed.
int UnescapeNewlinesInPlace(char* text, std::size_t capacity) {
    if (!text) return 0;
    const std::size_t n = strnlen(text, capacity);
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == '\\' && i + 1 < n && text[i + 1] == 'n') {
            text[o++] = '\n';
            ++i;
        } else {
            text[o++] = text[i];
        }
    }
    std::memset(text + o, 0, n - o);
    return static_cast<int>(n - o);
}

namespace {

constexpr std::size_t kPrintRequestMax = 4096;
constexpr std::size_t kSmallRequestMax = 1024;

int printStatus(const Reply& r) {
    if (r.statusIs("00")) return 1;
    if (r.statusIs("01")) return -1;
    if (r.statusIs("02")) return -2;
    if (r.statusIs("03")) return -3;
    return 0;
}

int print(const char* code, const std::string& head, const char* data, int length, std::uint32_t wait) {
    LinkState& s = State();
    if (!s.terminal) return 0;
    if (length < 0 || (length > 0 && !data)) return 0;
    std::vector<std::uint8_t> d;
    appendText(d, head);
    appendBytes(d, data, static_cast<std::size_t>(length));
    if (d.size() + 6 > kPrintRequestMax) return 0;  // larger than the print request buffer
    Reply r;
    if (PlainExchange(*s.terminal, buildPlainFrame(code, {d.data(), d.size()}), wait, 300, "1016", r) !=
            Exchange::Ok ||
        r.len < 8)
        return 0;
    return printStatus(r);
}

std::string line16(const char* l) {
    std::string s = l ? std::string(l, strnlen(l, 16)) : std::string();
    s.resize(16, ' ');
    return s;
}

int promptStatus(const Reply& r) {
    if (r.statusIs("02")) return -3;
    if (r.statusIs("01")) return -4;
    return -5;
}

}  // namespace
}  // namespace padlink

using namespace padlink;

extern "C" {

PADLINK_API int sendprint(const char* data, int length) {
    return guarded(0, [=] { return print("1015", "00", data, length, 6000); });
}

PADLINK_API int sendeprint(int option1, int option2, const char* data, int length) {
    return guarded(0, [=] {
        std::string head = "00";
        head += static_cast<char>('0' + option1);
        head += static_cast<char>('0' + option2);
        return print("1019", head, data, length, 60000);
    });
}

PADLINK_API int sendprint_Enc(const unsigned char* block, int blockLength, int tradeType, const char* body,
                              int bodyLength, const char* footer, int footerLength, const void*,
                              char* code3) {
    return guarded(0, [=] {
        LinkState& s = State();
        if (!s.terminal) return 0;
        if (blockLength < 0 || bodyLength < 0 || (blockLength > 0 && !block) || (bodyLength > 0 && !body))
            return 0;
        std::array<char, kPrintRequestMax> foot{};
        if (footer && footerLength > 0)
            std::memcpy(foot.data(), footer,
                        std::min<std::size_t>(static_cast<std::size_t>(footerLength), foot.size() - 1));
        (void)UnescapeNewlinesInPlace(foot.data(), foot.size());
        const std::size_t footLen = strnlen(foot.data(), foot.size());
        if (footLen > 255) return 0;  // its length travels in one byte
        std::vector<std::uint8_t> d;
        appendLe16(d, static_cast<std::size_t>(tradeType) & 0xFFFF);
        appendLe16(d, static_cast<std::size_t>(blockLength));
        appendBytes(d, block, static_cast<std::size_t>(blockLength));
        appendLe16(d, static_cast<std::size_t>(bodyLength));
        appendBytes(d, body, static_cast<std::size_t>(bodyLength));
        d.push_back(static_cast<std::uint8_t>(footLen));
        appendBytes(d, foot.data(), footLen);
        if (d.size() + 6 > kPrintRequestMax || blockLength > 0xFFFF || bodyLength > 0xFFFF) return 0;
        Reply r;
        if (PlainExchange(*s.terminal, buildPlainFrame("1113", {d.data(), d.size()}), 60000, 300, "1114",
                          r) != Exchange::Ok ||
            r.len < 8)
            return 0;
        if (r.statusIs("04")) return -4;
        if (r.statusIs("05")) return -5;
        if (r.statusIs("06")) return -6;
        if (r.statusIs("99")) {
            if (r.len < 11) return 0;
            if (code3) std::memcpy(code3, r.buf.data() + 8, 3);
            return 99;
        }
        return printStatus(r);
    });
}

PADLINK_API int sendtip(int displayTime, const char* l1, const char* l2, const char* l3, const char* l4) {
    return guarded(-3, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        std::string d = twoDigits(displayTime) + line16(l1) + line16(l2) + line16(l3) + line16(l4);
        Reply r;
        const Exchange e =
            PlainExchange(*s.terminal, buildPlainFrame("1013", ByteView(d)), 10000, 300, "1014", r);
        if (e != Exchange::Ok) return e == Exchange::WrongCode ? -4 : -3;
        return r.statusIs("00") ? 1 : -5;
    });
}

PADLINK_API int sendtip_Enc(int blockLength, const unsigned char* block, int displayTime, int number,
                            const char* t1, const char* t2, const char* t3, const char* t4, int*) {
    return guarded(-3, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        if (!t1 && !t2 && !t3 && !t4) return -2;
        if (blockLength < 0 || (blockLength > 0 && !block)) return -2;
        std::vector<std::uint8_t> d;
        appendText(d, twoDigits(displayTime));
        appendLe16(d, static_cast<std::size_t>(number) & 0xFFFF);
        appendLe16(d, static_cast<std::size_t>(blockLength));
        appendBytes(d, block, static_cast<std::size_t>(blockLength));
        const char* texts[4] = {t1, t2, t3, t4};
        std::size_t total = 4;
        for (const char* t : texts) total += t ? std::strlen(t) : 0;
        if (total > 255) return -2;  // the section's length travels in one byte
        d.push_back(static_cast<std::uint8_t>(total));
        for (const char* t : texts) {
            const std::size_t n = t ? std::strlen(t) : 0;
            d.push_back(static_cast<std::uint8_t>(n));
            appendBytes(d, t, n);
        }
        if (d.size() + 6 > kSmallRequestMax) return -2;
        Reply r;
        const Exchange e =
            PlainExchange(*s.terminal, buildPlainFrame("1115", {d.data(), d.size()}), 10000, 300, "1116", r);
        if (e != Exchange::Ok) return e == Exchange::WrongCode ? -4 : -3;
        return r.statusIs("00") ? 1 : -5;
    });
}

PADLINK_API int SendGetOtherInfo(const char* prompt, int promptLength, const unsigned char* keyMaterial,
                                 const char* control, int maxInput, char* out) {
    return guarded(0, [=] {
        if (!prompt || !control || !out || !keyMaterial || promptLength < 0 || promptLength > 256) return -1;
        LinkState& s = State();
        if (!s.terminal) return -2;
        std::vector<std::uint8_t> d;
        // 256 does not fit the length byte; it travels as 0, as the terminal expects.
        d.push_back(static_cast<std::uint8_t>(promptLength & 0xFF));
        appendBytes(d, prompt, static_cast<std::size_t>(promptLength));
        d.push_back(static_cast<std::uint8_t>(maxInput & 0xFF));
        appendBytes(d, control, 10);
        Reply r;
        if (PlainExchange(*s.terminal, buildPlainFrame("1030", {d.data(), d.size()}), 600000, 300, "1031",
                          r) != Exchange::Ok ||
            r.len < 8)
            return 0;
        if (!r.statusIs("00")) return promptStatus(r);
        if (r.len < 9) return 0;
        const std::size_t n = r.buf[8];
        const std::size_t blocks = (n + 7) / 8 * 8;  // at most 256 = kInputCapacity
        if (9 + blocks > static_cast<std::size_t>(r.len)) return 0;
        const CallKey key(keyMaterial, control);
        std::memcpy(out, r.buf.data() + 9, blocks);
        key.decipher(reinterpret_cast<std::uint8_t*>(out), blocks);
        return 1;
    });
}

PADLINK_API int SendGetOtherInfo_Enc(const char* prompt, int promptLength, const char* code2,
                                     const char* replacement6, int maxInput) {
    return guarded(0, [=] {
        if (!prompt || !code2 || !replacement6 || promptLength < 0 || promptLength > 256) return -1;
        LinkState& s = State();
        if (!s.terminal) return -2;
        std::vector<std::uint8_t> d;
        d.push_back(static_cast<std::uint8_t>(promptLength & 0xFF));
        appendBytes(d, prompt, static_cast<std::size_t>(promptLength));
        appendBytes(d, code2, 2);
        d.push_back(static_cast<std::uint8_t>(maxInput & 0xFF));
        appendBytes(d, replacement6, 6);
        Reply r;
        if (PlainExchange(*s.terminal, buildPlainFrame("1121", {d.data(), d.size()}), 600000, 300, "1122",
                          r) != Exchange::Ok ||
            r.len < 8)
            return 0;
        return r.statusIs("00") ? 1 : promptStatus(r);
    });
}

PADLINK_API int SendIdentityInfo(const unsigned char* keyMaterial, const char* control, const void*,
                                 char* kind2, char* out) {
    return guarded(0, [=] {
        if (!control || !out || !keyMaterial) return -1;
        LinkState& s = State();
        if (!s.terminal) return -2;
        std::vector<std::uint8_t> d;
        appendBytes(d, control, 10);
        d.push_back(0);
        Reply r;
        if (PlainExchange(*s.terminal, buildPlainFrame("1032", {d.data(), d.size()}), 600000, 300, "1033",
                          r) != Exchange::Ok ||
            r.len < 8)
            return 0;
        if (!r.statusIs("00")) return promptStatus(r);
        if (r.len < 12) return 0;
        if (kind2) std::memcpy(kind2, r.buf.data() + 8, 2);
        // Two length bytes, high first.
        const std::size_t n = static_cast<std::size_t>(r.buf[10]) * 256 + r.buf[11];
        const std::size_t blocks = (n + 7) / 8 * 8;
        if (blocks > static_cast<std::size_t>(kIdentityCapacity) ||
            12 + blocks > static_cast<std::size_t>(r.len))
            return 0;
        const CallKey key(keyMaterial, control);
        std::memcpy(out, r.buf.data() + 12, blocks);
        key.decipher(reinterpret_cast<std::uint8_t*>(out), blocks);
        return 1;
    });
}

PADLINK_API int sendCreatePack_Enc(const unsigned char* templ, int length, int* number, unsigned char* packet,
                                   int* packetLength) {
    return guarded(-3, [=] {
        LinkState& s = State();
        if (!s.terminal) return -1;
        if (!templ || length <= 0 || !number || !packet || !packetLength) return -2;
        std::vector<std::uint8_t> d;
        appendLe16(d, static_cast<std::size_t>(length));
        appendBytes(d, templ, static_cast<std::size_t>(length));
        if (d.size() + 6 > kSmallRequestMax) return -2;
        Reply r;
        const Exchange e =
            PlainExchange(*s.terminal, buildPlainFrame("1109", {d.data(), d.size()}), 100000, 300, "1110", r);
        if (e != Exchange::Ok) return e == Exchange::WrongCode ? -4 : -3;
        if (r.len < 8) return -3;
        if (r.statusIs("01")) return -5;
        if (r.statusIs("02")) return -6;
        if (!r.statusIs("00")) return -7;
        if (r.len < 12) return -3;
        int num = 0;
        for (int i = 8; i < 12; ++i)
            num = num * 10 + (r.buf[i] >= '0' && r.buf[i] <= '9' ? r.buf[i] - '0' : 0);
        const int n = static_cast<int>(frameLengthField(r.view())) - 10;
        if (n < 0 || n > kIcDataCapacity) return -7;  // a packet the caller's buffer cannot hold
        *number = num;
        std::memcpy(packet, r.buf.data() + 12, static_cast<std::size_t>(n));
        *packetLength = n;
        return 1;
    });
}

}  // extern "C"
