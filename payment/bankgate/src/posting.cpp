#include "bankgate/posting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bankgate/frame.h"
#include "base/debug_out.h"
#include "base/http_transport.h"
#include "base/local_time.h"
#include "platform/host_address.h"

namespace bankgate {

namespace {

// Tests shorten the host's wait (SUITE_BANKGATE_WAIT_SCALE, 1 unset) so that
// an answer after it costs seconds; never below a second.
int ScaledSeconds(int seconds) {
    const char* s = std::getenv("SUITE_BANKGATE_WAIT_SCALE");
    const double scale = s && *s ? std::atof(s) : 1.0;
    if (!(scale > 0) || scale >= 1) return seconds;
    return std::max(std::min(seconds, 1), static_cast<int>(std::ceil(seconds * scale)));
}

}  // namespace

int PostJson(const std::string& url, const std::string& request, std::string& reply, int timeoutSeconds,
             char* errorText) {
    // The foundations' transfer: http/https only, bounded redirects, no signals,
    // and a handle that cannot be made is a set-up failure, never an exit.
    return HttpPostJson(url, request, reply, errorText, ScaledSeconds(timeoutSeconds));
}

std::string AnswerOf(const std::string& reply, const std::string& request) {
    const std::size_t sent = std::strlen(request.c_str());
    return reply.size() > sent ? reply.substr(sent) : std::string();
}

std::string NowHhmmss() {
    const LocalTime t = NowLocal();
    char text[16];
    std::snprintf(text, sizeof text, "%.2d%.2d%.2d", t.hour, t.minute, t.second);
    return text;
}

void MakeAppHead(const std::string& transType, Json::Value& head) {
    const LocalTime t = NowLocal();
    char when[32];
    std::snprintf(when, sizeof when, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    const HostContext& sale = CurrentSale();
    head = Json::Value(Json::objectValue);
    head["TransType"] = transType;
    head["SerialNo"] = NowHhmmss();
    head["DataTime"] = when;
    head["HardVer"] = sale.m_strHardVer;
    head["SoftVer"] = sale.m_strSoftVer;
}

std::string GetLocalIp() {
    const auto ip = platform::HostNameFirstIpv4();
    return ip ? *ip : std::string("127.0.0.1");
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int HexTextToBin(int length, unsigned char* out, int capacity, const char* hex) {
    if (!hex || !out || length < 2 || capacity <= 0) return 0;
    const int pairs = capacity < length / 2 ? capacity : length / 2;
    int n = 0;
    for (; n < pairs; ++n) {
        const int hi = HexDigit(hex[2 * n]);
        const int lo = HexDigit(hex[2 * n + 1]);
        // A pair with either half not a digit ends the bytes: the caller then
        // finds fewer bytes than half the text and rejects it.
        if (hi < 0 || lo < 0) break;
        out[n] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return n;
}

void SplitText(const std::string& text, std::vector<std::string>& pieces, char separator) {
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(from));
            return;
        }
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

void DebugPrintNumber(int n) {
    DebugOutLine("\n" + std::to_string(n) + "\n");
}

}  // namespace bankgate
