// Trade types of this control's own: sign-on only (200), the printer-mode
// print (6) and the terminal identification (15).
#include "library_fixture.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

TEST_F(LibFixture, SignOnOnlyWithStoredKeysReportsFailAsShipped) {
    plugPad();
    seedDayKeys();
    Page page(*lib);
    page.setCaption(order({{3, "200"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=fail&order=ORD001");
    EXPECT_FALSE(pad.framesWith("1003").empty()) << "the day's keys went to the terminal";
    EXPECT_TRUE(host.requests().empty()) << "no sign-on";
}

TEST_F(LibFixture, SignOnOnlySignsOnWhenTheDayNeedsIt) {
    plugPad();
    sim::BankHostScript keys;
    keys.replyType = 11;
    keys.body = "12345678" + std::string(48, 'B');
    host.script(10, keys);
    Page page(*lib);
    page.setCaption(order({{3, "200"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=success&order=ORD001");
    EXPECT_TRUE(HasRow(rows(), "银行卡签到成功", "信息"));
}

TEST_F(LibFixture, PrinterModePrintsAndNeverNavigates) {
    plugPad();
    Page page(*lib);
    page.setCaption(order({{3, "6"}, {22, "小票第一行\\n第二行"}}));
    page.paint();
    const auto until = std::chrono::steady_clock::now() + 30s;
    std::string webctl;
    while (std::chrono::steady_clock::now() < until) {
        page.call("webctl", {}, &webctl, TELLIX_INVOKE_GET);
        if (webctl == "1" && HasRow(rows(), "打印成功", "信息")) break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(webctl, "1");
    EXPECT_TRUE(HasRow(rows(), "打印成功", "网页提示"));
    EXPECT_FALSE(pad.framesWith("1029").empty());
    EXPECT_FALSE(page.paintUntilNavigated(500ms)) << "the print trade sends the page nowhere";
    EXPECT_TRUE(host.requests().empty());
}

TEST_F(LibFixture, TerminalIdentificationReportsTheDialUpNumbers) {
    sim::TerminalSim dpos{sim::Protocol::Dpos};
    setEnv("SUITE_COM7", dpos.devicePath());
    Page page(*lib);
    page.setCaption(order({{3, "15"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=success&merch=123456789012345&term=87654321");
}

TEST_F(LibFixture, TerminalIdentificationWithoutADialUpTerminalFails) {
    Page page(*lib);
    page.setCaption(order({{3, "15"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=fail");
}

TEST_F(LibFixture, DialUpBalanceWithoutAMatchingTerminalGivesT25) {
    sim::TerminalSim dpos{sim::Protocol::Dpos};  // a dial-up terminal of another type
    setEnv("SUITE_COM7", dpos.devicePath());
    Page page(*lib);
    page.setCaption(order({{3, "13"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=fail&order=ORD001");
    const auto log = rows();
    EXPECT_TRUE(HasRow(log, "拨号pos 余额查询没有找到匹配机具或机具没签到", "警告"));
    EXPECT_TRUE(HasRow(log, "T25 没有找到匹配机具或机具没签到", "网页提示"));
}

TEST_F(LibFixture, DialUpReprintRunsOnTheMatchingTerminal) {
    sim::TerminalSim dpos{sim::Protocol::Dpos};
    sim::TestDpos kind;
    kind.deviceType = "1000";  // a dial-up terminal: type / 100 is 10
    dpos.setDpos(kind);
    setEnv("SUITE_COM7", dpos.devicePath());
    Page page(*lib);
    page.setCaption(order({{3, "12"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_TRUE(HasRow(rows(), "拨号pos 重打印", "信息"));
    EXPECT_GE(dpos.frames().size(), 3u) << "init, beep and the reprint";
}
