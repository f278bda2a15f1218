/*
 * Converts bitmap messages to and from wire bytes and seals them in an enciphered envelope. Text
 * enters through Message::setText, Pack writes type, bitmap and fields, and Wrap enciphers that
 * body behind a clear header; Unwrap followed by Unpack takes the same road back. One table tells
 * both directions how a field is stored and whether a length precedes it. Digit counts are kept
 * beside the packed bytes, because the bytes alone can't show that a count was odd. Malformed
 * input yields an empty optional rather than an exception.
 */
#include "sim/bankhost_iso.h"

#include <openssl/evp.h>

#include <cstdio>

namespace sim::iso {
namespace {

using namespace std::string_literals;

// Fixed fields carry no length. LL puts two decimal digits in one byte before the value, LLL three
// digits in two bytes. Unsupported makes Pack and Unpack give up on the whole message, since the
// field's size is unknown.
enum Kind : std::uint8_t { Fixed, Unsupported, LL, LLL };

struct Row {
    bool packed;
    int max;  // digits for packed rows, bytes for plain ones
    Kind kind;
};

// Both ends are inclusive. The runs cover 2 to 128 without overlapping, so the first match in
// rowOf is the sole one.
struct Run {
    int from, to;
    Row row;
};

// The named-field layout, field by field; the cashier control packs field 55.
constexpr Run kRuns[] = {
    {2, 2, {true, 22, LL}},      {3, 3, {true, 6, Fixed}},    {4, 4, {true, 12, Fixed}},
    {5, 6, {false, 12, Fixed}},  {7, 7, {false, 10, Fixed}},  {8, 10, {false, 8, Fixed}},
    {11, 12, {true, 6, Fixed}},  {13, 15, {true, 4, Fixed}},  {16, 18, {false, 4, Fixed}},
    {19, 21, {false, 3, Fixed}}, {22, 24, {true, 3, Fixed}},  {25, 26, {true, 2, Fixed}},
    {27, 27, {false, 1, Fixed}}, {28, 28, {false, 6, Fixed}}, {29, 31, {false, 8, Unsupported}},
    {32, 32, {true, 11, LL}},    {33, 33, {false, 11, LL}},   {34, 34, {false, 20, Fixed}},
    {35, 35, {true, 37, LL}},    {36, 36, {true, 104, LLL}},  {37, 37, {false, 12, Fixed}},
    {38, 38, {false, 6, Fixed}}, {39, 39, {false, 2, Fixed}}, {40, 40, {false, 3, Fixed}},
    {41, 41, {false, 8, Fixed}}, {42, 42, {false, 15, Fixed}}, {43, 43, {false, 40, Fixed}},
    {44, 44, {false, 25, LL}},   {45, 45, {false, 76, LL}},   {46, 47, {false, 999, LLL}},
    {48, 48, {true, 999, LLL}},  {49, 51, {false, 3, Fixed}}, {52, 52, {false, 8, Fixed}},
    {53, 53, {true, 16, Fixed}}, {54, 54, {false, 40, LLL}},  {55, 55, {true, 255, LLL}},
    {56, 59, {false, 999, LLL}}, {60, 60, {false, 1, LLL}},   {61, 63, {false, 999, LLL}},
    {64, 64, {false, 8, Fixed}}, {65, 65, {false, 999, LLL}}, {66, 66, {false, 1, Fixed}},
    {67, 69, {false, 999, LLL}}, {70, 70, {false, 3, Fixed}}, {71, 72, {false, 999, LLL}},
    {73, 73, {false, 6, Fixed}}, {74, 81, {false, 10, Fixed}}, {82, 85, {false, 12, Fixed}},
    {86, 89, {false, 16, Fixed}}, {90, 90, {false, 42, Fixed}}, {91, 91, {false, 1, Fixed}},
    {92, 93, {false, 999, LLL}}, {94, 94, {false, 7, Fixed}}, {95, 95, {false, 42, Fixed}},
    {96, 96, {false, 8, Fixed}}, {97, 97, {false, 16, Fixed}}, {98, 98, {false, 999, LLL}},
    {99, 99, {false, 11, LL}},   {100, 100, {true, 11, LL}},  {101, 101, {false, 17, LL}},
    {102, 103, {false, 28, LL}}, {104, 122, {false, 999, LLL}}, {123, 123, {false, 8, LLL}},
    {124, 127, {false, 999, LLL}}, {128, 128, {false, 8, Fixed}},
};

Row rowOf(int n) {
    for (const Run& r : kRuns)
        if (n >= r.from && n <= r.to) return r.row;
    // Field 1, the flag for the second bitmap, and numbers above 128 end up here.
    return {false, 0, Unsupported};
}

// An odd digit count rounds up to a whole byte: field 22 has 3 digits and takes 2 bytes.
int wireSize(const Row& r) { return r.packed ? (r.max + 1) / 2 : r.max; }

// A character that is no hex digit counts as 0 and isn't reported.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Fills from the left, high nibble first: "123" into 2 bytes gives 12 30. Digits beyond the given
// size are dropped, and missing ones stay zero.
Bytes packDigits(const std::string& text, std::size_t bytes) {
    Bytes out(bytes, '\0');
    for (std::size_t i = 0; i < text.size() && i / 2 < bytes; ++i)
        out[i / 2] = char(std::uint8_t(out[i / 2]) | (hexValue(text[i]) << (i % 2 ? 0 : 4)));
    return out;
}

// Bit 1 is the top bit of the first byte. Field 11 is byte 10 / 8 = 1 with mask 0x80 >> 2 = 0x20.
bool bit(const std::string& map, int n) { return std::uint8_t(map[(n - 1) / 8]) & (0x80 >> ((n - 1) % 8)); }

}  // namespace

void Message::setText(int n, const std::string& text) {
    const Row r = rowOf(n);
    // An unusable number is ignored without a sign to the caller, and the message stays as it was.
    if (n < 2 || n > 128 || r.kind == Unsupported) return;
    digits.erase(n);
    if (r.kind == Fixed) {
        // Short digits are filled with zeros on the right: "125" in field 4 becomes 12 50 00 00 00
        // 00, so amounts must come with their leading zeros. Plain fixed text is filled with
        // blanks or cut to max.
        if (r.packed) fields[n] = packDigits(text.substr(0, std::size_t(r.max)), std::size_t(wireSize(r)));
        else fields[n] = (text + std::string(std::size_t(r.max), ' ')).substr(0, std::size_t(r.max));
        return;
    }
    if (r.packed) {
        // "12345" becomes 12 34 50, and the count 5 is kept so that Pack announces 5 digits and
        // not 6.
        fields[n] = packDigits(text, (text.size() + 1) / 2);
        digits[n] = int(text.size());
    } else {
        fields[n] = text;
    }
}

// Takes wire bytes as they are. The old digit count goes, so Pack assumes two digits per byte; a
// caller copying an odd-length packed field must set digits after this call.
void Message::setBytes(int n, const Bytes& bytes) {
    fields[n] = bytes;
    digits.erase(n);
}

// An absent field and a present but empty one look the same here.
Bytes Message::get(int n) const {
    const auto it = fields.find(n);
    return it == fields.end() ? Bytes() : it->second;
}

std::optional<Bytes> Pack(const Message& m) {
    if (m.type.size() < 4) return std::nullopt;
    Bytes out;
    // The type goes out as two packed bytes: "0810" becomes 08 10.
    out += char((m.type[0] - '0') * 16 + ((m.type[1] - '0') & 15));
    out += char((m.type[2] - '0') * 16 + ((m.type[3] - '0') & 15));
    // The fields are ordered by number, so the last key alone decides whether the second 8 bytes
    // of bitmap are needed. Bit 1 then tells the reader that they follow.
    const bool second = !m.fields.empty() && m.fields.rbegin()->first > 64;
    std::string map(second ? 16 : 8, '\0');
    if (second) map[0] = char(0x80);
    for (const auto& [n, v] : m.fields) map[(n - 1) / 8] = char(std::uint8_t(map[(n - 1) / 8]) | (0x80 >> ((n - 1) % 8)));
    out += map;
    for (const auto& [n, v] : m.fields) {
        const Row r = rowOf(n);
        if (n < 2 || r.kind == Unsupported) return std::nullopt;
        if (r.kind == Fixed) {
            // A short fixed value would shift the fields behind it, so packing fails; a longer one
            // is cut to the wire size.
            if (int(v.size()) < wireSize(r)) return std::nullopt;
            out += v.substr(0, std::size_t(wireSize(r)));
            continue;
        }
        const auto d = m.digits.find(n);
        const int len = r.packed && d != m.digits.end() ? d->second : int(r.packed ? v.size() * 2 : v.size());
        // These are the largest counts the two-digit and three-digit prefixes can express.
        if (len > 999 || (r.kind == LL && len > 99)) return std::nullopt;
        // A length of 123 is written as 01 23: the hundreds have a byte of their own.
        if (r.kind == LLL) out += char(len / 100);
        out += char((len / 10 % 10) << 4 | len % 10);
        out += v;
    }
    if (out.size() > 4096) return std::nullopt;
    return out;
}

std::optional<Message> Unpack(const Bytes& in) {
    static const char hex[] = "0123456789ABCDEF";
    // Two type bytes and the first bitmap are the least a message can have.
    if (in.size() < 10) return std::nullopt;
    Message m;
    for (int i = 0; i < 4; ++i) m.type += hex[(std::uint8_t(in[std::size_t(i / 2)]) >> (i % 2 ? 0 : 4)) & 15];
    const std::size_t mapSize = std::uint8_t(in[2]) & 0x80 ? 16 : 8;
    if (in.size() < 2 + mapSize) return std::nullopt;
    const std::string map = in.substr(2, mapSize);
    std::size_t at = 2 + mapSize;
    // The cursor stays within the input, as it moves only after this check, so the unsigned
    // subtraction can't wrap.
    auto take = [&](std::size_t n, Bytes& out) {
        if (in.size() - at < n) return false;
        out = in.substr(at, n);
        at += n;
        return true;
    };
    for (int n = 2; n <= int(mapSize * 8); ++n) {
        if (!bit(map, n)) continue;
        const Row r = rowOf(n);
        Bytes v;
        if (r.kind == Unsupported) return std::nullopt;
        if (r.kind == Fixed) {
            if (!take(std::size_t(wireSize(r)), v)) return std::nullopt;
            m.fields[n] = v;
            continue;
        }
        Bytes prefix;
        if (!take(r.kind == LL ? 1 : 2, prefix)) return std::nullopt;
        int len = 0;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const std::uint8_t b = std::uint8_t(prefix[i]);
            const bool hundreds = r.kind == LLL && i == 0;
            // The upper half of the hundreds byte is ignored; the other nibbles must be decimal.
            if (hundreds ? (b & 15) > 9 : ((b >> 4) > 9 || (b & 15) > 9)) return std::nullopt;
            // For 01 23 the first pass gives 1 and the second 1 * 100 + 2 * 10 + 3 = 123.
            len = hundreds ? (b & 15) : len * 100 + (b >> 4) * 10 + (b & 15);
        }
        // The prefix of a packed field counts digits, so 37 digits take 19 bytes.
        if (!take(std::size_t(r.packed ? (len + 1) / 2 : len), v)) return std::nullopt;
        m.fields[n] = v;
        if (r.packed) m.digits[n] = len;
    }
    // Bytes left over after the last flagged field are ignored.
    return m;
}

Bytes Des(const std::array<std::uint8_t, 8>& key, const Bytes& in, bool encrypt) {
    // Two-key triple DES with both halves equal is single DES, and stays in
    // OpenSSL's default provider.
    std::uint8_t twice[16];
    for (int i = 0; i < 16; ++i) twice[i] = key[std::size_t(i % 8)];
    // The spare block gives EVP the room it may use, and keeps the buffer non-empty for empty
    // input.
    Bytes out(in.size() + 8, '\0');
    int n = 0, m = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_des_ede_ecb(), nullptr, twice, nullptr, encrypt ? 1 : 0);
    // With padding off the output is as long as the input. An incomplete last block of the input
    // is left out by the rounding below.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(&out[0]), &n,
                     reinterpret_cast<const unsigned char*>(in.data()), int(in.size() / 8 * 8));
    EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(&out[std::size_t(n)]), &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(std::size_t(n + m));
    return out;
}

Bytes Wrap(const Envelope& head, const Bytes& body, const std::array<std::uint8_t, 8>& key) {
    Bytes padded = body;
    // Zeros fill the last block, and the true length goes into the header so that Unwrap can cut
    // them off: 13 bytes are enciphered as 16.
    padded.resize((body.size() + 7) / 8 * 8, '\0');
    const Bytes cipher = Des(key, padded, true);
    auto fit = [](std::string s, std::size_t n) { return (s + std::string(n, '0')).substr(0, n); };
    char len[8];
    std::snprintf(len, sizeof len, "%03d", int(body.size() % 1000));
    Bytes h;
    // The string literal needs its s suffix, since a plain C string would end at the first zero
    // byte.
    h += "\x60\x00\x00\x00\x80"s;
    h += "441133";
    h += fit(head.terminal, 8) + fit(head.type, 4) + fit(head.trace, 6) + fit(head.terminal, 8);
    h += std::string(7, '\0');
    h += len;
    h += "00";
    const std::size_t total = h.size() + cipher.size();
    // The big-endian length leaves out its own two bytes: a 49-byte header with 16 cipher bytes
    // gives 00 41.
    return Bytes{char(total >> 8), char(total & 0xFF)} + h + cipher;
}

// Expects the frame without the two length bytes that Wrap puts in front; the offsets count from
// the byte after them. The cipher starts at 49, behind the header.
std::optional<std::pair<Envelope, Bytes>> Unwrap(const Bytes& frame, const std::array<std::uint8_t, 8>& key) {
    if (frame.size() < 49) return std::nullopt;
    Envelope e;
    e.terminal = frame.substr(11, 8);
    e.type = frame.substr(19, 4);
    e.trace = frame.substr(23, 6);
    for (std::size_t i = 44; i < 47; ++i) {
        if (frame[i] < '0' || frame[i] > '9') return std::nullopt;
        e.bodyLength = e.bodyLength * 10 + (frame[i] - '0');
    }
    Bytes plain = Des(key, frame.substr(49), false);
    // A length beyond the deciphered bytes is refused. A wrong key isn't detected here, as it
    // merely yields different bytes.
    if (std::size_t(e.bodyLength) > plain.size()) return std::nullopt;
    plain.resize(std::size_t(e.bodyLength));
    return std::make_pair(e, plain);
}

}  // namespace sim::iso
