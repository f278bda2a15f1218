#pragma once

// txncore.so as an outside cashier program sees it: loaded by file name from
// a program folder with padlink.so beside it, the terminal simulator (plain
// and tag frames on one pseudo-terminal) and the front-end simulator.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/module.h"
#include "posp_frontend.h"
#include "posp_program.h"
#include "sim/prepaid_replies.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"

namespace prepaidt {

namespace fs = std::filesystem;
using C = const char*;

inline constexpr C kInst = "00000000";
inline constexpr C kMerch = "898440153990001";
inline constexpr C kCard = "6222021234567890123";  // the simulator's test card

class PrepaidLibrary : public ::testing::Test {
public:
    struct Env {
        testkit::TempDir dir{"prepaid-lib"};
        sim::TerminalSim pad{sim::Protocol::Combined};
        pospt::FrontEnd fe;
        testkit::ScopedEnv registry{"SUITE_REGISTRY_ROOT", (dir.path() / "registry").string()};
        testkit::ScopedEnv com1{"SUITE_COM1", pad.devicePath()};
        testkit::ScopedEnv lock{"SUITE_PORT_LOCK_NAME", "PREPAID_TEST_" + std::to_string(::getpid())};
        testkit::ScopedEnv printer{"SUITE_PRINTER", (dir.path() / "ticket.raw").string()};
        fs::path prog = dir.path() / "prog";
        platform::Module lib;
        bool started = false;
        Env() {
            pospt::MakeProgramFolder(prog, {"txncore.so", "padlink.so"});
            // The core hands the identity block (the terminal number first) as key material.
            pad.setKeyMaterial({'1', '2', '3', '4', '5', '6', '7', '8'});
            started = pospt::StartCore(lib, prog);
        }
        ~Env() { pospt::ReleaseCore(lib); }
    };
    static inline Env* env_ = nullptr;
    static void SetUpTestSuite() { env_ = new Env(); }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(env_ && env_->started) << "txncore.so did not load or start";
        fe().clear();
        pad().clear();
        sim::TestIdentity id;
        id.long1304 = true;  // feature codes: the offline bit of ApFte is set
        pad().setIdentity(id);
        pad().setCard(sim::TestCard{});
        fn<int (*)()>("DeleteStoredvalueVal")();
        // No sign-in state: each test sets the one it needs.
        setTer("SignInDate", "");
        setTer("tpktak_8", "");
        setTer("tpktak_16", "");
    }

    sim::TerminalSim& pad() { return env_->pad; }
    pospt::FrontEnd& fe() { return env_->fe; }
    std::string url() const { return env_->fe.url(); }
    template <class Fn>
    Fn fn(const char* name) {
        Fn f = env_->lib.FindAs<Fn>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    // The prepaid replies of that TransType, built from the request.
    void prepaid(const std::string& transType, const sim::PrepaidReplySpec& spec, int times = 1) {
        fe().reply(transType, [spec](const Json::Value& m) { return sim::replyPrepaid(m, spec); }, times);
    }
    std::vector<sim::PrepaidRequest> isoRequests(const std::string& transType) {
        std::vector<sim::PrepaidRequest> out;
        for (const auto& r : fe().requests(transType)) out.push_back(sim::openPrepaidRequest(r.message));
        return out;
    }

    int payError(std::string* message = nullptr, std::string* bankCode = nullptr) {
        char a[8] = {}, b[8] = {}, m[512] = {};
        const int r = fn<int (*)(char*, char*, char*)>("GetPayError")(a, b, m);
        if (message) *message = m;
        if (bankCode) *bankCode = a;
        return r;
    }

    std::string storePath() const { return (env_->prog / "brisko.sqlite").string(); }
    void setTer(const std::string& name, const std::string& value) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        (void)sqlite3_exec(db, "DELETE FROM Ter_information WHERE Param_name IS NULL;", nullptr, nullptr, nullptr);
        ASSERT_EQ(sqlite3_prepare_v2(db, "DELETE FROM Ter_information WHERE Param_name=?;", -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO Ter_information VALUES(?,'N',?);", -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    std::string ter(const std::string& name) {
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2(storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT Param_val FROM Ter_information WHERE Param_name=?;", -1, &st,
                                   nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
    // The event log as one text.
    std::string logText() {
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2(storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT event FROM Log2;", -1, &s, nullptr) == SQLITE_OK)
                while (sqlite3_step(s) == SQLITE_ROW)
                    if (sqlite3_column_text(s, 0))
                        out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + "\n";
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return out;
    }
    // Today's keys in the store: the card-in hands them to the terminal.
    void keysOfToday(const std::string& row = "tpktak_8", std::size_t hexChars = 48);
    std::string today();
};

// A suite of `Base` whose terminal link's pauses are scaled, in this process
// and in any child it starts, from before the link is loaded.
template <class Base>
class ScaledLink : public Base {
public:
    static void SetUpTestSuite() {
        scale_ = std::make_unique<testkit::ScopedEnv>("SUITE_PADLINK_TIME_SCALE", "0.05");
        Base::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        Base::TearDownTestSuite();
        scale_.reset();
    }

private:
    static inline std::unique_ptr<testkit::ScopedEnv> scale_;
};

}  // namespace prepaidt
