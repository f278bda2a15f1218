#include "sim/tms_relay_server.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/socket.h"

namespace {

using namespace std::chrono_literals;

std::string readFrame(platform::TcpClient& c) {
    unsigned char h[2];
    if (c.ReceiveAll(h, 2, 3000ms) != platform::NetError::Ok) return "(none)";
    std::string body((std::size_t(h[0]) << 8) | h[1], '\0');
    if (!body.empty() && c.ReceiveAll(body.data(), body.size(), 3000ms) != platform::NetError::Ok) return "(cut)";
    return body;
}

TEST(TmsRelaySim, AnswersEachFrameInOrderWhateverTheSegments) {
    sim::TmsRelayServer tms;
    sim::TmsRelayAnswer two;
    two.frames = {"first", "second"};
    two.merged = true;
    tms.script(two);
    sim::TmsRelayAnswer split;
    split.frames = {"pieces"};
    split.split = true;
    tms.script(split);
    platform::TcpClient c;
    ASSERT_EQ(c.Connect("127.0.0.1", tms.port(), 2000ms), platform::NetError::Ok);
    const std::string req = sim::TmsRelayServer::frame("A") + sim::TmsRelayServer::frame("BB");
    ASSERT_EQ(c.Send(req.data(), req.size(), 2000ms), platform::NetError::Ok);  // two requests in one send
    EXPECT_EQ(readFrame(c), "first");
    EXPECT_EQ(readFrame(c), "second");
    EXPECT_EQ(readFrame(c), "pieces");
    const std::string third = sim::TmsRelayServer::frame("CCC");
    ASSERT_EQ(c.Send(third.data(), third.size(), 2000ms), platform::NetError::Ok);
    EXPECT_EQ(readFrame(c), "ok:CCC");
    EXPECT_EQ(tms.requests(), (std::vector<std::string>{"A", "BB", "CCC"}));
}

}  // namespace
