// The page's methods and the IC road, through brisko.so's exports.
#include "ctrl_text.h"
#include "library_fixture.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

// Only track 2 is filled in: the number, the "=" separator, then a fixed tail. The tests expect
// just the digits before "=" back, so a number containing "=" would break them.
sim::TestCard CardOf(const std::string& number) {
    sim::TestCard c;
    c.track2 = number + "=27081010000012300";
    return c;
}

}  // namespace

// Refusals come back as text in out while the call still returns 0, so the text has to be
// compared. Both 96 cases share their first two digits yet differ in outcome (9612345 is refused,
// 9688800 accepted), so this prefix is judged on more than two digits.
TEST_F(LibFixture, MagneticCardNumbersByIssuerPrefix) {
    plugPad();
    Page page(*lib);
    const struct {
        const char* number;
        const char* result;
    } cases[] = {
        {"9211000011112222333", "9211000011112222333"},  // 92 alone is enough
        {"8860000044445555666", "8860000044445555666"},
        {"9612345000011112222", "非本发卡行发行的卡！！"},
        {"6228000077778888999", "非本发卡行发行的卡！！"},
        {"9688800033334444555", "9688800033334444555"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        pad.setCard(CardOf(c.number));
        std::string out;
        ASSERT_EQ(page.call("GetMagCardNumber", {}, &out), 0);
        EXPECT_EQ(out, c.result);
    }
}

TEST_F(LibFixture, CreditCardNumberAndTheCancelledSwipe) {
    plugPad();
    Page page(*lib);
    pad.setCard(CardOf("6217330011223344556"));
    std::string out;
    ASSERT_EQ(page.call("GetCreditCardNumber", {}, &out), 0);
    EXPECT_EQ(out, "6217330011223344556");
    sim::TerminalScript cancel;
    // Status "01" on the card command plays the customer cancelling. The call goes by numeric id
    // instead of by name, and it still returns 0 with the cancel text in out.
    cancel.status = "01";
    pad.script("1005", cancel);
    ASSERT_EQ(page.callId(10, {}, &out), 0);
    EXPECT_EQ(out, "用户取消刷卡！");
}

// Type and version both count: 2003 and 2013 report the same version 0001, but only 2003 is turned
// away for it, while 0018 fails on its type with the version that 0019 passes with. The identity
// is replaced before each call on the same page.
TEST_F(LibFixture, ContactlessReadByTerminalModel) {
    plugPad();
    Page page(*lib);
    pad.setCard(CardOf("6217440011223344556"));
    const struct {
        const char* type;
        const char* version;
        const char* result;
    } cases[] = {
        {"0018", "0102", "Error设备不匹配"},
        {"0019", "0102", "6217440011223344556"},
        {"2003", "0001", "Error版本不匹配"},
        {"2013", "0001", "6217440011223344556"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        sim::TestIdentity id;
        id.type = c.type;
        id.version = c.version;
        pad.setIdentity(id);
        std::string out;
        ASSERT_EQ(page.call("GetRFCardNumber", {}, &out), 0);
        EXPECT_EQ(out, c.result);
    }
}

// The calls without a pad must come before plugPad. The same page then succeeds, which shows that
// an earlier failed search is not remembered.
TEST_F(LibFixture, TerminalNumberAndNoPad) {
    Page page(*lib);
    std::string out;
    ASSERT_EQ(page.call("GetTerminalNumber", {}, &out), 0);
    EXPECT_EQ(out, "查找机具失败,请确认机具连接正确");
    ASSERT_EQ(page.call("GetCreditCardNumber", {}, &out), 0);
    EXPECT_EQ(out, "Error机具故障");
    plugPad();
    ASSERT_EQ(page.call("GetTerminalNumber", {}, &out), 0);
    EXPECT_EQ(out, "12345678");
    EXPECT_TRUE(HasRow(rows(), "获取终端号", "信息"));
}

TEST_F(LibFixture, MethodsWaitOutATradeThatHoldsThePort) {
    plugPad();
    seedDayKeys();
    Page page(*lib);
    // The paint starts a trade that keeps the port busy, and two frames at the pad prove it is
    // under way before any method is called.
    page.setCaption(order({{3, "17"}}));
    page.paint();
    ASSERT_TRUE(pad.waitFrames(2, 10s));
    // Lets frames already on their way arrive before the baseline count; a late one would break
    // the equality at the end.
    std::this_thread::sleep_for(50ms);
    const std::size_t before = pad.frames().size();
    std::string out;
    ASSERT_EQ(page.call("GetTerminalNumber", {}, &out), 0);
    EXPECT_EQ(out, "资源请求失败");
    // A busy port gives getmac sixteen zeros rather than an error text, so the caller sees no
    // failure in the return value.
    ASSERT_EQ(page.call("getmac", {"ABC"}, &out), 0);
    EXPECT_EQ(out, "0000000000000000");
    EXPECT_EQ(page.call("test", {"6"}), 0);
    EXPECT_EQ(page.call("printbill", {""}), 0);
    EXPECT_EQ(pad.frames().size(), before) << "nothing reached the terminal during the trade";
}

TEST_F(LibFixture, PackagePrintNeedsItsTradeType) {
    plugPad();
    Page page(*lib);
    std::string out;
    // A blank field 0 fails as a bad order, whereas the second caption is accepted as an order and
    // fails only because type 0 is no package trade.
    page.setCaption(order({{0, " "}}));
    ASSERT_EQ(page.call("PrintPackages", {}, &out), 0);
    EXPECT_EQ(out, "输入订单参数错误");
    page.setCaption(order({{3, "0"}}));
    ASSERT_EQ(page.call("PrintPackages", {}, &out), 0);
    EXPECT_EQ(out, "非套餐打印参数");
}

TEST_F(LibFixture, CustomerDisplayPortIsStoredWhenMissing) {
    Page page(*lib);
    ASSERT_EQ(page.call("SetCustDisplay", {"1", "12.00", "0"}), 0);
    txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
    ASSERT_EQ(db.Open((dir.path() / "brisko.sqlite").string()), 0);
    // None of the arguments passed is "2", so the stored value is the control's own default. It is
    // read straight from the store file, not through the page.
    EXPECT_EQ(ReadTerParam(&db, "CDComPort"), "2");
}

TEST_F(LibFixture, IcRoadRunsTheCoreSale) {
    seed("BiFte_2_2", "Z1000000");
    stub->Script("POSP_Sale", 1, "00");
    Page page(*lib);
    // The "1" in field 2 reaches the core padded to twelve digits, 000000000001, both as an
    // argument of its own and as TotalPrice in the JSON.
    page.setCaption(order({{3, "0"}, {2, "1"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=success&order=ORD001");
    const auto calls = stub->Calls("POSP_Sale");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args,
              "|http://127.0.0.1:80/cgi-bin/entrans|123456789012345|123456789012345||B2&2|000000000001|156|ORD001/|"
              "{\"OrderNo\":\"ORD001\",\"AddonDomain\":\"note\",\"OrderOperator\":\"\",\"OrderSrc\":\"W\","
              "\"OrderType\":\"N\",\"TotalPrice\":\"000000000001\"}|0");
    EXPECT_EQ(stub->Calls("init_brisko").size(), 1u);
    const auto log = rows();
    EXPECT_TRUE(HasRow(log, "进入ic卡交易流程", "信息"));
    EXPECT_TRUE(HasRow(log, "ic交易成功", "信息"));
}

TEST_F(LibFixture, IcRoadFailsWithACoreMissingAnExport) {
    seed("BiFte_2_2", "Z1");
    // The replacement has to be in place before the page runs its trade. Without
    // overwrite_existing, copy_file throws if the target already exists.
    std::filesystem::copy_file(STUB_TXNCORE_NOCHECK, dir.path() / "txncore.so",
                               std::filesystem::copy_options::overwrite_existing);
    Page page(*lib);
    page.setCaption(order({{3, "2"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    EXPECT_EQ(page.navigations()[0].first, "http://shop/r?result=fail&order=ORD001");
    EXPECT_TRUE(HasRow(rows(), "ic交易失败", "信息"));
    EXPECT_TRUE(stub->Calls("POSP_RePrint").empty());
}

TEST_F(LibFixture, IcRoadLeavesAVoidToTheNormalRoad) {
    seed("BiFte_2_2", "Z1");
    Page page(*lib);
    page.setCaption(order({{3, "1"}}));
    ASSERT_TRUE(page.paintUntilNavigated(60s));
    const auto log = rows();
    EXPECT_TRUE(HasRow(log, "ic卡机具,但还不支持该交易", "信息"));
    // No pad is plugged in, so this "no reader" message can only come from the normal road and
    // proves the trade was passed on to it.
    EXPECT_TRUE(HasRow(log, "T02 没有发现刷卡器", "网页提示"));
    EXPECT_TRUE(stub->Calls("POSP_Sale").empty());
}

TEST_F(LibFixture, DisplayThreadShowsTheCoreProgressMasked) {
    seed("BiFte_2_2", "Z1");
    // Holds the core's call open for 1.5 seconds so that its progress stays on display long enough
    // for the polling below to catch it.
    setEnv("SIM_STUB_TXNCORE_HOLD_MS", "1500");
    scale("1");
    SiteRecord site;
    // The control is driven directly, not through the library's exports, because the test reads
    // its status text and card number while the trade runs.
    CtellixCtrl ctrl(site.site(), dir.path());
    ctrl.SetCaption(order({{3, "5"}}));
    ctrl.OnDraw(nullptr, 0, 0, 0);
    bool shown = false;
    // Polls for about 3 seconds (300 passes of 10 ms), twice the hold. Both texts must match in
    // the same pass; the mask keeps the first six and last four digits.
    for (int i = 0; i < 300 && !shown; ++i) {
        shown = ctrl.StatusTextNow() == u"请刷卡" && ctrl.CardNoNow() == u"621799******1234";
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(shown) << Gbk(ctrl.StatusTextNow()) << " / " << Gbk(ctrl.CardNoNow());
    ctrl.OnClose();
    EXPECT_EQ(stub->Calls("POSP_Query").size(), 1u);
}
