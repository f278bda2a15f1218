#include <fstream>
#include <thread>

#include "alert_program_fixture.h"
#include "platform/process.h"
#include "platform/ui/messages.h"
#include "platform/ui/top_level.h"
#include "testkit/tick_file.h"

namespace {

TEST_F(AlertProgram, HandshakeToolWindowOperatorDataAndTheEndOnZero) {
    StartAndHandshake();
    const auto first = host.received().at(0);
    EXPECT_EQ(first.wParam, 300u);
    EXPECT_EQ(platform::ui::ProcessOfWindow(host.companion()), std::uint32_t(host.process().pid()));
    EXPECT_EQ(first.senderPid, std::uint32_t(host.process().pid()));
    EXPECT_TRUE(host.PumpUntil([&] { return !platform::ui::IsWindowVisible(host.companion()); }));
    EXPECT_TRUE(platform::ui::IsToolWindow(host.companion()));
    // A missing systimer is added; the others stay.
    EXPECT_NE(dir.read("config.xml").find("<systimer>18000</systimer>"), std::string::npos);
    EXPECT_NE(dir.read("config.xml").find("<proname>shopdesk.exe</proname>"), std::string::npos);

    host.SendText(500, "cashier01");
    host.SendText(600, "店长");
    host.SendText(500, "");
    EXPECT_TRUE(host.PumpUntil([&] { return LogHas("接收到主程序中传过来的操作员角色:店长"); }));
    const std::string log = Log();
    EXPECT_NE(log.find("接收到主程序中传过来的操作员:cashier01\n"), std::string::npos);
    EXPECT_NE(log.find("接收到主程序中传过来的操作员:\n"), std::string::npos);  // empty is stored too

    const auto asked = std::chrono::steady_clock::now();
    host.Command(0, 0);
    ASSERT_TRUE(host.WaitExit(10s));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 900ms);  // a second later
    EXPECT_TRUE(LogHas("请求退出系统！"));
}

TEST_F(AlertProgram, ASilentHostEndsItJustPastTenSecondsOfTheClock) {
    const fs::path ticks = dir.path() / "ticks";
    testkit::SetTicks(ticks, 5000);
    testkit::ScopedEnv clock{"SUITE_TICK_FILE", ticks.string()};
    StartAndHandshake();
    host.PumpUntil([] { return false; }, 1500ms);  // the first tick stores 5000
    testkit::SetTicks(ticks, 15000);
    EXPECT_FALSE(host.WaitExit(1500ms));  // 10000 is not more than 10000
    host.Heartbeat();                     // any message restarts the count
    host.PumpUntil([] { return false; }, 300ms);
    testkit::SetTicks(ticks, 25000);
    EXPECT_FALSE(host.WaitExit(1500ms));
    testkit::SetTicks(ticks, 25001);
    ASSERT_TRUE(host.WaitExit(5s));
    EXPECT_TRUE(LogHas("检测不到岚帆台客户端,自动退出pop程序"));
}

TEST_F(AlertProgram, ASecondInstanceEndsAtOnceAndLeavesTheFirst) {
    StartAndHandshake();
    sim::FakeNoticeHost second;
    ASSERT_EQ(second.Start(program()), platform::ProcessError::Ok);
    int code = -1;
    EXPECT_EQ(second.process().Wait(5s, &code), platform::ProcessError::Ok);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(second.Count(300), 0u);
    EXPECT_TRUE(host.process().Running());
    host.Command(0, 0);
    EXPECT_TRUE(host.WaitExit(10s));
}

TEST_F(AlertProgram, AnotherProcessIsNotObeyed) {
    StartAndHandshake();
    const std::string to = std::to_string(host.companion());
    const fs::path poster = fs::path(SUITE_TEST_DIR) / "notice_poster";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{to, "copy", "500", "intruder"}, std::vector<std::string>{to, "post", "0", "0"}}) {
        platform::Process p;
        ASSERT_EQ(p.Start(poster, args), platform::ProcessError::Ok);
        ASSERT_EQ(p.Wait(10s), platform::ProcessError::Ok);
    }
    EXPECT_FALSE(host.WaitExit(2500ms));  // the stranger's (0, 0) did nothing
    EXPECT_EQ(Log().find("intruder"), std::string::npos);
    EXPECT_TRUE(LogHas("忽略其他进程的消息"));
    host.Command(0, 0);
    EXPECT_TRUE(host.WaitExit(10s));
}

TEST_F(AlertProgram, ASystimerOfZeroIsKept) {
    dir.write("config.xml", "<Info><systimer>0</systimer></Info>");
    StartAndHandshake();
    host.Command(0, 0);
    ASSERT_TRUE(host.WaitExit(10s));
    EXPECT_EQ(dir.read("config.xml"), "<Info><systimer>0</systimer></Info>");
}

}  // namespace
