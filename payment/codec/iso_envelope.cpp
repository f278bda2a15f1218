#include "codec/iso_envelope.h"

#include <cstdio>
#include <cstring>

#include "crypto/des.h"

namespace codec {
namespace {

int addressNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Copies the first `n` characters of a text, blank-free zero fill after its end.
void putText(std::uint8_t* at, const std::string& s, std::size_t n) {
    std::memset(at, 0, n);
    std::memcpy(at, s.data(), s.size() < n ? s.size() : n);
}

void wipe(void* p, std::size_t n) {
    volatile std::uint8_t* b = static_cast<volatile std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = 0;
}

// Single DES, ECB, block by block; a last short block reads as filled up with
// zero bytes. Returns the bytes written: `len` rounded up to 8.
std::size_t desEcb(bool decrypt, const std::uint8_t* in, std::uint8_t* out, std::size_t len,
                   const std::uint8_t key[8]) {
    const crypto::DesKey des(key);
    std::uint8_t block[8];
    const std::size_t total = (len + 7) / 8 * 8;
    for (std::size_t at = 0; at < total; at += 8) {
        std::memset(block, 0, sizeof block);
        std::memcpy(block, in + at, len - at >= 8 ? 8 : len - at);
        decrypt ? des.Decrypt(block, block) : des.Encrypt(block, block);
        std::memcpy(out + at, block, 8);
    }
    wipe(block, sizeof block);
    return total;
}

}  // namespace

CIsoEnvelope::CIsoEnvelope(const char* terminalNo, const char* merchantNo, const std::uint8_t secondKey[8],
                           const char* address, const std::uint8_t keyBlock[24], IsoVariant variant)
    : table_(std::make_unique<CIsoFieldTable>(variant)),
      reply_(std::make_unique<CIso8583Fields>(table_.get())),
      request_(std::make_unique<CIso8583Fields>(table_.get())),
      address_(address ? std::string(address).substr(0, 7) : std::string()),
      terminalNo_(terminalNo ? std::string(terminalNo).substr(0, 15) : std::string()),
      merchantNo_(merchantNo ? std::string(merchantNo).substr(0, 31) : std::string()),
      variant_(variant) {
    if (keyBlock) std::memcpy(keyBlock_.data(), keyBlock, keyBlock_.size());
    if (secondKey) std::memcpy(secondKey_.data(), secondKey, secondKey_.size());
}

CIsoEnvelope::~CIsoEnvelope() {
    wipe(keyBlock_.data(), keyBlock_.size());
    wipe(secondKey_.data(), secondKey_.size());
    // Messages go before the table they refer to.
    request_.reset();
    reply_.reset();
    table_.reset();
}

std::string CIsoEnvelope::NextTraceText() {
    char text[16];
    std::snprintf(text, sizeof text, "%.6d", trace_);
    trace_ = trace_ >= 999999 ? 0 : trace_ + 1;
    return text;
}

std::size_t CIsoEnvelope::Wrap(const char* type, const std::uint8_t* data, std::size_t len, bool encipher,
                               std::uint8_t* out, std::size_t cap) {
    if (!data || len == 0 || len > kEnvelopeMaxBody || !out) return 0;
    const std::size_t n = encipher ? (len + 7) / 8 * 8 : len;
    const std::size_t total = n + kEnvelopePrefix + kEnvelopeHeader;
    if (cap < total) return 0;

    std::uint8_t* h = out;
    const std::size_t follow = total - 2;
    h[0] = static_cast<std::uint8_t>(follow >> 8);
    h[1] = static_cast<std::uint8_t>(follow);
    h[2] = 0x60;
    char addr[4] = {'0', '0', '0', '0'};
    std::memcpy(addr, address_.data(), address_.size() < 4 ? address_.size() : 4);
    h[3] = static_cast<std::uint8_t>(addressNibble(addr[0]) << 4 | addressNibble(addr[1]));
    h[4] = static_cast<std::uint8_t>(addressNibble(addr[2]) << 4 | addressNibble(addr[3]));
    h[5] = h[6] = 0;
    std::memcpy(h + 7, "441133", 6);
    putText(h + 13, terminalNo_, 8);
    putText(h + 21, type ? std::string(type) : std::string(), 4);
    const std::string trace = NextTraceText();
    std::memcpy(h + 25, trace.data(), 6);
    putText(h + 31, terminalNo_, 8);
    std::memset(h + 39, 0, 7);
    h[46] = static_cast<std::uint8_t>('0' + len / 100);
    h[47] = static_cast<std::uint8_t>('0' + len / 10 % 10);
    h[48] = static_cast<std::uint8_t>('0' + len % 10);
    h[49] = '0';
    h[50] = '0';

    std::uint8_t* body = out + kEnvelopePrefix + kEnvelopeHeader;
    std::memmove(body, data, len);
    if (encipher) {
        std::memset(body + len, 0, n - len);
        (void)desEcb(false, body, body, n, keyBlock_.data());
    }
    return total;
}

std::size_t CIsoEnvelope::Unwrap(const std::uint8_t* reply, std::size_t len, std::uint8_t* out,
                                 std::size_t cap) const {
    const std::size_t skip = kEnvelopeHeader + (variant_ == IsoVariant::PaymentCore ? kEnvelopePrefix : 0);
    if (!reply || !out || len <= skip) return 0;
    const std::size_t body = len - skip;
    const std::size_t n = (body + 7) / 8 * 8;
    if (cap < n) return 0;
    return desEcb(true, reply + skip, out, body, keyBlock_.data());
}

}  // namespace codec
