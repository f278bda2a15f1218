#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link_store.h"
#include "padlink/padlink.h"
#include "padlink/timing.h"
#include "platform/registry.h"
#include "sim/terminal_sim.h"
#include "testkit/temp_dir.h"
#include "txncore/local_param_db.h"

namespace padlink_test {

inline const std::vector<std::uint8_t> kKeyMaterial = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
inline constexpr const char* kControl = "AB12345678";

// A temporary registry and store, every COM number mapped to nothing, waits
// shrunk, and simulators put on chosen COM numbers.
class LinkTest : public testing::Test {
protected:
    void SetUp() override {
        padlink::SetTimeScale(0.05);
        padlink::SetStoreDirectory(store_.path());
        for (int n = 1; n <= 99; ++n)
            com_.push_back(
                std::make_unique<testkit::ScopedEnv>("SUITE_COM" + std::to_string(n), std::string()));
    }
    void TearDown() override {
        exitcomport();
        exitcomport_dpos();
        exitcomport_CD();
        padlink::SetTimeScale(1.0);
    }

    sim::TerminalSim& put(int com, sim::Protocol p) {
        sims_.push_back(std::make_unique<sim::TerminalSim>(p));
        setenv(("SUITE_COM" + std::to_string(com)).c_str(), sims_.back()->devicePath().c_str(), 1);
        return *sims_.back();
    }

    // A plain PIN pad on COM2, opened and initialised.
    sim::TerminalSim& openPad(sim::TestIdentity id = {}) {
        auto& t = put(2, sim::Protocol::Plain);
        t.setIdentity(id);
        EXPECT_EQ(initcomport(2), 1);
        t.clear();
        return t;
    }

    std::uint32_t regValue(const char* name, bool* present = nullptr) {
        platform::reg::Key k;
        std::uint32_t v = 0;
        const bool ok =
            k.Open(platform::reg::Root::LocalMachine, "SOFTWARE\\TELLIX") == 0 && k.QueryDword(name, v) == 0;
        if (present) *present = ok;
        return v;
    }
    void setReg(const char* name, std::uint32_t v) {
        platform::reg::Key k;
        ASSERT_EQ(k.Create(platform::reg::Root::LocalMachine, "SOFTWARE\\TELLIX"), 0);
        ASSERT_EQ(k.SetDword(name, v), 0);
    }

    // A row of Ter_information in the store the library writes; nullopt when missing.
    std::optional<std::string> storeValue(const char* name) {
        txncore::CLocalParamDb db(txncore::StoreForm::TerminalLink);
        if (db.Open((store_.path() / "brisko.sqlite").string()) != 0) return std::nullopt;
        char buf[1024] = {};
        const int r = db.GetTerParam(name, buf, sizeof buf - 1);
        db.Close();
        if (r != 0) return std::nullopt;
        return std::string(buf);
    }

    testkit::ProgramDirFixture prog_;
    testkit::TempDir store_{"padlink-store"};
    std::vector<std::unique_ptr<testkit::ScopedEnv>> com_;
    std::vector<std::unique_ptr<sim::TerminalSim>> sims_;
};

inline sim::Script status(const std::string& s) {
    sim::Script x;
    x.status = s;
    return x;
}
inline sim::Script silent() {
    sim::Script x;
    x.silent = true;
    return x;
}
inline sim::Script wrongCode(const std::string& c = "1999") {
    sim::Script x;
    x.replyCode = c;
    return x;
}
inline sim::Script garbled() {
    sim::Script x;
    x.garble = true;
    return x;
}
inline sim::Script truncated() {
    sim::Script x;
    x.truncate = true;
    return x;
}

// One row of a command's outcome table: the terminal's answer (none: the
// simulator's own) and what the command returns for it.
struct Outcome {
    const char* what;
    std::optional<sim::Script> script;
    int result;
};

// Runs the command once per row with the row's script queued for `code`.
inline void runTable(sim::TerminalSim& pad, const char* code, const std::vector<Outcome>& rows,
                     const std::function<int()>& call) {
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << code << ": " << r.what);
        if (r.script) pad.script(code, *r.script);
        EXPECT_EQ(call(), r.result);
    }
}

inline std::string str(const sim::Bytes& b) {
    return std::string(b.begin(), b.end());
}

}  // namespace padlink_test
