#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "hostlink/host_link.h"
#include "hostlink/ter_params.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "terminal/terminal_link.h"

namespace brisko {

namespace {

std::atomic<double> g_scale{1.0};

// How often a wait looks at the trade's stop while no frame comes.
constexpr std::uint32_t kStopSliceMs = 10;

}  // namespace

void SetTerminalTimeScale(double scale) {
    g_scale = scale > 0 ? scale : 1.0;
}

std::uint32_t ScaledTerminalMs(std::uint32_t ms) {
    if (ms == 0) return 0;
    const double v = static_cast<double>(ms) * g_scale.load();
    return v < 1.0 ? 1u : static_cast<std::uint32_t>(v);
}

void WipeSecret(void* p, std::size_t n) {
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n--) *v++ = 0;
}

TerminalReply::~TerminalReply() {
    WipeSecret(buf, sizeof buf);
}

bool TerminalReply::codeIs(const char* code) const {
    return len >= 6 && std::memcmp(buf + 2, code, 4) == 0;
}

bool TerminalReply::statusIs(const char* st) const {
    return len >= 8 && std::memcmp(buf + 6, st, 2) == 0;
}

TerminalLink::TerminalLink(TradeState& t)
    : trade(t), usbLibraryFolder(platform::ModuleDir(reinterpret_cast<const void*>(&SetTerminalTimeScale))) {
    // The host link's MAC forms reach the terminal through this seam.
    trade.macCommand = [this](int mode, const std::uint8_t* data, int len) {
        return mode == 1 ? sendgetmac_Enc(data, len) : TerminalGetMac(data, len);
    };
}

TerminalLink::~TerminalLink() {
    trade.macCommand = nullptr;
    sport.reset();
    CustDisplayPort.reset();
    WipeSecret(Track1Data, sizeof Track1Data);
    WipeSecret(UnionPayTrack1, sizeof UnionPayTrack1);
    WipeSecret(UnionPayTrack2, sizeof UnionPayTrack2);
    WipeSecret(UnionPayTrack3, sizeof UnionPayTrack3);
    WipeSecret(PinBlock, sizeof PinBlock);
    WipeSecret(UnionPayPinBlock, sizeof UnionPayPinBlock);
    WipeSecret(MacValue, sizeof MacValue);
}

void TerminalLink::Log(const char* text, const char* kind) {
    LogToStore(trade.store, text, kind);
}

bool TerminalLink::Pause(std::uint32_t ms) {
    const std::uint32_t scaled = ScaledTerminalMs(ms);
    return trade.stopEvent.Wait(std::chrono::milliseconds(scaled)) != platform::WaitResult::Signaled;
}

int TerminalLink::Exchange(const std::uint8_t* request, int len, std::uint32_t waitMs, const char* sentRow,
                           const char* doneRow, TerminalReply& reply) {
    reply.len = 0;
    if (!sport) return 0;
    if (sentRow) Log(sentRow, "信息");
    // The write drops every unread byte first: a late reply to an earlier
    // command can never be taken for this one.
    (void)sport->WriteToPort(request, len);
    if (Pause(300)) (void)AwaitReply(waitMs, reply);
    if (doneRow) Log(doneRow, "信息");
    return reply.len;
}

int TerminalLink::AwaitReply(std::uint32_t waitMs, TerminalReply& reply) {
    reply.len = 0;
    if (!sport) return 0;
    bool stopped = trade.stopEvent.IsSet();
    // The fixed pauses' scale leaves these alone: they end on arrival.
    const std::uint64_t deadline = platform::TickCount64() + ScaledReplyWaitMs(waitMs);
    while (!stopped) {
        const int n = sport->GetFrame(reply.buf, TerminalReply::kCapacity);
        if (n >= 2) {
            reply.len = n;
            break;
        }
        const std::uint64_t now = platform::TickCount64();
        if (now >= deadline) break;
        // The poll pause ends as soon as a whole frame is there or the trade stops.
        std::uint64_t until = std::min<std::uint64_t>(deadline, now + ScaledTerminalMs(300));
        for (std::uint64_t t = now; t < until && !stopped; t = platform::TickCount64()) {
            if (sport->WaitForFrame(padlink::FrameKind::Plain,
                                    static_cast<std::uint32_t>(std::min<std::uint64_t>(until - t, kStopSliceMs))))
                break;
            stopped = trade.stopEvent.IsSet();
        }
    }
    return reply.len;
}

void TerminalLink::ReadTag(const char* param, const char* fallback, char out[11]) {
    const std::string v = ReadTerParam(trade.store, param);
    const std::string& use = v.size() >= 10 ? v : std::string(fallback);
    std::memset(out, 0, 11);
    std::memcpy(out, use.data(), std::min<std::size_t>(10, use.size()));
}

void TerminalLink::TagKey(const char* tag, std::uint8_t key[8]) const {
    for (int i = 0; i < 8; ++i)
        key[i] = static_cast<std::uint8_t>(TerminalNoText[i] ^ static_cast<std::uint8_t>(tag[i + 2]));
}

void TerminalLink::KindDigits(int kind, char out[2]) const {
    if (postype < 3) {
        out[0] = '0';
        out[1] = '1';
        return;
    }
    const int v = ((kind + 1) % 100 + 100) % 100;
    out[0] = static_cast<char>('0' + v / 10);
    out[1] = static_cast<char>('0' + v % 10);
}

void BytesToHexString(const std::uint8_t* bytes, int n, char* out) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < n; ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 0x0F];
    }
    out[2 * (n > 0 ? n : 0)] = '\0';
}

std::int32_t Int32FromLeBytes(const std::uint8_t* four) {
    const std::uint32_t v = four[0] | (four[1] << 8) | (four[2] << 16) | (static_cast<std::uint32_t>(four[3]) << 24);
    return static_cast<std::int32_t>(v);
}

codec::WideString MaskCardNo(const codec::WideString& no) {
    codec::WideString m = no;
    if (m.size() > 10)
        for (std::size_t i = 6; i + 4 < m.size(); ++i) m[i] = u'*';
    return m;
}

void ExpiryFromTrack2(const char* track2, char* out4) {
    if (!track2 || !out4) return;
    const char* eq = std::strchr(track2, '=');
    if (!eq) return;
    // Never past the text's end: a track cut short after '=' gives what is there.
    for (int i = 0; i < 4 && eq[1 + i]; ++i) out4[i] = eq[1 + i];
}

std::uint8_t XorCheckByte(const std::uint8_t* p, std::size_t n) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < n; ++i) x ^= p[i];
    return x;
}

}  // namespace brisko
