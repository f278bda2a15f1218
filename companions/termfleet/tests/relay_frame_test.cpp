#include "termfleet/relay_frame.h"

#include <gtest/gtest.h>

namespace {

using termfleet::Bytes;

TEST(RelayFrame, PackedLengths) {
    const struct {
        int value;
        int bcd;
    } bytes[] = {{0, 0x00}, {9, 0x09}, {10, 0x10}, {99, 0x99}, {100, -1}, {-1, -1}};
    for (const auto& c : bytes) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(termfleet::ByteToBcd(c.value), c.bcd);
    }
    const struct {
        std::uint8_t in[2];
        int value;
    } lengths[] = {{{0x00, 0x05}, 5}, {{0x29, 0x98}, 2998}, {{0x99, 0x99}, 9999}, {{0x0A, 0x00}, -1}, {{0x00, 0x1F}, -1}};
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(termfleet::BcdToLength(c.in), c.value);
        std::uint8_t out[2];
        if (c.value >= 0) {
            ASSERT_TRUE(termfleet::LengthToBcd(c.value, out));
            EXPECT_EQ(out[0], c.in[0]);
            EXPECT_EQ(out[1], c.in[1]);
        }
    }
    std::uint8_t out[2];
    EXPECT_FALSE(termfleet::LengthToBcd(10000, out));
}

TEST(RelayFrame, FiveDataBytesWrapAndUnwrap) {
    const Bytes data = {0xD1, 0xD2, 0xD3, 0xD4, 0xD5};
    const auto f = termfleet::WrapTerminalFrame(data.data(), data.size());
    ASSERT_TRUE(f);
    const std::uint8_t x = 0x00 ^ 0x05 ^ 0xD1 ^ 0xD2 ^ 0xD3 ^ 0xD4 ^ 0xD5 ^ 0x03;
    EXPECT_EQ(*f, (Bytes{0x02, 0x00, 0x05, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0x03, x}));
    EXPECT_EQ(termfleet::UnwrapTerminalFrame(*f), data);
}

TEST(RelayFrame, UnwrapRefusesDamagedFrames) {
    const Bytes good = *termfleet::WrapTerminalFrame(reinterpret_cast<const std::uint8_t*>("abc"), 3);
    auto with = [&](std::size_t at, std::uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    const struct {
        const char* name;
        Bytes frame;
        bool ok;
    } cases[] = {
        {"good", good, true},
        {"03 changed, check byte not", with(6, 0x7F), false},
        {"wrong start", with(0, 0x05), false},
        {"check byte", with(7, good[7] ^ 1), false},
        {"length not digits", with(2, 0x0A), false},
        {"short by one", Bytes(good.begin(), good.end() - 1), false},
        {"four bytes", Bytes(good.begin(), good.begin() + 4), false},
        {"one extra", [&] { Bytes b = good; b.push_back(0); return b; }(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(termfleet::UnwrapTerminalFrame(c.frame).has_value(), c.ok);
    }
    // The 03 itself is not compared: a frame whose check byte covers another value passes.
    Bytes odd = good;
    odd[6] = 0x7F;
    odd[7] = termfleet::XorBytes(&odd[1], odd.size() - 2);
    EXPECT_TRUE(termfleet::UnwrapTerminalFrame(odd));
    EXPECT_FALSE(termfleet::WrapTerminalFrame(Bytes(10000).data(), 10000));
}

}  // namespace

#include "base/debug_out.h"

TEST(RelayFrame, HexTraceHasTwentyBytesALine) {
    Bytes run(45);
    for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<std::uint8_t>(i * 7);
    const auto lines = termfleet::HexTraceLines(run.data(), run.size());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 12), "00 07 0E 15 ");
    EXPECT_EQ(lines[0].size(), 60u);
    EXPECT_EQ(lines[2], "18 1F 26 2D 34 ");  // 7 x 40 wraps to 0x18
    EXPECT_TRUE(termfleet::HexTraceLines(run.data(), 0).empty());
    std::vector<std::string> traced;
    SetDebugOutputSink([&](const std::string& framed) { traced.push_back(framed); });
    termfleet::TraceHex(run.data(), 21);
    SetDebugOutputSink(nullptr);
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_NE(traced[1].find("8C "), std::string::npos);
}
