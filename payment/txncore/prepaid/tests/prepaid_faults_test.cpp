// The prepaid-card sale against a faulty front end: one sale per fault at the
// card-in's sign-in, the sale request, the order notification and the
// print-state upload. After each case the result is the
// one the road gives for that step, the host's approvals and ours agree as the
// row says and the next card-in and sale on the same terminal go through.
// Then the card-in and sale's process is killed at each of those steps and
// the program started again.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "prepaid_fixture.h"
#include "testkit/kill_child.h"
#include "testkit/store_check.h"

namespace prepaidt {
namespace {

using CardInFn = int (*)(int, int, C, C, C, char*);
using SaleFn = int (*)(C, C, C, C, C, C, C, char*, int*);

// How the host's approvals and our outcome stand after a case.
enum class Ledger {
    Agree,  // paid with one approval that arrived whole, or not paid and nothing approved
    Held,   // the host approved, its answer never arrived whole: the sale failed as of
            // unknown outcome and its order is refused once, so no second charge
};

struct FaultCase {
    const char* name;
    const char* code;    // TransType
    const char* script;  // the simulator's fault script
    int cardIn;          // the card-in's result
    std::set<int> sale;  // the sale's results (unused when the card-in failed)
    Ledger ledger;
    bool held;  // the sale went out and no answer to trust came back
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

const FaultCase kCases[] = {
    {"SignInDroppedOnce", "4005", "drop", 1, {1}, Ledger::Agree, false},
    {"SignInGarbled", "4005", "garble", -4, {}, Ledger::Agree, false},
    {"SignInTwice", "4005", "twice", 1, {1}, Ledger::Agree, false},
    {"SaleDropped", "4006", "drop", 1, {-5}, Ledger::Agree, true},
    {"SaleGarbled", "4006", "garble", 1, {-5}, Ledger::Held, true},
    {"SaleCut", "4006", "cut=60", 1, {-5}, Ledger::Held, true},
    {"SaleHeadOnly", "4006", "cut=20", 1, {-5}, Ledger::Held, true},
    {"SaleTwice", "4006", "twice", 1, {1}, Ledger::Agree, false},
    {"SaleStatus500", "4006", "status=500", 1, {1}, Ledger::Agree, false},
    {"SaleLate", "4006", "delay=1500", 1, {1}, Ledger::Agree, false},
    {"NoticeDropped", "3004", "drop", 1, {1}, Ledger::Agree, false},
    {"PrintStateDropped", "3001", "drop", 1, {1}, Ledger::Agree, false},
};

// One card-in, or one sale on the card it read, through these entries.
struct Trade {
    CardInFn cardInFn;
    SaleFn saleFn;
    std::string url;
    char card[64] = {};
    char code[8] = {};
    int codeLen = 0;

    int cardIn() {
        std::memset(card, 0, sizeof card);
        return cardInFn(0, 0, url.c_str(), "1234", kMerch, card);
    }
    int sale(const char* order) {
        std::memset(code, 0, sizeof code);
        codeLen = 0;
        const std::string p = std::string(kMerch) + "|" + order +
                              "|1234|0|127.0.0.1|9080|http://127.0.0.1/|商户|305440157220105|03055800|0| |0021| | | "
                              "| |0|0| | |00000000|";
        return saleFn(card, "cashier", "ref", kInst, url.c_str(), p.c_str(), "{}", code, &codeLen);
    }
};

class PrepaidRoad : public PrepaidLibrary {
protected:
    int cardIn() { return trade().cardIn(); }
    int sale(const char* order) { return trade().sale(order); }
    Trade& trade() {
        if (!trade_) trade_.reset(new Trade{fn<CardInFn>("do_CardIn"), fn<SaleFn>("do_storedvalue_sale"), url()});
        return *trade_;
    }

private:
    std::unique_ptr<Trade> trade_;
};

class PrepaidFaults : public PrepaidRoad, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PrepaidFaults, OneSaleMeetsTheFault) {
    const FaultCase& c = GetParam();
    ASSERT_TRUE(fe().fault(c.code, c.script)) << c.script;
    const auto t0 = std::chrono::steady_clock::now();
    const int in = cardIn();
    EXPECT_EQ(in, c.cardIn);
    int result = 0;
    if (in == 1) {
        result = sale("ORD0001");
        EXPECT_TRUE(c.sale.count(result)) << "result " << result;
    }
    // The posting limits are far off: no case comes near them.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));

    int approved = 0;
    for (const auto& r : fe().requests("4006")) approved += r.answeredOk;
    EXPECT_LE(approved, 1) << "the card was charged twice";
    const bool paid = result == 1;
    EXPECT_EQ(paid == (approved == 1) ? Ledger::Agree : Ledger::Held, c.ledger)
        << "result " << result << ", approvals " << approved;
    EXPECT_TRUE(testkit::StoreIsWhole(storePath()));
    if (c.held) {
        // A held order is refused once before anything is sent; then it may be paid.
        const std::size_t sent = fe().requests("4006").size();
        ASSERT_EQ(cardIn(), 1);
        EXPECT_EQ(sale("ORD0001"), -5);
        EXPECT_EQ(fe().requests("4006").size(), sent) << "the held order was sent again";
        ASSERT_EQ(cardIn(), 1);
        EXPECT_EQ(sale("ORD0001"), 1);
    }

    fe().clear();
    pad().clear();
    pad().clearScripts();
    ASSERT_EQ(cardIn(), 1);
    EXPECT_EQ(sale("ORD0002"), 1);
}

INSTANTIATE_TEST_SUITE_P(Road, PrepaidFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// The process killed while the step's request is at the host (whose answer
// waits, so that the process dies there).
struct KillCase {
    const char* name;
    const char* code;
    bool posted;  // the sale's request had gone out
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

const KillCase kKills[] = {
    {"AtTheSignIn", "4005", false},
    {"AtTheSale", "4006", true},
    {"AtTheNotice", "3004", true},
    {"AtThePrintState", "3001", true},
};

constexpr C kKilled = "ORDKILL1";
constexpr C kChildUrl = "PREPAID_KILL_CHILD_URL";
constexpr C kChildProg = "PREPAID_KILL_CHILD_PROG";

// The child's side: a card-in and a sale through the program folder's core.
TEST(PrepaidKillChild, RunsOneSaleWhenStartedByTheKillTable) {
    const testkit::KillChildArgs args{kChildUrl, kChildProg};
    if (!args.started()) GTEST_SKIP() << "started by the kill table only";
    platform::Module lib;
    ASSERT_TRUE(pospt::StartCore(lib, args[1]));
    Trade t{lib.FindAs<CardInFn>("do_CardIn"), lib.FindAs<SaleFn>("do_storedvalue_sale"), args[0]};
    std::_Exit(t.cardIn() == 1 && t.sale(kKilled) == 1 ? 0 : 1);
}

// The terminal link's pauses scaled, here and in the child.
class PrepaidKills : public ScaledLink<PrepaidRoad>, public ::testing::WithParamInterface<KillCase> {};

TEST_P(PrepaidKills, TheOrderIsPaidAgainOrHeld) {
    const KillCase& c = GetParam();
    ASSERT_TRUE(fe().fault(c.code, "delay=2000"));
    testkit::ScopedEnv childUrl(kChildUrl, url());
    testkit::ScopedEnv childProg(kChildProg, env_->prog.string());
    const std::string self = SUITE_TEST_DIR "/txncore_prepaid_library_test";
    const std::string killed = testkit::SpawnAndKillWhen(self, {self, "--gtest_filter=PrepaidKillChild.*"},
                                                         [&] { return !fe().requests(c.code).empty(); });
    ASSERT_TRUE(killed.empty()) << killed;
    EXPECT_EQ(fe().requests("4006").empty(), !c.posted);
    EXPECT_TRUE(testkit::StoreIsWhole(storePath()));

    // Started again: an order whose sale went out is refused once, with
    // nothing sent; one that never went out is paid.
    fe().clear();
    pad().clear();
    ASSERT_EQ(cardIn(), 1);
    if (c.posted) {
        EXPECT_EQ(sale(kKilled), -5);
        std::string message;
        payError(&message);
        EXPECT_NE(message.find("交易结果未知"), std::string::npos) << message;
        EXPECT_TRUE(fe().requests("4006").empty()) << "the held order was sent again";
        ASSERT_EQ(cardIn(), 1);
    }
    EXPECT_EQ(sale(kKilled), 1);
    ASSERT_EQ(cardIn(), 1);
    EXPECT_EQ(sale("ORD0003"), 1);
}

INSTANTIATE_TEST_SUITE_P(Road, PrepaidKills, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace prepaidt
