#include <gtest/gtest.h>

#include <fstream>

#include "frame_fixture.h"
#include "mainwnd/allfun_catalogue.h"
#include "mainwnd/allfun_dlg.h"
#include "mainwnd/online_dlg.h"
#include "mainwnd/start_tab_pages.h"
#include "platform/ui/testing.h"
#include "platform/ui/tray.h"
#include "sim/portal_server.h"
#include "testkit/screen_shots.h"

using namespace platform::ui;
namespace ui_testing = platform::ui::testing;

// Pictures of the menus, the all-functions page and the web pages:
// build/screens/mainwnd_*.png and start_*.png.
class WebScreens : public FrameFixture {};

TEST_F(WebScreens, WriteThem) {
    const fs::path out = fs::path(SUITE_BIN_DIR).parent_path() / "screens";
    fs::create_directories(out);
    testkit::ShipPictures(dir, {"shopdesk"});
    std::ofstream(dir / "help.html") << "<html><head><link rel=\"stylesheet\" href=\"css.css\"></head><body>"
                                        "<h2>帮助中心</h2><h3>业务咨询</h3><p>如何开通刷卡业务？请联系客服。</p>"
                                        "<h3>终端与系统</h3><p>终端无法连接时请检查USB线。</p><p id=\"s\"></p>"
                                        "<script>document.getElementById('s').textContent = '本页脚本已运行';</script>"
                                        "</body></html>";
    std::ofstream(dir / "css.css") << "h2 { color: #0662a0; } h3 { color: #333333; }";
    sim::PortalServer portal;
    portal.page("public/callcenter_kf.jsp",
                "<html><body><h4>在线客服</h4><p>客服一</p><p>客服二</p><p>工作时间 9:00-18:00</p></body></html>");
    ctx.m_strFormsLogin = portal.baseUrl();
    top = {Entry("0", "0", "0"), Entry("1", "0", "1"), Entry("14", "0", "3")};
    sub = {Entry("3", "1", "1"), Entry("2", "1", "2"), Entry("17", "14", "1")};
    auth = "120:true|";
    Open();
    testkit::ScreenShots shots(out, "mainwnd");

    std::vector<MenuItem> shown;
    SetPopupMenuHook([&](const std::vector<MenuItem>& items, Point) {
        shown = items;
        return 0u;
    });
    frame->SendMessage(WM_COMMAND, 1073, 0);
    EXPECT_TRUE(ui_testing::RenderPopupMenu(shown, (out / "mainwnd_system_menu.png").string()));
    frame->SendMessage(WM_COMMAND, 1076, 0);
    EXPECT_TRUE(ui_testing::RenderPopupMenu(shown, (out / "mainwnd_service_menu.png").string()));
    SetPopupMenuHook(nullptr);

    AllFunEnv env;
    env.ctx = &ctx;
    env.topMenu = &top;
    env.vectors = &frame->m_vectors;
    env.portalPrefix = frame->m_strPortalLogin;
    CAllFunShowDlg page(env);
    ASSERT_TRUE(page.CreateModeless());
    EXPECT_TRUE(shots.Shot(page, "mainwnd_allfun_page"));
    page.DestroyWindow();

    frame->SendMessage(WM_COMMAND, 32792, 0);
    ASSERT_TRUE(frame->onlineDialog());
    PumpMessagesUntil([&] { return frame->onlineDialog()->browser().LoadedCount() > 0; }, std::chrono::seconds(10));
    EXPECT_TRUE(shots.Shot(*frame->onlineDialog(), "mainwnd_online_service"));

    Dialog start(nullptr);
    start.SetTemplate("start", WS_POPUP, Size{800, 599});
    start.CreateModeless();
    CIndexhelpdlg help;
    CIndexinfodlg about;
    CIndexdownload download;
    for (CStartPage* p : std::initializer_list<CStartPage*>{&help, &about, &download}) {
        p->CreatePage(&start);
        p->MoveWindow(2, 128, 798, 441);
        p->ShowWindow(SW_SHOW);
    }
    ASSERT_TRUE(PumpMessagesUntil([&] { return help.browser().LoadedCount() > 0; }, std::chrono::seconds(10)));
    EXPECT_NE(help.browser().DocumentText().find("本页脚本已运行"), std::string::npos);
    EXPECT_TRUE(shots.Shot(help, "start_help_page"));
    help.ShowWindow(SW_HIDE);
    EXPECT_TRUE(shots.Shot(about, "start_about_page"));
    about.ShowWindow(SW_HIDE);
    EXPECT_TRUE(shots.Shot(download, "start_download_apps"));
    download.SendMessage(WM_COMMAND, CIndexdownload::kDriverTab, 0);
    EXPECT_TRUE(shots.Shot(download, "start_download_drivers"));
    EXPECT_TRUE(testkit::NoPictureMissing("mainwnd"));
}
