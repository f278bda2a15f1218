// The host's notice-program manager with the real alertwindow (the stand-in's
// tests are in notifier_test.cpp).

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "commonui/ui_button.h"
#include "companion_frame.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "testkit/temp_dir.h"
#include "testkit/program_files.h"

namespace {

using namespace std::chrono_literals;

class RealNotifierFrame : public CompanionFrame {
protected:
    void SetUp() override {
        CompanionFrame::SetUp();
        testkit::LayOutProgram(dir, {"alertwindow"});
        OpenWithCompanions();
    }
    std::string Log() const {
        const auto now = platform::LocalTimeNow();
        char name[40];
        std::snprintf(name, sizeof name, "log/PClog%.4d%.2d%.2d.log", now.year, now.month, now.day);
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The single-instance lock is per session: this test's own.
    testkit::TempDir session{"notifiersession"};
    testkit::ScopedEnv runtime{"XDG_RUNTIME_DIR", session.str()};
    // The link listener registers its protocol: in this test's registry, not the account's.
    testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (session.path() / "registry").string()};
};

TEST_F(RealNotifierFrame, HandshakeOperatorHeartbeatsAndTheEnd) {
    auto* notifier = channels->notifier();
    ASSERT_TRUE(platform::ui::PumpMessagesUntil([&] { return notifier->companion() != 0; }, 10s));
    const int pid = notifier->startedPid();
    EXPECT_EQ(platform::ui::ProcessOfWindow(notifier->companion()), std::uint32_t(pid));
    // The operator and role the window sent in answer to the handshake, then (100, 0).
    EXPECT_TRUE(platform::ui::PumpMessagesUntil(
        [&] { return Log().find("接收到开始运行获取数据接口") != std::string::npos; }, 10s));
    const std::string log = Log();
    EXPECT_NE(log.find("接收到主程序中传过来的操作员:cashier01"), std::string::npos);
    EXPECT_NE(log.find("接收到主程序中传过来的操作员角色:店长"), std::string::npos);
    // Heartbeats every 200 ms keep it past its ten silent seconds' rule.
    platform::ui::PumpMessagesFor(1500ms);
    EXPECT_GE(notifier->heartbeatsSent(), 3);
    EXPECT_TRUE(platform::ui::IsWindow(notifier->companion()));
    const auto companion = notifier->companion();
    frame->OnExit();
    EXPECT_TRUE(platform::ui::PumpMessagesUntil([&] { return !platform::ui::IsWindow(companion); }, 10s));
    EXPECT_NE(Log().find("请求退出系统！"), std::string::npos);
}

}  // namespace
