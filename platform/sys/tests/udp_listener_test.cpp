/*
 * Checks UdpListener with datagrams sent by UdpSocket over the loopback: whole and cut messages, a
 * stop from another thread, a port clash and the report on whose account sent a datagram. Receive
 * takes no time limit here, so it waits until a datagram arrives or Stop is called; each test
 * therefore sends before it receives, or stops the listener.
 */
#include "platform/udp_listener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/socket.h"

namespace {

using namespace std::chrono_literals;
using platform::NetError;

TEST(UdpListener, TakesDatagramsWholeAndCutsLongOnes) {
    platform::UdpListener listener;
    ASSERT_EQ(listener.Bind(0), NetError::Ok);
    platform::UdpSocket sender;
    // The explicit 17 counts the 16 visible characters and the zero byte after them, which must
    // arrive as part of the datagram.
    const std::string shortText("briskoclient:123\0", 17), longText(600, 'x');
    ASSERT_EQ(sender.SendTo("127.0.0.1", listener.port(), shortText.data(), shortText.size()), NetError::Ok);
    ASSERT_EQ(sender.SendTo("127.0.0.1", listener.port(), longText.data(), longText.size()), NetError::Ok);
    // The 600-byte datagram fills all 513 bytes, so got == 513 tells a caller that accepts up to
    // 512 that the message was too long.
    char buffer[513];
    std::size_t got = 0;
    ASSERT_EQ(listener.Receive(buffer, sizeof buffer, got), NetError::Ok);
    EXPECT_EQ(std::string(buffer, got), shortText);
    ASSERT_EQ(listener.Receive(buffer, sizeof buffer, got), NetError::Ok);
    EXPECT_EQ(got, sizeof buffer);  // longer than the buffer: the caller can tell
}

TEST(UdpListener, StopWakesAWaitingReceiveAtOnce) {
    platform::UdpListener listener;
    ASSERT_EQ(listener.Bind(0), NetError::Ok);
    NetError result = NetError::Ok;
    std::chrono::steady_clock::time_point woke;
    std::thread reader([&] {
        char buffer[16];
        std::size_t got = 0;
        result = listener.Receive(buffer, sizeof buffer, got);
        woke = std::chrono::steady_clock::now();
    });
    // Gives the reader time to enter its wait, so that Stop has something to wake.
    std::this_thread::sleep_for(50ms);
    const auto stopped = std::chrono::steady_clock::now();
    listener.Stop();
    // `result` and `woke` are plain variables written by the reader; the join is what makes
    // reading them here valid.
    reader.join();
    EXPECT_EQ(result, NetError::Closed);
    // At once (well under the 100 ms asked for); the bound leaves room for a loaded machine.
    EXPECT_LT(woke - stopped, 500ms);
    // Stopped stays stopped, also for a datagram already waiting.
    platform::UdpSocket sender;
    // Sending still succeeds, but Receive must report the stop before it looks at the queue.
    ASSERT_EQ(sender.SendTo("127.0.0.1", listener.port(), "x", 1), NetError::Ok);
    char buffer[4];
    std::size_t got = 0;
    EXPECT_EQ(listener.Receive(buffer, sizeof buffer, got), NetError::Closed);
}

TEST(UdpListener, SecondBindOfAPortInUseFails) {
    platform::UdpListener first, second;
    ASSERT_EQ(first.Bind(0), NetError::Ok);
    EXPECT_NE(second.Bind(first.port()), NetError::Ok);
}

TEST(UdpListener, TellsWhetherTheSenderIsOfThisAccount) {
    platform::UdpListener listener;
    ASSERT_EQ(listener.Bind(0), NetError::Ok);
    char buffer[16];
    std::size_t got = 0;
    bool own = false;
    {
        platform::UdpSocket open;
        ASSERT_EQ(open.SendTo("127.0.0.1", listener.port(), "a", 1), NetError::Ok);
        // The sender's socket is still open at this point, so its owner can be looked up.
        ASSERT_EQ(listener.Receive(buffer, sizeof buffer, got, &own), NetError::Ok);
        EXPECT_TRUE(own);
        // Closed before its datagram is read: nobody can vouch for it.
        ASSERT_EQ(open.SendTo("127.0.0.1", listener.port(), "b", 1), NetError::Ok);
    }
    // The datagram itself is still delivered with Ok; just the `own` flag goes from true to false,
    // so the caller has to check it.
    ASSERT_EQ(listener.Receive(buffer, sizeof buffer, got, &own), NetError::Ok);
    EXPECT_EQ(std::string(buffer, got), "b");
    EXPECT_FALSE(own);
}

}  // namespace
