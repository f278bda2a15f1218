#pragma once
// brisko.so in a program folder of the test's own with the stand-in core,
// the terminal simulator on a pseudo-terminal (COM5 when plugged) and the
// bank host; the runtime and registry folders are the test's own.
#include <array>
#include <chrono>
#include <functional>
#include <thread>

#include "codec/com_port_lock.h"
#include "ctrl_fixture.h"
#include "hostlink/ter_params.h"
#include "library_harness.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "sim/bankhost_sim.h"
#include "sim/stub_txncore.h"
#include "sim/terminal_sim.h"
#include "txncore/local_param_db.h"
#include "txncore/utilities.h"

namespace brisko::test {

using namespace std::chrono_literals;

constexpr int kPadPort = 5;
inline const std::string kDayKeys(48, 'A');  // a key block the simulated pad takes as it comes

struct LibFixture : ::testing::Test {
    testkit::TempDir dir{"brisko_library"};
    std::vector<std::unique_ptr<testkit::ScopedEnv>> env;
    sim::TerminalSim pad{sim::Protocol::Plain};
    std::array<std::uint8_t, 16> envelope{};
    sim::BankHostSim host{envelope};
    std::unique_ptr<sim::StubTxnCore> stub;
    std::unique_ptr<BriskoLibrary> lib;

    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "run");
        std::filesystem::permissions(dir.path() / "run", std::filesystem::perms::owner_all);
        setEnv("XDG_RUNTIME_DIR", (dir.path() / "run").string());
        setEnv("SUITE_REGISTRY_ROOT", (dir.path() / "reg").string());
        setEnv("SIM_STUB_TXNCORE_HOLD_MS", "0");
        scale("0.01");
        for (int n = 1; n <= 99; ++n) setEnv("SUITE_COM" + std::to_string(n), "");
        pad.setKeyMaterial(sim::Bytes{'1', '2', '3', '4', '5', '6', '7', '8'});
        stub = std::make_unique<sim::StubTxnCore>(dir.path());
        lib = std::make_unique<BriskoLibrary>(dir.path());
        ASSERT_TRUE(lib->ready());
    }
    void TearDown() override { lib.reset(); }

    void setEnv(const std::string& name, const std::string& value) {
        env.push_back(std::make_unique<testkit::ScopedEnv>(name, value));
    }
    void scale(const char* s) { setEnv("SUITE_BRISKO_TIME_SCALE", s); }
    void plugPad() { setEnv("SUITE_COM" + std::to_string(kPadPort), pad.devicePath()); }
    void seed(const char* name, const std::string& value) {
        txncore::CLocalParamDb db(txncore::StoreForm::CashierControl);
        ASSERT_EQ(db.Open((dir.path() / "brisko.sqlite").string()), 0);
        WriteTerParam(&db, name, value.c_str());
    }
    void seedDayKeys() {
        seed("YLSignInDate", std::to_string(txncore::TodayNumber()));
        seed("YLtpktak_8", kDayKeys);
    }
    std::string order(std::vector<std::pair<int, std::string>> changes = {}) {
        changes.insert(changes.begin(), {{4, "127.0.0.1"}, {5, std::to_string(host.port())}});
        return Order(changes);
    }
    std::vector<std::pair<std::string, std::string>> rows() { return LogRows(dir.path() / "brisko.sqlite"); }
    // Starts the order's trade, closes the page once `ready` holds (checked every
    // 10 ms for at most `limit`) and gives how long the close took; an hour when never ready.
    std::chrono::steady_clock::duration closeWhen(const std::string& caption, const std::function<bool()>& ready,
                                                  std::chrono::seconds limit) {
        Page page(*lib);
        page.setCaption(caption);
        page.paint();
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
        if (!ready()) return std::chrono::hours(1);
        const auto start = std::chrono::steady_clock::now();
        page.destroy();
        return std::chrono::steady_clock::now() - start;
    }
    // Another process takes the port and keeps it past the control's whole wait, whatever the load.
    void holdPortElsewhere(const char* helper, platform::Process& holder, codec::CComPortLock& lock) {
        ASSERT_EQ(holder.Start(helper, {"grab", "LFT_PAY", "60000"}), platform::ProcessError::Ok);
        ASSERT_EQ(lock.Map("LFT_PAY"), 0);
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (lock.GetState() != codec::kPortTaken && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        ASSERT_EQ(lock.GetState(), codec::kPortTaken) << "the other process holds the port";
    }
};

}  // namespace brisko::test
