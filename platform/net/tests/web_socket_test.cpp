/*
 * Runs the WebSocket server and client against each other over loopback. Servers listen on port 0,
 * and the peers connect to whatever port() then reports. Two fixtures hold a server whose
 * callbacks record what reached them, and the tests poll those counters because a close shows up
 * on the server some time after the peer acts. Where the exact reply or an incomplete request
 * matters, a raw socket with hand-written HTTP takes the client's place.
 */
#include "platform/web_socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using platform::net::ConnectionId;

namespace {

// An echo server that refuses one origin and serves one file.
struct EchoServer {
    std::atomic<int> closedCount{0};
    std::string seenOrigin;
    // The callbacks capture `this` and call back into `server`, so a fixture has to stay where it
    // was built. Being the last member, the server is destroyed first, while the counter and
    // string its callbacks write to still exist.
    platform::net::WebSocketServer server{{
        [this](ConnectionId, const std::string& origin, const std::string&) {
            // Stored before the verdict, so a refused origin is recorded too.
            seenOrigin = origin;
            return origin != "http://refused";
        },
        [this](ConnectionId id, const std::string& t) {
            server.SendText(id, "echo:" + t);
            // The explicit length keeps the leading zero byte; built from a plain C string this
            // would be empty.
            server.SendBinary(id, std::string("\0\1", 2));
        },
        [this](ConnectionId) { ++closedCount; },
        [](const std::string& path, std::string& body, std::string& type) {
            // An exact comparison: the test asks for "/a.js?v=1" and expects 200, so the query
            // must be cut off before the path gets here.
            if (path != "/a.js") return false;
            body = "let a = 1;";
            type = "text/javascript";
            return true;
        },
        [](const std::string& origin) { return origin != "http://unlisted"; },
    }};
};

TEST(WebSocketTest, EchoesTextAndBinaryAndSeesTheOrigin) {
    EchoServer s;
    ASSERT_TRUE(s.server.Listen(0)) << s.server.error();
    platform::net::WebSocketClient c;
    ASSERT_TRUE(c.Connect(s.server.port(), "/x", "http://shop", 5s));
    ASSERT_TRUE(c.SendText(u8"你好"));
    std::string got;
    ASSERT_TRUE(c.NextText(got, 5s));
    EXPECT_EQ(got, std::string("echo:") + u8"你好");
    EXPECT_EQ(s.seenOrigin, "http://shop");
    // The binary frame is sent after the text, so it may still be on its way when NextText
    // returns. 500 rounds of 10 ms allow it 5 s.
    for (int i = 0; i < 500 && c.binaryCount() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(c.lastBinary(), std::string("\0\1", 2));
    c.Close();
    for (int i = 0; i < 500 && s.closedCount == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(s.closedCount, 1);
}

TEST(WebSocketTest, RefusedOriginIsClosedAndNothingArrives) {
    EchoServer s;
    ASSERT_TRUE(s.server.Listen(0));
    platform::net::WebSocketClient c;
    // The result is left unchecked; what counts is the closed state that must follow.
    c.Connect(s.server.port(), "/", "http://refused", 5s);
    for (int i = 0; i < 500 && !c.closed(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(c.closed());
    std::string got;
    EXPECT_FALSE(c.NextText(got, 200ms));
}

TEST(WebSocketTest, ServesFilesOverPlainGetAndTakenPortFails) {
    EchoServer s;
    ASSERT_TRUE(s.server.Listen(0));
    std::string body;
    EXPECT_EQ(platform::net::HttpGet(s.server.port(), "/a.js?v=1", body, 5s), 200);
    EXPECT_EQ(body, "let a = 1;");
    // The file callback does not know this path. `body` still holds the script from the request
    // before, so the check for empty also shows that a failed request clears it.
    EXPECT_EQ(platform::net::HttpGet(s.server.port(), "/../etc/passwd", body, 5s), 404);
    EXPECT_TRUE(body.empty());
    EchoServer other;
    EXPECT_FALSE(other.server.Listen(s.server.port()));
    EXPECT_FALSE(other.server.error().empty());
}

// A peer that speaks raw bytes: sends what a test gives and reads what comes
// back until the server closes or the time is up.
struct RawPeer {
    int fd = -1;
    explicit RawPeer(std::uint16_t port, int receiveBuffer = 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Set before connect, because TCP settles its window scaling in the handshake.
        if (receiveBuffer) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // -1 marks a failed connection: Send then returns false and the destructor has nothing to
        // close.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::close(fd), fd = -1;
    }
    ~RawPeer() {
        if (fd >= 0) ::close(fd);
    }
    bool Send(const std::string& text) const {
        // A short write counts as failure. MSG_NOSIGNAL turns writing to a closed connection into
        // an error; SIGPIPE would end the test process.
        return fd >= 0 && ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // What arrived; `closed` tells whether the server ended the connection.
    std::string Read(std::chrono::milliseconds limit, bool* closed = nullptr, std::size_t enough = SIZE_MAX) const {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + limit;
        // Stays false when the time runs out or enough bytes came; an end of stream or a receive
        // error sets it.
        if (closed) *closed = false;
        // `enough` is a point to stop, not a maximum: it is checked between reads, so with 12 a
        // reply of 129 bytes that arrives in one piece is returned whole.
        while (got.size() < enough) {
            // Worked out anew each round, so a server that trickles bytes cannot stretch the
            // limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                if (closed) *closed = true;
                break;
            }
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
};

// An empty origin still sends the Origin header, with no value. The fixed key is enough because
// the tests look no further than the status line.
std::string Upgrade(const std::string& origin) {
    return "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: " +
           origin + "\r\n\r\n";
}

// Without a line end, find gives npos and the whole reply is returned, so an empty reply stays
// empty.
std::string StatusLine(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }

template <class F>
bool Within(std::chrono::milliseconds limit, F done) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it gets at least one try even with a limit of
    // zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// An echo server with small limits, counting what it opened and closed.
struct LimitedServer {
    std::atomic<int> opened{0}, closed{0};
    std::atomic<ConnectionId> last{0};
    platform::net::WebSocketServer server{
        {
            [this](ConnectionId id, const std::string&, const std::string&) {
                ++opened;
                last = id;
                return true;
            },
            [this](ConnectionId id, const std::string& t) { server.SendText(id, t); },
            [this](ConnectionId) { ++closed; },
            nullptr,
            [](const std::string& origin) { return origin == "http://shop"; },
        },
        [] {
            // Small enough to be reached quickly: 1 MiB of unsent data is sixteen of the 64 KiB
            // messages used below.
            platform::net::ServerLimits l;
            l.maxMessageBytes = 1024;
            l.maxUnsentBytes = 1024 * 1024;
            l.maxConnections = 2;
            l.headTimeout = 300ms;
            return l;
        }()};
};

TEST(WebSocketLimitsTest, OversizeMessagesCloseWith1009AndUnlistedOriginsNeverOpen) {
    LimitedServer s;
    ASSERT_TRUE(s.server.Listen(0));
    {
        platform::net::WebSocketClient c;
        ASSERT_TRUE(c.Connect(s.server.port(), "/", "http://shop", 5s));
        // 1000 bytes fit under the limit of 1024; the 4096 sent next do not.
        ASSERT_TRUE(c.SendText(std::string(1000, 'a')));
        std::string got;
        EXPECT_TRUE(c.NextText(got, 5s));  // within the limit: answered
        ASSERT_TRUE(c.SendText(std::string(4096, 'a')));
        EXPECT_TRUE(Within(5s, [&] { return c.closed(); }));
        // 1009 is the protocol's close code for a message that is too big.
        EXPECT_EQ(c.closeCode(), 1009);
    }
    // The last one starts with the permitted origin, so a mere prefix comparison would let it in.
    for (const char* origin : {"http://unlisted", "", "http://shop.evil"}) {
        SCOPED_TRACE(origin);
        RawPeer peer(s.server.port());
        ASSERT_TRUE(peer.Send(Upgrade(origin)));
        bool closed = false;
        EXPECT_EQ(StatusLine(peer.Read(5s, &closed)), "HTTP/1.1 403 Forbidden");
        EXPECT_TRUE(closed);
    }
    // Just the first client reached the open callback; the three refusals came before it.
    EXPECT_EQ(s.opened, 1);
}

TEST(WebSocketLimitsTest, SessionsAreCappedInTheHandshake) {
    LimitedServer s;
    ASSERT_TRUE(s.server.Listen(0));
    // On the heap so that it can be destroyed midway, while `b` goes on holding the second of the
    // two places.
    auto a = std::make_unique<platform::net::WebSocketClient>();
    platform::net::WebSocketClient b;
    ASSERT_TRUE(a->Connect(s.server.port(), "/", "http://shop", 5s));
    ASSERT_TRUE(b.Connect(s.server.port(), "/", "http://shop", 5s));
    RawPeer third(s.server.port());
    ASSERT_TRUE(third.Send(Upgrade("http://shop")));
    EXPECT_EQ(StatusLine(third.Read(5s)), "HTTP/1.1 503 Service Unavailable");
    a->Close();
    a.reset();
    ASSERT_TRUE(Within(5s, [&] { return s.closed == 1; }));
    // A place came free.
    ASSERT_TRUE(Within(5s, [&] {
        RawPeer p(s.server.port());
        // Each try needs a new connection, as a refused one is over. Reading stops at 12 bytes,
        // the length of "HTTP/1.1 101": an accepted connection stays open, and waiting for its end
        // would use up the 2 s.
        return p.Send(Upgrade("http://shop")) && StatusLine(p.Read(2s, nullptr, 12)).rfind("HTTP/1.1 101", 0) == 0;
    }));
}

TEST(WebSocketLimitsTest, UnfinishedHeadsTimeOutAndUnreadAnswersDropThePeer) {
    LimitedServer s;
    ASSERT_TRUE(s.server.Listen(0));
    const auto start = std::chrono::steady_clock::now();
    RawPeer slow(s.server.port());
    // The blank line that ends a request head is left out, so the server goes on waiting until its
    // 300 ms head timeout.
    ASSERT_TRUE(slow.Send("GET /brisko.js HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    bool closed = false;
    slow.Read(5s, &closed);
    EXPECT_TRUE(closed);
    // Below the 5 s that Read may take, so a connection that merely stayed silent cannot pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

    // Opened, then never read: the answers stop at the limit and the peer goes.
    RawPeer deaf(s.server.port(), 4096);
    ASSERT_TRUE(deaf.Send(Upgrade("http://shop")));
    ASSERT_EQ(StatusLine(deaf.Read(5s, nullptr, 12)).substr(0, 12), "HTTP/1.1 101");
    ASSERT_TRUE(Within(5s, [&] { return s.opened == 1; }));
    const std::string big(64 * 1024, 'x');
    // Pictures past the limit are skipped: the peer stays.
    for (int i = 0; i < 200; ++i) s.server.SendBinary(s.last, big);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(s.closed, 0);
    // Text is not skipped like pictures: once too much waits, the connection is dropped, which
    // ends this loop early.
    for (int i = 0; i < 400 && s.closed == 0; ++i) {
        s.server.SendText(s.last, big);
        if (i % 16 == 15) std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(Within(5s, [&] { return s.closed == 1; }));
}

TEST(WebSocketLimitsTest, PeersOfAnotherAccountAreDropped) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another account";
    LimitedServer s;
    ASSERT_TRUE(s.server.Listen(0));
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // As "nobody": only system calls here, the parent's threads are not ours.
        char answer = 'n';
        // The group goes first: after setuid the process no longer has the right to change it.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            RawPeer peer(s.server.port());
            const std::string request = Upgrade("http://shop");
            bool closed = false;
            const std::string reply = peer.Send(request) ? peer.Read(3s, &closed) : std::string();
            // 'd' needs both an empty reply and an ended connection, so 3 s of silence does not
            // pass as a drop.
            answer = reply.empty() && closed ? 'd' : 'a';
        }
        (void)!::write(out[1], &answer, 1);
        ::_exit(0);
    }
    ::close(out[1]);
    char answer = 0;
    // The parent has closed its own writing end, so if the child dies without an answer this read
    // returns 0 and does not hang.
    EXPECT_EQ(::read(out[0], &answer, 1), 1);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(answer, 'd') << "a: answered, n: could not become another account";
    EXPECT_EQ(s.opened, 0);
    // The own account still reaches it.
    platform::net::WebSocketClient c;
    EXPECT_TRUE(c.Connect(s.server.port(), "/", "http://shop", 5s));
}

}  // namespace
