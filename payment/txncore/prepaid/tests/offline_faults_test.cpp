// The terminal's offline download and upload against a faulty terminal and a
// faulty front end: one call per fault at each terminal command and at the
// front end's request, then the call's process killed at each of those steps
// and the program started again. After each case the front end has every
// stored transaction at least once, the upload count moves only with an
// acknowledgement that arrived whole, the store is whole and the next call
// goes through.

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "offline_fixture.h"
#include "testkit/kill_child.h"
#include "testkit/store_check.h"

namespace prepaidt {
namespace {

constexpr C kRecordId = "OFF000000000009";
constexpr C kUid = "UID000000000001";

enum class Call { Down, Up };

struct FaultCase {
    const char* name;
    Call call;
    bool atPad;          // else the front end
    const char* code;    // terminal command or TransType
    int skip;            // requests of that code passed untouched first
    const char* script;  // the simulator's fault script
    std::set<int> results;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

// Download: save 1034 (its answer unused), 4006, save of the record 1034,
// switch 1036. Upload: update 1038, 4006.
const FaultCase kCases[] = {
    {"DownFirstSaveSilent", Call::Down, true, "1034", 0, "silent", {1}},
    {"DownRequestDropped", Call::Down, false, "4006", 0, "drop", {-3}},
    {"DownRequestGarbled", Call::Down, false, "4006", 0, "garble", {-3}},
    {"DownRequestCut", Call::Down, false, "4006", 0, "cut=60", {-3}},
    {"DownRequestTwice", Call::Down, false, "4006", 0, "twice", {1}},
    {"DownRequestLate", Call::Down, false, "4006", 0, "delay=1500", {1}},
    {"DownRecordSaveSilent", Call::Down, true, "1034", 1, "silent", {-1}},
    {"DownSwitchSilent", Call::Down, true, "1036", 0, "silent", {-1}},
    {"UpUpdateSilent", Call::Up, true, "1038", 0, "silent", {-7}},
    {"UpUpdateGarbled", Call::Up, true, "1038", 0, "garble", {-7}},
    {"UpRequestDropped", Call::Up, false, "4006", 0, "drop", {-3}},
    // The garbled run may fall in a part of the answer that is not read.
    {"UpRequestGarbled", Call::Up, false, "4006", 0, "garble", {-3, 1}},
    {"UpRequestCut", Call::Up, false, "4006", 0, "cut=60", {-3}},
    {"UpRequestTwice", Call::Up, false, "4006", 0, "twice", {1}},
    {"UpRequestStatus500", Call::Up, false, "4006", 0, "status=500", {1}},
    {"UpRequestLate", Call::Up, false, "4006", 0, "delay=1500", {1}},
};

class OfflineRoad : public ScaledLink<Offline> {
protected:
    // The front end's answers and the terminal's record of one call.
    void Script(Call call) {
        if (call == Call::Down) {
            sim::PrepaidReplySpec spec;
            spec.field62 = sim::offlineRecord(kRecordId, 1, kMerch, kTerm, "SCRIPT");
            prepaid("4006", spec);
        } else {
            stored({{"<OKA", "000001"}});
        }
    }
    int Run(Call call) { return call == Call::Down ? down() : up(); }
    // How many of the front end's requests carried the stored transaction.
    int UploadsOfTheRecord() {
        int n = 0;
        for (const auto& r : isoRequests("4006")) n += r.field55.compare(0, 15, kUid) == 0;
        return n;
    }
    // After the case: the store whole, the call again goes through, and the
    // terminal's record reached the front end.
    void ExpectTheNextCallGoesThrough(Call call, int uploadsBefore);
};

void OfflineRoad::ExpectTheNextCallGoesThrough(Call call, int uploadsBefore) {
    EXPECT_TRUE(testkit::StoreIsWhole(storePath()));
    fe().clear();
    pad().clear();
    pad().clearScripts();
    Script(call);
    EXPECT_EQ(Run(call), 1);
    if (call == Call::Down) {
        EXPECT_EQ(ter("Batchoff"), kRecordId);
        EXPECT_EQ(pad().landiRequests("1036").size(), 1u) << "switched once, after the record";
    } else {
        EXPECT_EQ(ter("OKN"), "000001");
        EXPECT_GE(uploadsBefore + UploadsOfTheRecord(), 1) << "the stored transaction never reached the host";
    }
}

class OfflineFaults : public OfflineRoad, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(OfflineFaults, OneCallMeetsTheFault) {
    const FaultCase& c = GetParam();
    if (c.atPad) {
        for (int i = 0; i < c.skip; ++i) pad().script(c.code, sim::TerminalScript{});
        const auto f = sim::parseTerminalFault(c.script);
        ASSERT_TRUE(f) << c.script;
        pad().script(c.code, *f);
    } else {
        ASSERT_TRUE(fe().fault(c.code, c.script)) << c.script;
    }
    Script(c.call);
    const int result = Run(c.call);
    std::printf("%s: result %d\n", c.name, result);
    EXPECT_TRUE(c.results.count(result)) << "result " << result;
    if (c.call == Call::Up) {
        // The count moves only with the host's acknowledgement.
        EXPECT_EQ(ter("OKN"), result == 1 ? "000001" : "000000");
    } else if (result != 1) {
        EXPECT_TRUE(pad().landiRequests("1036").empty() || result == -1) << "switched without the record";
    }
    ExpectTheNextCallGoesThrough(c.call, UploadsOfTheRecord());
}

INSTANTIATE_TEST_SUITE_P(Road, OfflineFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// The call's process killed while the step's request is with its peer (which
// holds its answer back, so that the process dies there).
struct KillCase {
    const char* name;
    Call call;
    bool atPad;
    const char* code;
    int skip;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

const KillCase kKills[] = {
    {"DownAtTheFirstSave", Call::Down, true, "1034", 0}, {"DownAtTheRequest", Call::Down, false, "4006", 0},
    {"DownAtTheRecordSave", Call::Down, true, "1034", 1}, {"DownAtTheSwitch", Call::Down, true, "1036", 0},
    {"UpAtTheUpdate", Call::Up, true, "1038", 0},          {"UpAtTheRequest", Call::Up, false, "4006", 0},
};

constexpr C kChildCall = "OFFLINE_KILL_CHILD_CALL";
constexpr C kChildUrl = "OFFLINE_KILL_CHILD_URL";
constexpr C kChildProg = "OFFLINE_KILL_CHILD_PROG";

// The child's side: one download or upload through the program folder's core.
TEST(OfflineKillChild, RunsOneCallWhenStartedByTheKillTable) {
    const testkit::KillChildArgs args{kChildCall, kChildUrl, kChildProg};
    if (!args.started()) GTEST_SKIP() << "started by the kill table only";
    platform::Module lib;
    ASSERT_TRUE(pospt::StartCore(lib, args[2]));
    const auto fn = lib.FindAs<SixFn>(std::string(args[0]) == "down" ? "do_offlinedown" : "do_offlinupdate");
    std::_Exit(fn("t1", "E001", kMerch, "t4", kInst, args[1]) == 1 ? 0 : 1);
}

class OfflineKills : public OfflineRoad, public ::testing::WithParamInterface<KillCase> {};

TEST_P(OfflineKills, TheNextCallGoesThrough) {
    const KillCase& c = GetParam();
    if (c.atPad) {
        for (int i = 0; i < c.skip; ++i) pad().script(c.code, sim::TerminalScript{});
        sim::TerminalScript silent;  // not a late answer, which would wait on the line for the next process
        silent.silent = true;
        pad().script(c.code, silent);
    } else {
        ASSERT_TRUE(fe().fault(c.code, "delay=2000"));
    }
    Script(c.call);
    testkit::ScopedEnv call(kChildCall, c.call == Call::Down ? "down" : "up");
    testkit::ScopedEnv childUrl(kChildUrl, url());
    testkit::ScopedEnv childProg(kChildProg, env_->prog.string());
    const std::string self = SUITE_TEST_DIR "/txncore_prepaid_library_test";
    const std::string killed = testkit::SpawnAndKillWhen(self, {self, "--gtest_filter=OfflineKillChild.*"}, [&] {
        if (c.atPad) return pad().landiRequests(c.code).size() > static_cast<std::size_t>(c.skip);
        return !fe().requests(c.code).empty();
    });
    ASSERT_TRUE(killed.empty()) << killed;
    if (c.call == Call::Up) {
        EXPECT_EQ(ter("OKN"), "000000") << "counted without the host's acknowledgement";
    }
    ExpectTheNextCallGoesThrough(c.call, UploadsOfTheRecord());
}

INSTANTIATE_TEST_SUITE_P(Road, OfflineKills, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace prepaidt
