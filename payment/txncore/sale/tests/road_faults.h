#pragma once

// What the card roads' fault and kill tables share: the fault placed on a
// step, the host's own record of what it approved, the store check, and the
// child process that runs one trade of the road to be killed at a step.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sale_rig.h"
#include "testkit/kill_child.h"
#include "testkit/store_check.h"

namespace saletest {

// Where a fault sits: a PIN pad command or a front-end request.
enum class At { Pad, FrontEnd };

// How the host's approvals and our outcome stand after a case.
enum class Ledger {
    Agree,    // done with one delivered approval, or not done and nothing approved
    Unknown,  // the host approved; the caller was told the outcome is unknown and
              // the order is held, so that it cannot be sent again unchecked
    Lost,     // the host approved and the caller was told the trade failed
};

// One trade per row: the fault, the results the road gives for it at that
// step, and how the host's ledger and ours must stand after it.
struct FaultCase {
    const char* name;
    At at;
    const char* code;    // terminal command or TransType
    int skip;            // requests of that code passed untouched first
    const char* script;  // the simulator's fault script
    std::set<int> results;
    Ledger ledger;
    double scale = 0.2;  // of the terminal link's waits (a silent card waits 100 s unscaled)
    int times = 1;       // terminal commands of that code that meet the fault
};

inline void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

// The trade's process killed when the step's request reaches its peer.
struct KillCase {
    const char* name;
    At at;
    const char* code;
    int skip;
    bool afterSending;  // the trade's request had gone out: the retry is held
};

inline void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

// The next `skip` requests of the step pass untouched, then the fault (on the
// terminal, `times` commands in a row).
inline ::testing::AssertionResult PlaceFault(LibraryRig& rig, At at, const char* code, int skip,
                                             const char* script, int times = 1) {
    if (at == At::Pad) {
        for (int i = 0; i < skip; ++i) rig.pad.script(code, sim::TerminalScript{});
        const auto s = sim::parseTerminalFault(script);
        if (!s) return ::testing::AssertionFailure() << "terminal fault " << script;
        for (int i = 0; i < times; ++i) rig.pad.script(code, *s);
    } else {
        for (int i = 0; i < skip; ++i)
            if (!rig.fe.fault(code, "delay=0")) return ::testing::AssertionFailure();
        if (!rig.fe.fault(code, script)) return ::testing::AssertionFailure() << "front-end fault " << script;
    }
    return ::testing::AssertionSuccess();
}

// What the simulated host approved for an order: card requests of the message
// code that it answered "00" with the inner status "000" and the bank's "000"
// at `bankCodeAt` of the reply.
struct HostView {
    int approved = 0;
    int approvedDelivered = 0;
};

inline HostView HostApprovals(const FrontEnd& fe, const std::string& order, const char* messageCode,
                              std::size_t bankCodeAt, bool garbled) {
    HostView v;
    for (const auto& r : fe.requests()) {
        if (r.transType != "3001" || r.packet.size() < 36 || r.packet.substr(32, 4) != messageCode) continue;
        if (r.packet.find(order) == std::string::npos) continue;
        const std::string& p = r.replyPacket;
        if (r.replyRetCode != "00" || p.size() < bankCodeAt + 3 || p.substr(50, 3) != "000" ||
            p.substr(bankCodeAt, 3) != "000")
            continue;
        ++v.approved;
        if (r.replyDelivered && !garbled) ++v.approvedDelivered;
    }
    return v;
}

inline Ledger SeenLedger(bool done, const HostView& host, const std::string& error) {
    if (done == (host.approved == 1)) return Ledger::Agree;
    if (!done && error.find("交易结果未知") != std::string::npos) return Ledger::Unknown;
    return Ledger::Lost;
}

using testkit::StoreIsWhole;

// A rig whose port lock is its own, so that the table's cases run side by side.
class FaultRig {
public:
    FaultRig() : lock_("SUITE_PORT_LOCK_NAME", "SALE_FAULTS_" + std::to_string(::getpid())) {
        rig_ = std::make_unique<LibraryRig>();
    }
    LibraryRig& rig() { return *rig_; }

    int Sale(const std::string& order) {
        char code[4] = {}, card[21] = {};
        int len = 0;
        const std::string p = LibraryRig::Params(order, "12345", "0"), url = rig_->fe.url();
        return rig_->sale("cashier", "000001", "0001", url.c_str(), p.c_str(), code, &len, card, 0);
    }

private:
    testkit::ScopedEnv lock_;
    std::unique_ptr<LibraryRig> rig_;
};

// The child's side of a kill case: the core of the program folder, started.
inline bool StartCore(platform::Module& lib, const char* prog) {
    if (lib.Load(std::filesystem::path(prog) / "txncore.so") != platform::ModuleError::Ok) return false;
    auto init = lib.FindAs<int (*)(const PaySessionInit*)>("init_brisko");
    PaySessionInit in{};
    std::strcpy(in.softVer, "SW1");
    std::strcpy(in.hardVer, "HW1");
    return init && init(&in) == 0;
}

// Starts this test program running only `filter` with the rig's simulators,
// waits until the step's request has reached its peer and kills it there.
// Empty when it went as it should; else what went wrong.
inline std::string KillAtStep(LibraryRig& rig, const char* filter, At at, const char* code, int skip,
                              const char* urlVar, const char* progVar) {
    testkit::ScopedEnv url(urlVar, rig.fe.url());
    testkit::ScopedEnv prog(progVar, rig.prog().string());
    const std::string self = SUITE_TEST_DIR "/txncore_sale_faults_test";
    const auto seen = [&] {
        if (at == At::Pad) return rig.pad.framesWith(code).size() > static_cast<std::size_t>(skip);
        return rig.fe.count(code) > skip;
    };
    const std::string failed = testkit::SpawnAndKillWhen(self, {self, std::string("--gtest_filter=") + filter}, seen);
    if (failed == "the child never reached the step") return std::string("the trade never reached ") + code;
    return failed;
}

// The same trade right after one of unknown outcome (or one killed after its
// request went out): refused once with the unknown-outcome text, and nothing
// is sent to the host.
template <class Trade>
void ExpectHeldOnce(LibraryRig& rig, Trade again) {
    rig.fe.clear();
    rig.pad.clear();
    EXPECT_EQ(again(), -5);
    EXPECT_NE(rig.Error().find("交易结果未知"), std::string::npos) << rig.Error();
    EXPECT_EQ(rig.fe.count("3001"), 0);
}

// One row of a fault table: the fault placed, one trade run, then its result
// is one the row gives, within the road's waits; the host approved it at most
// once, and only with an approval that arrived when done; the ledgers stand as
// the row says; the store is whole; a trade of unknown outcome is held once.
// Last the fault's leftovers are cleared for the next trade on the terminal.
template <class Trade, class Host, class Again>
void RunFaultCase(LibraryRig& rig, const FaultCase& c, Trade trade, Host host, Again again) {
    using Clock = std::chrono::steady_clock;
    ASSERT_TRUE(PlaceFault(rig, c.at, c.code, c.skip, c.script, c.times));
    const auto t0 = Clock::now();
    const int result = trade();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
    const std::string error = rig.Error();
    ::testing::Test::RecordProperty("outcome", std::to_string(result) + " " + error);
    std::printf("%s: result %d, \"%s\", %lld ms\n", c.name, result, error.c_str(),
                static_cast<long long>(took.count()));
    EXPECT_TRUE(c.results.count(result)) << "result " << result << " (" << error << ")";
    // The road's longest waits: three card reads of 100 s (scaled), the
    // posting limit of 65 s (no case comes near it); beyond that it hangs.
    EXPECT_LT(took, std::chrono::duration<double>(3 * 100 * c.scale + 15)) << "took " << took.count() << " ms";

    const bool garbled = c.at == At::FrontEnd && std::string(c.script).find("garble") != std::string::npos &&
                         std::string(c.code) == "3001" && c.skip == 0;
    const HostView h = host(garbled);
    EXPECT_LE(h.approved, 1) << "the host approved it twice";
    if (result == 1) {
        EXPECT_EQ(h.approvedDelivered, 1) << "done without an approval that arrived";
    }
    const Ledger seen = SeenLedger(result == 1, h, error);
    EXPECT_EQ(seen, c.ledger) << "result " << result << ", host approvals " << h.approved << " (" << error << ")";
    EXPECT_TRUE(StoreIsWhole(rig.prog() / "brisko.sqlite"));
    if (seen == Ledger::Unknown) ExpectHeldOnce(rig, again);
    rig.fe.clear();
    rig.pad.clear();
    rig.pad.clearScripts();
}

// After a kill: the store is whole; the same trade again is held when its
// request had gone out, else done with nothing approved before; then the
// next trade on the terminal is done (port, stores and lock free).
template <class Again, class Next>
void ExpectAfterKill(LibraryRig& rig, const KillCase& c, const HostView& before, Again again, Next next) {
    EXPECT_TRUE(StoreIsWhole(rig.prog() / "brisko.sqlite"));
    if (c.afterSending) {
        ExpectHeldOnce(rig, again);
    } else {
        EXPECT_EQ(before.approved, 0);
        rig.fe.clear();
        rig.pad.clear();
        EXPECT_EQ(again(), 1) << rig.Error();
    }
    rig.fe.clear();
    EXPECT_EQ(next(), 1) << rig.Error();
}

}  // namespace saletest
