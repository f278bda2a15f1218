#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link_fixture.h"
#include "padlink/serial_port.h"

using namespace padlink_test;
using padlink::CSerialPort;

namespace {

class SerialPortTest : public LinkTest {
protected:
    // A port on a display-mode simulator: it answers nothing and lets the test send raw bytes.
    sim::TerminalSim& openRaw(CSerialPort& p, int com = 3) {
        auto& t = put(com, sim::Protocol::Display);
        EXPECT_EQ(p.InitPort(nullptr, com, 9600, 'N', 8, 1, 1, 512), 1);
        EXPECT_EQ(p.StartMonitoring(), 1);
        return t;
    }
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }
};

}  // namespace

TEST_F(SerialPortTest, GetFrameTakesWholePlainFramesOnly) {
    CSerialPort p;
    auto& t = openRaw(p);
    std::uint8_t out[64];
    t.sendRaw({0x03, 0x00, 'a', 'b'});
    settle();
    EXPECT_EQ(p.GetFrame(out, sizeof out), 0);  // four of five bytes: kept
    t.sendRaw({'c'});
    settle();
    EXPECT_EQ(p.GetFrame(out, sizeof out), 5);
    EXPECT_EQ(p.GetFrame(out, sizeof out), 0);  // emptied

    t.sendRaw({0x01, 0x00, 'x', 0x02, 0x00, 'y', 'z'});
    settle();
    EXPECT_EQ(p.GetFrame(out, sizeof out), 3);
    EXPECT_EQ(out[2], 'x');
    EXPECT_EQ(p.GetFrame(out, sizeof out), 4);
    EXPECT_EQ(out[3], 'z');

    // Larger than the caller's buffer: dropped, never copied past it.
    sim::Bytes big(102, 'q');
    big[0] = 100;
    big[1] = 0;
    t.sendRaw(big);
    settle();
    EXPECT_EQ(p.GetFrame(out, sizeof out), -1);
    EXPECT_EQ(p.GetFrame(nullptr, 10), 0);
}

TEST_F(SerialPortTest, GetLandiFrameUsesTheBigEndianLengthPlusEight) {
    CSerialPort p;
    auto& t = openRaw(p);
    sim::Bytes f(18, 0);
    f[3] = 0x0A;
    t.sendRaw(sim::Bytes(f.begin(), f.begin() + 17));
    settle();
    std::uint8_t out[64];
    EXPECT_EQ(p.GetLandiFrame(out, sizeof out), 0);
    t.sendRaw({0});
    settle();
    EXPECT_EQ(p.GetLandiFrame(out, sizeof out), 18);
}

TEST_F(SerialPortTest, WriteDropsUnreadReplyBytes) {
    CSerialPort p;
    auto& t = openRaw(p);
    t.sendRaw({0x01, 0x00, 'x'});
    settle();
    const std::uint8_t req[] = {0x02, 0x00, 'h', 'i'};
    EXPECT_EQ(p.WriteToPort(req, 4), 4);
    std::uint8_t out[16];
    EXPECT_EQ(p.GetFrame(out, sizeof out), 0);
    settle();
    EXPECT_EQ(str(t.rawReceived()), std::string("\x02\x00hi", 4));
    sim::Bytes tooMuch(CSerialPort::kBufferSize + 1, 1);
    EXPECT_EQ(p.WriteToPort(tooMuch.data(), static_cast<int>(tooMuch.size())), -1);
}

TEST_F(SerialPortTest, InitPortOnAMissingPortFailsAndALaterOneSucceeds) {
    CSerialPort p;
    EXPECT_EQ(p.InitPort(nullptr, 40, 9600, 'N', 8, 1, 1, 512), 0);
    put(41, sim::Protocol::Display);
    EXPECT_EQ(p.InitPort(nullptr, 41, 9600, 'N', 8, 1, 1, 512), 1);
    EXPECT_EQ(p.StartMonitoring(), 1);
    // Reopening while the monitor runs stops it first.
    EXPECT_EQ(p.InitPort(nullptr, 41, 9600, 'N', 8, 1, 1, 512), 1);
    EXPECT_EQ(p.StartMonitoring(), 1);
    padlink::SetTimeScale(1.0);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(p.ClosePort(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(790));
    EXPECT_FALSE(p.isOpen());
}

TEST_F(SerialPortTest, KeepAliveArrivingDuringTheInitialisationIsFiledAway) {
    auto& pad = put(2, sim::Protocol::Plain);
    sim::Script both;
    // The 1298 frame, then the 1002 reply, in one burst.
    both.raw = sim::Bytes{0x04, 0x00, '1', '2', '9', '8', 0x16, 0x00, '1', '0', '0', '2', '0', '0', '1',
                          '2',  '3',  '4', '5', '6', '7', '8',  '0',  '1', '0', '2', '0', '0', '0', '4'};
    pad.script("1001", both);
    EXPECT_EQ(initcomport(2), 1);
    TermIdentityEx ex{};
    EXPECT_EQ(GetTerInf_Ex(&ex), 1);
    EXPECT_EQ(std::string(ex.softwareVersion, 4), "0102");
}

TEST_F(SerialPortTest, AWaitEndsWhenAWholeFrameHasArrived) {
    CSerialPort p;
    auto& t = openRaw(p);
    using Clock = std::chrono::steady_clock;
    t.sendRaw({0x03, 0x00, 'a', 'b'});
    // Part of a frame does not end the wait.
    EXPECT_FALSE(p.WaitForFrame(padlink::FrameKind::Plain, 150));
    std::thread rest([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        t.sendRaw({'c'});
    });
    const auto t0 = Clock::now();
    EXPECT_TRUE(p.WaitForFrame(padlink::FrameKind::Plain, 20000));
    rest.join();
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(10));  // the signal, not the 20 s limit
    std::uint8_t out[8];
    EXPECT_EQ(p.GetFrame(out, sizeof out), 5);
    // A length the buffer can never hold ends the wait too: the getter drops it.
    t.sendRaw({0xFF, 0xFF});
    EXPECT_TRUE(p.WaitForFrame(padlink::FrameKind::Plain, 20000));
    EXPECT_EQ(p.GetFrame(out, sizeof out), -1);
}
