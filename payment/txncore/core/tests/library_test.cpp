// txncore.so loaded as a host loads it, against the terminal and
// terminal-management simulators.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "codec/com_port_lock.h"
#include "library_fixture.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/ui/window.h"
#include "sim/terminal_sim.h"
#include "sim/tms_server.h"

using namespace libtest;

namespace {

TEST(TxncoreLibrary, StartsWithAZeroRecordAndReleasesCleanly) {
    const int threadsBefore = ThreadCount();
    {
        LoadedCore core;
        EXPECT_EQ(core.init(), 0);
        EXPECT_TRUE(fs::exists(core.settings()));
        EXPECT_TRUE(fs::exists(core.terminal()));
        char a[5] = "AAAA", b[5] = "BBBB", m[512] = "kept";
        EXPECT_EQ(core.fn<int (*)(char*, char*, char*)>("GetPayError")(a, b, m), 0);
        EXPECT_STREQ(m, "kept");
        EXPECT_STREQ(core.fn<const char* (*)()>("GetPayError_char")(), "0");
        EXPECT_EQ(core.fn<int (*)()>("test_sqlite")(), 1);
        EXPECT_EQ(core.fn<int (*)()>("Release_brisko")(), 1);
        // Released twice (the host's exit path after a flow's): still fine.
        EXPECT_EQ(core.fn<int (*)()>("Release_brisko")(), 1);
    }
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST(TxncoreLibrary, StoresLieTwoLevelsAboveABinFolder) {
    LoadedCore core(Link::None, "app/bin");
    fs::copy_file(fs::path(SUITE_BIN_DIR) / "padlink.so", core.root() / "padlink.so");
    EXPECT_EQ(core.init(), 0);
    EXPECT_TRUE(fs::exists(core.root() / "Se.sqlite"));
    EXPECT_TRUE(fs::exists(core.root() / "brisko.sqlite"));
    EXPECT_FALSE(fs::exists(core.dir() / "Se.sqlite"));
}

TEST(TxncoreLibrary, AProgramDirectoryNamedBinKeepsItsStoresBesideItsLibraries) {
    // As the build lays out build/bin: padlink.so beside txncore.so, nothing above.
    LoadedCore core(Link::Real, "build/bin");
    EXPECT_EQ(core.init(), 0);
    EXPECT_TRUE(fs::exists(core.dir() / "Se.sqlite"));
    EXPECT_TRUE(fs::exists(core.dir() / "brisko.sqlite"));
    EXPECT_FALSE(fs::exists(core.root() / "Se.sqlite"));
    EXPECT_FALSE(fs::exists(core.root() / "brisko.sqlite"));
}

TEST(TxncoreLibrary, WithoutPadlinkStartUpFailsAndEveryTerminalStepToo) {
    LoadedCore core(Link::None);
    EXPECT_EQ(core.init(), -21);
    unsigned char features[2] = {};
    EXPECT_EQ(core.fn<int (*)(unsigned char*, int)>("checkPosBusiness")(features, 2), -10);
    int flag = 5;
    EXPECT_EQ(core.fn<int (*)(const char*, int*)>("do_Check")("TELLIX机", &flag), -10);
    // The keep-alive thread finds no terminal and ends by itself; it can be started again.
    EXPECT_EQ(core.fn<int (*)()>("StartLitAliv")(), 0);
    EXPECT_EQ(core.fn<int (*)()>("StopLitAliv")(), 0);
    EXPECT_EQ(core.fn<int (*)()>("StartLitAliv")(), 0);
    EXPECT_EQ(core.fn<int (*)()>("StopLitAliv")(), 0);
    EXPECT_STREQ(
        core.fn<const char* (*)(const char*)>("init_brisko_char")("|soft|hard|00000000|00000000|00000000|"),
        "-21");
    EXPECT_EQ(core.fn<int (*)()>("Release_brisko")(), 1);
}

TEST(TxncoreLibrary, MissingExportsAreNamedAndEachStepFindsItsOwn) {
    const std::string lockName = "LFT_PAY_test_" + std::to_string(::getpid());
    testkit::ScopedEnv lockEnv("SUITE_PORT_LOCK_NAME", lockName);
    LoadedCore core(Link::Partial);
    EXPECT_EQ(core.init(), 0);
    EXPECT_EQ(LogRows(core.terminal(), "%listenComAlive%"), 1);
    EXPECT_EQ(LogRows(core.terminal(), "%findcomport_posp%"), 1);
    unsigned char features[2] = {};
    EXPECT_EQ(core.fn<int (*)(unsigned char*, int)>("checkPosBusiness")(features, 2), -10);
    EXPECT_EQ(Value(core.terminal(), "Ter_information", "NewposOrOldpos"), "-10");
    int flag = 0;
    EXPECT_EQ(core.fn<int (*)(const char*, int*)>("do_Check")("拨号机具", &flag), -10);
    // A terminal is found, but nothing can answer its keep-alive frames: the
    // thread gives the port lock back and ends.
    codec::CComPortLock lock;
    ASSERT_EQ(lock.Map(lockName), 0);
    EXPECT_EQ(core.fn<int (*)()>("StartLitAliv")(), 0);
    EXPECT_EQ(core.fn<int (*)()>("StopLitAliv")(), 0);
    EXPECT_EQ(lock.GetState(), codec::kPortFree);
}

TEST(TxncoreLibrary, PeripheralCheckFindsThePinPadOrNothing) {
    sim::TerminalSim pad(sim::Protocol::Plain);
    LoadedCore core;
    ASSERT_EQ(core.init(), 0);
    auto check = core.fn<int (*)(const char*, int*)>("do_Check");
    int flag = 7;
    EXPECT_EQ(check("", &flag), -1);
    EXPECT_EQ(flag, 7);
    {
        flag = 0;
        testkit::ScopedEnv com("SUITE_COM2", pad.devicePath());
        check("TELLIX机", &flag);
        EXPECT_EQ(flag, 1);
        EXPECT_FALSE(pad.framesWith("1001").empty());
    }
    flag = 0;
    check("TELLIX机", &flag);  // no terminal on any port
    EXPECT_EQ(flag, 0);
    EXPECT_GE(LogRows(core.terminal(), "Cheak the Peripheral devices"), 2);
}

TEST(TxncoreLibrary, BusinessQueryTellsTheTerminalKinds) {
    LoadedCore core;
    ASSERT_EQ(core.init(), 0);
    auto query = core.fn<int (*)(unsigned char*, int)>("checkPosBusiness");
    unsigned char features[2] = {0xEE, 0xEE};
    EXPECT_EQ(query(features, 1), -1);
    {
        sim::TerminalSim landi(sim::Protocol::Landi);
        testkit::ScopedEnv com("SUITE_COM2", landi.devicePath());
        EXPECT_EQ(query(features, 2), 1);
        EXPECT_EQ(features[0], 0x00);
        EXPECT_EQ(features[1], 0x06);
        EXPECT_EQ(Value(core.terminal(), "Ter_information", "NewposOrOldpos"), "1");
        EXPECT_EQ(Value(core.terminal(), "Ter_information", "CYTerminal"), "12345678");
    }
    {
        sim::TerminalSim pad(sim::Protocol::Plain);
        testkit::ScopedEnv com("SUITE_COM2", pad.devicePath());
        // Only the older plain terminal answers.
        platform::reg::DeleteKey(platform::reg::Root::LocalMachine, "SOFTWARE\\TELLIX");
        EXPECT_EQ(query(features, 2), 99);
        EXPECT_EQ(Value(core.terminal(), "Ter_information", "NewposOrOldpos"), "99");
    }
    // The store remembers the older terminal: the answer comes without a search.
    EXPECT_EQ(query(features, 2), 99);
    // No terminal at all.
    core.setTer("NewposOrOldpos", "");
    platform::reg::DeleteKey(platform::reg::Root::LocalMachine, "SOFTWARE\\TELLIX");
    EXPECT_EQ(query(features, 2), -1);
    EXPECT_EQ(Value(core.terminal(), "Ter_information", "NewposOrOldpos"), "-1");
}

TEST(TxncoreLibrary, TerminalManagementQueryStoresTheAnswer) {
    sim::TmsServer tms;
    LoadedCore core;
    ASSERT_EQ(core.init(), 0);
    core.setEnv("TmsHost", "127.0.0.1");
    core.setEnv("TmsPort", std::to_string(tms.port()));
    core.setTer("TMS_PosCompany", "ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25: cut to 20
    core.setTer("TMS_EquName", "SIMPAD");
    core.setTer("TMS_Sequence", "SEQ0001");
    auto query = core.fn<int (*)()>("checkPosFormTms");

    sim::TmsAnswer urgent;
    urgent.level = '9';
    urgent.split = true;  // however the network cuts the reply
    tms.script(urgent);
    EXPECT_EQ(query(), 0);
    ASSERT_TRUE(tms.waitForRequests(1, 1s));
    const auto seen = tms.requests()[0];
    EXPECT_TRUE(seen.validFrame);
    EXPECT_EQ(seen.body.size(), 150u);
    EXPECT_EQ(seen.maker(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(seen.equipment(), "SIMPAD              ");
    EXPECT_EQ(seen.body.substr(78, 11), "03100007103");
    EXPECT_EQ(seen.body.substr(130, 2), "00");
    EXPECT_EQ(Value(core.terminal(), "Ter_information", "TMS_update_level"), "9");
    const std::string v = std::string(urgent.version).substr(0, 14);
    EXPECT_EQ(Value(core.terminal(), "Ter_information", "TMS_pos_lastversion"),
              v.substr(0, 4) + v.substr(8, 6));

    const struct {
        const char* what;
        sim::TmsAnswer a;
    } failures[] = {{"wrong check byte",
                     [] {
                         sim::TmsAnswer a;
                         a.badCheck = true;
                         a.level = '9';
                         return a;
                     }()},
                    {"nothing to download",
                     [] {
                         sim::TmsAnswer a;
                         a.code = "10";
                         return a;
                     }()},
                    {"short body",
                     [] {
                         sim::TmsAnswer a;
                         a.shortBody = true;
                         return a;
                     }()},
                    {"connection dropped", [] {
                         sim::TmsAnswer a;
                         a.drop = true;
                         return a;
                     }()}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        core.setTer("TMS_update_level", "9");
        tms.script(f.a);
        EXPECT_EQ(query(), -1);
        EXPECT_EQ(Value(core.terminal(), "Ter_information", "TMS_update_level"), "0");
    }
    // Nobody listens.
    Exec(core.settings(), "UPDATE Env_info SET Param_val='1' WHERE Param_name='TmsPort';");
    EXPECT_EQ(query(), -1);
}

TEST(TxncoreLibrary, KeepAliveHandsThePortToAnotherProcessAndTakesItBack) {
    const std::string lockName = "LFT_PAY_test_" + std::to_string(::getpid());
    testkit::ScopedEnv lockEnv("SUITE_PORT_LOCK_NAME", lockName);
    sim::TerminalSim pad(sim::Protocol::Plain);
    testkit::ScopedEnv com("SUITE_COM2", pad.devicePath());
    const int threadsBefore = ThreadCount();
    LoadedCore core;
    ASSERT_EQ(core.init(), 0);
    codec::CComPortLock lock;
    ASSERT_EQ(lock.Map(lockName), 0);
    auto start = core.fn<int (*)()>("StartLitAliv");
    auto stop = core.fn<int (*)()>("StopLitAliv");
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(start(), -2);
    ASSERT_TRUE(WaitFor([&] { return lock.GetState() == codec::kPortTaken; }, 10s))
        << LogText(core.terminal()) << pad.frames().size();
    // The terminal's keep-alive frame is answered.
    pad.sendKeepAlive();
    EXPECT_TRUE(WaitFor([&] { return !pad.framesWith("1299").empty(); }, 5s));

    const std::size_t opensBefore = pad.framesWith("1001").size();
    platform::Process peer;
    ASSERT_EQ(peer.Start(fs::path(SUITE_TEST_DIR) / "lft_pay_peer", {lockName, "300"}),
              platform::ProcessError::Ok);
    int exitCode = -1;
    ASSERT_EQ(peer.Wait(20s, &exitCode), platform::ProcessError::Ok);
    EXPECT_EQ(exitCode, 0);
    // After its pause the thread opens the port again and holds the lock.
    EXPECT_TRUE(WaitFor([&] { return pad.framesWith("1001").size() > opensBefore; }, 15s));
    EXPECT_TRUE(WaitFor([&] { return lock.GetState() == codec::kPortTaken; }, 5s));

    // A peripheral check searches the same port; the keep-alive goes on after it.
    int flag = 0;
    core.fn<int (*)(const char*, int*)>("do_Check")("TELLIX机", &flag);
    EXPECT_EQ(flag, 1);
    const std::size_t answers = pad.framesWith("1299").size();
    pad.sendKeepAlive();
    EXPECT_TRUE(WaitFor([&] { return pad.framesWith("1299").size() > answers; }, 5s));

    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(lock.GetState(), codec::kPortFree);
    EXPECT_EQ(core.fn<int (*)()>("Release_brisko")(), 1);
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= threadsBefore + 1; }, 3s));  // only the simulator's own
}

TEST(TxncoreLibrary, StopDuringAHandOverLeavesTheOtherProcessItsPort) {
    const std::string lockName = "LFT_PAY_test_" + std::to_string(::getpid());
    testkit::ScopedEnv lockEnv("SUITE_PORT_LOCK_NAME", lockName);
    sim::TerminalSim pad(sim::Protocol::Plain);
    testkit::ScopedEnv com("SUITE_COM2", pad.devicePath());
    LoadedCore core;
    ASSERT_EQ(core.init(), 0);
    codec::CComPortLock lock;
    ASSERT_EQ(lock.Map(lockName), 0);
    ASSERT_EQ(core.fn<int (*)()>("StartLitAliv")(), 0);
    ASSERT_TRUE(WaitFor([&] { return lock.GetState() == codec::kPortTaken; }, 10s));
    testkit::TempDir marks("peer");
    const fs::path held = marks.path() / "held";
    platform::Process peer;
    ASSERT_EQ(peer.Start(fs::path(SUITE_TEST_DIR) / "lft_pay_peer", {lockName, "3000", held.string()}),
              platform::ProcessError::Ok);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(held); }, 10s));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(core.fn<int (*)()>("StopLitAliv")(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 4s);
    // Still the other process's: a stopping core does not mark it free.
    EXPECT_EQ(lock.GetState(), codec::kPortTaken);
    int exitCode = -1;
    ASSERT_EQ(peer.Wait(10s, &exitCode), platform::ProcessError::Ok);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(lock.GetState(), codec::kPortFree);
}

TEST(TxncoreLibrary, ReleaseStopsARunningKeepAliveThreadFirst) {
    const std::string lockName = "LFT_PAY_test_" + std::to_string(::getpid());
    testkit::ScopedEnv lockEnv("SUITE_PORT_LOCK_NAME", lockName);
    sim::TerminalSim pad(sim::Protocol::Plain);
    testkit::ScopedEnv com("SUITE_COM2", pad.devicePath());
    const int threadsBefore = ThreadCount();
    LoadedCore core;
    ASSERT_EQ(core.init(), 0);
    codec::CComPortLock lock;
    ASSERT_EQ(lock.Map(lockName), 0);
    ASSERT_EQ(core.fn<int (*)()>("StartLitAliv")(), 0);
    ASSERT_TRUE(WaitFor([&] { return lock.GetState() == codec::kPortTaken; }, 10s));
    // The host forgot StopLitAliv: the release ends the thread before padlink goes.
    EXPECT_EQ(core.fn<int (*)()>("Release_brisko")(), 1);
    EXPECT_EQ(lock.GetState(), codec::kPortFree);
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= threadsBefore + 1; }, 3s));
}

TEST(TxncoreLibrary, PrinterCheckSeesTheConfiguredPrinter) {
    testkit::TempDir spool("spool");
    LoadedCore core;
    ASSERT_EQ(core.init(), 0);
    auto check = core.fn<int (*)(const char*, int*)>("do_Check");
    int flag = 0;
    {
        testkit::ScopedEnv printer("SUITE_PRINTER", (spool.path() / "printer.out").string());
        check("打印机", &flag);
        EXPECT_EQ(flag, 1);
    }
    EXPECT_EQ(LogRows(core.terminal(), u8"打印机存在"), 1);
    EXPECT_EQ(LogRows(core.terminal(), u8"打印结束"), 1);
    testkit::ScopedEnv missing("SUITE_PRINTER", "/no/such/folder/printer.out");
    flag = 1;
    check("打印机", &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(LogRows(core.terminal(), u8"打印机不存在"), 1);
}

TEST(TxncoreLibrary, CustomerDisplayShowsEachAmount) {
    sim::TerminalSim display(sim::Protocol::Display);
    testkit::ScopedEnv com("SUITE_COM3", display.devicePath());
    LoadedCore core;
    platform::reg::Key key;
    ASSERT_EQ(key.Create(platform::reg::Root::LocalMachine, "SOFTWARE\\TELLIX"), platform::reg::kSuccess);
    ASSERT_EQ(key.SetDword("CDComPort", 3), platform::reg::kSuccess);
    ASSERT_EQ(core.init(), 0);
    auto show = core.fn<int (*)(int, const char*)>("do_CDSetMoney");
    show(1, "12.50");
    show(2, "8.00");
    auto seen = [&](const std::string& s) {
        const auto raw = display.rawReceived();
        return std::string(raw.begin(), raw.end()).find(s) != std::string::npos;
    };
    EXPECT_TRUE(WaitFor([&] { return seen("\x1bQA12.50\r") && seen("\x1bQA8.00\r"); }, 10s));
    EXPECT_TRUE(seen("\x1bs1"));
    EXPECT_EQ(core.fn<int (*)()>("Release_brisko")(), 1);  // joins the display threads
}

TEST(TxncoreLibrary, TextFormStartUp) {
    LoadedCore core;
    auto init = core.fn<const char* (*)(const char*)>("init_brisko_char");
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"|soft|hard|0000ABCD|0000abcd|00000001|", "0"},
        {"|soft|hard|0000ABC|0000ABCD|00000001|", "-99"},  // a handle of seven digits
        {"|soft|hard|0000ABCD|0000ABCD|00000001", "-99"},  // the fifth field not closed
        {"|a|b|", "-99"},
        {"", "-99"},
        {"|soft|hard|0000000100000002|0000000000000000|0000000000000000|", "0"},  // 64-bit handles
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(init(c.text), c.result);
    }
    EXPECT_TRUE(fs::exists(core.settings()));
    EXPECT_STREQ(core.fn<const char* (*)()>("Release_brisko_char")(), "0");
}

TEST(TxncoreLibrary, TextFormStartUpTakesTheCallersWindows) {
    // A terminal link that finds a terminal but cannot report its identity:
    // the sale stops at once and publishes why, in the caller's message window.
    LoadedCore core(Link::Partial);
    platform::ui::InitUi();
    platform::ui::Window pinEcho, card, message;
    for (auto* w : {&pinEcho, &card, &message})
        ASSERT_TRUE(w->Create("", platform::ui::WS_POPUP, {0, 0, 300, 20}, nullptr));
    auto hex = [](platform::ui::Hwnd h) {
        char t[17];
        std::snprintf(t, sizeof t, "%016llX", static_cast<unsigned long long>(h));
        return std::string(t);
    };
    const std::string text = "|soft|hard|" + hex(pinEcho.GetSafeHwnd()) + "|" + hex(card.GetSafeHwnd()) +
                             "|" + hex(message.GetSafeHwnd()) + "|";
    ASSERT_STREQ(core.fn<const char* (*)(const char*)>("init_brisko_char")(text.c_str()), "0");
    auto sale = core.fn<int (*)(const char*, const char*, const char*, const char*, const char*, char*, int*,
                                char*, int)>("do_brisko_sale");
    char code[4] = {}, no[21] = {};
    int len = 0;
    EXPECT_EQ(sale("cashier", "000001", "0001", "http://127.0.0.1:9/", "898440153990001|T1|100|0|", code,
                   &len, no, 0),
              -1);
    EXPECT_TRUE(
        platform::ui::PumpMessagesUntil([&] { return message.GetWindowText() == "T02 没有找到机具"; }, 3s))
        << message.GetWindowText();
    EXPECT_EQ(card.GetWindowText(), "");
    EXPECT_EQ(pinEcho.GetWindowText(), "");
    EXPECT_STREQ(core.fn<const char* (*)()>("Release_brisko_char")(), "0");
}

}  // namespace
