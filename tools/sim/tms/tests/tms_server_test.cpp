#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/socket.h"
#include "sim/tms_server.h"

using namespace std::chrono_literals;

namespace {

std::string query(const std::string& body) {
    const std::string rest =
        std::string("\x60\x00\x02\x00\x00", 5) + body + char(sim::TmsServer::xorOf(body));
    return std::string{char(rest.size() >> 8), char(rest.size() & 0xFF)} + rest;
}

TEST(TmsServer, AnswersAQueryWithTheScriptedFrame) {
    sim::TmsServer server;
    sim::TmsAnswer a;
    a.code = "00";
    a.level = '9';
    server.script(a);
    platform::TcpClient c;
    ASSERT_EQ(c.Connect("127.0.0.1", server.port(), 2s), platform::NetError::Ok);
    std::string body(150, ' ');
    body.replace(86, 3, "103");
    const std::string q = query(body);
    ASSERT_EQ(c.Send(q.data(), q.size(), 1s), platform::NetError::Ok);
    const std::string want = sim::TmsServer::replyFrame(a);
    std::string got(want.size(), '\0');
    ASSERT_EQ(c.ReceiveAll(&got[0], got.size(), 2s), platform::NetError::Ok);
    EXPECT_EQ(got, want);
    // Length big-endian, prefix, body with code at 80 and level at 114, XOR last.
    const std::size_t rest = (std::size_t(std::uint8_t(got[0])) << 8) | std::uint8_t(got[1]);
    EXPECT_EQ(rest + 2, got.size());
    const std::string replyBody = got.substr(7, got.size() - 8);
    EXPECT_EQ(replyBody.substr(80, 2), "00");
    EXPECT_EQ(replyBody[114], '9');
    EXPECT_EQ(std::uint8_t(got.back()), sim::TmsServer::xorOf(replyBody));
    ASSERT_TRUE(server.waitForRequests(1, 1s));
    EXPECT_TRUE(server.requests()[0].validFrame);
    EXPECT_EQ(server.requests()[0].queryCode(), "103");
}

TEST(TmsServer, MarksAFrameWithAWrongCheckByte) {
    sim::TmsServer server;
    platform::TcpClient c;
    ASSERT_EQ(c.Connect("127.0.0.1", server.port(), 2s), platform::NetError::Ok);
    std::string q = query(std::string(150, ' '));
    q.back() = char(q.back() ^ 1);
    ASSERT_EQ(c.Send(q.data(), q.size(), 1s), platform::NetError::Ok);
    ASSERT_TRUE(server.waitForRequests(1, 2s));
    EXPECT_FALSE(server.requests()[0].validFrame);
}

}  // namespace
