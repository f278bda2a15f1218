#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "padlink/plain_frame.h"
#include "padlink/tag_frame.h"
#include "reply_parsers.h"

using namespace padlink;

namespace {

std::vector<std::uint8_t> bytes(std::initializer_list<int> v) {
    std::vector<std::uint8_t> out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

std::vector<std::uint8_t> serialize(const CTagList& l) {
    std::vector<std::uint8_t> out(4096);
    const int n = l.Serialize(out.data(), static_cast<int>(out.size()));
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}

}  // namespace

TEST(PlainFrameDecoder, CompletesOnlyOnTheLastByteFedOneAtATime) {
    const auto f = buildPlainFrame("1002", ByteView(std::string_view("00ABC")));
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(f[0], 9);
    EXPECT_EQ(f[1], 0);
    PlainFrameDecoder d(2048);
    for (std::size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        const FrameState s = d.feed(f[i]);
        EXPECT_EQ(s == FrameState::Complete, i + 1 == f.size());
    }
    EXPECT_EQ(d.size(), f.size());
}

TEST(PlainFrameDecoder, ScanTable) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> in;
        std::size_t max;
        bool check;
        FrameState state;
        std::size_t size;
    } cases[] = {
        {"five bytes, length 3", bytes({3, 0, 'a', 'b', 'c'}), 2048, false, FrameState::Complete, 5},
        {"four of five", bytes({3, 0, 'a', 'b'}), 2048, false, FrameState::Body, 0},
        {"one byte", bytes({3}), 2048, false, FrameState::AwaitLenHi, 0},
        {"two frames: the first", bytes({1, 0, 'x', 1, 0, 'y'}), 2048, false, FrameState::Complete, 3},
        {"length above the ceiling", bytes({0xFF, 0x7F, 1}), 2048, false, FrameState::Oversize, 0},
        {"empty frame", bytes({0, 0}), 2048, false, FrameState::Complete, 2},
        {"check byte right", bytes({2, 0, 'a', 2 ^ 'a'}), 2048, true, FrameState::Complete, 4},
        {"check byte wrong", bytes({2, 0, 'a', 0x55}), 2048, true, FrameState::BadCheck, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameScan s = scanPlainFrame({c.in.data(), c.in.size()}, c.max, c.check);
        EXPECT_EQ(s.state, c.state);
        if (c.state == FrameState::Complete) {
            EXPECT_EQ(s.size, c.size);
        }
    }
}

TEST(PlainFrame, CheckByteIsXorOfAllBytesBefore) {
    // 1119 with data 01 02: 07 00 "1119" 01 02 and the XOR of those eight bytes.
    const std::uint8_t data[] = {1, 2};
    const auto f = buildPlainFrame("1119", {data, 2}, true);
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(f[0], 7);
    std::uint8_t x = 0;
    for (int i = 0; i < 8; ++i) x ^= f[static_cast<std::size_t>(i)];
    EXPECT_EQ(f[8], x);
}

TEST(TagFrame, PublishedCrcAndGoldenFrames) {
    const char* digits = "123456789";
    EXPECT_EQ(Crc16Ccitt(reinterpret_cast<const std::uint8_t*>(digits), 9, 0x1021), 0x31C3);

    CTagList one;
    const std::uint8_t v[] = {0x12, 0x34};
    ASSERT_TRUE(one.GetOrAdd("A")->SetValue(v, 2));
    EXPECT_EQ(serialize(one), bytes({0x04, 0x00, 0x00, 0x07, 0x41, 0x41, 0x00, 0x00, 0x02, 0x12, 0x34, 0x04,
                                     0xFF, 0x65, 0xB3}));
    CTagList empty;
    (void)empty.GetOrAdd("NoValue");
    EXPECT_EQ(serialize(empty), bytes({0x04, 0x00, 0x00, 0x00, 0x04, 0xFF, 0xD4, 0x95}));

    const auto f = serialize(one);
    CTagList back;
    ASSERT_EQ(back.Parse(f.data(), static_cast<int>(f.size())), 0);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.at(0).name(), "A");
    EXPECT_EQ(back.at(0).value(), bytes({0x12, 0x34}));
    const std::uint8_t ab[] = {'a', 'b'};
    EXPECT_EQ(TagNameXor(ab, 2), 0x03);
}

TEST(TagFrame, EveryFlippedByteIsRejected) {
    CTagList l;
    l.GetOrAdd("<msgType")->SetValueFromString("1304");
    l.GetOrAdd("<Result")->SetValueFromString("00");
    const auto f = serialize(l);
    for (std::size_t i = 0; i < f.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            auto g = f;
            g[i] ^= static_cast<std::uint8_t>(1 << bit);
            CTagList p;
            SCOPED_TRACE(testing::Message() << "byte " << i << " bit " << bit);
            EXPECT_LT(p.Parse(g.data(), static_cast<int>(g.size())), 0);
        }
    }
}

TEST(TagFrame, FieldsThatRunPastTheFrameFailInsteadOfOverReading) {
    // A field whose value length points past the fields, with a correct CRC.
    auto make = [](std::vector<std::uint8_t> body) {
        std::vector<std::uint8_t> f;
        f.reserve(body.size() + 8);
        f.push_back(0x04);
        f.push_back(0x00);
        f.push_back(static_cast<std::uint8_t>(body.size() >> 8));
        f.push_back(static_cast<std::uint8_t>(body.size()));
        for (auto b : body) f.push_back(b);
        f.push_back(0x04);
        f.push_back(0xFF);
        const std::uint16_t crc = Crc16Ccitt(f.data(), f.size(), 0x1021);
        f.push_back(static_cast<std::uint8_t>(crc >> 8));
        f.push_back(static_cast<std::uint8_t>(crc));
        return f;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> body;
        int result;
    } cases[] = {
        {"value past the end", bytes({'A', 'A', 0, 0, 9, 1}), kTagFieldTooLong},
        {"name without NUL", bytes({'A' ^ 'B', 'A', 'B'}), kTagFieldTooLong},
        {"empty name", bytes({0, 0, 0, 0}), kTagEmptyName},
        {"bad name check", bytes({0x00, 'A', 0, 0, 0}), kTagBadNameCheck},
        {"length cut after name", bytes({'A', 'A', 0, 0}), kTagFieldTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto f = make(c.body);
        CTagList p;
        EXPECT_EQ(p.Parse(f.data(), static_cast<int>(f.size())), c.result);
    }
    // A body length larger than the frame.
    auto f = make(bytes({'A', 'A', 0, 0, 0}));
    f[3] = 0x40;
    const std::uint16_t crc = Crc16Ccitt(f.data(), f.size() - 2, 0x1021);
    f[f.size() - 2] = static_cast<std::uint8_t>(crc >> 8);
    f[f.size() - 1] = static_cast<std::uint8_t>(crc);
    CTagList p;
    EXPECT_EQ(p.Parse(f.data(), static_cast<int>(f.size())), kTagBadLength);
}

TEST(TagNode, GetValueAndCompare) {
    CTagNode n;
    EXPECT_EQ(n.GetValue(nullptr, 10), -1);
    const std::uint8_t v[] = {1, 2, 3};
    ASSERT_TRUE(n.SetValue(v, 3));
    std::uint8_t out[3] = {9, 9, 9};
    EXPECT_EQ(n.GetValue(out, 2), -2);
    EXPECT_EQ(out[0], 9);  // nothing copied
    EXPECT_EQ(n.GetValue(out, 3), 3);
    EXPECT_EQ(n.CompareValue(v, 3), 0);
    const std::uint8_t longer[] = {1, 2, 3, 4};
    EXPECT_NE(n.CompareValue(longer, 4), 0);  // never reads past the value
}

TEST(LandiFrameDecoder, FramesByBigEndianLengthByteByByte) {
    CTagList l;
    l.GetOrAdd("<msgType")->SetValueFromString("1001");
    const auto f = serialize(l);
    LandiFrameDecoder d(4096);
    for (std::size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.feed(f[i]) == LandiState::Complete, i + 1 == f.size());
    }
    // Bytes 2-3 = 00 0A: 18 bytes make a frame.
    std::vector<std::uint8_t> b(18, 0);
    b[3] = 0x0A;
    EXPECT_EQ(scanLandiFrame({b.data(), b.size()}, 4096).size, 18u);
    EXPECT_EQ(scanLandiFrame({b.data(), 17}, 4096).state, LandiState::Rest);
    b[2] = 0xFF;
    EXPECT_EQ(scanLandiFrame({b.data(), b.size()}, 4096).state, LandiState::Oversize);
}

TEST(InitReplyParser, LayoutsAndShortFrames) {
    // 24-byte 1002: status 00, terminal number, version 0102, type 0004.
    auto f1002 = buildPlainFrame("1002", ByteView(std::string_view("0012345678"
                                                                   "0102"
                                                                   "0004")));
    ASSERT_EQ(f1002.size(), 24u);
    InitReply r;
    ASSERT_TRUE(ParseInitReply({f1002.data(), f1002.size()}, r));
    EXPECT_FALSE(r.is1304);
    EXPECT_EQ(r.termNo, "12345678");
    EXPECT_EQ(TypeNumber(r.type), 5);

    std::string d =
        "XY00"
        "87654321"
        "0203"
        "0012";
    d += std::string("\x02\x01\x02\x02\x03\x04\x02\x05\x01\x06PAD-01", 16);
    auto f1304 = buildPlainFrame("1304", ByteView(d));
    ASSERT_TRUE(ParseInitReply({f1304.data(), f1304.size()}, r));
    EXPECT_TRUE(r.is1304);
    EXPECT_EQ(r.apFteCopyLen, 2);
    EXPECT_EQ(r.apFteCopy[1], 0x01);
    EXPECT_EQ(r.equName, "PAD-01");
    EXPECT_EQ(TypeNumber(r.type), 12);
    // Cut inside the values: refused, not read past.
    EXPECT_FALSE(ParseInitReply({f1304.data(), f1304.size() - 3}, r));
    EXPECT_EQ(TypeNumber(std::string("\0\0\0\x34", 4)), 5);
    // A 1304 whose bytes 8-9 are not "00" is read with the 1002 layout.
    auto odd = buildPlainFrame("1304", ByteView(std::string_view("0012345678"
                                                                 "0102"
                                                                 "0012")));
    ASSERT_TRUE(ParseInitReply({odd.data(), odd.size()}, r));
    EXPECT_FALSE(r.is1304);
    EXPECT_EQ(r.status, "00");
    EXPECT_EQ(r.termNo, "12345678");
}
