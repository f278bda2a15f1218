// shopdesk started as a program in a temporary program directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "delivered_db.h"
#include "platform/ui/top_level.h"
#include "program_dir.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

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
    ASSERT_EQ(clientdb::fixture::MakeEncryptedCopy(prog.dir() / "plain.db", prog.dir() / "client.db", "Pelvoz"), "");
    fs::remove(prog.dir() / "plain.db");

    auto run = prog.Start();
    ui::Hwnd wnd = prog.WaitForStartWindow(20s);
    ASSERT_NE(wnd, 0u) << "no start window";
    // Nothing saved to sign in with: the automatic start shows the start window.
    ShopdeskProgramDir::PressClose(wnd);
    int code = -1;
    ASSERT_EQ(run.Wait(20s, &code), platform::ProcessError::Ok);
    EXPECT_EQ(code, 0);

    auto lines = prog.LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(Contains(Text(lines, 0), "  启动客户端  " + prog.dir().string())) << "the first line names the folder";
    auto has = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return Contains(l, part); });
    };
    EXPECT_TRUE(has("客户端保存版本号:1.0.20"));
    EXPECT_TRUE(has("是客户端自动登录"));
    EXPECT_TRUE(Contains(lines.back(), "结束客户端" + std::string(85, '.')));

    const std::string config = prog.ReadConfig();
    EXPECT_TRUE(Contains(config, "<Automaticlog>0</Automaticlog>"));
    EXPECT_TRUE(Contains(config, "<proname>shopdesk.exe</proname>"));
    EXPECT_FALSE(Contains(config, "VERIFYED")) << "not signed in";
    for (const char* leftover : {"cbrisko.exe", "Setup.exe", "UpdateInfo.txt", "岚帆台客户端.exe"})
        EXPECT_FALSE(fs::exists(prog.dir() / leftover)) << leftover;
    EXPECT_TRUE(fs::exists(prog.dir() / "help.html"));
    EXPECT_TRUE(fs::exists(prog.dir() / "css.css"));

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
    auto lines = prog.LogLines();
    auto found = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return Contains(l, "检查到客户端程序已经运行！！！"); });
    ASSERT_NE(found, lines.end());
    EXPECT_TRUE(Contains(*(found - 1), "开始检查是否已有客户端启动"));
    EXPECT_EQ(prog.core().Calls("init_brisko").size(), 1u) << "only the first instance loads the core";
}

}  // namespace
