// The dial-up terminal's sale and void and the 晴收银 trade end to end: the
// front end's permission, the terminal's own trade, the notice or registration.
#include "kill_trade.h"
#include "library_fixture.h"
#include "testkit/store_check.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

struct DialFlow : LibFixture {
    static constexpr const char* kSuccess = "http://shop/r?result=success&order=ORD001";
    static constexpr const char* kFail = "http://shop/r?result=fail&order=ORD001";
    sim::TerminalSim dpos{sim::Protocol::Dpos};
    void SetUp() override {
        LibFixture::SetUp();
        model("1000");
    }
    void model(const char* type) {
        sim::TestDpos d;
        d.deviceType = type;
        dpos.setDpos(d);
    }
    // The model, and the status and bank code its trade answers.
    void terminal(const char* model, const char* status, const char* bank) {
        sim::TestDpos d;
        d.deviceType = model;
        d.responseCode = bank;
        dpos.setDpos(d);
        sim::Script s;
        s.status = status;
        dpos.script("1203", s);
    }
    void onCom() { setEnv("SUITE_COM7", dpos.devicePath()); }
    std::string run(const char* type, const char* orderNo = "ORD001") {
        Page page(*lib);
        page.setCaption(order({{1, orderNo}, {3, type}}));
        if (!page.paintUntilNavigated(60s)) return "(no navigation)";
        return page.navigations()[0].first;
    }
    // The front-end requests' types, from the nth on.
    std::vector<int> hostTypes(std::size_t from = 0) const {
        std::vector<int> out;
        const auto all = host.requests();
        for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].type);
        return out;
    }
    std::size_t trades() const { return dpos.framesWith("1203").size(); }
    bool shown(const std::string& status) { return HasRow(rows(), status, "网页提示"); }
};

}  // namespace

TEST_F(DialFlow, ComSaleAsksLeaveRunsOnTheTerminalAndTellsTheFrontEnd) {
    onCom();
    EXPECT_EQ(run("11"), kSuccess);
    EXPECT_EQ(hostTypes(), (std::vector<int>{101, 103}));
    EXPECT_EQ(host.requests()[0].message.substr(65 + 38, 4), "0000");
    EXPECT_EQ(trades(), 1u);
    EXPECT_EQ(dpos.framesWith("1017").size(), 1u) << "one beep";
    EXPECT_TRUE(HasRow(rows(), "拨号pos 消费", "信息"));
    EXPECT_TRUE(shown("交易成功"));
}

TEST_F(DialFlow, OnlyADialUpModelTrades) {
    onCom();
    struct Case {
        const char* model;
        const char* page;
    };
    for (const Case& c : {Case{"1001", kSuccess}, Case{"0900", kFail}, Case{"1100", kFail}}) {
        SCOPED_TRACE(c.model);
        model(c.model);
        const std::size_t asked = host.requests().size();
        EXPECT_EQ(run("11"), c.page);
        EXPECT_EQ(host.requests().size() > asked, c.page == kSuccess) << "permission asked only of a dial-up model";
    }
}

TEST_F(DialFlow, TheFrontEndHearsOfABankRefusalButNotOfACancel) {
    onCom();
    struct Case {
        const char* name;
        const char* status;
        const char* bank;
        std::vector<int> hostTypes;
    };
    const Case cases[] = {
        {"bank refused", "99", "51", {101, 103}},
        {"card cancelled", "04", "00", {101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminal("1000", c.status, c.bank);
        const std::size_t before = host.requests().size();
        EXPECT_EQ(run("11"), kFail);
        EXPECT_EQ(hostTypes(before), c.hostTypes);
    }
    EXPECT_TRUE(shown("交易终止"));
}

TEST_F(DialFlow, ARefusedPermissionSendsNoTrade) {
    onCom();
    sim::BankHostScript refused;
    refused.verdict = "00000002";
    refused.echoFault = true;  // told even with a wrong merchant number
    host.script(101, refused);
    EXPECT_EQ(run("11"), kFail);
    EXPECT_EQ(trades(), 0u);
    EXPECT_TRUE(shown("T36 交易失败：系统拒绝交易"));
    EXPECT_EQ(hostTypes(), std::vector<int>{101});
}

TEST_F(DialFlow, VoidApprovedOrRefusedByTheFrontEnd) {
    onCom();
    EXPECT_EQ(run("14"), kSuccess);
    EXPECT_EQ(hostTypes(), (std::vector<int>{101, 103}));
    EXPECT_EQ(host.requests()[0].message.substr(65 + 38, 4), "0001");
    ASSERT_EQ(trades(), 1u);
    EXPECT_EQ(dpos.framesWith("1203").back().bytes[7], '4');
    EXPECT_TRUE(shown("交易撤销成功"));

    sim::BankHostScript refused;
    refused.code = "051";
    host.script(101, refused);
    EXPECT_EQ(run("14"), kFail);
    EXPECT_EQ(trades(), 1u);
    bool told = false;
    for (const auto& r : rows()) told = told || (r.second == "网页提示" && r.first.rfind("交易失败：SIMULATED", 0) == 0);
    EXPECT_TRUE(told) << "the status shows the front end's message";
}

TEST_F(DialFlow, UsbSaleOnTheMakersLibrary) {
    dpos.setUsbFrames(true);
    setEnv("SIM_CCOMLIB_DEVICE", dpos.devicePath());
    setEnv("SIM_CCOMLIB_WAIT_MS", "500");  // the beep has no answer
    std::filesystem::copy_file(FAKE_CCOMLIB, dir.path() / "CComLib.so",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(run("11"), kSuccess);
    EXPECT_EQ(hostTypes(), (std::vector<int>{101, 103}));
    EXPECT_EQ(trades(), 1u);
}

TEST_F(DialFlow, QsyRegistersTheTerminalsTrade) {
    onCom();
    EXPECT_EQ(run("16"), kSuccess);
    EXPECT_EQ(hostTypes(), std::vector<int>{105});
    EXPECT_EQ(trades(), 1u);

    sim::BankHostScript refused;
    refused.verdict = "00000002";
    host.script(105, refused);
    EXPECT_EQ(run("16"), kFail);
    EXPECT_TRUE(shown("T26 前置登记失败"));
    EXPECT_EQ(trades(), 2u);
}

TEST_F(DialFlow, APortHeldElsewhereEndsTheSaleUnsearched) {
    onCom();
    scale("0.3");
    platform::Process holder;
    codec::CComPortLock lock;
    holdPortElsewhere(PORT_LOCK_HELPER, holder, lock);
    if (HasFatalFailure()) return;
    EXPECT_EQ(run("11"), kFail);
    EXPECT_TRUE(shown("T46 请求串口资源失败  "));
    EXPECT_TRUE(shown("T25 没有找到机具或机具没有签到"));
    EXPECT_TRUE(dpos.frames().empty()) << "the terminal is not searched";
    EXPECT_TRUE(host.requests().empty());
    holder.Kill();
}

TEST_F(DialFlow, AHolderThatDiesHoldingThePortLeavesItToTheWaitingSale) {
    onCom();
    scale("0.3");
    platform::Process holder;
    codec::CComPortLock lock;
    holdPortElsewhere(PORT_LOCK_HELPER, holder, lock);
    if (HasFatalFailure()) return;
    // Killed (and reaped) once the waiting control has asked it for the port.
    std::thread killer([&] {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (lock.GetState() != codec::kPortRequested && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        holder.Kill();
        (void)holder.Wait(5s);
    });
    const std::string page = run("11");
    killer.join();
    EXPECT_EQ(page, kSuccess);
    EXPECT_EQ(hostTypes(), (std::vector<int>{101, 103}));
    EXPECT_EQ(trades(), 1u);
    EXPECT_EQ(lock.GetState(), codec::kPortFree) << "the port is given back";
}

TEST_F(DialFlow, CloseWhileTheTerminalTradesEndsAtOnce) {
    onCom();
    sim::Script silent;
    silent.silent = true;
    dpos.script("1203", silent);  // the terminal's trade may take minutes
    const auto took = closeWhen(order({{3, "11"}}), [&] { return trades() == 1; }, 30s);
    EXPECT_LT(took, 2s);
    EXPECT_EQ(hostTypes(), std::vector<int>{101}) << "nothing told of a trade that never ended";
}

// The terminal's trade failing each way, then the same order sent again: the
// order is held only where the trade may have reached the bank.
TEST_F(DialFlow, AFailedTradeHoldsItsOrderOnlyWhenTheBankMayHaveIt) {
    onCom();
    setEnv("SUITE_BRISKO_WAIT_SCALE", "0.004");  // the terminal's five minutes
    struct Case {
        const char* name;
        const char* type;  // "11" sale, "14" void, "16" 晴收银
        const char* status;
        const char* replyCode;
        const char* bank;
        bool silent;
        bool held;
    };
    const Case cases[] = {
        {"card cancelled", "11", "04", nullptr, "00", false, false},
        {"bank not reached", "11", "01", nullptr, "00", false, false},
        {"bank declined", "11", "00", nullptr, "05", false, false},
        {"bank silent", "11", "02", nullptr, "00", false, true},
        {"terminal time-out", "11", "", "0000", "00", false, true},
        {"wrong reply code", "11", "", "1202", "00", false, true},
        {"unknown status", "11", "33", nullptr, "00", false, true},
        {"no reply", "11", "", nullptr, "00", true, true},
        {"void cancelled", "14", "04", nullptr, "00", false, false},
        {"void, bank silent", "14", "02", nullptr, "00", false, true},
        {"晴收银 cancelled", "16", "04", nullptr, "00", false, false},
        {"晴收银, no reply", "16", "", nullptr, "00", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string no = "F" + std::to_string(++n);
        sim::TestDpos d;
        d.deviceType = "1000";
        d.responseCode = c.bank;
        dpos.setDpos(d);
        sim::Script s;
        s.status = c.status;
        if (c.replyCode) s.replyCode = c.replyCode;
        s.silent = c.silent;
        dpos.script("1203", s);
        const std::size_t before = trades();
        EXPECT_EQ(run(c.type, no.c_str()), "http://shop/r?result=fail&order=" + no);
        ASSERT_EQ(trades(), before + 1);

        model("1000");
        dpos.clearScripts();
        const std::size_t asked = host.requests().size();
        EXPECT_EQ(run(c.type, no.c_str()), std::string("http://shop/r?result=") + (c.held ? "fail" : "success") +
                                                "&order=" + no);
        EXPECT_EQ(trades(), before + (c.held ? 1 : 2));
        if (c.held) {
            EXPECT_EQ(host.requests().size(), asked) << "nothing is sent for a held order";
        }
    }
    EXPECT_TRUE(shown("T15 该订单上笔交易结果未知,请核实订单状态后再交易"));
}

namespace brisko {

// Reaches one step of the dial-up sale directly: a terminal found with no link
// cannot be reached through the harness.
class CtrlWorker {
public:
    static void saleStep(CtellixCtrl& c) { c.doconsume_dpos(); }
    static bool held(const CtellixCtrl& c) { return c.orderHeld(); }
};

}  // namespace brisko

TEST_F(DialFlow, ATerminalWithoutALinkIsNeverAskedToTrade) {
    SetTerminalTimeScale(0.01);
    CtellixCtrl ctrl({}, dir.path());
    ctrl.term.DialLink = -1;
    ctrl.workstep = 3;
    CtrlWorker::saleStep(ctrl);
    EXPECT_EQ(ctrl.workstep.load(), -2);
    EXPECT_EQ(ctrl.trade.m_exit.load(), 0);
    CtrlWorker::saleStep(ctrl);
    EXPECT_EQ(ctrl.StatusTextNow(), u"交易终止");
    EXPECT_EQ(ctrl.trade.m_exit.load(), 1);
    EXPECT_TRUE(host.requests().empty()) << "the front end is not told";
    ctrl.OnClose();
    SetTerminalTimeScale(1);
}

// The USB library is looked for again at the trade: found at the search, it
// may be gone by then, and nothing has left for the bank.
TEST_F(DialFlow, AUsbTradeHoldsItsOrderOnlyOnceTheLibrarySentIt) {
    SetTerminalTimeScale(0.01);
    dpos.setDeaf(true);
    setEnv("SIM_CCOMLIB_DEVICE", dpos.devicePath());
    setEnv("SIM_CCOMLIB_WAIT_MS", "200");
    std::filesystem::create_directories(dir.path() / "usb");
    std::filesystem::copy_file(FAKE_CCOMLIB, dir.path() / "usb" / "CComLib.so",
                               std::filesystem::copy_options::overwrite_existing);
    CtellixCtrl ctrl({}, dir.path());
    ctrl.term.DialLink = 1;
    ctrl.trade.Amount = 1234;
    const struct {
        const char* order;
        const char* folder;
        bool held;
    } cases[] = {{"U1", "none", false}, {"U2", "usb", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ctrl.term.OrderNo = c.order;
        ctrl.term.usbLibraryFolder = dir.path() / c.folder;
        ctrl.workstep = 3;
        CtrlWorker::saleStep(ctrl);
        EXPECT_EQ(ctrl.workstep.load(), -2);
        EXPECT_EQ(CtrlWorker::held(ctrl), c.held);
    }
    EXPECT_FALSE(dpos.framesWith("1203").empty()) << "the trade reached the terminal";
    ctrl.OnClose();
    SetTerminalTimeScale(1);
}

namespace {

// The dial-up sale, its void and the 晴收银 trade, the calling process killed
// at each step (the front end's permission, the beep, the terminal's trade,
// the notice or registration) and the same trade run again. The terminal runs
// the card trade itself and nothing on this road asks what became of a trade
// left behind: an order killed once its trade reached the terminal is refused
// when sent again, nothing sent for it, and goes under a new order number.
struct DialKill {
    const char* name;
    const char* type;  // "11" sale, "14" void, "16" 晴收银
    int request;       // killed once the front end has this request, its answer held back
    const char* code;  // else once the terminal has this command, left unanswered
    std::size_t notices;  // the front end's notices or registrations in all, the run again included
    bool held;            // the run again is refused
};

void PrintTo(const DialKill& c, std::ostream* os) {
    *os << c.name;
}

const DialKill kDialKills[] = {
    {"SaleAtPermission", "11", 101, nullptr, 1, false}, {"SaleAtBeep", "11", 0, "1017", 1, false},
    {"SaleAtTrade", "11", 0, "1203", 0, true},          {"SaleAtNotice", "11", 103, nullptr, 1, true},
    {"VoidAtPermission", "14", 101, nullptr, 1, false}, {"VoidAtTrade", "14", 0, "1203", 0, true},
    {"VoidAtNotice", "14", 103, nullptr, 1, true},      {"QsyAtTrade", "16", 0, "1203", 0, true},
    {"QsyAtRegistration", "16", 105, nullptr, 1, true},
};

struct DialKills : DialFlow, ::testing::WithParamInterface<DialKill> {};

TEST_P(DialKills, KilledAtTheStepAndStartedAgain) {
    const DialKill& c = GetParam();
    onCom();
    constexpr auto kLate = 1500ms;
    if (c.request) {
        sim::BankHostScript late;
        late.delay = kLate;
        host.script(c.request, late);
    } else {
        sim::Script silent;
        silent.silent = true;
        dpos.script(c.code, silent);
    }
    const std::string killed = KillTradeWhen(dir.path(), order({{3, c.type}}), [&] {
        if (c.request) {
            for (const auto& r : host.requests())
                if (r.type == c.request) return true;
            return false;
        }
        return !dpos.framesWith(c.code).empty();
    });
    ASSERT_EQ(killed, "");
    // The front end serves one link at a time: it is free once the late answer has gone.
    if (c.request) std::this_thread::sleep_for(kLate);
    EXPECT_TRUE(testkit::StoreIsWhole(dir.path() / "brisko.sqlite"));

    if (c.request) host.script(c.request, sim::BankHostScript{});
    dpos.clearScripts();
    const std::size_t asked = host.requests().size();
    EXPECT_EQ(run(c.type), c.held ? kFail : kSuccess);
    EXPECT_EQ(trades(), 1u) << "the terminal runs the order's trade once";
    const int notice = std::string(c.type) == "16" ? 105 : 103;
    std::size_t notices = 0;
    for (int t : hostTypes()) notices += t == notice;
    EXPECT_EQ(notices, c.notices);
    EXPECT_TRUE(PortIsFree()) << "the port is given back";
    if (!c.held) return;
    EXPECT_TRUE(shown("T15 该订单上笔交易结果未知,请核实订单状态后再交易"));
    EXPECT_EQ(host.requests().size(), asked) << "nothing is sent for a held order";
    EXPECT_EQ(run(c.type, "ORD002"), "http://shop/r?result=success&order=ORD002");
    EXPECT_EQ(trades(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Control, DialKills, ::testing::ValuesIn(kDialKills),
                         [](const ::testing::TestParamInfo<DialKill>& i) { return std::string(i.param.name); });

}  // namespace
