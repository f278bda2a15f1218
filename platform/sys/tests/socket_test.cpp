/*
 * Runs TcpClient and UdpSocket against real loopback sockets and checks the NetError that each
 * call gives. The TCP tests pair a client with a raw Listener and play the peer by hand through
 * accept, read, write and close, so they decide when bytes or a close arrive. Steps that depend on
 * the other side wait for an event or poll up to a deadline, which keeps slow machines from
 * changing the outcome. The UDP test sends from one socket to another through the port the kernel
 * gave the receiver.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::NetError;

// A listening socket on 127.0.0.1 and a free port.
struct Listener {
    int fd = -1;
    std::uint16_t port = 0;
    explicit Listener(int backlog = 8) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port is still 0 here, so the kernel picks a free port; getsockname below reads back
        // which one, in network byte order.
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, backlog);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
};

TEST(TcpClient, FramesBothWaysAndThePeerClosing) {
    Listener server;
    // The reply waits for the client's first wait to time out (a loaded
    // machine may keep the client from waiting before any fixed pause ends).
    std::promise<void> firstWaitOver;
    std::future<void> replyMayGo = firstWaitOver.get_future();
    std::thread peer([&] {
        int c = accept(server.fd, nullptr, nullptr);
        char buf[5];
        std::size_t got = 0;
        while (got < sizeof buf) got += std::size_t(std::max<ssize_t>(0, read(c, buf + got, sizeof buf - got)));
        (void)replyMayGo.wait_for(5s);
        // The literal is split because a hex escape takes every hex digit that follows: "\x03abc"
        // would be a single escape. Five bytes go out, 00 03 61 62 63, without the closing NUL.
        const char reply[] = "\x00\x03" "abc";
        (void)!write(c, reply, 5);
        close(c);
    });
    platform::TcpClient client;
    ASSERT_EQ(client.Connect("127.0.0.1", server.port, 1s), NetError::Ok);
    // The length is given by hand, since the frame begins with a zero byte and strlen would find
    // nothing.
    ASSERT_EQ(client.Send("\x00\x03" "103", 5, 500ms), NetError::Ok);
    char buf[16];
    std::size_t got = 0;
    // The peer holds its reply until firstWaitOver is set, so this wait has to run out.
    EXPECT_EQ(client.Receive(buf, sizeof buf, got, 5ms), NetError::Timeout);
    firstWaitOver.set_value();
    // Takes exactly the two leading bytes and leaves "abc" in the stream for the next call.
    ASSERT_EQ(client.ReceiveAll(buf, 2, 2s), NetError::Ok);
    EXPECT_EQ(std::string(buf, 2), std::string("\x00\x03", 2));
    ASSERT_EQ(client.ReceiveAll(buf, 3, 2s), NetError::Ok);
    EXPECT_EQ(std::string(buf, 3), "abc");
    // After the join the peer has closed its end and all five reply bytes have been taken, so the
    // next Receive meets the end of the stream.
    peer.join();
    EXPECT_EQ(client.Receive(buf, sizeof buf, got, 1s), NetError::Closed);
    // Writing to a closed peer is an error, never a SIGPIPE.
    NetError e = NetError::Ok;
    // The first send after the close may still succeed, because the kernel learns that the peer is
    // gone from the answer to it. Hence the loop, which stops at the first error.
    for (int i = 0; i < 50 && e == NetError::Ok; ++i) e = client.Send("x", 1, 100ms);
    EXPECT_EQ(e, NetError::Closed);
}

TEST(TcpClient, AReceiveWithNoWaitTakesWhatHasComeOrTimesOutAtOnce) {
    Listener server;
    platform::TcpClient client;
    ASSERT_EQ(client.Connect("127.0.0.1", server.port, 1s), NetError::Ok);
    const int c = accept(server.fd, nullptr, nullptr);
    char buf[8];
    // Starts at 1 so that the check below proves a time-out sets the count to 0.
    std::size_t got = 1;
    EXPECT_EQ(client.Receive(buf, sizeof buf, got, 0ms), NetError::Timeout);
    EXPECT_EQ(got, 0u);
    // Each look returns at once; the bytes and the close are taken when they have come.
    const auto lookUntilSomething = [&] {
        // Polls with zero waits for up to 5 s, as loopback bytes may arrive a moment after write
        // returns. Anything but Timeout ends the loop, an error included.
        NetError e = NetError::Timeout;
        for (const auto end = std::chrono::steady_clock::now() + 5s;
             e == NetError::Timeout && std::chrono::steady_clock::now() < end;)
            e = client.Receive(buf, sizeof buf, got, 0ms);
        return e;
    };
    ASSERT_EQ(write(c, "ab", 2), 2);
    EXPECT_EQ(lookUntilSomething(), NetError::Ok);
    EXPECT_EQ(std::string(buf, got), "ab");
    close(c);
    EXPECT_EQ(lookUntilSomething(), NetError::Closed);
}

// The wait reads nothing: what it saw is still there for the read that follows.
TEST(TcpClient, AWaitForBytesLeavesThemToTheRead) {
    platform::TcpClient none;
    EXPECT_EQ(none.WaitReadable(10ms), NetError::NotConnected);
    Listener server;
    platform::TcpClient client;
    ASSERT_EQ(client.Connect("127.0.0.1", server.port, 1s), NetError::Ok);
    const int c = accept(server.fd, nullptr, nullptr);
    EXPECT_EQ(client.WaitReadable(0ms), NetError::Timeout);
    EXPECT_EQ(client.WaitReadable(20ms), NetError::Timeout);
    // Writes after 50 ms, so the long wait below normally begins with nothing queued and has to be
    // woken by the arrival.
    std::thread late([c] {
        std::this_thread::sleep_for(50ms);
        (void)write(c, "ab", 2);
    });
    EXPECT_EQ(client.WaitReadable(5s), NetError::Ok);
    late.join();
    EXPECT_EQ(client.WaitReadable(0ms), NetError::Ok);  // still unread
    char buf[8];
    std::size_t got = 0;
    ASSERT_EQ(client.Receive(buf, sizeof buf, got, 0ms), NetError::Ok);
    EXPECT_EQ(std::string(buf, got), "ab");
    close(c);
    EXPECT_EQ(client.WaitReadable(5s), NetError::Ok);  // the close is for the read to report
    EXPECT_EQ(client.Receive(buf, sizeof buf, got, 0ms), NetError::Closed);
}

TEST(TcpClient, ConnectFailuresAndBadInput) {
    std::uint16_t freePort;
    {
        // Borrows a port the kernel considers free and closes it at the end of the scope, so
        // nothing listens there when the client connects.
        Listener gone;
        freePort = gone.port;
    }
    platform::TcpClient client;
    EXPECT_EQ(client.Connect("127.0.0.1", freePort, 1s), NetError::Refused);
    // The .invalid top-level domain is reserved and does not resolve. A failed lookup, an empty
    // host and port 0 all give the same code.
    EXPECT_EQ(client.Connect("no-such-host.invalid", 80, 1s), NetError::BadAddress);
    EXPECT_EQ(client.Connect("", 80, 1s), NetError::BadAddress);
    EXPECT_EQ(client.Connect("127.0.0.1", 0, 1s), NetError::BadAddress);
    EXPECT_FALSE(client.connected());
    char b[4];
    std::size_t got = 0;
    EXPECT_EQ(client.Send("x", 1, 10ms), NetError::NotConnected);
    EXPECT_EQ(client.Receive(b, 4, got, 10ms), NetError::NotConnected);

    Listener server;
    // The same client object connects here after four failed attempts: a failure must leave it
    // usable. The host is a name this time, so it also goes through lookup.
    ASSERT_EQ(client.Connect("localhost", server.port, 1s), NetError::Ok);
    EXPECT_EQ(client.Send(nullptr, 4, 10ms), NetError::BadArgument);
    EXPECT_EQ(client.Receive(b, 0, got, 10ms), NetError::BadArgument);
    // `b` has room for 4 bytes, so the size limit must be checked before anything is stored in it.
    EXPECT_EQ(client.ReceiveAll(b, platform::TcpClient::kMaxTransfer + 1, 10ms), NetError::BadArgument);
}

TEST(TcpClient, ConnectTimesOutOnAPeerThatDoesNotAnswer) {
    // A listener that never accepts and has no room left drops further SYNs.
    Listener full(0);
    // The fillers take up the tiny accept queue and stay alive in the vector to keep it full. Some
    // of them may time out themselves, so their results are ignored, and the clock starts after
    // them.
    std::vector<platform::TcpClient> fillers(4);
    for (auto& f : fillers) (void)f.Connect("127.0.0.1", full.port, 50ms);
    platform::TcpClient client;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Connect("127.0.0.1", full.port, 100ms), NetError::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(UdpSocket, DatagramsOnTheLoopback) {
    platform::UdpSocket receiver;
    ASSERT_EQ(receiver.Bind(0), NetError::Ok);
    ASSERT_NE(receiver.port(), 0);
    platform::UdpSocket sender;
    // The text is 22 bytes long. The sender was never bound: SendTo works without a Bind, while
    // Receive on an unbound socket gives NotConnected, as the last check shows.
    ASSERT_EQ(sender.SendTo("127.0.0.1", receiver.port(), "briskoclient://pay?x=1", 22), NetError::Ok);
    char buf[64];
    std::size_t got = 0;
    ASSERT_EQ(receiver.Receive(buf, sizeof buf, got, 1s), NetError::Ok);
    EXPECT_EQ(std::string(buf, got), "briskoclient://pay?x=1");
    EXPECT_EQ(receiver.Receive(buf, sizeof buf, got, 5ms), NetError::Timeout);

    ASSERT_EQ(sender.SendTo("127.0.0.1", receiver.port(), "0123456789", 10), NetError::Ok);
    // Ten bytes were sent and there is room for four: the call gives Ok with got = 4, not an
    // error.
    ASSERT_EQ(receiver.Receive(buf, 4, got, 1s), NetError::Ok);
    EXPECT_EQ(std::string(buf, got), "0123");  // cut to the room given

    platform::UdpSocket clash;
    // A port already in use is reported with the same BadAddress as a bad host or port 0.
    EXPECT_EQ(clash.Bind(receiver.port()), NetError::BadAddress);
    EXPECT_EQ(sender.SendTo("127.0.0.1", 0, "x", 1), NetError::BadAddress);
    EXPECT_EQ(sender.SendTo("no-such-host.invalid", 6780, "x", 1), NetError::BadAddress);
    std::string huge(platform::UdpSocket::kMaxDatagram + 1, 'x');
    // One byte over the limit is refused as a bad argument, though the address itself is good.
    EXPECT_EQ(sender.SendTo("127.0.0.1", receiver.port(), huge.data(), huge.size()), NetError::BadArgument);
    platform::UdpSocket unbound;
    EXPECT_EQ(unbound.Receive(buf, sizeof buf, got, 1ms), NetError::NotConnected);
}

}  // namespace
