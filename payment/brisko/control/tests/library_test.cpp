// brisko.so through its exports, with the terminal, bank-host and core
// simulators: the worker's roads to the result URL, the port lock, two
// controls, close during a trade, registration and the dispatch surface.
#include "library_fixture.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

TEST_F(LibFixture, BlankMerchantFailsWithT01AfterFiveSeconds) {
    scale("1");
    Page page(*lib);
    page.setCaption(order({{0, " "}}));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 5s);
    ASSERT_EQ(page.navigations().size(), 1u);
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=fail&order=ORD001");
    EXPECT_EQ(page.navigations()[0].second, 12);
    const auto log = rows();
    EXPECT_TRUE(HasRow(log, "输入订单参数错误", "警告"));
    EXPECT_TRUE(HasRow(log, "T01 输入订单参数错误", "网页提示"));
}

TEST_F(LibFixture, NoTerminalGivesT02) {
    Page page(*lib);
    page.setCaption(order());
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=fail&order=ORD001");
    EXPECT_TRUE(HasRow(rows(), "T02 没有发现刷卡器", "网页提示"));
}

TEST_F(LibFixture, RefusedConnectionsThreeAttemptsThenT03) {
    plugPad();
    scale("0.2");
    Page page(*lib);
    page.setCaption(Order({{4, "127.0.0.1"}, {5, "1"}}));  // nothing listens on port 1
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    const auto log = rows();
    EXPECT_TRUE(HasRow(log, "T03 联网失败！ ", "网页提示"));
    EXPECT_TRUE(HasRow(log, "联网失败！", "警告"));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=fail&order=ORD001");
}

TEST_F(LibFixture, PrepaidTypesConnectToPort7099) {
    sim::BankHostSim prepaid(envelope, 7099);
    if (prepaid.port() != 7099) GTEST_SKIP() << "port 7099 is taken here";
    plugPad();
    Page page(*lib);
    page.setCaption(Order({{3, "100"}, {4, "127.0.0.1"}, {5, "1"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    const auto log = rows();
    EXPECT_FALSE(HasRow(log, "联网失败！", "警告"));
    EXPECT_TRUE(HasRow(log, "商户储值卡签到", "信息"));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=fail&order=ORD001&storedvalueno=");
}

TEST_F(LibFixture, IdleTypeWaitsThenDotrade204ReadsTheCard) {
    plugPad();
    seedDayKeys();
    Page page(*lib);
    page.setCaption(order({{3, "17"}}));
    page.paint();
    ASSERT_TRUE(pad.waitFrames(2, 10s)) << "init and the day's keys";
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(pad.framesWith("1005").empty()) << "type 17 idles";
    const std::size_t before = pad.frames().size();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(page.call("dotrade", {"204"}), 0);
    ASSERT_TRUE(pad.waitFrames(before + 1, 2s));
    EXPECT_LT(pad.frames()[before].at - asked, 100ms);
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_EQ(page.navigations()[0].first,
              "http://shop/r?result=success&order=ORD001&cardno=6222021234567890123");
    for (const auto& r : rows()) EXPECT_EQ(r.first.find("6222021234567890123"), std::string::npos) << r.first;
}

TEST_F(LibFixture, CancelledSwipeOf204FailsWithoutTheCard) {
    plugPad();
    seedDayKeys();
    sim::TerminalScript cancel;
    cancel.status = "01";
    pad.script("1005", cancel);
    Page page(*lib);
    page.setCaption(order({{3, "204"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=fail&order=ORD001");
    EXPECT_TRUE(HasRow(rows(), "T06 用户取消刷卡，停止处理", "网页提示"));
}

TEST_F(LibFixture, PortHeldElsewhereGivesT46AfterAskingForIt) {
    plugPad();
    scale("0.3");
    platform::Process holder;
    codec::CComPortLock lock;
    holdPortElsewhere(PORT_LOCK_HELPER, holder, lock);
    if (HasFatalFailure()) return;
    Page page(*lib);
    page.setCaption(order());
    page.paint();
    bool asked = false;
    for (int i = 0; i < 300 && !asked; ++i) {
        asked = lock.GetState() == codec::kPortRequested;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(asked) << "the waiting control asks the holder for the port";
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_TRUE(HasRow(rows(), "T46 请求串口资源失败", "网页提示"));
    EXPECT_TRUE(HasRow(rows(), "请求串口资源失败", "警告"));
    holder.Kill();
}

TEST_F(LibFixture, ASecondControlWaitsForThePortThenFails) {
    plugPad();
    seedDayKeys();
    scale("0.1");
    Page first(*lib);
    first.setCaption(order({{1, "FIRST"}, {3, "17"}}));
    first.paint();
    ASSERT_TRUE(pad.waitFrames(2, 10s));
    Page second(*lib);
    second.setCaption(order({{1, "SECOND"}}));
    ASSERT_TRUE(second.paintUntilNavigated(60s));
    EXPECT_EQ(second.navigations()[0].first, "http://shop/r?result=fail&order=SECOND");
    EXPECT_TRUE(first.navigations().empty()) << "the first still idles";
}

TEST_F(LibFixture, CloseDuringATradeJoinsWithinTwoSeconds) {
    plugPad();
    seedDayKeys();
    scale("1");
    sim::TerminalScript silent;
    silent.silent = true;
    pad.script("1005", silent);
    Page page(*lib);
    page.setCaption(order({{3, "204"}}));
    page.paint();
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (pad.framesWith("1005").empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(pad.framesWith("1005").empty()) << "the card read is waiting";
    const auto start = std::chrono::steady_clock::now();
    page.destroy();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    const auto log = rows();
    EXPECT_TRUE(HasRow(log, "页面关闭", "信息"));
    EXPECT_TRUE(HasRow(log, "页面析构", "信息"));
    codec::CComPortLock lock;
    ASSERT_EQ(lock.Map("LFT_PAY"), 0);
    EXPECT_EQ(lock.GetState(), codec::kPortFree) << "the port is given back";
}

TEST_F(LibFixture, RegistrationAndCreationByProgId) {
    EXPECT_EQ(Page(*lib, "TELLIX.tellixCtrl.1").control(), nullptr) << "not registered yet";
    ASSERT_EQ(lib->reg(), 0);
    platform::reg::Key k;
    ASSERT_EQ(k.Open(platform::reg::Root::ClassesRoot, "CLSID\\{E7A05C38-91DB-4C2F-A6E4-5B13D8F72C90}\\InprocServer32"), 0);
    std::string path;
    ASSERT_EQ(k.QueryString("", path), 0);
    EXPECT_EQ(std::filesystem::path(path).filename(), "brisko.so");
    platform::reg::Key misc;
    ASSERT_EQ(misc.Open(platform::reg::Root::ClassesRoot, "CLSID\\{E7A05C38-91DB-4C2F-A6E4-5B13D8F72C90}\\MiscStatus\\1"), 0);
    std::string status;
    ASSERT_EQ(misc.QueryString("", status), 0);
    EXPECT_EQ(status, std::to_string(0x20191));
    EXPECT_NE(Page(*lib, "TELLIX.tellixCtrl.1").control(), nullptr);
    EXPECT_EQ(Page(*lib, "{00000000-0000-0000-0000-000000000001}").control(), nullptr);
    ASSERT_EQ(lib->unreg(), 0);
    EXPECT_EQ(Page(*lib, "TELLIX.tellixCtrl.1").control(), nullptr);
    EXPECT_NE(Page(*lib).control(), nullptr) << "the CLSID itself needs no registry";
}

TEST_F(LibFixture, CallsByNameAndIdAndTheTypeInformation) {
    Page page(*lib);
    page.call("webctl", {"1"}, nullptr, TELLIX_INVOKE_PUT);
    std::string byName, byId;
    EXPECT_EQ(page.call("getmac", {""}, &byName), 0);
    EXPECT_EQ(page.callId(4, {""}, &byId), 0);
    EXPECT_EQ(byName, "0000000000000000");
    EXPECT_EQ(byId, byName);
    EXPECT_EQ(page.call("getdebugmsg", {}, &byName), 0);
    EXPECT_EQ(byName, "");
    EXPECT_EQ(page.call("NoSuchMethod"), static_cast<long>(0x80020006u));
    const int n = lib->typeInfo(nullptr, 0);
    std::string json(static_cast<std::size_t>(n), '\0');
    EXPECT_EQ(lib->typeInfo(&json[0], n), n);
    EXPECT_NE(json.find("\"PrintPackages\""), std::string::npos);
    std::uint32_t sup = 0, en = 0;
    EXPECT_EQ(lib->getSafety(page.control(), "{00020400-0000-0000-C000-000000000046}", &sup, &en), 0);
    EXPECT_EQ(en, 1u);
    EXPECT_EQ(lib->setSafety(page.control(), "{00020400-0000-0000-C000-000000000046}", 3, 3),
              static_cast<long>(0x80004005u));
}

TEST_F(LibFixture, WebctlKeepsPaintsFromStartingAWorker) {
    Page page(*lib);
    page.setCaption(order());
    page.call("webctl", {"1"}, nullptr, TELLIX_INVOKE_PUT);
    for (int i = 0; i < 20; ++i) {
        page.paint();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(rows().empty() || !HasRow(rows(), "检查输入订单参数", "信息"));
    EXPECT_TRUE(page.navigations().empty());
}
