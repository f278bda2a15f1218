// shopdesk started as a program in a temporary program directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "delivered_db.h"
#include "platform/ui/messages.h"
#include "platform/ui/top_level.h"
#include "program_dir.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// Runs shopdesk as a separate process and judges it from outside: by its windows, exit code, log,
// config.xml and the calls its payment core recorded. Each test first fills the program directory,
// then starts the program, waits for the start window and acts on it through window messages. The
// files it leaves are read after the process has ended. A ScopedProgram kills a program that is
// still running when an assertion leaves the test early.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// An index past the end gives an empty text, so a short log fails the check instead of reading out
// of range.
std::string Text(const std::vector<std::string>& lines, std::size_t i) {
    return i < lines.size() ? lines[i] : std::string();
}

TEST(StartupProgram, StartsOnceClosesWithoutSigningInAndTidiesUp) {
    ShopdeskProgramDir prog;
    prog.WriteConfig("<Automaticlog>1</Automaticlog>\n<WetherBind>1</WetherBind>\n");
    for (const char* leftover : {"cbrisko.exe", "Setup.exe", "UpdateInfo.txt", "岚帆台客户端.exe"})
        prog.files().write(leftover, "old");
    // The delivered store, encrypted under the shipped key.
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(prog.dir() / "plain.db"), "");
    ASSERT_EQ(
        clientdb::fixture::MakeEncryptedCopy(prog.dir() / "plain.db", prog.dir() / "client.db", "Pelvoz"),
        "");
    // With the plain copy gone, the program has the encrypted store alone to open.
    fs::remove(prog.dir() / "plain.db");

    auto run = prog.Start();
    ui::Hwnd wnd = prog.WaitForStartWindow(20s);
    ASSERT_NE(wnd, 0u) << "no start window";
    // Nothing saved to sign in with: the automatic start shows the start window.
    ShopdeskProgramDir::PressClose(wnd);
    int code = -1;
    // Waits for the process itself to end, so that its closing log line and its last changes to
    // config.xml are on disk before they are read.
    ASSERT_EQ(run.Wait(20s, &code), platform::ProcessError::Ok);
    EXPECT_EQ(code, 0);

    auto lines = prog.LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(Contains(Text(lines, 0), "  启动客户端  " + prog.dir().string()))
        << "the first line names the folder";
    auto has = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return Contains(l, part); });
    };
    EXPECT_TRUE(has("客户端保存版本号:1.0.20"));
    EXPECT_TRUE(has("是客户端自动登录"));
    EXPECT_TRUE(Contains(lines.back(), "结束客户端" + std::string(85, '.')));

    const std::string config = prog.ReadConfig();
    // The request for an automatic start is used up: written as 1 above, it must be 0 afterwards,
    // or the next start would count as automatic too.
    EXPECT_TRUE(Contains(config, "<Automaticlog>0</Automaticlog>"));
    EXPECT_TRUE(Contains(config, "<proname>shopdesk.exe</proname>"));
    EXPECT_FALSE(Contains(config, "VERIFYED")) << "not signed in";
    for (const char* leftover : {"cbrisko.exe", "Setup.exe", "UpdateInfo.txt", "岚帆台客户端.exe"})
        EXPECT_FALSE(fs::exists(prog.dir() / leftover)) << leftover;
    EXPECT_TRUE(fs::exists(prog.dir() / "help.html"));
    EXPECT_TRUE(fs::exists(prog.dir() / "css.css"));

    // Exactly one call, so closing without a sign-in must not load the core a second time.
    auto inits = prog.core().Calls("init_brisko");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].args, "zero");
}

TEST(StartupProgram, ASecondStartRaisesTheFirstAndEnds) {
    ShopdeskProgramDir prog;
    prog.WriteConfig("<proname>shopdesk.exe</proname>\n");
    auto first = prog.Start();
    ui::Hwnd wnd = prog.WaitForStartWindow(20s);
    ASSERT_NE(wnd, 0u);
    // Minimised first, because otherwise nothing would show that the second start raised the
    // window.
    ASSERT_TRUE(ui::ShowWindow(wnd, ui::SW_MINIMIZE));
    ASSERT_TRUE(ui::IsIconic(wnd));

    auto second = prog.Start();
    int code = -1;
    ASSERT_EQ(second.Wait(20s, &code), platform::ProcessError::Ok) << "the second start ends by itself";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(ui::IsIconic(wnd)) << "the first instance's window is restored";
    EXPECT_TRUE(ui::IsWindowVisible(wnd));
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(ui::FindWindow("shopdesk"), wnd) << "no second window";

    ShopdeskProgramDir::PressClose(wnd);
    ASSERT_EQ(first.Wait(20s, &code), platform::ProcessError::Ok);
    // Both processes write to the same log folder, so the second one's messages are found among
    // the first one's lines.
    auto lines = prog.LogLines();
    auto found = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return Contains(l, "检查到客户端程序已经运行！！！");
    });
    ASSERT_NE(found, lines.end());
    EXPECT_TRUE(Contains(*(found - 1), "开始检查是否已有客户端启动"));
    EXPECT_EQ(prog.core().Calls("init_brisko").size(), 1u) << "only the first instance loads the core";
}

}  // namespace

namespace {

// The login page of the running program, driven from here: the demo account's
// sign-in against the front-end simulator ends the start window signed in.
TEST(StartupProgram, ASignInEndsTheStartWindowAndOpensTheMainWindow) {
    ShopdeskProgramDir prog;
    sim::FrontEndServer fe;
    platform::Process bindConfig;
    // A helper program writes the binding into config.xml. It has to finish before shopdesk starts
    // and reads that file.
    ASSERT_EQ(bindConfig.Start(DEMO_DRIVER, {"--bind-config", prog.dir().string(), fe.url()}),
              platform::ProcessError::Ok);
    int code = -1;
    ASSERT_EQ(bindConfig.Wait(20s, &code), platform::ProcessError::Ok);
    ASSERT_EQ(code, 0);
    // Type 1 chooses ip1; the other pairs lead nowhere.
    prog.files().write("addr.xml",
                       "<?xml version=\"1.0\" "
                       "encoding=\"gb2312\"?>\n<Info>\n<type>1</type>\n<ip>http://127.0.0.1:1/</ip>\n<ip1>" +
                           fe.url() + "</ip1>\n<ipdown1>" + fe.url() +
                           "</ipdown1>\n<ip2>http://127.0.0.1:1/</ip2>\n</Info>\n");
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(prog.dir() / "client.db"), "");

    auto run = prog.Start();
    ui::Hwnd wnd = prog.WaitForStartWindow(20s);
    ASSERT_NE(wnd, 0u);
    ui::Hwnd page = ui::GetDlgItem(wnd, 141);
    ASSERT_NE(page, 0u) << "the login page";
    ASSERT_NE(ui::GetDlgItem(page, 1033), 0u);
    // The texts are sent, so both fields are filled by the time the button's command arrives. The
    // command itself is posted, which leaves the test free to watch the windows while the sign-in
    // runs.
    ui::SendTextMessage(ui::GetDlgItem(page, 1033), ui::WM_SETTEXT, "demo");
    ui::SendTextMessage(ui::GetDlgItem(page, 1034), ui::WM_SETTEXT, sim::DemoAccount::kPassword);
    ui::PostMessage(page, ui::WM_COMMAND, ui::MakeWParam(1, ui::BN_CLICKED),
                    ui::LParam(ui::GetDlgItem(page, 1)));
    // The start window goes and the main window, titled the same, comes up.
    ui::Hwnd main = 0;
    // Both windows carry the same title, so a search by title could return the old one. The search
    // therefore starts once the start window's handle has become invalid, and a window found must
    // also be visible. It is tried every 50 ms for up to 60 s.
    for (auto until = std::chrono::steady_clock::now() + 60s;
         !main && std::chrono::steady_clock::now() < until;) {
        ui::Hwnd h = ui::IsWindow(wnd) ? 0 : ui::FindWindow("shopdesk");
        if (h && ui::IsWindowVisible(h))
            main = h;
        else
            std::this_thread::sleep_for(50ms);
    }
    // Ended before the assertions, since the main window would otherwise stay open; the result is
    // already held in main.
    run.Kill();
    (void)run.Wait(20s);
    ASSERT_NE(main, 0u) << "no main window after the sign-in";

    ASSERT_FALSE(fe.requests().empty());
    // The first request being the login shows that type 1 led to ip1, the one sign-in address the
    // simulator listens on.
    EXPECT_EQ(fe.requests().front().transType, "8011") << "the login went to ip1";
    EXPECT_TRUE(Contains(prog.ReadConfig(), "<VERIFYED>1</VERIFYED>"));
    // config.xml must be readable and writable for its owner and nobody else, mode 0600. The mask
    // leaves just the nine permission bits to compare.
    EXPECT_EQ(fs::status(prog.dir() / "config.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
