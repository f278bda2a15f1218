#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/named_mutex.h"
#include "platform/process.h"
#include "testkit/temp_dir.h"

using namespace std::chrono_literals;

namespace {
int RunSnapreader(const std::vector<std::string>& args) {
    platform::Process p;
    EXPECT_EQ(p.Start(std::string(SUITE_BIN_DIR) + "/snapreader", args), platform::ProcessError::Ok);
    int code = -1;
    EXPECT_EQ(p.Wait(20000ms, &code), platform::ProcessError::Ok);
    return code;
}
}  // namespace

TEST(SnapreaderProgram, NoArgumentEndsAtOnceWithoutTheMutex) {
    testkit::TempDir runtime("snaprt");  // its own mutex folder, apart from parallel tests
    testkit::ScopedEnv env("XDG_RUNTIME_DIR", runtime.str());
    EXPECT_EQ(RunSnapreader({}), 0);
    platform::NamedMutex probe("snapreader");
    ASSERT_TRUE(probe.valid());
    EXPECT_FALSE(probe.alreadyExisted());
}

TEST(SnapreaderProgram, SecondInstanceEnds) {
    testkit::TempDir runtime("snaprt");
    testkit::ScopedEnv env("XDG_RUNTIME_DIR", runtime.str());
    platform::NamedMutex other("snapreader");  // as a running instance holds it
    ASSERT_TRUE(other.valid());
    EXPECT_EQ(RunSnapreader({"12345"}), 0);  // its box answered at once without a display
}
