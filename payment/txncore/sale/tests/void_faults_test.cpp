// The bank-card void against a faulty terminal and a faulty front end: one
// void per fault at every terminal command and every front-end request of the
// plain road, then the same void killed at each step and run again. After each
// case the outcome is one the road gives for that step, the host's voids and
// ours agree, the store is whole and the next void on the terminal goes through.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "road_faults.h"

namespace {

using saletest::At;
using saletest::FaultCase;
using saletest::FaultRig;
using saletest::KillCase;
using saletest::Ledger;

using VoidFn = int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*, char*);

// Voids `sale` under the void's own order number.
int Void(VoidFn fn, const std::string& url, const std::string& order, const std::string& sale) {
    char code[4] = {}, card[21] = {};
    int len = 0;
    const std::string p = saletest::LibraryRig::Params(order, "12345", "1", sale);
    return fn("cashier", "000001", "0001", url.c_str(), p.c_str(), code, &len, card);
}

int Void(saletest::LibraryRig& rig, const std::string& order, const std::string& sale) {
    return Void(rig.lib.FindAs<VoidFn>("do_brisko_void"), rig.fe.url(), order, sale);
}

// A void (0022) the host granted: its bank code follows the card number.
saletest::HostView HostVoids(const saletest::FrontEnd& fe, const std::string& order, bool garbled) {
    return saletest::HostApprovals(fe, order, "0022", 149, garbled);
}

const std::set<int> kVoided{1};

// The plain void's steps: port probe and identity 1001, the day's sign-in
// 3000 and key load 1003, card 1005, PIN 1007, the void 3001 (0022), the
// notification 1004, voucher 1009, print-state upload 3001 (0018), close 1019.
// A void whose answer was lost or unreadable is told as of unknown outcome.
const FaultCase kCases[] = {
    // The port probe and the search absorb one lost identity answer; a pad
    // that never answers it is not connected.
    {"IdentitySilentOnce", At::Pad, "1001", 0, "silent", kVoided, Ledger::Agree, 0.02},
    {"IdentityGarbledOnce", At::Pad, "1001", 0, "garble", kVoided, Ledger::Agree, 0.02},
    {"IdentitySilent", At::Pad, "1001", 0, "silent", {-1}, Ledger::Agree, 0.02, 12},
    {"IdentityGarbled", At::Pad, "1001", 0, "garble", {-1}, Ledger::Agree, 0.02, 12},
    {"IdentityTwice", At::Pad, "1001", 1, "twice", kVoided, Ledger::Agree},
    {"KeysSilent", At::Pad, "1003", 0, "silent", {-2}, Ledger::Agree, 0.02},
    {"KeysRefused", At::Pad, "1003", 0, "status=01", {-2}, Ledger::Agree},
    {"CardSilent", At::Pad, "1005", 0, "silent", {1, -3}, Ledger::Agree, 0.02},
    {"CardCut", At::Pad, "1005", 0, "cut=5", {1, -3}, Ledger::Agree, 0.02},
    {"PinGarbled", At::Pad, "1007", 0, "garble", {1, -4}, Ledger::Agree, 0.02},
    {"PinTwice", At::Pad, "1007", 0, "twice", kVoided, Ledger::Agree},
    {"VoucherSilent", At::Pad, "1009", 0, "silent", kVoided, Ledger::Agree, 0.02},
    {"VoucherGarbled", At::Pad, "1009", 0, "garble", kVoided, Ledger::Agree, 0.02},
    {"CloseSilent", At::Pad, "1019", 0, "silent", kVoided, Ledger::Agree, 0.02},
    {"SignInDropped", At::FrontEnd, "3000", 0, "drop,times=3", {-2}, Ledger::Agree},
    {"SignInGarbled", At::FrontEnd, "3000", 0, "garble", {1, -2}, Ledger::Agree},
    {"VoidDropped", At::FrontEnd, "3001", 0, "drop", {-5}, Ledger::Agree},
    {"VoidGarbled", At::FrontEnd, "3001", 0, "garble", {-5}, Ledger::Unknown},
    {"VoidCut", At::FrontEnd, "3001", 0, "cut=60", {-5}, Ledger::Unknown},
    {"VoidHeadOnly", At::FrontEnd, "3001", 0, "cut=20", {-5}, Ledger::Unknown},
    {"VoidTwice", At::FrontEnd, "3001", 0, "twice", kVoided, Ledger::Agree},
    {"VoidStatus500", At::FrontEnd, "3001", 0, "status=500", kVoided, Ledger::Agree},
    {"VoidLate", At::FrontEnd, "3001", 0, "delay=1500", kVoided, Ledger::Agree},
    {"NoticeDropped", At::FrontEnd, "1004", 0, "drop", kVoided, Ledger::Agree},
    {"NoticeGarbled", At::FrontEnd, "1004", 0, "garble", kVoided, Ledger::Agree},
    {"PrintStateDropped", At::FrontEnd, "3001", 1, "drop", kVoided, Ledger::Agree},
    {"PrintStateCut", At::FrontEnd, "3001", 1, "cut=10", kVoided, Ledger::Agree},
};

class VoidFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(VoidFaults, OneVoidMeetsTheFault) {
    const FaultCase& c = GetParam();
    testkit::ScopedEnv scale("SUITE_PADLINK_TIME_SCALE", std::to_string(c.scale));
    FaultRig f;
    auto& rig = f.rig();
    ASSERT_TRUE(rig.sale) << "txncore.so did not load or start";
    // The sale may be voided after a void of unknown outcome: its next void is refused once.
    saletest::RunFaultCase(
        rig, c, [&] { return Void(rig, "VOD0001", "SAL0001"); },
        [&](bool garbled) { return HostVoids(rig.fe, "VOD0001", garbled); },
        [&] { return Void(rig, "VOD0003", "SAL0001"); });
    EXPECT_EQ(Void(rig, "VOD0002", "SAL0002"), 1) << rig.Error();
    EXPECT_EQ(HostVoids(rig.fe, "VOD0002", false).approvedDelivered, 1);
}

INSTANTIATE_TEST_SUITE_P(Road, VoidFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

const KillCase kKills[] = {
    {"AtIdentity", At::Pad, "1001", 1, false},   {"AtSignIn", At::FrontEnd, "3000", 0, false},
    {"AtKeyLoad", At::Pad, "1003", 0, false},    {"AtCard", At::Pad, "1005", 0, false},
    {"AtPin", At::Pad, "1007", 0, false},        {"AtVoid", At::FrontEnd, "3001", 0, true},
    {"AtNotice", At::FrontEnd, "1004", 0, true}, {"AtVoucher", At::Pad, "1009", 0, true},
    {"AtPrintState", At::FrontEnd, "3001", 1, true},
};

constexpr const char* kChildUrl = "VOID_FAULTS_CHILD_URL";
constexpr const char* kChildProg = "VOID_FAULTS_CHILD_PROG";

// The child's side: one void through the program folder's core, then exit.
TEST(VoidChild, RunsOneVoidWhenStartedByTheKillTable) {
    const char* url = std::getenv(kChildUrl);
    const char* prog = std::getenv(kChildProg);
    if (!url || !prog) GTEST_SKIP() << "started by the kill table only";
    platform::Module lib;
    ASSERT_TRUE(saletest::StartCore(lib, prog));
    auto fn = lib.FindAs<VoidFn>("do_brisko_void");
    ASSERT_TRUE(fn);
    std::_Exit(Void(fn, url, "KIL0001", "KSL0001") == 1 ? 0 : 1);
}

class VoidKills : public ::testing::TestWithParam<KillCase> {};

TEST_P(VoidKills, TheSaleIsVoidedAgainOrHeld) {
    const KillCase& c = GetParam();
    testkit::ScopedEnv scale("SUITE_PADLINK_TIME_SCALE", "0.2");
    FaultRig f;
    auto& rig = f.rig();
    ASSERT_TRUE(rig.sale);
    const std::string killed =
        saletest::KillAtStep(rig, "VoidChild.*", c.at, c.code, c.skip, kChildUrl, kChildProg);
    ASSERT_TRUE(killed.empty()) << killed;

    saletest::ExpectAfterKill(
        rig, c, HostVoids(rig.fe, "KIL0001", false), [&] { return Void(rig, "KIL0002", "KSL0001"); },
        [&] { return Void(rig, "KIL0003", "KSL0002"); });
}

INSTANTIATE_TEST_SUITE_P(Road, VoidKills, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

}  // namespace
