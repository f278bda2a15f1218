#include "hostlink/host_link.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "codec/conversions.h"
#include "hostlink/hex_checked.h"
#include "hostlink/ter_params.h"
#include "platform/clock.h"
#include "txncore/local_param_db.h"

namespace brisko {
namespace {

constexpr std::uint8_t kEnvelopeMark[4] = {0xFF, 0xFF, 0xFF, 0xFF};

void wipeBytes(void* p, std::size_t n) {
    volatile std::uint8_t* b = static_cast<volatile std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = 0;
}

// Key bytes that wipe themselves when the exchange is done.
struct KeyBytes {
    std::uint8_t b[16] = {};
    std::size_t n = 0;
    ~KeyBytes() { wipeBytes(b, sizeof b); }
};

// The front end's envelope key, from the store on the trade's first enciphered
// frame and held as its schedule; without one the exchange is refused.
const crypto::DesTripleKey* hostEnvelopeKey(TradeState& t) {
    if (t.HostCipher) return t.HostCipher.get();
    std::string hex = ReadTerParam(t.store, kHostEnvelopeKeyParam);
    KeyBytes key;
    const bool ok = hex.size() == 32 && HexTextToBytesChecked(hex.c_str(), key.b, sizeof key.b, &key.n);
    std::fill(hex.begin(), hex.end(), '\0');
    if (!ok) {
        LogToStore(t.store, "前置通讯密钥未设置或格式错误，加密报文未收发", "错误");
        return nullptr;
    }
    t.HostCipher = std::make_unique<crypto::DesTripleKey>(key.b, key.b + 8, key.b);  // two-key: K1 K2 K1
    return t.HostCipher.get();
}

// The send's log line, its texts converted once.
void QueueSendLog(txncore::CLocalParamDb* store) {
    static const std::string text = txncore::CLocalParamDb::AnsiToUtf8("网络报文发送"),
                             kind = txncore::CLocalParamDb::AnsiToUtf8("信息");
    if (store && store->IsOpen()) store->QueueLog(text.c_str(), kind.c_str());
}

void fourDigits(int value, std::uint8_t* out) { codec::IntToDigits(value, reinterpret_cast<char*>(out), 4); }

int readDigits(const std::uint8_t* p, int n) { return codec::DigitsToIntSkipSpaces(reinterpret_cast<const char*>(p), n); }

// Sends 4 digits of the length and the first len bytes of the request block.
int sendFrame(TradeState& t, int len, bool encipher) {
    std::memcpy(t.SavedSerial, t.RequestBlock + 4, sizeof t.SavedSerial);
    std::uint8_t plain[4 + sizeof t.RequestBlock + 8] = {};
    fourDigits(len, plain);
    std::memcpy(plain + 4, t.RequestBlock, len);
    std::uint8_t wire[sizeof plain + 12];
    int wireLen = 0, result = len;
    if (encipher) {
        const crypto::DesTripleKey* key = hostEnvelopeKey(t);
        if (!key) return -3;
        const int padded = (len + 4 + 7) / 8 * 8;
        const int n = padded + 8;
        fourDigits(n, wire);
        fourDigits(n, wire + 4);
        std::memcpy(wire + 8, kEnvelopeMark, 4);
        key->EncryptBlocks(plain, wire + 12, std::size_t(padded) / 8);  // zero-filled past the text
        wireLen = n + 4;
        result = n;
    } else {
        std::memcpy(wire, plain, len + 4);
        wireLen = len + 4;
    }
    // Written with the trade's next store write: no transaction on the exchange's way.
    QueueSendLog(t.store);
    // A short send is a failure: the host would wait for the rest.
    return t.tcp->dodatasend(wire, wireLen) == wireLen ? result : -1;
}

bool enciphered(int type) { return type == 12 || type == 16 || type == 19 || type == 22 || type == 24; }

// One whole text frame held by the client, read into the reply fields.
int takeTextFrame(TradeState& t) {
    CHostSocket& s = *t.tcp;
    const std::uint8_t* buf = s.data();
    const std::size_t held = s.received();
    if (held < 4) return 0;
    const int n = readDigits(buf, 4);
    const std::size_t whole = static_cast<std::size_t>(n) + 4;
    if (whole > CHostSocket::kCapacity) {
        s.take(held);  // can never be held whole: the rest of the stream is lost with it
        return -1;
    }
    if (held < whole) return 0;

    std::uint8_t plain[CHostSocket::kCapacity];
    const std::uint8_t* message = buf + 4;
    int len = n;
    if (n >= 8 && std::memcmp(buf + 8, kEnvelopeMark, 4) == 0) {
        int cipher = readDigits(buf + 4, 4) - 8;
        cipher = std::min(cipher, n - 8) / 8 * 8;
        const crypto::DesTripleKey* key = hostEnvelopeKey(t);
        if (!key || cipher < 8) {
            s.take(whole);
            return -1;
        }
        key->DecryptBlocks(buf + 12, plain, std::size_t(cipher) / 8);
        len = readDigits(plain, 4);
        if (len <= 0 || len > cipher - 4) {
            s.take(whole);
            return -1;
        }
        message = plain + 4;
    }
    if (len < kRequestHeader || len - kRequestHeader > kReplyBodyMax) {
        s.take(whole);
        return -1;
    }
    if (std::memcmp(message + 4, t.SavedSerial, sizeof t.SavedSerial) != 0) {
        s.take(whole);  // an answer to some other request: not ours, keep waiting
        return 0;
    }
    const char* m = reinterpret_cast<const char*>(message);
    t.ReplyLength = len;
    t.ReplyLengthField = readDigits(message, 4);
    std::memcpy(t.ReplySerial, m + 4, 24);
    t.ReplyType = readDigits(message + 28, 4);
    std::memset(t.ReplyTime, 0, sizeof t.ReplyTime);
    std::memcpy(t.ReplyTime, m + 32, 14);
    std::memcpy(t.ReplyCodeText, m + 46, 3);
    t.ReplyCodeText[3] = '\0';
    t.ReplyStatus = codec::HexTextToInt(m + 47, 2);
    std::memcpy(t.ReplyMessage, m + 49, 16);
    t.ReplyMessage[16] = '\0';
    std::memset(t.ReplyBody, 0, sizeof t.ReplyBody);
    std::memcpy(t.ReplyBody, message + kRequestHeader, len - kRequestHeader);
    s.take(whole);
    return 1;
}

int takeTwoByteFrame(TradeState& t) {
    CHostSocket& s = *t.tcp;
    if (s.received() < 2) return 0;
    const std::size_t n = static_cast<std::size_t>(s.data()[0]) << 8 | s.data()[1];
    if (n + 2 > CHostSocket::kCapacity) {
        s.take(s.received());
        return -1;
    }
    if (s.received() < n + 2) return 0;
    int result = 0;
    if (n > 0) {
        std::memcpy(t.IsoReply, s.data() + 2, n);
        t.IsoReplyLength = static_cast<int>(n);
        result = 1;
    }
    s.take(n + 2);
    return result;
}

// A whole frame already held is taken before more is read.
int pollFrame(TradeState& t, int (*take)(TradeState&)) {
    if (!t.tcp) return 0;
    if (const int r = take(t); r != 0) return r;
    const int got = t.tcp->dodatarecv();
    if (got < 0) return -1;
    if (got == 0) return 0;
    return take(t);
}

// The shared envelope, made once with the stored ISO key; none without a key.
bool isoEnvelope(TradeState& t) {
    if (t.pos) return true;
    std::string hex = ReadTerParam(t.store, kIsoEnvelopeKeyParam);
    KeyBytes key;
    const bool ok = hex.size() == 16 && HexTextToBytesChecked(hex.c_str(), key.b, 8, &key.n);
    std::fill(hex.begin(), hex.end(), '\0');
    if (!ok) {
        LogToStore(t.store, "ISO报文密钥未设置或格式错误，加密报文未收发", "错误");
        return false;
    }
    std::uint8_t block[24] = {};
    std::memcpy(block, key.b, 8);
    char term[16] = {}, account[32] = {};
    codec::WideToGbk(t.TerminalNo.substr(0, 8).c_str(), term, sizeof term);
    codec::WideToGbk(t.Account.substr(0, 15).c_str(), account, sizeof account);
    t.pos = std::make_unique<codec::CIsoEnvelope>(term, account, key.b, "0080", block,
                                                  codec::IsoVariant::CashierControl);
    volatile std::uint8_t* p = block;
    for (std::size_t i = 0; i < sizeof block; ++i) p[i] = 0;
    return true;
}

}  // namespace

void ForgetHostKey(TradeState& t) {
    t.HostCipher.reset();
}

void StampRequestSerial(TradeState& t) {
    codec::UIntToDigits(t.MessageCounter, reinterpret_cast<char*>(t.RequestBlock + 4), 24);
    ++t.MessageCounter;
}

void FormatRequestTime(char* out) {
    const platform::CalendarTime c = platform::LocalTimeNow();
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", unsigned(c.year % 10000), unsigned(c.month),
                  unsigned(c.day), unsigned(c.hour), unsigned(c.minute), unsigned(c.second));
    std::memcpy(out, text, 14);
}

void StampRequestTime(TradeState& t) { FormatRequestTime(reinterpret_cast<char*>(t.RequestBlock + 32)); }

int sendtcpdata(TradeState& t) {
    codec::TraceText("sendtcpdata");
    if (!t.tcp || !t.tcp->connected()) return 0;
    const int len = readDigits(t.RequestBlock, 4);
    if (len < kRequestHeader || len - kRequestHeader > kRequestBodyMax) return -3;
    return sendFrame(t, len, enciphered(readDigits(t.RequestBlock + 28, 4)));
}

int SendPlainHostFrame(TradeState& t, int len) {
    if (!t.tcp || !t.tcp->connected()) return 0;
    if (len < kRequestHeader || len - kRequestHeader > kRequestBodyMax) return -3;
    const int r = sendFrame(t, len, false);
    codec::TraceValue(r);
    return r;
}

int DecryptHostReply(TradeState& t) { return pollFrame(t, takeTextFrame); }

int readtcpxdata(TradeState& t) { return pollFrame(t, takeTwoByteFrame); }

bool IsoEnvelopeReady(TradeState& t, bool fresh) {
    if (fresh) t.pos.reset();
    return isoEnvelope(t);
}

IsoSend IsoSendRequest(TradeState& t, const char* msgType, std::chrono::milliseconds period, bool awaitReply) {
    if (!t.tcp || !t.tcp->connected() || !msgType || !t.pos) return IsoSend::Local;
    static constexpr std::uint8_t kTpdu[6] = {0x60, 0x22, 0x00, 0x80, 0x00, 0x00};
    std::uint8_t packed[codec::kEnvelopeMaxBody + 1];
    std::memcpy(packed, kTpdu, sizeof kTpdu);
    const int n = t.pos->Request().Pack(false, packed + sizeof kTpdu, sizeof packed - sizeof kTpdu);
    if (n <= 0) return IsoSend::Local;
    std::uint8_t frame[codec::kEnvelopePrefix + codec::kEnvelopeHeader + codec::kEnvelopeMaxBody + 8];
    const std::size_t len = t.pos->Wrap(msgType, packed, n + sizeof kTpdu, true, frame, sizeof frame);
    // The packed request may hold tracks and PIN blocks.
    volatile std::uint8_t* wipe = packed;
    for (std::size_t i = 0; i < sizeof packed; ++i) wipe[i] = 0;
    if (len == 0) return IsoSend::Local;
    if (t.tcp->dodatasend(frame, static_cast<int>(len)) != static_cast<int>(len)) return IsoSend::NoReply;
    if (!awaitReply) return IsoSend::Reply;
    if (WaitReply(t, period, [&t] { return readtcpxdata(t); }) != HostWait::Reply) return IsoSend::NoReply;
    std::uint8_t plain[sizeof t.IsoReply];
    const std::size_t m = t.pos->Unwrap(t.IsoReply, static_cast<std::size_t>(t.IsoReplyLength), plain, sizeof plain);
    if (m == 0 || !t.pos->Reply().Unpack(plain, m, sizeof kTpdu)) return IsoSend::Unreadable;
    return IsoSend::Reply;
}

int IsoExchange(TradeState& t, const char* msgType, std::initializer_list<IsoFieldText> fields,
                std::chrono::milliseconds period) {
    if (!t.tcp || !t.tcp->connected() || !msgType) return -3;
    if (!isoEnvelope(t)) return -3;
    codec::CIso8583Fields& req = t.pos->Request();
    req.ClearRequest();
    req.SetMessageType(msgType);
    for (const IsoFieldText& f : fields) req.SetFieldText(f.field, f.text);
    switch (IsoSendRequest(t, msgType, period, true)) {
    case IsoSend::Reply: return 0;
    case IsoSend::Local: return -3;
    default: return -2;
    }
}

namespace {
std::atomic<double> g_waitScale{1.0};

// Pauses between reads of the reply wait: a pause ends as soon as bytes come
// from the host, so the reader runs on them at once. The event cannot be
// waited on beside the socket: the socket is waited on in slices, the stop
// looked at between them.
constexpr std::chrono::milliseconds kStopSlice{10};
constexpr std::chrono::milliseconds kLastSleep{2};

// True when the trade was stopped during the pause.
bool pauseForHost(TradeState& t, std::chrono::milliseconds pause) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + pause;
    for (;;) {
        CHostSocket* s = t.tcp.get();
        const auto now = Clock::now();
        if (now >= end) return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        // A full buffer takes no more bytes (its frame can never be whole): only the stop can
        // come. The socket's wait counts whole milliseconds left, so the last ones are slept.
        if (!s || !s->connected() || s->received() == CHostSocket::kCapacity || left <= kLastSleep)
            return t.stopEvent.Wait(left) == platform::WaitResult::Signaled;
        const std::size_t before = s->received();
        // The reader has just taken all there was: wait before reading again.
        const int got = s->waitForData(std::min(left, kStopSlice)) ? s->dodatarecv() : 0;
        if (t.m_exit || t.stopEvent.IsSet()) return true;
        if (got < 0 || s->received() > before) return false;
    }
}

// Just after a send nothing has come: with no bytes held, the first read
// waits for the answer's first bytes instead of finding none and then waiting.
// A stop is seen by the read that follows, as before.
void awaitFirstBytes(TradeState& t, std::chrono::steady_clock::time_point deadline) {
    CHostSocket* s = t.tcp.get();
    if (!s || !s->connected() || s->received() != 0 || t.m_exit) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left > kLastSleep) (void)s->waitForData(std::min(left, kStopSlice));
}

}  // namespace

void SetReplyWaitScale(double scale) {
    g_waitScale = scale > 0 ? scale : 1.0;
}

// A wait never shrinks below a second: a peer that does answer, however
// loaded the machine, is still heard.
std::uint32_t ScaledReplyWaitMs(std::uint32_t ms) {
    constexpr std::uint32_t kFloorMs = 1000;
    const double v = static_cast<double>(ms) * g_waitScale.load();
    return std::max(std::min(ms, kFloorMs), static_cast<std::uint32_t>(v));
}

HostWait WaitReply(TradeState& t, std::chrono::milliseconds period, const std::function<int()>& reader) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(ScaledReplyWaitMs(static_cast<std::uint32_t>(period.count())));
    awaitFirstBytes(t, deadline);
    for (;;) {
        const int r = reader();
        if (r == 1) return HostWait::Reply;
        if (r < 0) return HostWait::Refused;
        if (t.m_exit) return HostWait::Stopped;
        const auto now = Clock::now();
        if (now >= deadline) return HostWait::Deadline;
        // Rounded up: the part of a millisecond before the deadline is waited, not read over and over.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (pauseForHost(t, std::min(left, std::chrono::milliseconds(100)))) return HostWait::Stopped;
    }
}

}  // namespace brisko
