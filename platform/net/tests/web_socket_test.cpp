#include "platform/web_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using platform::net::ConnectionId;

namespace {

// An echo server that refuses one origin and serves one file.
struct EchoServer {
    std::atomic<int> closedCount{0};
    std::string seenOrigin;
    platform::net::WebSocketServer server{{
        [this](ConnectionId, const std::string& origin, const std::string&) {
            seenOrigin = origin;
            return origin != "http://refused";
        },
        [this](ConnectionId id, const std::string& t) {
            server.SendText(id, "echo:" + t);
            server.SendBinary(id, std::string("\0\1", 2));
        },
        [this](ConnectionId) { ++closedCount; },
        [](const std::string& path, std::string& body, std::string& type) {
            if (path != "/a.js") return false;
            body = "let a = 1;";
            type = "text/javascript";
            return true;
        },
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
    EXPECT_EQ(platform::net::HttpGet(s.server.port(), "/../etc/passwd", body, 5s), 404);
    EXPECT_TRUE(body.empty());
    EchoServer other;
    EXPECT_FALSE(other.server.Listen(s.server.port()));
    EXPECT_FALSE(other.server.error().empty());
}

}  // namespace
