// The sign-in with the real payment core: the terminal check talks to the
// terminal simulator on a pseudo-terminal, the login to the front-end simulator.
#include <gtest/gtest.h>

#include <cstring>

#include "login_fixture.h"
#include "platform/event.h"
#include "platform/ui/msgbox.h"
#include "shell/login_seams.h"
#include "terminal_port.h"
#include "test_start_window.h"

namespace ui = platform::ui;
using namespace login_test;
using namespace std::chrono_literals;

namespace {
struct PaySessionInit {
    char softVer[32];
    char hardVer[32];
    std::uint64_t windows[3];
};
}  // namespace

TEST(RealPaymentCore, TerminalCheckAndLoginAgainstBothSimulators) {
    testkit::ProgramDirFixture registry;
    testkit::ScopedEnv noCom1("SUITE_COM1", std::string());
    const TerminalPort terminal = StartLandiTerminal();
    testkit::ScopedEnv com2("SUITE_COM2", terminal.devicePath);
    sim::FrontEndServer fe;
    ProgramDir p(fe.url());
    for (const char* lib : {"txncore.so", "padlink.so"})
        fs::copy_file(fs::path(SUITE_BIN_DIR) / lib, p.dir.path() / lib);
    platform::Module core;
    ASSERT_EQ(core.Load(p.dir.path() / "txncore.so"), platform::ModuleError::Ok) << core.lastError();
    PaySessionInit zero;
    std::memset(&zero, 0, sizeof zero);
    ASSERT_EQ(core.FindAs<int (*)(const PaySessionInit*)>("init_brisko")(&zero), 0);
    platform::Event terminalEvent(platform::Event::Reset::Manual, true);
    g_hTxnCore = &core;
    g_hTerminalEvent = &terminalEvent;
    GetLoginSeams().isBound = [] { return true; };
    std::vector<std::string> boxes;
    ui::SetMessageBoxHook([&](const ui::MessageBoxCall& c) {
        boxes.push_back(c.text);
        return ui::IDYES;
    });
    {
        TestStartWindow start;
        ASSERT_TRUE(start.CreateModeless());
        start.page.GetDlgItem(CIndexconsolddlg::kUser)->SetWindowText("operator1");
        start.page.GetDlgItem(CIndexconsolddlg::kPassword)->SetWindowText(sim::DemoAccount::kPassword);
        start.page.SendMessage(ui::WM_COMMAND, CIndexconsolddlg::kLogin);
        ASSERT_TRUE(start.page.WaitForExchange(60s));
        EXPECT_EQ(g_nPosLevel.load(), 1);  // the Landi terminal knows the new transactions
        ASSERT_TRUE(start.page.LastResult());
        EXPECT_EQ(start.page.LastResult()->end, LoginEnd::SignedIn);
        EXPECT_EQ(start.loginPending.load(), 0);
        EXPECT_EQ(p.host.m_strTerminal, "12345678");  // read back from the core's store
        EXPECT_TRUE(terminalEvent.IsSet());
        EXPECT_TRUE(fe.waitForTransType("8011", 1s));
        start.DestroyWindow();
    }
    EXPECT_TRUE(boxes.empty());
    core.FindAs<int (*)()>("StopLitAliv")();
    core.FindAs<int (*)()>("Release_brisko")();
    ui::SetMessageBoxHook(nullptr);
    GetLoginSeams() = LoginSeams{};
    g_hTxnCore = nullptr;
    g_hTerminalEvent = nullptr;
}
