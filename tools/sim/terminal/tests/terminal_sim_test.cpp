#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/terminal_sim.h"

using sim::Bytes;

namespace {

// The host side of the pty, raw.
struct Host {
    int fd;
    explicit Host(const std::string& path) {
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    ~Host() { ::close(fd); }
    void send(const Bytes& b, bool byteByByte = false) {
        if (!byteByByte) {
            ASSERT_EQ(::write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
            return;
        }
        for (auto c : b) {
            ASSERT_EQ(::write(fd, &c, 1), 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    Bytes read(std::size_t n, int ms = 2000) {
        Bytes out;
        while (out.size() < n) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) break;
            std::uint8_t b[256];
            const ssize_t r = ::read(fd, b, std::min(sizeof b, n - out.size()));
            if (r <= 0) break;
            out.insert(out.end(), b, b + r);
        }
        return out;
    }
};

Bytes plain(const std::string& code, const std::string& data, bool check = false) {
    const std::size_t n = code.size() + data.size() + (check ? 1 : 0);
    Bytes f = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
    f.insert(f.end(), code.begin(), code.end());
    f.insert(f.end(), data.begin(), data.end());
    if (check) {
        std::uint8_t x = 0;
        for (auto b : f) x ^= b;
        f.push_back(x);
    }
    return f;
}

// The value of one tag of a tag frame, nullopt when it is not there.
std::optional<std::string> tagOf(const Bytes& f, const std::string& name) {
    if (f.size() < 4) return std::nullopt;
    const std::size_t end = std::min<std::size_t>(f.size(), 4 + (std::size_t(f[2]) << 8 | f[3]));
    for (std::size_t at = 4; at + 1 < end;) {
        std::size_t zero = at + 1;
        while (zero < end && f[zero]) ++zero;
        if (zero + 2 >= end) break;
        const std::string tag(f.begin() + long(at + 1), f.begin() + long(zero));
        const std::size_t n = std::size_t(f[zero + 1]) << 8 | f[zero + 2], from = zero + 3;
        if (from + n > end) break;
        if (tag == name) return std::string(f.begin() + long(from), f.begin() + long(from + n));
        at = from + n;
    }
    return std::nullopt;
}

Bytes readTagFrame(Host& h) {
    Bytes f = h.read(4);
    if (f.size() < 4) return f;
    const Bytes rest = h.read((std::size_t(f[2]) << 8 | f[3]) + 4);
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

}  // namespace

TEST(TerminalSim, PassThroughRunContinuesOnceAndThenEndsWithUnionPaySuccess) {
    sim::TerminalSim t(sim::Protocol::Combined);
    t.setPassThroughRun(true);
    Host h(t.devicePath());
    const auto command = [](std::uint8_t control, const std::string& data) {
        std::vector<std::pair<std::string, Bytes>> f{{"<msgType", {'9', '0', '0', '3'}},
                                                     {"<TsType", {'1', '4'}},
                                                     {"<TsCtrl", {control}},
                                                     {"<OrderNo", {'Z', '0', '1'}}};
        if (!data.empty()) f.emplace_back("<ComMsg", Bytes(data.begin(), data.end()));
        return sim::TerminalSim::tagFrame(f);
    };
    struct Case {
        std::uint8_t control;
        std::string data;
        std::uint8_t answered;
        std::optional<std::string> terminalData;
    };
    // Two sales in a row: each run opens with control 1 and ends after the host's answer.
    const Case cases[] = {{1, "", 2, "POSP<Z01>"}, {2, "FE<POSP<Z01>>", 3, "FE<POSP<Z01>>"},
                          {1, "", 2, "POSP<Z01>"}, {2, "FE<POSP<Z01>>", 3, "FE<POSP<Z01>>"}};
    for (const Case& c : cases) {
        h.send(command(c.control, c.data));
        const Bytes r = readTagFrame(h);
        EXPECT_EQ(tagOf(r, "<msgType"), "9004") << int(c.control);
        EXPECT_EQ(tagOf(r, "<TsCtrl"), std::string(1, char(c.answered))) << int(c.control);
        EXPECT_EQ(tagOf(r, "<ComMsg"), c.terminalData) << int(c.control);
        EXPECT_EQ(tagOf(r, "<OrderNo"), "Z01");
        EXPECT_EQ(tagOf(r, "<UPRes"), "00");
    }
}

TEST(TerminalSim, AnswersAPlainRequestFedByteByByte) {
    sim::TerminalSim t(sim::Protocol::Plain);
    Host h(t.devicePath());
    h.send(plain("1001", "00300"), true);
    const Bytes r = h.read(24);
    ASSERT_EQ(r.size(), 24u);
    EXPECT_EQ(std::string(r.begin() + 2, r.begin() + 8), "100200");
    ASSERT_TRUE(t.waitFrames(1, std::chrono::seconds(1)));
    EXPECT_TRUE(t.frames()[0].valid);
    EXPECT_EQ(t.frames()[0].code, "1001");
}

TEST(TerminalSim, ScriptsAreConsumedInOrder) {
    sim::TerminalSim t(sim::Protocol::Plain);
    sim::Script silent;
    silent.silent = true;
    t.script("1001", silent);
    Host h(t.devicePath());
    h.send(plain("1001", "00300"));
    EXPECT_TRUE(h.read(1, 300).empty());
    h.send(plain("1001", "00300"));
    EXPECT_EQ(h.read(24).size(), 24u);
}

TEST(TerminalSim, DialUpRequestWithBadCheckByteIsRecordedAndNotAnswered) {
    sim::TerminalSim t(sim::Protocol::Dpos);
    Host h(t.devicePath());
    Bytes bad = plain("1201", "00301111100000000000", true);
    bad.back() ^= 1;
    h.send(bad);
    EXPECT_TRUE(h.read(1, 300).empty());
    ASSERT_TRUE(t.waitFrames(1, std::chrono::seconds(1)));
    EXPECT_FALSE(t.frames()[0].valid);
    h.send(plain("1201", "00301111100000000000", true));
    const Bytes r = h.read(50);
    ASSERT_EQ(r.size(), 50u);
    EXPECT_EQ(std::string(r.begin() + 2, r.begin() + 8), "120200");
}

TEST(TerminalSim, LandiFrameCrcIsChecked) {
    sim::TerminalSim t(sim::Protocol::Landi);
    Host h(t.devicePath());
    const Bytes f = sim::TerminalSim::tagFrame({{"<msgType", {'1', '0', '3', '6'}}});
    Bytes bad = f;
    bad[bad.size() - 1] ^= 0xFF;
    // Whole: sent a byte at a time, a loaded machine's pauses split it into noise.
    h.send(bad);
    EXPECT_TRUE(h.read(1, 300).empty());
    h.send(f);
    const Bytes r = h.read(8);
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0], 0x04);
    const auto frames = t.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_FALSE(frames[0].valid);
    EXPECT_TRUE(frames[1].valid);
    EXPECT_EQ(frames[1].code, "1036");
}

TEST(TerminalSim, CombinedTerminalAnswersBothFramesOnOnePort) {
    sim::TerminalSim t(sim::Protocol::Combined);
    Host h(t.devicePath());
    // A bare plain code begins 04 00 like a tag frame; its third byte tells them apart.
    h.send(plain("1001", ""));
    const Bytes r1 = h.read(6);
    ASSERT_EQ(r1.size(), 6u);
    EXPECT_EQ(std::string(r1.begin() + 2, r1.end()), "1002");
    (void)h.read(18, 300);  // the rest of the identity
    h.send(sim::TerminalSim::tagFrame({{"<msgType", {'1', '0', '3', '6'}}, {"<CT", {'0', '1'}}}));
    const Bytes r2 = h.read(4);
    ASSERT_EQ(r2.size(), 4u);
    EXPECT_EQ(r2[0], 0x04);
    EXPECT_EQ(r2[1], 0x00);
    const auto frames = t.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].code, "1001");
    EXPECT_EQ(frames[1].code, "1036");
    EXPECT_TRUE(frames[0].valid && frames[1].valid);
}

TEST(TerminalSim, PublishedCrcCheckValue) {
    const char* d = "123456789";
    EXPECT_EQ(sim::TerminalSim::crc16(reinterpret_cast<const std::uint8_t*>(d), 9), 0x31C3);
}
