/*
 * Encodes and decodes messages with a single 8-byte bitmap, whose fields are packed nibbles or
 * plain text. Message::setText cuts, pads and packs a value, Pack joins the stored bytes, and
 * Unpack fills the same maps again for Message::text to read. The stored bytes and the lengths
 * must be set together, because text and Pack look lengths up with at(), which throws for a
 * missing key. A length counts characters before packing, not bytes.
 */
#include "sim/bankhost_logistics.h"

#include <cstdint>

namespace sim::logistics {
namespace {

// The packed kinds put two characters in a byte. The side matters when setText pads a field
// without a prefix; prefixed fields keep their own length.
enum Align : std::uint8_t { PackedLeft, TextLeft, PackedRight, TextRight };
// The prefix is packed decimal: two digits in one byte or four digits in two.
enum Prefix : std::uint8_t { None, OneByte, TwoBytes };

// max counts characters even for packed rows, so 19 means up to ten bytes on the wire.
struct Row {
    int max;
    Align align;
    Prefix prefix;
};

struct Run {
    int from, to;
    Row row;
};

// The runs cover 1 to 128 without gaps or overlaps, so their order has no effect on rowOf.
constexpr Run kRuns[] = {
    {1, 1, {8, TextLeft, None}},        {2, 2, {19, PackedLeft, OneByte}},  {3, 3, {6, PackedLeft, None}},
    {4, 4, {12, PackedLeft, None}},     {5, 6, {8, PackedLeft, None}},      {7, 7, {10, TextLeft, None}},
    {8, 10, {8, PackedRight, None}},    {11, 12, {6, PackedRight, None}},   {13, 13, {4, PackedRight, None}},
    {14, 14, {8, PackedRight, None}},   {15, 15, {4, PackedRight, None}},   {16, 16, {4, TextLeft, None}},
    {17, 17, {4, PackedRight, None}},   {18, 18, {4, TextLeft, None}},      {19, 21, {4, PackedRight, None}},
    {22, 22, {3, PackedLeft, None}},    {23, 24, {4, PackedRight, None}},   {25, 25, {2, PackedRight, None}},
    {26, 26, {2, PackedLeft, None}},    {27, 27, {1, PackedLeft, None}},    {28, 29, {9, PackedLeft, None}},
    {30, 30, {8, PackedLeft, None}},    {31, 31, {9, PackedLeft, None}},    {32, 33, {11, PackedLeft, OneByte}},
    {34, 34, {20, PackedLeft, None}},   {35, 35, {37, PackedLeft, OneByte}}, {36, 36, {104, PackedRight, TwoBytes}},
    {37, 37, {12, TextLeft, None}},     {38, 38, {6, TextLeft, None}},      {39, 39, {2, TextLeft, None}},
    {40, 40, {3, TextLeft, None}},      {41, 41, {8, TextRight, None}},     {42, 42, {15, TextRight, None}},
    {43, 43, {40, PackedLeft, None}},   {44, 44, {25, TextLeft, OneByte}},  {45, 45, {79, PackedLeft, OneByte}},
    {46, 46, {512, TextLeft, TwoBytes}}, {47, 47, {999, TextLeft, TwoBytes}}, {48, 48, {512, PackedRight, TwoBytes}},
    {49, 49, {3, TextRight, None}},     {50, 51, {3, TextLeft, None}},      {52, 52, {8, TextLeft, None}},
    {53, 53, {16, PackedLeft, None}},   {54, 54, {40, TextRight, TwoBytes}}, {55, 55, {255, TextRight, TwoBytes}},
    {56, 56, {999, PackedRight, TwoBytes}}, {57, 58, {100, TextLeft, TwoBytes}}, {59, 59, {600, TextLeft, TwoBytes}},
    {60, 60, {100, PackedLeft, TwoBytes}}, {61, 61, {60, TextLeft, TwoBytes}}, {62, 63, {999, TextLeft, TwoBytes}},
    {64, 64, {8, TextLeft, None}},      {65, 65, {8, PackedRight, None}},   {66, 66, {1, TextRight, None}},
    {67, 67, {2, TextRight, None}},     {68, 70, {3, TextRight, None}},     {71, 72, {4, TextRight, None}},
    {73, 73, {6, TextRight, None}},     {74, 81, {10, TextRight, None}},    {82, 85, {12, TextRight, None}},
    {86, 89, {16, TextRight, None}},    {90, 90, {42, TextRight, None}},    {91, 91, {1, PackedRight, None}},
    {92, 92, {2, PackedRight, None}},   {93, 93, {5, PackedRight, None}},   {94, 94, {7, PackedRight, None}},
    {95, 95, {42, PackedRight, None}},  {96, 96, {8, PackedRight, None}},   {97, 97, {16, PackedRight, None}},
    {98, 98, {25, PackedRight, None}},  {99, 100, {11, TextRight, OneByte}}, {101, 101, {17, PackedRight, OneByte}},
    {102, 103, {28, PackedRight, OneByte}}, {104, 104, {10, PackedRight, TwoBytes}},
    {105, 127, {999, PackedRight, TwoBytes}}, {128, 128, {8, PackedRight, None}},
};

Row rowOf(int n) {
    for (const Run& r : kRuns)
        if (n >= r.from && n <= r.to) return r.row;
    return {0, TextLeft, None};
}

bool packed(const Row& r) { return r.align == PackedLeft || r.align == PackedRight; }

// Goes beyond hex digits by keeping the low four bits: '=' is 61 - 48 = 13 and comes back from
// fromPacked as 'D'. A blank gives 0, which setText relies on when it pads packed fields.
int nibble(char c) {
    const int u = static_cast<unsigned char>(c);
    if (u >= 'a') return (u - 87) & 15;
    if (u >= 'A') return (u - 55) & 15;
    if (u >= '0') return (u - 48) & 15;
    return 0;
}

// An odd count leaves the last low nibble zero: "123" becomes 12 30.
std::string toPacked(const std::string& chars) {
    std::string out((chars.size() + 1) / 2, '\0');
    for (std::size_t i = 0; i < chars.size(); ++i)
        out[i / 2] = char(std::uint8_t(out[i / 2]) | nibble(chars[i]) << (i % 2 ? 0 : 4));
    return out;
}

// The count tells digits from a filler nibble; bytes must hold at least (count + 1) / 2 bytes.
std::string fromPacked(const std::string& bytes, int count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < count; ++i) out += digits[(std::uint8_t(bytes[std::size_t(i / 2)]) >> (i % 2 ? 0 : 4)) & 15];
    return out;
}

// Fills from the last digit backwards, leaving leading zeros: 123 in 4 digits becomes 01 23.
std::string decimalPacked(int value, int digits) {
    std::string text(std::size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value /= 10) text[std::size_t(i)] = char('0' + value % 10);
    return toPacked(text);
}

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

bool Message::setText(int n, const std::string& in) {
    if (n < 2 || n > 128) return false;
    // Empty text counts as success but changes nothing, so an earlier value of the field stays.
    if (in.empty()) return true;
    const Row r = rowOf(n);
    std::string t = in.substr(0, std::size_t(r.max));
    if (r.prefix == None && int(t.size()) < r.max) {
        // In field 11, "42" becomes "000042". In field 4, which is packed to the left, "125" gets
        // nine blanks that pack as zero nibbles, so text later returns "125000000000".
        const std::string pad(std::size_t(r.max) - t.size(), r.align == PackedRight ? '0' : ' ');
        t = r.align == PackedRight || r.align == TextRight ? pad + t : t + pad;
    }
    // Taken after cutting and padding but before packing, because the bytes no longer show an odd
    // count.
    lengths[n] = int(t.size());
    stored[n] = packed(r) ? toPacked(t) : t;
    return true;
}

std::optional<std::string> Message::text(int n) const {
    const auto it = stored.find(n);
    if (it == stored.end()) return std::nullopt;
    const Row r = rowOf(n);
    // Blanks at both ends go, whether they were padding or part of the value.
    return trimmed(packed(r) ? fromPacked(it->second, lengths.at(n)) : it->second);
}

std::string Pack(const Message& m) {
    // A short type is filled with zeros on the right: "08" becomes "0800".
    std::string out = toPacked((m.type + "0000").substr(0, 4));
    std::string map(8, '\0');
    std::string fields;
    for (const auto& [n, v] : m.stored) {
        // The bitmap has 64 bits, so higher fields are left out; 128 gets its own handling below.
        if (n > 64) continue;
        map[std::size_t(n - 1) / 8] = char(std::uint8_t(map[std::size_t(n - 1) / 8]) | 0x80 >> ((n - 1) % 8));
        const Row r = rowOf(n);
        // The prefix holds the character count: 19 packed digits are announced as 19 and followed
        // by ten bytes.
        if (r.prefix != None) fields += decimalPacked(m.lengths.at(n), r.prefix == OneByte ? 2 : 4);
        fields += v;
    }
    // Field 128 rides on bit 64, behind everything: its 4 bytes and 4 zeros.
    if (const auto mac = m.stored.find(128); mac != m.stored.end()) {
        map[7] = char(std::uint8_t(map[7]) | 0x01);
        // Unpack sees these 8 bytes as field 64, so the value doesn't return under 128.
        fields += (mac->second + std::string(8, '\0')).substr(0, 8);
    }
    return out + map + fields;
}

std::optional<Message> Unpack(const std::string& in) {
    if (in.size() < 10) return std::nullopt;
    Message m;
    m.type = fromPacked(in.substr(0, 2), 4);
    std::size_t at = 10;
    int used = 0;
    for (int n = 2; n <= 64; ++n) {
        // The shift binds tighter than the &, so this tests the one bit that belongs to n.
        if (!(std::uint8_t(in[2 + std::size_t(n - 1) / 8]) & 0x80 >> ((n - 1) % 8))) continue;
        const Row r = rowOf(n);
        int len = r.max;
        if (r.prefix != None) {
            const std::size_t width = r.prefix == OneByte ? 1 : 2;
            if (in.size() - at < width) return std::nullopt;
            const std::string digits = fromPacked(in.substr(at, width), int(width * 2));
            // fromPacked can produce the letters A to F; refusing them here keeps std::stoi from
            // throwing or stopping early.
            if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
            len = std::stoi(digits);
            if (len > r.max) return std::nullopt;
            at += width;
        }
        // len counts characters of this field and used counts bytes of the earlier ones. With 25
        // bytes taken, a field of 999 is refused, as the sum reaches 1024.
        if (len + used >= 1024) return std::nullopt;
        const std::size_t bytes = std::size_t(packed(r) ? (len + 1) / 2 : len);
        // Checked before substr, which would otherwise return a short value without complaint.
        if (in.size() - at < bytes) return std::nullopt;
        m.stored[n] = in.substr(at, bytes);
        m.lengths[n] = len;
        used += int(bytes);
        at += bytes;
    }
    return m;
}

}  // namespace sim::logistics
