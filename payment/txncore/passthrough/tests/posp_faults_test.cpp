// The pass-through sale against a faulty terminal and a faulty front end: one
// sale per fault at the card read, at each pass-through command and at the
// relay and print-state requests. After each case the outcome is one the road
// gives for that step; a sale whose relay the host answered ends paid or with
// 9 (to be reversed), never as a plain failure; the caller's reversal and the
// next sale on the same terminal go through; the store is whole. Then the
// sale's process is killed at each step and the program started again: a sale
// whose packet went to the host is reversed before the next trade. Last,
// another program takes the terminal port's lock from the keep-alive and dies
// holding it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "codec/com_port_lock.h"
#include "platform/process.h"
#include "posp_rig.h"
#include "testkit/kill_child.h"
#include "testkit/store_check.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using C = const char*;
using SaleFn = int (*)(C, C, C, C, C, C, C, C, C, C, char*, int);
using ReverseFn = int (*)(C, C, C, C, C, C, C, C, C, C, char*);

constexpr C kOrder = "Z00000061VN1N1N0";
constexpr std::size_t kBlock = 257;  // the caller's result block
constexpr C kNext = "Z00000061VN1N1N1";

enum class At { Pad, FrontEnd };

struct FaultCase {
    const char* name;
    At at;
    const char* code;    // terminal message type or TransType
    int skip;            // requests of that code passed untouched first
    const char* script;  // the simulator's fault script
    std::set<int> results;
    int times = 1;  // terminal commands of that code in a row that meet it
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

// The road: card read 9005 (three tries), the first pass-through command 9003
// (the terminal's packet for the host), the relay 4001, the second command
// (the host's answer for the terminal, which ends the run), the print-state
// upload 3001. POSP_Sale gives 1 paid, 9 to be reversed, -4 failed.
const FaultCase kCases[] = {
    {"CardSilentOnce", At::Pad, "9005", 0, "silent", {1}},
    {"CardSilent", At::Pad, "9005", 0, "silent", {-4}, 3},
    {"CardGarbled", At::Pad, "9005", 0, "garble", {-4}, 3},
    {"CardTwice", At::Pad, "9005", 0, "twice", {1}},
    {"PacketSilent", At::Pad, "9003", 0, "silent", {-4}},
    {"PacketGarbled", At::Pad, "9003", 0, "garble", {-4}},
    {"PacketCut", At::Pad, "9003", 0, "cut=20", {-4}},
    {"PacketTwice", At::Pad, "9003", 0, "twice", {1}},
    {"PacketLate", At::Pad, "9003", 0, "delay=1500", {1}},
    // The host has answered: a terminal that gives no word of its own is reversed.
    {"EndSilent", At::Pad, "9003", 1, "silent", {9}},
    {"EndGarbled", At::Pad, "9003", 1, "garble", {9}},
    {"EndCut", At::Pad, "9003", 1, "cut=20", {9}},
    {"EndTwice", At::Pad, "9003", 1, "twice", {1}},
    {"RelayDropped", At::FrontEnd, "4001", 0, "drop", {9}},
    {"RelayGarbled", At::FrontEnd, "4001", 0, "garble", {9}},
    {"RelayCut", At::FrontEnd, "4001", 0, "cut=60", {9}},
    {"RelayHeadOnly", At::FrontEnd, "4001", 0, "cut=20", {9}},
    {"RelayTwice", At::FrontEnd, "4001", 0, "twice", {1}},
    {"RelayStatus500", At::FrontEnd, "4001", 0, "status=500", {1}},
    {"RelayLate", At::FrontEnd, "4001", 0, "delay=1500", {1}},
    {"PrintStateDropped", At::FrontEnd, "3001", 0, "drop", {1}},
    {"PrintStateGarbled", At::FrontEnd, "3001", 0, "garble", {1}},
};

// The terminal's answers of one sale: its packet for the host, then the end
// of the run with UnionPay's "00"; the fault rides on the answer it names.
void ScriptSale(sim::TerminalSim& pad, const FaultCase* c) {
    sim::TerminalScript answers[] = {pospt::Step(2, "PKT"), pospt::Step(3)};
    if (c && c->at == At::Pad) {
        const auto f = sim::parseTerminalFault(c->script);
        ASSERT_TRUE(f) << c->script;
        if (std::string(c->code) == "9003") {
            sim::TerminalScript& a = answers[c->skip];
            a.silent = f->silent;
            a.garble = f->garble;
            a.truncate = f->truncate;
            a.cutAfter = f->cutAfter;
            a.twice = f->twice;
            a.delayMs = f->delayMs;
        } else {
            for (int i = 0; i < c->times; ++i) pad.script(c->code, *f);
        }
    }
    for (const auto& a : answers) pad.script("9003", a);
}

int Sale(platform::Module& lib, const std::string& url, C order, char* block) {
    std::memset(block, 0, kBlock);
    return lib.FindAs<SaleFn>("POSP_Sale")("cashier", url.c_str(), "00000000", "898440153990001", "00000000", "B2&2",
                                           "000000001234", "156", order, "{}", block, 0);
}

class PospRoad {
protected:
    explicit PospRoad(sim::Protocol protocol = sim::Protocol::Landi) : rig(protocol) {}
    int Sale(C order) { return ::Sale(rig.lib, rig.fe.url(), order, block); }
    int Reverse(C order) {
        const std::string u = rig.fe.url();
        return rig.lib.FindAs<ReverseFn>("POSP_reverse")("cashier", u.c_str(), "00000000", "898440153990001",
                                                         "00000000", "B2&2", "000000001234", "156", order, "",
                                                         block);
    }
    std::string Error() {
        char a[8] = {}, b[8] = {}, m[512] = {};
        rig.lib.FindAs<int (*)(char*, char*, char*)>("GetPayError")(a, b, m);
        return m;
    }
    void Clear() {
        rig.fe.clear();
        rig.pad.clear();
        rig.pad.clearScripts();
    }

    testkit::ScopedEnv scale{"SUITE_PADLINK_TIME_SCALE", "0.02"};
    pospt::LibraryRig rig;
    char block[kBlock] = {};
};

class PospFaults : public PospRoad, public ::testing::TestWithParam<FaultCase> {};

TEST_P(PospFaults, OneSaleMeetsTheFault) {
    const FaultCase& c = GetParam();
    ASSERT_TRUE(rig.started) << "txncore.so did not load or start";
    ScriptSale(rig.pad, &c);
    if (c.at == At::FrontEnd) {
        ASSERT_TRUE(rig.fe.fault(c.code, c.script)) << c.script;
    }

    const auto t0 = Clock::now();
    const int result = Sale(kOrder);
    const auto took = Clock::now() - t0;
    const std::string error = Error();
    std::printf("%s: result %d, \"%s\", %lld ms\n", c.name, result, error.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_TRUE(c.results.count(result)) << "result " << result << " (" << error << ")";
    // Three card tries and three commands of 120 s at most (scaled); a relay
    // waits 300 s, which no case comes near.
    EXPECT_LT(took, std::chrono::duration<double>(6 * 120 * 0.02 + 15));

    // The host's word on the sale: a relay it answered. Unless that answer
    // arrived whole and the terminal ended the run, the sale is reversed.
    int answered = 0;
    for (const auto& r : rig.fe.requests("4001")) answered += r.answeredOk;
    if (answered > 0 && result != 1) {
        EXPECT_EQ(result, 9) << "the host answered and the sale was neither paid nor reversed";
    }
    if (result == 1) {
        EXPECT_GE(answered, 1) << "paid without the host's answer";
    }
    if (result == 9) {
        EXPECT_EQ(error, "交易失败,该笔会冲正");
        // The caller's reversal of the same order on the same terminal.
        Clear();
        rig.pad.script("9003", pospt::Step(3));
        EXPECT_EQ(Reverse(kOrder), 1) << Error();
        const auto cmds = rig.pad.landiRequests("9003");
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(pospt::Tag(cmds[0], "<TsType"), "09");
        EXPECT_EQ(pospt::Tag(cmds[0], "<OrderNo"), kOrder);
    }
    EXPECT_TRUE(testkit::StoreIsWhole(rig.prog / "brisko.sqlite"));

    // Whatever the fault left on the line, the next sale goes through.
    Clear();
    ScriptSale(rig.pad, nullptr);
    EXPECT_EQ(Sale(kNext), 1) << Error();
}

INSTANTIATE_TEST_SUITE_P(Road, PospFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// The sale's process killed while the step's request is with its peer (which
// holds its answer back, so that the process dies there).
struct KillCase {
    const char* name;
    At at;
    const char* code;
    int skip;
    bool posted;  // the sale's packet had gone to the host
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

const KillCase kKills[] = {
    {"AtTheCard", At::Pad, "9005", 0, false},     {"AtThePacket", At::Pad, "9003", 0, false},
    {"AtTheRelay", At::FrontEnd, "4001", 0, true}, {"AtTheEnd", At::Pad, "9003", 1, true},
    {"AtThePrintState", At::FrontEnd, "3001", 0, true},
};

constexpr C kKilled = "Z00000061VN1N1K0";
constexpr C kChildUrl = "POSP_KILL_CHILD_URL";
constexpr C kChildProg = "POSP_KILL_CHILD_PROG";

// The child's side: one sale through the program folder's core, then exit.
TEST(PospKillChild, RunsOneSaleWhenStartedByTheKillTable) {
    const testkit::KillChildArgs args{kChildUrl, kChildProg};
    if (!args.started()) GTEST_SKIP() << "started by the kill table only";
    platform::Module lib;
    ASSERT_TRUE(pospt::StartCore(lib, args[1]));
    char block[kBlock];
    std::_Exit(Sale(lib, args[0], kKilled, block) == 1 ? 0 : 1);
}

class PospKills : public PospRoad, public ::testing::TestWithParam<KillCase> {};

TEST_P(PospKills, TheSaleIsReversedBeforeTheNextTrade) {
    const KillCase& c = GetParam();
    ASSERT_TRUE(rig.started);
    // The terminal gives no answer rather than a late one, which would wait
    // on the line for the next process.
    if (c.at == At::Pad) {
        sim::TerminalScript answers[] = {pospt::Step(2, "PKT"), pospt::Step(3)};
        sim::TerminalScript silent;
        silent.silent = true;
        if (std::string(c.code) == "9003")
            answers[c.skip] = silent;
        else
            rig.pad.script(c.code, silent);
        for (const auto& a : answers) rig.pad.script("9003", a);
    } else {
        ScriptSale(rig.pad, nullptr);
        ASSERT_TRUE(rig.fe.fault(c.code, "delay=2000"));
    }
    testkit::ScopedEnv url(kChildUrl, rig.fe.url());
    testkit::ScopedEnv prog(kChildProg, rig.prog.string());
    const std::string self = SUITE_TEST_DIR "/txncore_passthrough_faults_test";
    const auto reached = [&] {
        if (c.at == At::Pad) return rig.pad.framesWith(c.code).size() > static_cast<std::size_t>(c.skip);
        return rig.fe.requests(c.code).size() > static_cast<std::size_t>(c.skip);
    };
    const std::string killed =
        testkit::SpawnAndKillWhen(self, {self, "--gtest_filter=PospKillChild.*"}, reached);
    ASSERT_TRUE(killed.empty()) << killed;
    EXPECT_EQ(rig.fe.requests("4001").empty(), !c.posted);
    EXPECT_TRUE(testkit::StoreIsWhole(rig.prog / "brisko.sqlite"));

    // The program started again: its next sale first reverses the killed one
    // when the host may have charged it, then goes through.
    Clear();
    if (c.posted) rig.pad.script("9003", pospt::Step(3));
    ScriptSale(rig.pad, nullptr);
    EXPECT_EQ(Sale(kOrder), 1) << Error();
    std::vector<std::string> sent;
    for (const auto& cmd : rig.pad.landiRequests("9003"))
        sent.push_back(pospt::Tag(cmd, "<TsType") + ":" + pospt::Tag(cmd, "<OrderNo"));
    std::vector<std::string> expected = {"14:" + std::string(kOrder), "14:" + std::string(kOrder)};
    if (c.posted) expected.insert(expected.begin(), "09:" + std::string(kKilled));
    EXPECT_EQ(sent, expected);

    // Reversed once: the trade after it reverses nothing.
    Clear();
    ScriptSale(rig.pad, nullptr);
    EXPECT_EQ(Sale(kNext), 1) << Error();
    EXPECT_EQ(rig.pad.landiRequests("9003").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Road, PospKills, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

// The keep-alive searches the port with the terminal's plain frames.
class PospPortHolder : public PospRoad, public ::testing::Test {
protected:
    PospPortHolder() : PospRoad(sim::Protocol::Combined) {}
    // Waits up to `limit` for the lock's state; false when it never came.
    bool StateBecomes(codec::CComPortLock& lock, int state, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (lock.GetState() != state && Clock::now() < until) std::this_thread::sleep_for(5ms);
        return lock.GetState() == state;
    }
};

TEST_F(PospPortHolder, AHolderThatDiesHoldingThePortLeavesItToTheKeepAliveAndTheSale) {
    ASSERT_TRUE(rig.started);
    const std::string name = std::getenv("SUITE_PORT_LOCK_NAME");
    codec::CComPortLock lock;
    ASSERT_EQ(lock.Map(name), 0);
    auto keepAlive = [&](const char* entry) { return rig.lib.FindAs<int (*)()>(entry)(); };
    ASSERT_EQ(keepAlive("StartLitAliv"), 0);
    ASSERT_TRUE(StateBecomes(lock, codec::kPortTaken, 10s)) << "the keep-alive holds the port";

    // Another program asks for the port, takes it once given up and dies holding it.
    platform::Process asker;
    ASSERT_EQ(asker.Start(PORT_LOCK_HELPER, {"request", name}), platform::ProcessError::Ok);
    int asked = -1;
    ASSERT_EQ(asker.Wait(5s, &asked), platform::ProcessError::Ok);
    ASSERT_EQ(asked, 0);
    ASSERT_TRUE(StateBecomes(lock, codec::kPortFree, 5s)) << "the keep-alive gives the port up";
    platform::Process holder;
    ASSERT_EQ(holder.Start(PORT_LOCK_HELPER, {"grab", name, "60000"}), platform::ProcessError::Ok);
    ASSERT_TRUE(StateBecomes(lock, codec::kPortTaken, 5s)) << "the other program holds the port";
    holder.Kill();
    (void)holder.Wait(5s);
    const auto died = Clock::now();

    // The keep-alive takes it back within its pause (6 s) and one look (2 s),
    // and gives it up when the host stops it before the card flow.
    EXPECT_TRUE(StateBecomes(lock, codec::kPortTaken, 9s)) << "the keep-alive took the port back";
    EXPECT_LT(Clock::now() - died, 9s);
    EXPECT_EQ(keepAlive("StopLitAliv"), 0);
    EXPECT_EQ(lock.GetState(), codec::kPortFree);
    ScriptSale(rig.pad, nullptr);
    EXPECT_EQ(Sale(kNext), 1) << Error();
    EXPECT_EQ(lock.GetState(), codec::kPortFree) << "the sale leaves the port free";
}

// The IC sale and quick pay give their callers -3 for any failure: one the
// host may have charged is reversed by the export itself.
struct OtherSale {
    const char* name;
    const char* entry;
    bool relayDropped;  // else the terminal is silent after the host's answer
};

void PrintTo(const OtherSale& c, std::ostream* os) {
    *os << c.name;
}

const OtherSale kOtherSales[] = {
    {"IcSaleRelayDropped", "POSP_Sale_IC", true},
    {"IcSaleEndSilent", "POSP_Sale_IC", false},
    {"QuickPayRelayDropped", "POSP_QuickPay", true},
    {"QuickPayEndSilent", "POSP_QuickPay", false},
};

class PospOtherSales : public PospRoad, public ::testing::TestWithParam<OtherSale> {};

TEST_P(PospOtherSales, OneTheHostMayHaveChargedIsReversedAtOnce) {
    const OtherSale& c = GetParam();
    ASSERT_TRUE(rig.started);
    sim::TerminalScript silent;
    silent.silent = true;
    rig.pad.script("9003", pospt::Step(2, "PKT"));
    rig.pad.script("9003", c.relayDropped ? pospt::Step(3) : silent);  // the break-off, or the lost end
    rig.pad.script("9003", pospt::Step(3));                            // the reversal
    if (c.relayDropped) {
        ASSERT_TRUE(rig.fe.fault("4001", "drop"));
    }
    const std::string u = rig.fe.url();
    std::memset(block, 0, sizeof block);
    EXPECT_EQ(rig.lib.FindAs<ReverseFn>(c.entry)("cashier", u.c_str(), "00000000", "898440153990001", "00000000",
                                                 "B2&2", "000000001234", "156", kOrder, "{}", block),
              -3);
    const auto cmds = rig.pad.landiRequests("9003");
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(pospt::Tag(cmds.back(), "<TsType"), "09") << "an approval left standing";
    EXPECT_EQ(pospt::Tag(cmds.back(), "<OrderNo"), kOrder);

    // Reversed once: the next sale reverses nothing.
    Clear();
    ScriptSale(rig.pad, nullptr);
    EXPECT_EQ(Sale(kNext), 1) << Error();
    EXPECT_EQ(rig.pad.landiRequests("9003").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Road, PospOtherSales, ::testing::ValuesIn(kOtherSales),
                         [](const ::testing::TestParamInfo<OtherSale>& i) { return std::string(i.param.name); });

}  // namespace
