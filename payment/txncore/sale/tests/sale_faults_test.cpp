// The bank-card sale road against a faulty terminal and a faulty front end:
// one sale per fault at every terminal command and every front-end request of
// the road, then the same sale killed at each step and run again. After each
// case the outcome is one the road gives for that step, the simulated host's
// approvals and ours agree as the table says, the store is whole and the next
// sale on the same terminal goes through.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sale_rig.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The PIN pad's commands on the plain road, in order: identity 1001, key load
// 1003, tip 1017, card 1005, tip 1017, PIN 1007, voucher 1009, close 1019; the
// front end's: sign-in 3000, sale 3001 (0019), notification 1004, print-state
// upload 3001 (0018).
enum class At { Pad, FrontEnd };

// How the host's approvals and our outcome stand after a case.
enum class Ledger {
    Agree,    // paid with one delivered approval, or not paid and nothing approved
    Unknown,  // the host approved; the caller was told the outcome is unknown and
              // the order is held, so that it cannot be charged again unchecked
    Lost,     // the host approved and the caller was told the sale failed
};

struct FaultCase {
    const char* name;
    At at;
    const char* code;    // terminal command or TransType
    int skip;            // requests of that code passed untouched first
    const char* script;  // the simulator's fault script
    std::set<int> results;
    Ledger ledger;
    double scale = 0.2;  // of the terminal link's waits (a silent card waits 100 s unscaled)
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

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

// What the simulated host approved for an order: sales (0019) it answered
// "00" with the inner status "000" and the bank's "000".
struct HostView {
    int approved = 0;
    int approvedDelivered = 0;
};

HostView HostApprovals(const saletest::FrontEnd& fe, const std::string& order, bool garbled) {
    HostView v;
    for (const auto& r : fe.requests()) {
        if (r.transType != "3001" || r.packet.size() < 36 || r.packet.substr(32, 4) != "0019") continue;
        if (r.packet.find(order) == std::string::npos) continue;
        const std::string& p = r.replyPacket;
        if (r.replyRetCode != "00" || p.size() < 132 || p.substr(50, 3) != "000" || p.substr(129, 3) != "000")
            continue;
        ++v.approved;
        if (r.replyDelivered && !garbled) ++v.approvedDelivered;
    }
    return v;
}

bool StoreIsWhole(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            ok = t && std::string(t) == "ok";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ok;
}

class FaultRig {
public:
    FaultRig()
        : lock_("SUITE_PORT_LOCK_NAME", "SALE_FAULTS_" + std::to_string(::getpid())) {
        rig_ = std::make_unique<saletest::LibraryRig>();
    }
    saletest::LibraryRig& rig() { return *rig_; }

    int Sale(const std::string& order) {
        char code[4] = {}, card[21] = {};
        int len = 0;
        const std::string p = saletest::LibraryRig::Params(order, "12345", "0"), url = rig_->fe.url();
        return rig_->sale("cashier", "000001", "0001", url.c_str(), p.c_str(), code, &len, card, 0);
    }

private:
    testkit::ScopedEnv lock_;
    std::unique_ptr<saletest::LibraryRig> rig_;
};

class SaleFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SaleFaults, OneSaleMeetsTheFault) {
    const FaultCase& c = GetParam();
    // Read by the terminal link as it loads.
    testkit::ScopedEnv scale("SUITE_PADLINK_TIME_SCALE", std::to_string(c.scale));
    FaultRig f;
    auto& rig = f.rig();
    ASSERT_TRUE(rig.sale) << "txncore.so did not load or start";
    if (c.at == At::Pad) {
        for (int i = 0; i < c.skip; ++i) rig.pad.script(c.code, sim::TerminalScript{});
        const auto s = sim::parseTerminalFault(c.script);
        ASSERT_TRUE(s) << c.script;
        rig.pad.script(c.code, *s);
    } else {
        for (int i = 0; i < c.skip; ++i) ASSERT_TRUE(rig.fe.fault(c.code, "delay=0"));
        ASSERT_TRUE(rig.fe.fault(c.code, c.script)) << c.script;
    }

    const auto t0 = Clock::now();
    const int result = f.Sale("FLT0001");
    const auto took = Clock::now() - t0;
    const std::string error = rig.Error();
    RecordProperty("outcome", std::to_string(result) + " " + error);
    std::printf("%s: result %d, \"%s\", %lld ms\n", c.name, result, error.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_TRUE(c.results.count(result)) << "result " << result << " (" << error << ")";
    // The road's longest waits: three card reads of 100 s (scaled), the
    // posting limit of 65 s (no case comes near it); beyond that it hangs.
    EXPECT_LT(took, std::chrono::duration<double>(3 * 100 * c.scale + 15)) << "took "
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";

    const bool garbled = c.at == At::FrontEnd && std::string(c.script).find("garble") != std::string::npos &&
                         std::string(c.code) == "3001" && c.skip == 0;
    const HostView host = HostApprovals(rig.fe, "FLT0001", garbled);
    EXPECT_LE(host.approved, 1) << "the card was charged twice";
    if (result == 1) {
        EXPECT_EQ(host.approvedDelivered, 1) << "paid without an approval that arrived";
    }
    const bool toldUnknown = error.find("交易结果未知") != std::string::npos;
    const Ledger seen = (result == 1) == (host.approved == 1) ? Ledger::Agree
                        : toldUnknown && result != 1     ? Ledger::Unknown
                                                         : Ledger::Lost;
    EXPECT_EQ(seen, c.ledger) << "result " << result << ", host approvals " << host.approved << " (" << error
                              << ")";

    EXPECT_TRUE(StoreIsWhole(rig.prog() / "brisko.sqlite"));
    if (seen == Ledger::Unknown) {
        // The same order is refused once until the operator has checked it.
        rig.fe.clear();
        EXPECT_EQ(f.Sale("FLT0001"), -5);
        EXPECT_NE(rig.Error().find("交易结果未知"), std::string::npos) << rig.Error();
        EXPECT_EQ(rig.fe.count("3001"), 0);
    }
    // Whatever the fault left on the line or in the stores, the next sale goes through.
    rig.fe.clear();
    rig.pad.clear();
    EXPECT_EQ(f.Sale("FLT0002"), 1) << rig.Error();
    EXPECT_EQ(HostApprovals(rig.fe, "FLT0002", false).approvedDelivered, 1);
}

INSTANTIATE_TEST_SUITE_P(Road, SaleFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// A sale killed at a step: the calling process dies with SIGKILL when the
// step's request reaches its peer, and the order is paid again by a new one.
struct KillCase {
    const char* name;
    At at;
    const char* code;
    int skip;
    bool afterSending;  // the sale request had gone out: the retry is held
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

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
    ASSERT_EQ(lib.Load(std::filesystem::path(prog) / "txncore.so"), platform::ModuleError::Ok);
    auto init = lib.FindAs<int (*)(const saletest::PaySessionInit*)>("init_brisko");
    auto sale = lib.FindAs<saletest::SaleFn>("do_brisko_sale");
    ASSERT_TRUE(init && sale);
    saletest::PaySessionInit in{};
    std::strcpy(in.softVer, "SW1");
    std::strcpy(in.hardVer, "HW1");
    ASSERT_EQ(init(&in), 0);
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
    testkit::ScopedEnv url(kChildUrl, rig.fe.url());
    testkit::ScopedEnv prog(kChildProg, rig.prog().string());
    const std::string self = SUITE_TEST_DIR "/txncore_sale_faults_test";
    std::vector<std::string> args = {self, "--gtest_filter=SaleChild.*"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    const auto seen = [&] {
        if (c.at == At::Pad) return rig.pad.framesWith(c.code).size() > static_cast<std::size_t>(c.skip);
        return rig.fe.count(c.code) > c.skip;
    };
    const auto until = Clock::now() + 60s;
    while (!seen() && Clock::now() < until) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(seen()) << "the sale never reached " << c.code;
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the sale ended before it was killed";

    EXPECT_TRUE(StoreIsWhole(rig.prog() / "brisko.sqlite"));
    const HostView host = HostApprovals(rig.fe, "KIL0001", false);
    rig.fe.clear();
    rig.pad.clear();
    const int again = f.Sale("KIL0001");
    if (c.afterSending) {
        // The card may be charged: the order is refused once, and nothing is sent.
        EXPECT_EQ(again, -5);
        EXPECT_NE(rig.Error().find("交易结果未知"), std::string::npos) << rig.Error();
        EXPECT_EQ(rig.fe.count("3001"), 0);
    } else {
        EXPECT_EQ(host.approved, 0);
        EXPECT_EQ(again, 1) << rig.Error();
    }
    // The port and the stores are free for the next order.
    rig.fe.clear();
    EXPECT_EQ(f.Sale("KIL0002"), 1) << rig.Error();
}

INSTANTIATE_TEST_SUITE_P(Road, SaleKills, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

}  // namespace
