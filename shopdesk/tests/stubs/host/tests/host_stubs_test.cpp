/*
 * Loads two plug-in libraries at run time, calls their exports by name and checks the windows they
 * make and the text they log. The test resets both logs, drives the plug-ins against one popup
 * host window and compares the full log text, so the order and number of calls count as well as
 * their arguments.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/window.h"

namespace ui = platform::ui;

namespace {

using ShowFn = std::uint64_t (*)(std::uint64_t, void*, int, int, int, int);
using IntFn = void (*)(int);
using PairFn = void (*)(const char*, const char*);

std::string Log(platform::Module& m) {
    // Asks for the length with a null buffer first, then fetches the text; the extra byte leaves
    // room for a terminating null, which the last resize drops.
    auto fn = m.FindAs<int (*)(char*, int)>("StubLog");
    std::string out(std::size_t(fn(nullptr, 0)) + 1, '\0');
    fn(out.data(), int(out.size()));
    out.resize(out.size() - 1);
    return out;
}

TEST(HostStubs, PanelPlugInsRecordTheirCallsAndShowOneChildWindowEach) {
    ui::InitUi();
    ui::Window host;
    ASSERT_TRUE(host.Create("host", ui::WS_POPUP, {0, 0, 800, 600}, nullptr));
    const std::filesystem::path dir = std::filesystem::path(HOST_STUB_DIR) / "full";
    platform::Module notices, home;
    ASSERT_EQ(notices.Load(dir / "noticeboard.so"), platform::ModuleError::Ok) << notices.lastError();
    ASSERT_EQ(home.Load(dir / "homepanel.so"), platform::ModuleError::Ok) << home.lastError();
    notices.FindAs<void (*)()>("StubReset")();
    home.FindAs<void (*)()>("StubReset")();

    auto board = notices.FindAs<ShowFn>("ShowNoticeBoardForm");
    const std::uint64_t panel = board(host.GetSafeHwnd(), nullptr, 10, 20, 300, 200);
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(ui::FromHandle(panel)->GetParent(), &host);
    EXPECT_EQ(board(host.GetSafeHwnd(), nullptr, 30, 40, 300, 200), panel) << "made once";
    ui::Rect r = ui::FromHandle(panel)->GetWindowRect();
    // The window rectangle is in screen coordinates, so it is turned into the host's before its
    // left edge is compared with the x passed in.
    host.ScreenToClient(r);
    EXPECT_EQ(r.left, 30) << "moved on every call";
    notices.FindAs<IntFn>("ShowOrHideWindow")(0);
    EXPECT_FALSE(ui::FromHandle(panel)->IsWindowVisible());
    EXPECT_EQ(Log(notices),
              "ShowNoticeBoardForm 10,20,300,200\nShowNoticeBoardForm 30,40,300,200\nShowOrHideWindow 0\n");

    EXPECT_NE(home.FindAs<ShowFn>("ShowDlg")(host.GetSafeHwnd(), nullptr, 0, 0, 600, 400), 0u);
    home.FindAs<PairFn>("SetParam")("REBIND", "TRUE");
    for (const char* name : {"ShowOrHide", "SetShowPos", "DllPreTranslateMessage", "SetBtnVector"})
        EXPECT_NE(home.Find(name), nullptr) << name;
    // The four exports above are looked up but not called, so they add no log lines.
    EXPECT_EQ(Log(home), "ShowDlg 0,0,600,400\nSetParam REBIND=TRUE\n");
    host.DestroyWindow();
}

}  // namespace
