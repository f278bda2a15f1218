#include "hostlink/iso8583_new.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace brisko;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Codec : ::testing::Test {
    CISO8583_NEW codec;
    IsoTableMessage msg{};
    IsoTableMessage reply{};

    void set(int n, const std::string& v) { ASSERT_EQ(codec.SetField(msg, n, v.data(), int(v.size())), 0) << n; }
    Bytes pack(const IsoTableMessage& m) {
        Bytes out(4096);
        const int n = codec.Pack(out.data(), out.size(), m);
        EXPECT_GT(n, 0);
        out.resize(n > 0 ? n : 0);
        return out;
    }
    std::string get(const IsoTableMessage& m, int n, int* len = nullptr) {
        char text[2048];
        const int r = codec.GetField(m, n, text, sizeof text);
        if (len) *len = r;
        return text;
    }
    Bytes stored(int n) {
        const IsoTableSlot& s = msg.slots[n - 1];
        const bool packed = IsoTableFields[n - 1].packing == IsoPacking::BcdLeft ||
                            IsoTableFields[n - 1].packing == IsoPacking::BcdRight;
        const int bytes = packed ? (s.length + 1) / 2 : s.length;
        return Bytes(msg.storage + s.offset, msg.storage + s.offset + bytes);
    }
};

}  // namespace

TEST(IsoTable, RowsOfTheLayout) {
    const struct { int field; std::uint32_t max; IsoPacking p; IsoLenKind k; } rows[] = {
        {1, 8, IsoPacking::TextLeft, IsoLenKind::Fixed},    {2, 19, IsoPacking::BcdLeft, IsoLenKind::LL},
        {36, 104, IsoPacking::BcdRight, IsoLenKind::LLLL},  {41, 8, IsoPacking::TextRight, IsoLenKind::Fixed},
        {60, 100, IsoPacking::BcdLeft, IsoLenKind::LLLL},   {64, 8, IsoPacking::TextLeft, IsoLenKind::Fixed},
        {101, 17, IsoPacking::BcdRight, IsoLenKind::LL},    {127, 999, IsoPacking::BcdRight, IsoLenKind::LLLL},
        {128, 8, IsoPacking::BcdRight, IsoLenKind::Fixed},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.field);
        EXPECT_EQ(IsoTableFields[r.field - 1].max, r.max);
        EXPECT_EQ(IsoTableFields[r.field - 1].packing, r.p);
        EXPECT_EQ(IsoTableFields[r.field - 1].lenKind, r.k);
    }
}

TEST(IsoTable, AscToBcdAndBack) {
    std::uint8_t b[3] = {0xFF, 0xFF, 0xFF};
    CISO8583_NEW::asc_to_bcd(b, "1=a F", 5);  // '=' is D, blank is 0, odd count leaves a 0 nibble
    EXPECT_EQ(b[0], 0x1D);
    EXPECT_EQ(b[1], 0xA0);
    EXPECT_EQ(b[2], 0xF0);
    char t[6] = "xxxxx";
    CISO8583_NEW::bcd_to_asc(t, b, 5);
    EXPECT_STREQ(t, "1DA0F");
}

// The block paths (sixteen, eight and four characters at a time) against the
// one-by-one rule, at every length and alignment they meet.
TEST(IsoTable, BlocksKeepTheNibbleRuleAtEveryLength) {
    const auto nibble = [](char c) { return c >= 'a' ? (c - 87) & 15 : c >= 'A' ? (c - 55) & 15 : c >= '0' ? (c - 48) & 15 : 0; };
    const std::string mix = "0123456789:;<=>?6222021234567890123=4912xAf 9=D01234567";
    const std::string text = mix + mix;  // room for the longest run from the last start
    for (int n = 1; n <= 48; ++n) {
        SCOPED_TRACE(n);
        for (const int from : {0, 1, 36}) {
            std::uint8_t packed[32];
            std::memset(packed, 0xEE, sizeof packed);
            CISO8583_NEW::asc_to_bcd(packed, text.c_str() + from, n);
            Bytes expected((n + 1) / 2, 0);
            for (int i = 0; i < n; ++i) expected[i / 2] |= std::uint8_t(nibble(text[from + i]) << (i % 2 ? 0 : 4));
            IsoTableMessage m{};
            const CISO8583_NEW c;
            EXPECT_EQ(Bytes(packed, packed + (n + 1) / 2), expected);
            ASSERT_EQ(c.SetField(m, 60, text.c_str() + from, n), 0);
            EXPECT_EQ(Bytes(m.storage, m.storage + (n + 1) / 2), expected);
            char back[64];
            CISO8583_NEW::bcd_to_asc(back, expected.data(), n);
            for (int i = 0; i < n; ++i) ASSERT_EQ(back[i], "0123456789ABCDEF"[nibble(text[from + i])]) << i;
        }
    }
}

// Any byte at any place of a packed value, left- or right-aligned, short or
// long, padded or not, stores as the one-by-one rule gives.
TEST(IsoTable, EveryByteKeepsTheNibbleRuleOnBothSides) {
    const auto nibble = [](char c) { return c >= 'a' ? (c - 87) & 15 : c >= 'A' ? (c - 55) & 15 : c >= '0' ? (c - 48) & 15 : 0; };
    const CISO8583_NEW c;
    // left, left padded short and long, right padded short, middling and long, right unpadded
    for (const int field : {60, 4, 43, 97, 98, 95, 56}) {
        const IsoTableEntry& row = IsoTableFields[field - 1];
        for (const int n : {1, 7, 15, 16, 17, 31, 32, 33, 40}) {
            if (n > int(row.max)) continue;
            const int full = row.lenKind == IsoLenKind::Fixed ? int(row.max) : n;
            const int pad = row.packing == IsoPacking::BcdRight ? full - n : 0;
            for (int b = 0; b < 256; ++b) {
                std::string text;
                for (int i = 0; i < n; ++i) text += "9876543210FEDCBAfedcba"[(i * 7) % 22];
                text[std::size_t(b % n)] = char(b);
                Bytes expected(std::size_t(full + 1) / 2, 0);
                for (int i = 0; i < n; ++i) expected[std::size_t(pad + i) / 2] |= std::uint8_t(nibble(text[std::size_t(i)]) << ((pad + i) % 2 ? 0 : 4));
                IsoTableMessage m{};
                ASSERT_EQ(c.SetField(m, field, text.data(), n), 0);
                ASSERT_EQ(Bytes(m.storage, m.storage + expected.size()), expected) << field << " " << n << " " << b;
            }
        }
    }
}

TEST(IsoTable, TrimsBlanksAndClearsTheFreedBytes) {
    char t[8] = "  ab  ";
    CISO8583_NEW::TrimRight(t);
    EXPECT_STREQ(t, "  ab");
    CISO8583_NEW::TrimLeft(t);
    EXPECT_STREQ(t, "ab");
    EXPECT_EQ(std::memcmp(t, "ab\0\0\0\0", 6), 0);
}

TEST_F(Codec, EdgeCasesOfSetAndGet) {
    set(2, "6222021234567890123");
    set(11, "123");
    set(41, "T12345");
    set(42, "12345678901234567");
    set(60, "1234567890123");
    EXPECT_EQ(stored(11), (Bytes{0x00, 0x01, 0x23}));
    EXPECT_EQ(stored(2), (Bytes{0x62, 0x22, 0x02, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x30}));
    int len = 0;
    EXPECT_EQ(get(msg, 2, &len), "6222021234567890123");
    EXPECT_EQ(len, 19);
    EXPECT_EQ(get(msg, 41, &len), "T12345");
    EXPECT_EQ(len, 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored(41).data()), 8), "  T12345");
    EXPECT_EQ(get(msg, 42), "123456789012345");
    EXPECT_EQ(get(msg, 0), std::string("\0\0\0\0", 0));

    const int used = msg.used;
    EXPECT_EQ(codec.SetField(msg, 3, "", 0), 0);  // an empty value changes nothing
    EXPECT_EQ(msg.used, used);
    EXPECT_EQ(msg.slots[2].present, 0);
    EXPECT_EQ(codec.SetField(msg, 1, "12345678", 8), -1);
    EXPECT_EQ(codec.SetField(msg, 129, "1", 1), -1);
    EXPECT_EQ(get(msg, 1, &len), "");
    EXPECT_EQ(len, -1);
    EXPECT_EQ(get(msg, 3, &len), "");
    EXPECT_EQ(len, -1);
}

// Text rows read back without their outer blanks and cut at a NUL, at every
// length up to past 32, and for a value at the storage's very end.
TEST_F(Codec, TextsReadBackTrimmedAtEveryLengthAndPlace) {
    const auto trimmed = [](std::string v) {
        v = v.substr(0, v.find('\0'));
        v.erase(v.find_last_not_of(' ') + 1);
        return v.substr(std::min(v.size(), v.find_first_not_of(' ')));
    };
    for (const bool atTheEnd : {false, true}) {
        for (int n = 1; n <= 40; ++n) {
            for (const int shape : {0, 1, 2, 3}) {  // as is, blanks around, a NUL inside, only blanks
                std::string v;
                for (int i = 0; i < n; ++i) v += char('a' + i % 26);
                if (shape == 1) v = std::string(std::size_t(n / 3), ' ') + v.substr(0, std::size_t(n - n / 3 - n / 4)) + std::string(std::size_t(n / 4), ' ');
                if (shape == 2) v[std::size_t(n / 2)] = '\0';
                if (shape == 3) v = std::string(std::size_t(n), ' ');
                SCOPED_TRACE(::testing::Message() << n << " shape " << shape << (atTheEnd ? " at the end" : ""));
                msg = IsoTableMessage{};
                if (atTheEnd) {
                    set(62, std::string(999, 'x'));
                    set(63, std::string(999, 'y'));
                    set(61, std::string(std::size_t(48 - n), 'z'));  // the value ends 2 bytes short of the storage's end
                }
                set(62 - int(atTheEnd) * 15, v);  // field 47 takes the last bytes
                int len = 0;
                EXPECT_EQ(get(msg, 62 - int(atTheEnd) * 15, &len), trimmed(v));
                EXPECT_EQ(len, n);
            }
        }
    }
    // A right-aligned row's padding is read away too, short of 32 and past it.
    msg = IsoTableMessage{};
    set(42, "12345");
    EXPECT_EQ(get(msg, 42), "12345");
    set(90, "AB CD");
    EXPECT_EQ(get(msg, 90), "AB CD");
}

// A short digit row stored in the storage's last bytes: the value packs as
// anywhere else and nothing past the storage (the type after it) is touched.
TEST_F(Codec, ShortDigitRowsAtTheStorageEndLeaveWhatFollowsIt) {
    const struct { int field; const char* value; Bytes stored; const char* text; } rows[] = {
        {25, "12", {0x12}, "12"},
        {22, "12", {0x12, 0x00}, "120"},
        {3, "1234", {0x12, 0x34, 0x00}, "123400"},
        {13, "987", {0x09, 0x87}, "0987"},
    };
    for (const auto& r : rows) {
        for (int used = 2036; used <= 2047; ++used) {
            SCOPED_TRACE(::testing::Message() << r.field << " from " << used);
            msg = IsoTableMessage{};
            set(0, "0200");
            set(62, std::string(999, 'x'));
            set(63, std::string(999, 'y'));
            set(47, std::string(std::size_t(used - 1998), 'z'));
            ASSERT_EQ(msg.used, used);
            const bool fits = used + int(IsoTableFields[r.field - 1].max) < kIsoTableStorage;
            EXPECT_EQ(codec.SetField(msg, r.field, r.value, int(std::strlen(r.value))), fits ? 0 : -1);
            EXPECT_EQ(std::memcmp(msg.msgType, "0200", 5), 0);
            if (!fits) continue;
            EXPECT_EQ(stored(r.field), r.stored);
            EXPECT_EQ(get(msg, r.field), r.text);
        }
    }
}

TEST_F(Codec, PacksPrefixesInOrderAndTheLastValueOfAField) {
    set(0, "0200");
    set(60, "1234567890123");
    set(2, "6222021234567890123");
    set(64, "PLACEHOL");
    set(64, "MAC12345");
    const Bytes out = pack(msg);
    const Bytes expected = {0x02, 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0x11,  // bits 2, 60, 64
                            0x19, 0x62, 0x22, 0x02, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x30,
                            0x00, 0x13, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x30,
                            'M', 'A', 'C', '1', '2', '3', '4', '5'};
    EXPECT_EQ(out, expected);
    ASSERT_EQ(codec.Unpack(out.data(), out.size(), reply), 0);
    EXPECT_EQ(get(reply, 0), "0200");
    EXPECT_EQ(get(reply, 2), "6222021234567890123");
    EXPECT_EQ(get(reply, 60), "1234567890123");
    EXPECT_EQ(get(reply, 64), "MAC12345");
}

TEST_F(Codec, Field128GoesAsBit64WithZerosAfterItsFourBytes) {
    set(0, "0800");
    set(128, "1234");
    set(63, "ZZZZ");  // stored after field 128: must not leak into the packed MAC
    const Bytes out = pack(msg);
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[9] & 0x01, 0x01);
    EXPECT_EQ(Bytes(out.end() - 8, out.end()), (Bytes{0x00, 0x00, 0x12, 0x34, 0, 0, 0, 0}));
    EXPECT_EQ(out[2] & 0x80, 0);  // never a secondary bitmap
}

TEST_F(Codec, PackRefusesTooSmallAnOutput) {
    set(0, "0200");
    set(62, std::string(500, 'x'));
    std::uint8_t out[100];
    EXPECT_EQ(codec.Pack(out, sizeof out, msg), -1);
    char small[10];
    EXPECT_EQ(codec.GetField(msg, 62, small, sizeof small), -1);
}

TEST_F(Codec, StorageRefusesWhatReachesItsEnd) {
    set(62, std::string(999, 'a'));
    set(63, std::string(999, 'b'));
    EXPECT_EQ(codec.SetField(msg, 47, std::string(50, 'c').data(), 50), -1);  // 1998 + 50 reaches 2048
    EXPECT_EQ(msg.slots[46].present, 0);
    EXPECT_EQ(codec.SetField(msg, 47, "c", 1), 0);
}

TEST_F(Codec, UnpackRefusesMalformedInput) {
    set(0, "0210");
    set(39, "00");
    set(62, "hello");
    const Bytes good = pack(msg);
    ASSERT_EQ(codec.Unpack(good.data(), good.size(), reply), 0);
    EXPECT_EQ(get(reply, 62), "hello");

    Bytes bit1 = good;
    bit1[2] |= 0x80;  // a secondary bitmap flag is read as clear
    EXPECT_EQ(codec.Unpack(bit1.data(), bit1.size(), reply), 0);
    EXPECT_EQ(get(reply, 39), "00");

    Bytes badPrefix = good;
    badPrefix[12] = 0x0A;  // field 62's prefix follows field 39's two bytes
    const Bytes over999 = [&] { Bytes b = good; b[13] = 0x99; b[12] = 0x09; return b; }();
    const Bytes overLimit = [&] {  // 62 and 63 of 999 each reach 1024 stored bytes
        Bytes b = {0x02, 0x10, 0, 0, 0, 0, 0, 0, 0x06, 0};
        for (int f = 0; f < 2; ++f) {
            b.push_back(0x09);
            b.push_back(0x99);
            b.insert(b.end(), 999, 'x');
        }
        return b;
    }();
    const struct { const char* name; Bytes in; std::size_t len; } cases[] = {
        {"short header", good, 9},       {"field cut", good, good.size() - 1},
        {"prefix cut", good, 13},        {"non-decimal prefix", badPrefix, badPrefix.size()},
        {"over the maximum", over999, over999.size()},
        {"1024 stored bytes", overLimit, overLimit.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codec.Unpack(c.in.data(), c.len, reply), -1);
        EXPECT_EQ(get(reply, 39), "");
    }
    EXPECT_EQ(codec.Unpack(nullptr, 20, reply), -1);
}

// Pack visits the set slots only: any choice of fields 2-64, sparse or dense,
// across every group of sixteen slots, goes out as its bits and values in
// rising order. A flag other than 1 and field 1's slot are passed over.
TEST_F(Codec, PacksExactlyTheSetFieldsSparseOrDense) {
    std::vector<std::vector<int>> choices = {{2}, {64}, {2, 64}, {16, 17}, {15, 16, 17, 32, 33}, {47, 48, 49, 63, 64}};
    std::vector<int> all, odd, sevens;
    for (int n = 2; n <= 64; ++n) {
        all.push_back(n);
        if (n % 2) odd.push_back(n);
        if (n % 7 == 0) sevens.push_back(n);
    }
    choices.insert(choices.end(), {all, odd, sevens});
    const std::int16_t strayFlags[] = {2, -1, 257, 0x7F01};
    for (const std::vector<int>& fields : choices) {
        SCOPED_TRACE(::testing::Message() << fields.size() << " fields from " << fields.front());
        msg = IsoTableMessage{};
        set(0, "0200");
        std::uint8_t bits[8] = {};
        for (const int n : fields) {
            set(n, std::string("73910582640123456789").substr(0, std::min<std::size_t>(IsoTableFields[n - 1].max, 12)));
            bits[(n - 1) / 8] |= std::uint8_t(0x80 >> ((n - 1) % 8));
        }
        msg.slots[0].present = 1;
        int stray = 0;
        for (int n = 3; n <= 64; n += 5)
            if (std::find(fields.begin(), fields.end(), n) == fields.end()) {
                set(n, "5");
                msg.slots[n - 1].present = strayFlags[stray++ % 4];
            }
        const Bytes out = pack(msg);
        ASSERT_GE(out.size(), 10u);
        EXPECT_EQ(Bytes(out.begin() + 2, out.begin() + 10), Bytes(bits, bits + 8));
        ASSERT_EQ(codec.Unpack(out.data(), out.size(), reply), 0);
        for (int n = 2; n <= 64; ++n) {
            SCOPED_TRACE(n);
            const bool chosen = std::find(fields.begin(), fields.end(), n) != fields.end();
            int len = 0;
            const std::string back = get(reply, n, &len);
            EXPECT_EQ(len >= 0, chosen);
            if (chosen) {
                EXPECT_EQ(back, get(msg, n));
            }
        }
    }
}

// The pack after the MAC is set writes what a whole Pack writes, whether or
// not field 64 can keep its place (field 128 behind it, no field 64 before).
TEST_F(Codec, PackWithANewMacIsAWholePack) {
    struct Case {
        const char* name;
        std::vector<int> fields;
        std::string mac;
    };
    const Case cases[] = {
        {"last", {2, 4, 11, 35, 62, 64}, "1A2B3C4D"},
        {"short MAC padded", {3, 64}, "1A2"},
        {"empty MAC keeps the old", {3, 64}, ""},
        {"MAC over its length", {3, 64}, "1A2B3C4D5E"},
        {"field 128 behind it", {3, 64, 128}, "1A2B3C4D"},
        {"no field 64 before", {3, 11}, "1A2B3C4D"},
        {"field 64 alone", {64}, "ZZZZZZZZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msg = IsoTableMessage{};
        set(0, "0200");
        for (const int n : c.fields) set(n, n == 64 ? "00000000" : std::string("123456789012").substr(0, IsoTableFields[n - 1].max));
        Bytes out(4096);
        const int first = codec.Pack(out.data(), out.size(), msg);
        ASSERT_GT(first, 0);
        ASSERT_EQ(codec.SetField(msg, 64, c.mac.data(), int(c.mac.size())), 0);
        const int again = codec.PackNewMac(out.data(), out.size(), first, msg);
        const Bytes whole = pack(msg);
        ASSERT_EQ(again, int(whole.size()));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + again), whole);
    }
}
