/*
 * Runs the real program against a simulated front end, notice book and push server, and judges it
 * by its daily log, the messages its host receives and the server's connection count. One test
 * follows fetch, push and restart; the other moves a simulated tick clock to check the retry
 * delay.
 */
#include <fstream>

#include "alert_program_fixture.h"
#include "sim/frontend_server.h"
#include "sim/notice_book.h"
#include "sim/push_server.h"
#include "testkit/tick_file.h"

namespace {

// The real program with the front end's notice book and the push server.
class AlertNotices : public AlertProgram {
protected:
    void SetUp() override {
        // Must come first: it writes its own config.xml, which is replaced below by one with the
        // push server's port.
        AlertProgram::SetUp();
        dir.write("addr.xml", "<Info><type>1</type><ip1>" + fe.url() + "</ip1></Info>");
        dir.write("config.xml", "<Info><MsgRemoteIp>127.0.0.1</MsgRemoteIp><MsgRemotePort>" +
                                    std::to_string(push.port()) + "</MsgRemotePort></Info>");
        book.Serve(fe);
        book.Add({"7", "0", "续费通知"});
        // Kind 3 and unread, so the fetch alone pops it up; the notice of kind 0 above does not.
        book.Add({"8", "3", "调单通知", "0"});
    }
    // Counts occurrences of the text in the whole log, so an expected number covers everything
    // since the program started.
    std::size_t Lines(const std::string& text) const {
        const std::string log = Log();
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // The unread totals reported to the host so far, oldest first.
    std::vector<std::int64_t> Counts() const {
        std::vector<std::int64_t> out;
        for (const auto& r : host.received())
            if (r.wParam == 100) out.push_back(r.lParam);
        return out;
    }
    sim::FrontEndServer fe;
    sim::NoticeBook book;
    sim::PushServer push;
};

TEST_F(AlertNotices, FetchesPopsAndReportsPushedNotices) {
    StartAndHandshake();
    // Sent before the start command, because the login checked below has to carry this name.
    host.SendText(500, "cashier01");
    host.Command(100, 0);
    ASSERT_TRUE(fe.waitForTransType("7021", 10s));
    ASSERT_TRUE(push.WaitForLogins(1, 10s));
    EXPECT_TRUE(host.PumpUntil([&] { return Lines("弹出消息对话框") == 1; }));  // the unread order document
    EXPECT_NE(push.logins().at(0).find("\"CYUserName\":\"cashier01\""), std::string::npos) << push.logins().at(0);
    // Kind 2, as a first push of kind 3 would be stored without a pop-up. Mark 1 appears at the
    // end of the log line awaited below.
    ASSERT_TRUE(push.Push(sim::InfoDataText({{"Id", "20"}, {"Type", "2"}, {"Title", "新闻"}, {"Mark", "1"}})));
    ASSERT_TRUE(host.PumpUntil([&] { return !Counts().empty(); }));
    EXPECT_EQ(Counts(), std::vector<std::int64_t>{3});  // 7, 8 and 20 unread
    EXPECT_TRUE(host.PumpUntil([&] { return Lines("弹出消息对话框,是否要强制关闭：1") == 1; }));

    // Started again: the old worker is stopped and joined, the lists fetched afresh.
    host.Command(100, 0);
    // The server's login count runs on across the restart, so 2 means one new login.
    ASSERT_TRUE(push.WaitForLogins(2, 10s));
    ASSERT_TRUE(push.Push(sim::InfoDataText({{"Id", "21"}, {"Type", "2"}, {"Title", "又一条"}})));
    ASSERT_TRUE(host.PumpUntil([&] { return Counts().size() == 2; }));
    EXPECT_EQ(Counts().back(), 3);  // 7, 8 and 21: the pushed 20 went with the old lists
    EXPECT_EQ(push.connections(), 2u);
    host.Command(0, 0);
    EXPECT_TRUE(host.WaitExit(10s));
}

TEST_F(AlertNotices, ARefusedPushServerIsTriedAgainAMinuteLaterOnTheClock) {
    const fs::path ticks = dir.path() / "ticks";
    // The clock file and its variable have to be in place before the program starts and reads its
    // first tick.
    testkit::SetTicks(ticks, 100000);
    testkit::ScopedEnv clock{"SUITE_TICK_FILE", ticks.string()};
    push.Refuse();
    StartAndHandshake();
    host.Command(100, 0);
    // The retry delay runs from this failure at tick 100000, so the clock must not move before it
    // is logged.
    ASSERT_TRUE(host.PumpUntil([&] { return Lines("connect socket failed") == 1; }));
    push.AcceptAgain();
    host.Heartbeat();
    // The condition is never true: this just gives the program half a second of real time in which
    // a retry that came too early would show.
    host.PumpUntil([] { return false; }, 500ms);
    EXPECT_EQ(push.connections(), 0u);
    // 59999 ticks after the failure, one short of the minute.
    testkit::SetTicks(ticks, 159999);
    host.Heartbeat();
    host.PumpUntil([] { return false; }, 500ms);
    EXPECT_EQ(push.connections(), 0u);
    // Exactly 60000 ticks: the wait ends when the elapsed time is no longer below the delay.
    testkit::SetTicks(ticks, 160000);
    host.Heartbeat();
    EXPECT_TRUE(push.WaitForLogins(1, 10s));
    host.Command(0, 0);
    EXPECT_TRUE(host.WaitExit(10s));
}

}  // namespace
