#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/socket.h"
#include "testkit/temp_dir.h"

namespace {

using namespace std::chrono_literals;

std::string runAndReceive(const std::vector<std::string>& args, int* exitCode) {
    platform::UdpSocket client;
    EXPECT_EQ(client.Bind(0), platform::NetError::Ok);
    testkit::ScopedEnv env("SUITE_LINKKEEPER_PORT", std::to_string(client.port()));
    platform::Process p;
    EXPECT_EQ(p.Start(std::string(SUITE_BIN_DIR) + "/linkkeeper", args), platform::ProcessError::Ok);
    EXPECT_EQ(p.Wait(20000ms, exitCode), platform::ProcessError::Ok);
    char buf[1024] = {};
    std::size_t got = 0;
    if (client.Receive(buf, sizeof buf, got, 500ms) != platform::NetError::Ok) return "(nothing)";
    return std::string(buf, got);
}

TEST(LinkkeeperProgram, ForwardsItsArgumentAndEndsWithZero) {
    int code = -1;
    EXPECT_EQ(runAndReceive({"briskoclient:order=1"}, &code), std::string("briskoclient:order=1", 21));
    EXPECT_EQ(code, 0);
}

TEST(LinkkeeperProgram, ForwardsWhileTheWindowOnlyInstanceRuns) {
    platform::NamedMutex other("linkkeeper");  // as the argument-less instance holds it
    ASSERT_TRUE(other.valid());
    int code = -1;
    EXPECT_EQ(runAndReceive({"briskoclient:2"}, &code), std::string("briskoclient:2", 15));
    EXPECT_EQ(code, 0);
}

TEST(LinkkeeperProgram, ForeignTextIsNotForwardedYetTheProgramEndsNormally) {
    int code = -1;
    EXPECT_EQ(runAndReceive({"file:///etc/passwd"}, &code), "(nothing)");
    EXPECT_EQ(code, 0);
}

}  // namespace
