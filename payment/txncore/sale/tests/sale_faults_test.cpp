// The bank-card sale road against a faulty terminal and a faulty front end:
// one sale per fault at every terminal command and every front-end request of
// the road, then the same sale killed at each step and run again. After each
// case the outcome is one the road gives for that step, the simulated host's
// approvals and ours agree as the table says, the store is whole and the next
// sale on the same terminal goes through.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "road_faults.h"

namespace {


using saletest::At;
using saletest::FaultCase;
using saletest::FaultRig;
using saletest::KillCase;
using saletest::Ledger;

// The PIN pad's commands on the plain road, in order: identity 1001, key load
// 1003, tip 1017, card 1005, tip 1017, PIN 1007, voucher 1009, close 1019; the
// front end's: sign-in 3000, sale 3001 (0019), notification 1004, print-state
// upload 3001 (0018).

const std::set<int> kPaid{1};

// The road has no reversal: a sale whose answer was lost or unreadable is
// told as of unknown outcome, never as a plain failure.
const FaultCase kCases[] = {
    // Identity: the pad counts as not connected.
    {"IdentitySilent", At::Pad, "1001", 0, "silent", {-1}, Ledger::Agree, 0.02},
    {"IdentityGarbled", At::Pad, "1001", 0, "garble", {-1}, Ledger::Agree, 0.02},
    {"IdentityCut", At::Pad, "1001", 0, "cut=3", {-1}, Ledger::Agree, 0.02},
    {"IdentityTwice", At::Pad, "1001", 0, "twice", kPaid, Ledger::Agree},
    {"IdentityLate", At::Pad, "1001", 0, "delay=4000", {1, -1}, Ledger::Agree},
    // Key load after the day's sign-in.
    {"KeysSilent", At::Pad, "1003", 0, "silent", {-2}, Ledger::Agree, 0.02},
    {"KeysGarbled", At::Pad, "1003", 0, "garble", {-2}, Ledger::Agree, 0.02},
    {"KeysTwice", At::Pad, "1003", 0, "twice", kPaid, Ledger::Agree},
    {"KeysRefused", At::Pad, "1003", 0, "status=01", {-2}, Ledger::Agree},
    // Tips on the pad's screen.
    {"TipSilent", At::Pad, "1017", 0, "silent", kPaid, Ledger::Agree},
    {"TipTwice", At::Pad, "1017", 1, "twice", kPaid, Ledger::Agree},
    // Card: three tries.
    {"CardSilent", At::Pad, "1005", 0, "silent", {1, -3}, Ledger::Agree, 0.02},
    {"CardGarbled", At::Pad, "1005", 0, "garble", {1, -3}, Ledger::Agree, 0.02},
    {"CardCut", At::Pad, "1005", 0, "cut=5", {1, -3}, Ledger::Agree, 0.02},
    {"CardTwice", At::Pad, "1005", 0, "twice", kPaid, Ledger::Agree},
    // PIN.
    {"PinSilent", At::Pad, "1007", 0, "silent", {1, -4}, Ledger::Agree, 0.02},
    {"PinGarbled", At::Pad, "1007", 0, "garble", {1, -4}, Ledger::Agree, 0.02},
    {"PinTruncated", At::Pad, "1007", 0, "truncate", {1, -4}, Ledger::Agree, 0.02},
    {"PinTwice", At::Pad, "1007", 0, "twice", kPaid, Ledger::Agree},
    // Voucher: the plain road takes a failed print as printed with a fault.
    {"VoucherSilent", At::Pad, "1009", 0, "silent", {1, -7}, Ledger::Agree, 0.02},
    {"VoucherGarbled", At::Pad, "1009", 0, "garble", {1, -7}, Ledger::Agree, 0.02},
    {"VoucherTwice", At::Pad, "1009", 0, "twice", kPaid, Ledger::Agree},
    {"CloseSilent", At::Pad, "1019", 0, "silent", kPaid, Ledger::Agree, 0.02},
    // Sign-in: retried; a lost sign-in ends the sale before any card is read.
    {"SignInDropped", At::FrontEnd, "3000", 0, "drop,times=3", {-2}, Ledger::Agree},
    {"SignInGarbled", At::FrontEnd, "3000", 0, "garble", {1, -2}, Ledger::Agree},
    {"SignInCut", At::FrontEnd, "3000", 0, "cut=30", {1, -2}, Ledger::Agree},
    {"SignInTwice", At::FrontEnd, "3000", 0, "twice", kPaid, Ledger::Agree},
    {"SignInStatus500", At::FrontEnd, "3000", 0, "status=500", {1, -2}, Ledger::Agree},
    {"SignInLate", At::FrontEnd, "3000", 0, "delay=1500", kPaid, Ledger::Agree},
    // The sale itself.
    {"SaleDropped", At::FrontEnd, "3001", 0, "drop", {-5}, Ledger::Agree},
    {"SaleGarbled", At::FrontEnd, "3001", 0, "garble", {-5}, Ledger::Unknown},
    {"SaleCut", At::FrontEnd, "3001", 0, "cut=60", {-5}, Ledger::Unknown},
    {"SaleHeadOnly", At::FrontEnd, "3001", 0, "cut=20", {-5}, Ledger::Unknown},
    {"SaleTwice", At::FrontEnd, "3001", 0, "twice", kPaid, Ledger::Agree},
    {"SaleStatus500", At::FrontEnd, "3001", 0, "status=500", kPaid, Ledger::Agree},
    {"SaleLate", At::FrontEnd, "3001", 0, "delay=1500", kPaid, Ledger::Agree},
    // Notification and print state: the sale is paid whatever they meet.
    {"NoticeDropped", At::FrontEnd, "1004", 0, "drop", kPaid, Ledger::Agree},
    {"NoticeGarbled", At::FrontEnd, "1004", 0, "garble", kPaid, Ledger::Agree},
    {"NoticeTwice", At::FrontEnd, "1004", 0, "twice", kPaid, Ledger::Agree},
    {"PrintStateDropped", At::FrontEnd, "3001", 1, "drop", kPaid, Ledger::Agree},
    {"PrintStateCut", At::FrontEnd, "3001", 1, "cut=10", kPaid, Ledger::Agree},
};

// A sale (0019) the host approved: its bank code follows the card number.
saletest::HostView HostApprovals(const saletest::FrontEnd& fe, const std::string& order, bool garbled) {
    return saletest::HostApprovals(fe, order, "0019", 129, garbled);
}

class SaleFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SaleFaults, OneSaleMeetsTheFault) {
    const FaultCase& c = GetParam();
    // Read by the terminal link as it loads.
    testkit::ScopedEnv scale("SUITE_PADLINK_TIME_SCALE", std::to_string(c.scale));
    FaultRig f;
    auto& rig = f.rig();
    ASSERT_TRUE(rig.sale) << "txncore.so did not load or start";
    // An order of unknown outcome is refused once until the operator has checked it.
    saletest::RunFaultCase(
        rig, c, [&] { return f.Sale("FLT0001"); },
        [&](bool garbled) { return HostApprovals(rig.fe, "FLT0001", garbled); },
        [&] { return f.Sale("FLT0001"); });
    // Whatever the fault left on the line or in the stores, the next sale goes through.
    EXPECT_EQ(f.Sale("FLT0002"), 1) << rig.Error();
    EXPECT_EQ(HostApprovals(rig.fe, "FLT0002", false).approvedDelivered, 1);
}

INSTANTIATE_TEST_SUITE_P(Road, SaleFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// A sale killed at a step: the calling process dies with SIGKILL when the
// step's request reaches its peer, and the order is paid again by a new one.
const KillCase kKills[] = {
    {"AtIdentity", At::Pad, "1001", 0, false},  {"AtSignIn", At::FrontEnd, "3000", 0, false},
    {"AtKeyLoad", At::Pad, "1003", 0, false},   {"AtCard", At::Pad, "1005", 0, false},
    {"AtPin", At::Pad, "1007", 0, false},       {"AtSale", At::FrontEnd, "3001", 0, true},
    {"AtNotice", At::FrontEnd, "1004", 0, true}, {"AtVoucher", At::Pad, "1009", 0, true},
    {"AtPrintState", At::FrontEnd, "3001", 1, true},
};

constexpr const char* kChildUrl = "SALE_FAULTS_CHILD_URL";
constexpr const char* kChildProg = "SALE_FAULTS_CHILD_PROG";

// The child's side: one sale through the program folder's core, then exit.
TEST(SaleChild, RunsOneSaleWhenStartedByTheKillTable) {
    const char* url = std::getenv(kChildUrl);
    const char* prog = std::getenv(kChildProg);
    if (!url || !prog) GTEST_SKIP() << "started by the kill table only";
    platform::Module lib;
    ASSERT_TRUE(saletest::StartCore(lib, prog));
    auto sale = lib.FindAs<saletest::SaleFn>("do_brisko_sale");
    ASSERT_TRUE(sale);
    char code[4] = {}, card[21] = {};
    int len = 0;
    const std::string p = saletest::LibraryRig::Params("KIL0001", "12345", "0");
    std::_Exit(sale("cashier", "000001", "0001", url, p.c_str(), code, &len, card, 0) == 1 ? 0 : 1);
}

class SaleKills : public ::testing::TestWithParam<KillCase> {};

TEST_P(SaleKills, TheOrderIsPaidAgainOrHeld) {
    const KillCase& c = GetParam();
    testkit::ScopedEnv scale("SUITE_PADLINK_TIME_SCALE", "0.2");
    FaultRig f;
    auto& rig = f.rig();
    ASSERT_TRUE(rig.sale);
    const std::string killed =
        saletest::KillAtStep(rig, "SaleChild.*", c.at, c.code, c.skip, kChildUrl, kChildProg);
    ASSERT_TRUE(killed.empty()) << killed;

    saletest::ExpectAfterKill(
        rig, c, HostApprovals(rig.fe, "KIL0001", false), [&] { return f.Sale("KIL0001"); },
        [&] { return f.Sale("KIL0002"); });
}

INSTANTIATE_TEST_SUITE_P(Road, SaleKills, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

}  // namespace
