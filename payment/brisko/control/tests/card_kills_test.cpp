// The calling process killed (SIGKILL) at each step of the control's sale,
// void, reprint, trade query and balance query and the same trade started
// again: the store opens whole, the host granted the sale (and a void) exactly
// once and the page is told so, a query grants nothing, the port lock
// "LFT_PAY" is free again and no process is left behind.
#include <sstream>

#include "card_faults.h"
#include "kill_trade.h"
#include "testkit/store_check.h"

using namespace brisko;
using namespace brisko::test;
using namespace std::chrono_literals;

namespace {

struct KillCase {
    const char* name;
    const char* type;   // the trade: "0" sale, "1" void, "2" reprint, "3" trade query, "5" balance
    int request;        // killed once the host has this request; 0: at the pad's command
    const char* code;   // the pad's command, any of them ("1015 1019")
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

const KillCase kCases[] = {
    {"SaleAtSignOn", "0", 10, nullptr},  {"SaleAtCard", "0", 0, "1005"},
    {"SaleAtPin", "0", 0, "1007"},       {"SaleAtMac", "0", 0, "1009"},
    {"SaleAtRequest", "0", 19, nullptr}, {"SaleAtPrint", "0", 0, "1015 1019"},
    {"SaleAtPrintState", "0", 18, nullptr}, {"VoidAtCard", "1", 0, "1005"},
    {"VoidAtPin", "1", 0, "1007"},       {"VoidAtRequest", "1", 22, nullptr},
    {"VoidAtPrint", "1", 0, "1015 1019"}, {"VoidAtPrintState", "1", 18, nullptr},
    {"ReprintAtQuery", "2", 14, nullptr}, {"ReprintAtPrint", "2", 0, "1015 1019"},
    {"ReprintAtPrintState", "2", 18, nullptr}, {"TradeQueryAtQuery", "3", 14, nullptr},
    {"BalanceAtCard", "5", 0, "1005"},   {"BalanceAtPin", "5", 0, "1007"},
    {"BalanceAtQuery", "5", 16, nullptr},
};

struct KillRig : FaultFlow {
    // A void names the sale ORD001 and has an order of its own.
    static std::vector<std::pair<int, std::string>> changes(const KillCase& c) {
        if (std::string(c.type) == "1") return {{1, "VOID01"}, {18, "ORD001"}};
        return {};
    }
    std::size_t asked = 0;  // requests of the step's type before the trade
    bool reached(const KillCase& c) const {
        if (c.request) return ofType(c.request).size() > asked;
        std::istringstream codes(c.code);
        for (std::string code; codes >> code;)
            if (!pad.framesWith(code).empty()) return true;
        return false;
    }
    // The trade in a process of its own on this test's folders, killed once
    // it has reached the step. Empty when it went so; else what went wrong.
    std::string killAtStep(const KillCase& c) {
        std::vector<std::pair<int, std::string>> ch = changes(c);
        ch.insert(ch.begin(), {3, c.type});
        asked = c.request ? ofType(c.request).size() : 0;
        return KillTradeWhen(dir.path(), order(ch), [&] { return reached(c); });
    }
};

struct CardKills : KillRig, ::testing::WithParamInterface<KillCase> {};

TEST_P(CardKills, KilledAtTheStepAndStartedAgain) {
    const KillCase& c = GetParam();
    const std::string type = c.type;
    const bool isVoid = type == "1";
    // The void and the queries name the order sold.
    if (type != "0") {
        ASSERT_EQ(sell(), "http://shop/r?result=success&order=ORD001");
    }
    pad.clear();
    // A host step's answer comes late, so that the kill lands with the request out.
    constexpr auto kLate = 1500ms;
    if (c.request) {
        sim::BankHostScript late;
        late.delay = kLate;
        host.script(c.request, late);
    }
    ASSERT_EQ(killAtStep(c), "");
    // The host serves one link at a time: it is free once the late answer has gone.
    if (c.request) std::this_thread::sleep_for(kLate);
    EXPECT_TRUE(testkit::StoreIsWhole(dir.path() / "brisko.sqlite"));

    if (c.request) host.script(c.request, sim::BankHostScript{});
    pad.clear();
    const std::string order = isVoid ? "VOID01" : "ORD001";
    // The balance is seen on the pad only: the page fails whatever the host did.
    const char* result = type == "5" ? "fail" : "success";
    EXPECT_EQ(run(c.type, changes(c)), std::string("http://shop/r?result=") + result + "&order=" + order);
    EXPECT_EQ(granted({19}), 1) << "the card was charged once";
    EXPECT_EQ(granted({22}), isVoid ? 1 : 0) << "the sale was voided once";
    EXPECT_EQ(granted({12, 24}), 0) << "no trade but the sale charges the card";

    EXPECT_TRUE(PortIsFree()) << "the port is given back";
    EXPECT_EQ(run("0", {{1, "ORD002"}}), "http://shop/r?result=success&order=ORD002");
}

// Killed with the sale out, then the query that settles it is lost too: the
// order is refused unsent until the host can say what became of it.
TEST_F(KillRig, AHeldOrderGoesOnlyOnceTheHostCanSayWhatBecameOfIt) {
    sim::BankHostScript late;
    late.delay = 1500ms;
    host.script(19, late);
    ASSERT_EQ(killAtStep({"SaleAtRequest", "0", 19, nullptr}), "");
    std::this_thread::sleep_for(late.delay);
    host.script(19, sim::BankHostScript{});
    place(Fault(14, sim::BankHostFault::Close));
    pad.clear();
    EXPECT_EQ(sell(), "http://shop/r?result=fail&order=ORD001");
    EXPECT_TRUE(shown("T15 该订单上笔交易结果未知,请核实订单状态后再交易"));
    EXPECT_EQ(ofType(19).size(), 1u) << "the held order was not sent again";
    host.script(14, sim::BankHostScript{});
    EXPECT_EQ(sell(), "http://shop/r?result=success&order=ORD001");
    EXPECT_EQ(granted({19}), 1);
}

INSTANTIATE_TEST_SUITE_P(Control, CardKills, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

// The killed process's side: one trade of the page's order in the parent's
// folders; skipped when not started by the table.
TEST(ControlKillChild, RunsOneTrade) {
    const testkit::KillChildArgs args{kKillChildDir, kKillChildOrder};
    if (!args.started()) GTEST_SKIP() << "run by the control's kill tables";
    BriskoLibrary lib(args[0], false);
    ASSERT_TRUE(lib.ready());
    Page page(lib);
    page.setCaption(args[1]);
    EXPECT_TRUE(page.paintUntilNavigated(90s));
}

}  // namespace
