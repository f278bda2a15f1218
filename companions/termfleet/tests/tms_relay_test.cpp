#include "termfleet/tms_relay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/shared_memory.h"
#include "sim/terminal_sim.h"
#include "sim/tms_relay_server.h"
#include "termfleet/port_lock.h"
#include "testkit/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using termfleet::Bytes;

constexpr int kTerminalCom = 12;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes wrapped(const std::string& s) { return *termfleet::WrapTerminalFrame(bytesOf(s).data(), s.size()); }

bool contains(const Bytes& hay, const Bytes& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// A terminal on COM12 (every other COM number maps to nothing), the TMS
// server, a store and a lock block of the test's own.
class RelayRig {
public:
    explicit RelayRig(bool terminalPresent = true) {
        static std::atomic<int> seq{0};
        lockEnv_ = std::make_unique<testkit::ScopedEnv>(
            "SUITE_PORT_LOCK_NAME",
            "TERMFLEET_TEST_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                "_" + std::to_string(seq++));
        for (int n = 1; n <= termfleet::kLastComPort; ++n)
            com_.push_back(std::make_unique<testkit::ScopedEnv>(
                "SUITE_COM" + std::to_string(n),
                n == kTerminalCom && terminalPresent ? terminal.devicePath() : std::string()));
        // The terminal accepts update mode: 2001 "TMSUNDATE" is answered 2002 "00".
        prober_ = std::thread([this] {
            std::size_t answered = 0;
            while (!stop_) {
                if (terminal.framesWith("2001").size() > answered) {
                    ++answered;
                    terminal.sendRaw({0x06, 0x00, '2', '0', '0', '2', '0', '0'});
                }
                std::this_thread::sleep_for(5ms);
            }
        });
    }
    ~RelayRig() {
        stop_ = true;
        prober_.join();
    }

    std::vector<std::string> shown() {
        std::lock_guard<std::mutex> g(m_);
        return shown_;
    }
    termfleet::TmsRelay::Show show() {
        return [this](const std::string& t) {
            std::lock_guard<std::mutex> g(m_);
            shown_.push_back(t);
        };
    }
    termfleet::TmsServerAddress server() const { return {"127.0.0.1", tms.port()}; }
    bool terminalGot(const Bytes& b, std::chrono::milliseconds wait) {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            if (contains(terminal.rawReceived(), b)) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    sim::TerminalSim terminal{sim::Protocol::Plain};
    sim::TmsRelayServer tms;
    testkit::TempDir dir{"termfleet"};
    termfleet::TmsStore store{dir.path()};

private:
    std::unique_ptr<testkit::ScopedEnv> lockEnv_;
    std::vector<std::unique_ptr<testkit::ScopedEnv>> com_;
    std::atomic<bool> stop_{false};
    std::thread prober_;
    std::mutex m_;
    std::vector<std::string> shown_;
};

const Bytes kEnd = {0x02, 0xAB, 0xCD};
const Bytes kEndAnswer = {0x02, 0xCD, 0xEF};

TEST(TmsRelay, RelaysTerminalFramesAndServerAnswersUntilTheEndMarker) {
    RelayRig rig;
    sim::TmsRelayAnswer split;  // the second answer comes in 1-byte segments
    split.split = true;
    rig.tms.script({});
    rig.tms.script(split);
    termfleet::TmsRelay relay(rig.store, rig.show());
    relay.terminal().SetRelayOpenedHook([&] { rig.terminal.sendRaw(wrapped("hello")); });
    std::optional<int> result;
    std::thread worker([&] { result = relay.RunTerminalUpdate(rig.server()); });
    // The terminal answers each server frame with its next one, then ends.
    EXPECT_TRUE(rig.terminalGot(wrapped("ok:hello"), 20s));
    rig.terminal.sendRaw(wrapped(std::string(2998, 'D')));  // the longest frame a terminal may send
    EXPECT_TRUE(rig.terminalGot(wrapped("ok:" + std::string(2998, 'D')), 20s));
    rig.terminal.sendRaw(kEnd);
    worker.join();
    EXPECT_EQ(result, -2);
    EXPECT_TRUE(rig.terminalGot(kEndAnswer, 5s));  // the simulator reads its line on its own thread
    EXPECT_EQ(rig.tms.requests(), (std::vector<std::string>{"hello", std::string(2998, 'D')}));
    EXPECT_EQ(rig.shown(), (std::vector<std::string>{"请求串口资源成功", "检查机具中,请稍后...",
                                                     "进入tms更新流程,请查看机具...\n",
                                                     "机具更新成功,请等待pos返回交易界面"}));
    EXPECT_EQ(relay.lock().state(), 0);
    std::string port;
    EXPECT_EQ(rig.store.LoadTmsParam(port, "LastActiviteCom", 16), 0);
    EXPECT_EQ(port, "12");  // found by the scan; the next start probes it first
}

TEST(TmsRelay, AnEndMarkerAtOnceEndsTheUpdateAsDone) {
    RelayRig rig;
    termfleet::TmsRelay relay(rig.store, rig.show());
    relay.terminal().SetRelayOpenedHook([&] { rig.terminal.sendRaw(kEnd); });
    EXPECT_EQ(relay.RunTerminalUpdate(rig.server()), -2);
    EXPECT_TRUE(rig.terminalGot(kEndAnswer, 5s));
    EXPECT_TRUE(rig.tms.requests().empty());
    EXPECT_EQ(rig.shown().back(), "机具更新成功,请等待pos返回交易界面");
    EXPECT_EQ(relay.lock().state(), 0);
}

TEST(TmsRelay, DamagedOrNoisyTerminalBytesAreNeverForwarded) {
    RelayRig rig;
    termfleet::TmsRelay relay(rig.store, rig.show());
    Bytes bad = wrapped("evil");
    bad.back() ^= 0x01;
    Bytes noisy = {0x55, 0x02, 0xAA};  // noise, then a 02 that starts no valid header
    const Bytes good = wrapped("fine");
    noisy.insert(noisy.end(), good.begin(), good.end());
    relay.terminal().SetRelayOpenedHook([&] {
        rig.terminal.sendRaw(bad);
        rig.terminal.sendRaw(noisy);
    });
    std::optional<int> result;
    std::thread worker([&] { result = relay.RunTerminalUpdate(rig.server()); });
    EXPECT_TRUE(rig.terminalGot(wrapped("ok:fine"), 30s));
    rig.terminal.sendRaw(kEnd);
    worker.join();
    EXPECT_EQ(result, -2);
    EXPECT_EQ(rig.tms.requests(), std::vector<std::string>{"fine"});
}

TEST(TmsRelay, ASilentServerIsSkippedAndALostServerFailsTheUpdate) {
    RelayRig rig;
    sim::TmsRelayAnswer silent;
    silent.silent = true;
    sim::TmsRelayAnswer drop;
    drop.drop = true;
    rig.tms.script(silent);
    rig.tms.script(drop);
    termfleet::TmsRelay relay(rig.store, rig.show());
    relay.terminal().SetRelayOpenedHook([&] { rig.terminal.sendRaw(wrapped("one")); });
    std::optional<int> result;
    std::thread worker([&] { result = relay.RunTerminalUpdate(rig.server()); });
    ASSERT_TRUE(rig.tms.waitForRequests(1, 20s));
    rig.terminal.sendRaw(wrapped("two"));  // read after the 7 silent seconds, then the server drops
    worker.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(rig.tms.requests(), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(contains(rig.terminal.rawReceived(), wrapped("ok:one")));
    EXPECT_EQ(rig.shown().back(), "机具更新失败");
    EXPECT_EQ(relay.lock().state(), 0);
}

TEST(TmsRelay, NoTerminalOrNoServer) {
    {
        RelayRig rig(false);
        termfleet::TmsRelay relay(rig.store, rig.show());
        EXPECT_EQ(relay.RunTerminalUpdate(rig.server()), -1);
        EXPECT_EQ(rig.shown().back(), "查找机具失败,请检查连接是否正确");
        EXPECT_EQ(rig.tms.connections(), 0);
        EXPECT_EQ(relay.lock().state(), 0);
    }
    {
        RelayRig rig;
        termfleet::TmsServerAddress nobody{"127.0.0.1", 0};
        {
            sim::TmsRelayServer gone;
            nobody.port = gone.port();
        }
        termfleet::TmsRelay relay(rig.store, rig.show());
        EXPECT_EQ(relay.RunTerminalUpdate(nobody), -1);
        EXPECT_EQ(rig.shown().back(), "机具更新失败");
        EXPECT_EQ(relay.lock().state(), 0);
    }
}

TEST(TmsRelay, AnotherProgramHoldingThePortIsAskedAndLeftAloneWhenItKeepsIt) {
    RelayRig rig;
    const std::string helper = std::string(SUITE_TEST_DIR) + "/port_lock_helper";
    const std::string name = termfleet::PortLockName();
    {
        // A holder that gives the port up when asked: the update goes ahead.
        platform::Process holder;
        ASSERT_EQ(holder.Start(helper, {"hold", name, "15000"}), platform::ProcessError::Ok);
        termfleet::TermfleetPortLock probe;
        ASSERT_EQ(probe.MapPortLock(), 0);
        for (int i = 0; i < 400 && probe.state() != 1; ++i) std::this_thread::sleep_for(5ms);
        ASSERT_EQ(probe.state(), 1);
        termfleet::TermfleetPortLock lock;
        EXPECT_EQ(lock.AcquirePortLock(), 0);
        EXPECT_TRUE(lock.held());
        int code = -1;
        EXPECT_EQ(holder.Wait(5000ms, &code), platform::ProcessError::Ok);
        EXPECT_EQ(code, 0);  // it saw the request (3) and gave the port up
        lock.ReleasePortLock();
        EXPECT_EQ(lock.state(), 0);
    }
    {
        // A holder that keeps it: refused after 10 s, its state untouched but for the
        // request. It holds on until killed, so a slow machine cannot see it let go.
        platform::Process holder;
        ASSERT_EQ(holder.Start(helper, {"grab", name, "60000"}), platform::ProcessError::Ok);
        termfleet::TermfleetPortLock probe;
        ASSERT_EQ(probe.MapPortLock(), 0);
        for (int i = 0; i < 400 && probe.state() != 1; ++i) std::this_thread::sleep_for(5ms);
        termfleet::TmsRelay relay(rig.store, rig.show());
        EXPECT_EQ(relay.RunTerminalUpdate(rig.server()), -1);
        EXPECT_EQ(rig.shown(), std::vector<std::string>{"请求串口资源失败"});
        EXPECT_NE(relay.lock().state(), 0);  // still the other program's
        EXPECT_TRUE(rig.terminal.framesWith("2001").empty());
        holder.Kill();
    }
}

}  // namespace

namespace {

TEST(TmsRelay, TheStoredPortIsProbedBeforeTheScan) {
    RelayRig rig;  // a terminal on COM12
    sim::TerminalSim other(sim::Protocol::Plain);
    testkit::ScopedEnv com3("SUITE_COM3", other.devicePath());
    std::atomic<bool> stop{false};
    std::thread answer([&] {
        std::size_t answered = 0;
        while (!stop) {
            if (other.framesWith("2001").size() > answered) {
                ++answered;
                other.sendRaw({0x06, 0x00, '2', '0', '0', '2', '0', '0'});
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    const struct {
        const char* stored;
        int found;
    } cases[] = {{"12", 12}, {"x", 3}, {"", 3}, {"123", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(rig.store.OpenStore(), 0);
        ASSERT_EQ(rig.store.WriteTmsParam("LastActiviteCom", c.stored), 0);
        rig.store.CloseStore();
        termfleet::TerminalLink link(rig.store, {});
        int port = 0;
        EXPECT_EQ(link.SearchTerminalPort(&port), 0);
        EXPECT_EQ(port, c.found);
    }
    stop = true;
    answer.join();
}

TEST(TmsRelay, OversizeFramesAndANoisyLineEndTheUpdate) {
    const struct {
        const char* name;
        Bytes fromTerminal;
        std::string serverBody;  // the answer, when the frame gets that far
        bool noise;
        std::size_t requests;
    } cases[] = {
        {"terminal frame of 2999 data bytes", {0x02, 0x29, 0x99}, "", false, 0},
        {"server answer of 10000 bytes", wrapped("q"), std::string(10000, 'S'), false, 1},
        {"a line that only chatters", {}, "", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RelayRig rig;
        if (!c.serverBody.empty()) {
            sim::TmsRelayAnswer a;
            a.frames = {c.serverBody};
            rig.tms.script(a);
        }
        termfleet::TmsRelay relay(rig.store, rig.show());
        std::atomic<bool> opened{false};
        relay.terminal().SetRelayOpenedHook([&] {
            if (!c.fromTerminal.empty()) rig.terminal.sendRaw(c.fromTerminal);
            opened = true;
        });
        std::atomic<bool> done{false};
        std::thread noise([&] {
            while (!done) {
                if (c.noise && opened) rig.terminal.sendRaw({0x55, 0x02, 0xFF});
                std::this_thread::sleep_for(20ms);
            }
        });
        EXPECT_EQ(relay.RunTerminalUpdate(rig.server()), -1);
        done = true;
        noise.join();
        EXPECT_EQ(rig.tms.requests().size(), c.requests);
        EXPECT_EQ(rig.shown().back(), "机具更新失败");
        EXPECT_EQ(relay.lock().state(), 0);
    }
}

TEST(TmsRelay, ServerAddressFromTheSettingsFile) {
    testkit::TempDir dir("termfleet-settings");
    const struct {
        const char* name;
        std::optional<std::string> xml;
        std::string host;
        std::uint16_t port;
    } cases[] = {
        {"no file", std::nullopt, "127.0.0.1", 3459},
        {"both", "<Info><TmsHost>10.1.2.3</TmsHost><TmsPort>4000</TmsPort></Info>", "10.1.2.3", 4000},
        {"bad port", "<Info><TmsHost>tms.example</TmsHost><TmsPort>99999</TmsPort></Info>", "tms.example", 3459},
        {"port with letters", "<Info><TmsPort>40a</TmsPort></Info>", "127.0.0.1", 3459},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.path() / "termfleet.xml");
        if (c.xml) dir.write("termfleet.xml", "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n" + *c.xml);
        const auto a = termfleet::ReadServerAddress(dir.str());
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
    }
}

}  // namespace

TEST(TmsRelay, MappingThePortLockTellsItsFailuresApart) {
    testkit::TempDir run("termfleet-lock");
    testkit::ScopedEnv xdg("XDG_RUNTIME_DIR", run.path().string());
    {
        testkit::ScopedEnv name("SUITE_PORT_LOCK_NAME", std::string("TFMAP_OK"));
        termfleet::TermfleetPortLock lock;
        EXPECT_EQ(lock.MapPortLock(), 0);
        EXPECT_EQ(lock.MapPortLock(), 0);  // mapped once
    }
    {
        // A name the system refuses: no block at all.
        testkit::ScopedEnv name("SUITE_PORT_LOCK_NAME", std::string(300, 'N'));
        termfleet::TermfleetPortLock lock;
        EXPECT_EQ(lock.MapPortLock(), -2);
        EXPECT_EQ(lock.AcquirePortLock(std::chrono::milliseconds(10)), -1);
    }
    {
        // A smaller block of that name already there: no 10-byte view of it.
        testkit::ScopedEnv name("SUITE_PORT_LOCK_NAME", std::string("TFMAP_SMALL"));
        platform::SharedMemory small;
        ASSERT_EQ(small.Open("TFMAP_SMALL", 4), platform::SharedMemoryError::Ok);
        termfleet::TermfleetPortLock lock;
        EXPECT_EQ(lock.MapPortLock(), -3);
    }
    {
        // The system's own error: the block's lock file cannot be made (a folder is in its place).
        testkit::ScopedEnv name("SUITE_PORT_LOCK_NAME", std::string("TFMAP_OS"));
        const auto dir = run.path() / "merchant-suite";
        std::filesystem::create_directories(dir / "shm.TFMAP_OS");
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);  // private, or it is not used
        termfleet::TermfleetPortLock lock;
        EXPECT_EQ(lock.MapPortLock(), EISDIR);
    }
}
