#include "reply_parsers.h"

#include <algorithm>
#include <cstring>

namespace padlink {

namespace {
std::string textAt(ByteView f, std::size_t off, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(f.data) + off, n);
}
}  // namespace

bool ParseInitReply(ByteView f, InitReply& out) {
    out = InitReply{};
    if (f.size < 8) return false;
    out.is1304 =
        std::memcmp(f.data + 2, "1304", 4) == 0 && f.size >= 10 && std::memcmp(f.data + 8, "00", 2) == 0;
    if (!out.is1304) {
        out.status = textAt(f, 6, 2);
        if (out.status != "00") return true;  // the caller reports the status
        if (f.size < 24) return false;
        out.termNo = textAt(f, 8, 8);
        out.version = textAt(f, 16, 4);
        out.type = textAt(f, 20, 4);
        return true;
    }
    if (f.size < 26) return false;
    out.status = "00";
    out.termNo = textAt(f, 10, 8);
    out.version = textAt(f, 18, 4);
    out.type = textAt(f, 22, 4);
    // Four length-prefixed values; one that runs past the frame ends the walk.
    std::size_t off = 26;
    for (int i = 0; i < 4; ++i) {
        if (off >= f.size) return false;
        const std::size_t n = f.data[off++];
        if (off + n > f.size) return false;
        const std::uint8_t* v = f.data + off;
        switch (i) {
            case 0:
                std::memcpy(out.hdFte.data(), v, std::min<std::size_t>(n, 32));
                break;
            case 1:
                std::memcpy(out.biFte.data(), v, std::min<std::size_t>(n, 32));
                break;
            case 2:
                std::memcpy(out.apFte.data(), v, std::min<std::size_t>(n, 32));
                std::memcpy(out.apFteCopy.data(), v, n);  // n <= 255 by its width
                out.apFteCopyLen = static_cast<int>(n);
                break;
            default:
                out.equName.assign(reinterpret_cast<const char*>(v), std::min<std::size_t>(n, 63));
                break;
        }
        off += n;
    }
    return true;
}

bool ParseDposInitReply(ByteView f, DposInitReply& out) {
    out = DposInitReply{};
    if (f.size < 6) return false;
    out.is1302 = std::memcmp(f.data + 2, "1302", 4) == 0;
    const std::size_t base = out.is1302 ? 2 : 0;
    if (f.size < 8 + base) return false;
    out.status = textAt(f, 6 + base, 2);
    if (f.size < 49 + base) return out.status != "00" ? true : false;
    out.merchant = textAt(f, 8 + base, 15);
    out.termNo = textAt(f, 23 + base, 8);
    out.version = textAt(f, 31 + base, 4);
    out.field = textAt(f, 35 + base, 6);
    out.zeros = textAt(f, 41 + base, 4);
    out.deviceType = textAt(f, 45 + base, 4);
    return true;
}

int TypeNumber(const std::string& type) {
    int v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = i < type.size() ? type[i] : '\0';
        v = v * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return v == 4 ? 5 : v;
}

int LeadingNumber(const std::string& s) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace padlink
