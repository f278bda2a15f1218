// The control's other bank-card trades against a faulty bank host: the void,
// the reprint, the trade query and the balance query, one trade per fault at
// each of their host requests, after a sale of the order they name. After each
// case the page's result is the one the control gives for that step, a void is
// granted by the host exactly when the page says so (and never twice), no
// trade but the sale charges the card, and the port and the next trade are free.
#include "card_faults.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

constexpr bool kDone = true, kFailed = false;

using F = sim::BankHostFault;

struct TradeCase {
    const char* name;
    const char* type;  // the trade type of the order
    HostFault host, then;
    bool done;  // the page's result
    bool held;  // the void's answer and the query's were lost: told unknown, settled when sent again
};

void PrintTo(const TradeCase& c, std::ostream* os) {
    *os << c.name;
}

const TradeCase kCases[] = {
    {"VoidHungUp", "1", Fault(22, F::Close), kNoFault, kDone, false},
    {"VoidCut", "1", Fault(22, F::Cut, 120), kNoFault, kDone, false},
    {"VoidHeadOnly", "1", Fault(22, F::Cut, 20), kNoFault, kDone, false},
    {"VoidSilent", "1", Silent(22), kNoFault, kFailed, false},
    {"VoidGarbled", "1", Fault(22, F::Garbled), kNoFault, kDone, false},
    {"VoidTwice", "1", Fault(22, F::Twice), kNoFault, kDone, false},
    {"VoidSplit", "1", Fault(22, F::Split), kNoFault, kDone, false},
    {"VoidAfterTheWait", "1", AfterTheWait(22), kNoFault, kDone, false},
    {"VoidRefusedCut", "1", {22, F::Cut, 120, "051", false}, kNoFault, kFailed, false},
    {"VoidAndQueryHungUp", "1", Fault(22, F::Close), Fault(14, F::Close), kFailed, true},
    {"VoidCutQuerySilent", "1", Fault(22, F::Cut, 120), Silent(14), kFailed, true},
    {"VoidPrintStateHungUp", "1", Fault(18, F::Close), kNoFault, kDone, false},
    {"ReprintHungUp", "2", Fault(14, F::Close), kNoFault, kFailed, false},
    {"ReprintCut", "2", Fault(14, F::Cut, 60), kNoFault, kFailed, false},
    {"ReprintSilent", "2", Silent(14), kNoFault, kFailed, false},
    {"ReprintTwice", "2", Fault(14, F::Twice), kNoFault, kDone, false},
    {"ReprintPrintStateHungUp", "2", Fault(18, F::Close), kNoFault, kDone, false},
    {"QueryHungUp", "3", Fault(14, F::Close), kNoFault, kFailed, false},
    {"QuerySilent", "3", Silent(14), kNoFault, kFailed, false},
    {"QueryAfterTheWait", "3", AfterTheWait(14), kNoFault, kFailed, false},
    {"QueryGarbled", "3", Fault(14, F::Garbled), kNoFault, kDone, false},
    {"QueryTwice", "3", Fault(14, F::Twice), kNoFault, kDone, false},
    // The balance is seen on the pad only: the page fails whatever the host did.
    {"BalanceHungUp", "5", Fault(16, F::Close), kNoFault, kFailed, false},
    {"BalanceCut", "5", Fault(16, F::Cut, 60), kNoFault, kFailed, false},
    {"BalanceSilent", "5", Silent(16), kNoFault, kFailed, false},
    {"BalanceTwice", "5", Fault(16, F::Twice), kNoFault, kFailed, false},
};

struct TradeFaults : FaultFlow, ::testing::WithParamInterface<TradeCase> {
    // The trade of the case on the order VOID01; a void names the sale ORD001.
    std::string trade(const char* type) { return run(type, {{1, "VOID01"}, {18, "ORD001"}}); }
    int voids() const { return granted({22}); }
};

TEST_P(TradeFaults, OneTradeMeetsTheFault) {
    const TradeCase& c = GetParam();
    ASSERT_EQ(sell(), "http://shop/r?result=success&order=ORD001");
    // The reprint and the trade query ask about the order sold.
    const char* order = std::string(c.type) == "1" ? "VOID01" : "ORD001";
    const std::string done = std::string("http://shop/r?result=success&order=") + order;
    const std::string failed = std::string("http://shop/r?result=fail&order=") + order;
    pad.clear();
    place(c.host);
    place(c.then);
    const auto t0 = std::chrono::steady_clock::now();
    const bool isVoid = std::string(c.type) == "1";
    const std::string page = isVoid ? trade(c.type) : run(c.type);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 45s) << "the control's waits are scaled";
    EXPECT_EQ(page, c.done ? done : failed);
    EXPECT_EQ(granted({19, 24, 12}), 1) << "only the sale charges the card";
    EXPECT_LE(voids(), 1);
    if (isVoid && !c.held) {
        EXPECT_EQ(page == done, voids() == 1) << "voids " << voids();
    }
    if (c.held) {
        EXPECT_EQ(voids(), 1);
        EXPECT_TRUE(shown("T28 银行没有返回信息,交易结果未知,请核实订单状态")) << "the page is told the outcome is unknown";
    }

    codec::CComPortLock lock;
    ASSERT_EQ(lock.Map("LFT_PAY"), 0);
    EXPECT_EQ(lock.GetState(), codec::kPortFree) << "the port is given back";
    for (const HostFault& f : {c.host, c.then})
        if (f.type) host.script(f.type, sim::BankHostScript{});
    pad.clear();
    pad.clearScripts();
    if (c.held) {
        EXPECT_EQ(trade("1"), done);
        EXPECT_EQ(voids(), 1) << "the held void was sent again";
    }
    EXPECT_EQ(run("0", {{1, "ORD002"}}), "http://shop/r?result=success&order=ORD002");
}

INSTANTIATE_TEST_SUITE_P(Control, TradeFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TradeCase>& i) { return std::string(i.param.name); });

}  // namespace
