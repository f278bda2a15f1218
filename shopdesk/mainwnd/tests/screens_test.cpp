#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "mainwnd/parent_dlg.h"
#include "platform/ui/dc.h"
#include "platform/ui/image.h"
#include "platform/ui/testing.h"
#include "platform/ui/tray.h"
#include "testkit/screen_shots.h"

using namespace platform::ui;
namespace ui_testing = platform::ui::testing;

// Pictures for people to look at: build/screens/mainwnd_*.png.
class MainWindowScreens : public FrameFixture {};

TEST_F(MainWindowScreens, WriteThem) {
    const fs::path out = fs::path(SUITE_BIN_DIR).parent_path() / "screens";
    fs::create_directories(out);
    Install(kAll);
    testkit::ShipPictures(dir, {"shopdesk"});
    ctx.m_strRole = "店长";
    ctx.m_strSoftVer = "V1.0.20";
    ctx.m_strCardPhone = "13900000000";
    top = {Entry("0", "0", "0"), Entry("1", "0", "1"), Entry("8", "0", "2"), Entry("14", "0", "3"),
           Entry("23", "0", "4"), Entry("37", "0", "5")};
    Open();
    PumpMessages();
    EXPECT_TRUE(ui_testing::RenderToPng(frame->GetSafeHwnd(), out / "mainwnd_main_window.png"));

    std::vector<MenuItem> shown;
    SetPopupMenuHook([&](const std::vector<MenuItem>& items, Point) {
        shown = items;
        return 0u;
    });
    ui_testing::TrayClick(CMainFrame::kTrayId, WM_RBUTTONUP);
    PumpMessages();
    SetPopupMenuHook(nullptr);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(ui_testing::RenderPopupMenu(shown, (out / "mainwnd_tray_menu.png").string()));

    frame->OnOpenModule(4, 0, "");
    PumpMessages();
    ASSERT_TRUE(frame->payoutDialog());
    EXPECT_TRUE(ui_testing::RenderToPng(frame->payoutDialog()->GetSafeHwnd(), out / "mainwnd_payout_host.png"));
    EXPECT_TRUE(testkit::NoPictureMissing("mainwnd"));
}
