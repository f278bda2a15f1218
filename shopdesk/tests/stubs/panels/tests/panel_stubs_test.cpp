#include "stubs/panel_stubs.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/window.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {

using ShowFn = std::uint64_t (*)(std::uint64_t, void*, int, int, int, int);
using IntFn = void (*)(int);
using PairFn = void (*)(const char*, const char*);

TEST(PanelPluginStubs, RecordTheirCallsAndShowOneChildWindowEach) {
    ui::InitUi();
    testkit::TempDir dir("panelstubs");
    PanelPluginStubs stubs(dir.path());
    ui::Window host;
    ASSERT_TRUE(host.Create("host", ui::WS_POPUP, {0, 0, 800, 600}, nullptr));
    int context = 0;

    platform::Module ads, notices, home;
    ASSERT_EQ(ads.Load(dir.path() / "Advertisements.so"), platform::ModuleError::Ok) << ads.lastError();
    ASSERT_EQ(notices.Load(dir.path() / "noticeboard.so"), platform::ModuleError::Ok) << notices.lastError();
    ASSERT_EQ(home.Load(dir.path() / "homepanel.so"), platform::ModuleError::Ok) << home.lastError();

    ads.FindAs<PairFn>("SetWindType")("WINDOW_SIZE", "BIG");
    const std::uint64_t advert =
        ads.FindAs<ShowFn>("ShowAdvertForm")(host.GetSafeHwnd(), &context, 13, 13, 477, 271);
    ASSERT_NE(advert, 0u);
    EXPECT_EQ(ui::FromHandle(advert)->GetParent(), &host);
    EXPECT_EQ(ads.FindAs<ShowFn>("ShowAdvertForm")(host.GetSafeHwnd(), &context, 0, 0, 10, 10), advert)
        << "made once";

    auto board = notices.FindAs<ShowFn>("ShowNoticeBoardForm");
    const std::uint64_t panel = board(host.GetSafeHwnd(), &context, 10, 20, 300, 200);
    EXPECT_EQ(board(host.GetSafeHwnd(), &context, 30, 40, 300, 200), panel);
    ui::Rect r = ui::FromHandle(panel)->GetWindowRect();
    host.ScreenToClient(r);
    EXPECT_EQ(r.left, 30) << "moved on every call";
    notices.FindAs<IntFn>("ShowOrHideWindow")(0);
    EXPECT_FALSE(ui::FromHandle(panel)->IsWindowVisible());

    EXPECT_NE(home.FindAs<ShowFn>("ShowDlg")(host.GetSafeHwnd(), &context, 0, 0, 600, 400), 0u);
    home.FindAs<PairFn>("SetParam")("REBIND", "TRUE");
    for (const char* name : {"ShowOrHide", "SetShowPos", "DllPreTranslateMessage", "SetBtnVector"})
        EXPECT_NE(home.Find(name), nullptr) << name;

    auto shows = stubs.Calls("Advertisements", "ShowAdvertForm");
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].args, "1|1|13,13,477,271");
    EXPECT_EQ(stubs.Calls("Advertisements", "SetWindType").at(0).args, "WINDOW_SIZE|BIG");
    EXPECT_EQ(stubs.Calls("noticeboard").size(), 3u);
    EXPECT_EQ(stubs.Calls("homepanel", "SetParam").at(0).args, "REBIND|TRUE");
}

}  // namespace
