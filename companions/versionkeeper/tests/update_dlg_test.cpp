#include "update_dlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "base/module_dir.h"
#include "file_server.h"
#include "platform/guid.h"
#include "platform/ui/app.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window_frame.h"
#include "single_instance.h"
#include "testkit/temp_dir.h"
#include "versionkeeper/package.h"
#include "versionkeeper/version_files.h"
#include "zip_maker.h"

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

class UpdateDialog : public ::testing::Test {
protected:
    testkit::TempDir dir{"vkdlg"};
    FileServer server;
    std::string softMd5;

    void SetUp() override {
        InitUi();
        SetModuleDirOverride(dir.str());
        dir.write("config.xml", "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Info>\r\n<HardVer>V1.0.0</HardVer>\r\n"
                                "<SoftVer>V1.0.10</SoftVer>\r\n<DataVer>V1.0.3</DataVer>\r\n"
                                "<updateflage>1</updateflage>\r\n</Info>\r\n");
        dir.write("config/autoupdate.xml", "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Info>\r\n"
                                           "<Version>V1.0.0</Version>\r\n</Info>\r\n");
        const std::string zip = (dir.path() / "src.zip").string();
        MakeZip(zip, {{"UpdateInfo.txt", "soft"}});
        server.put("NewSoft.zip", dir.read("src.zip"));
        softMd5 = *MD5FileHex(zip);
    }
    void TearDown() override { SetModuleDirOverride(""); }

    void order(const std::string& digest) {
        dir.write("UpD.ini", "1:P10\n2:V1.0.20\n3:V1.0.3\n4:\n5:" + digest + "\n6:\n7:" + server.base() + "\n1\n");
    }
    static bool waitRunEnd(CUpdateDlg& dlg) {
        return PumpMessagesUntil([&] { return !dlg.RunActive(); }, 30s);
    }
    static bool visible(CUpdateDlg& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowVisible(); }
    // The visible dialog after a run without a connection.
    static bool openAfterOfflineRun(CUpdateDlg& dlg) {
        dlg.SetOnlineCheck([] { return false; });
        return dlg.CreateModeless() && waitRunEnd(dlg);
    }
};

}  // namespace

TEST_F(UpdateDialog, VisibleRunShowsProgressAndTheFinalState) {
    order(softMd5);
    CUpdateDlg dlg(true);
    dlg.SetOnlineCheck([] { return true; });
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(dlg.UpdateFlag(), 1);
    ASSERT_TRUE(waitRunEnd(dlg));
    PumpMessages();
    EXPECT_EQ(dlg.StatusText(), "下载完成。\r\n当前软件版本为：\r\n1.0.20\r\n当前数据版本为：\r\n1.0.3\r\n");
    EXPECT_EQ(dlg.GetDlgItem(kIdStatus)->GetWindowText(), "下载完成。\n当前软件版本为：\n1.0.20\n当前数据版本为：\n1.0.3\n");
    EXPECT_EQ(dlg.Progress().GetPosition(), 100);
    EXPECT_TRUE(visible(dlg, kIdProgress));
    EXPECT_TRUE(visible(dlg, kIdNextStart));
    EXPECT_FALSE(visible(dlg, kIdRedownload));
    EXPECT_EQ(dlg.GetWindowText(), "岚帆台--在线更新");
    EXPECT_EQ(dlg.GetWindowRect().Width(), 400);
    EXPECT_EQ(dlg.GetWindowRect().Height(), 295);
    // Every control lies inside the window (the template is laid out in 宋体 9 pt units).
    for (int id : {kIdNextStart, IDCANCEL, kIdTray, kIdProgress, kIdStatus, kIdRedownload}) {
        SCOPED_TRACE(id);
        Rect r = dlg.GetDlgItem(id)->GetWindowRect();
        dlg.ScreenToClient(r);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, 400);
        EXPECT_LE(r.bottom, 295);
    }
    EXPECT_EQ(dir.read("UpdateFolder/UpdateInfo.txt"), "soft");
    EXPECT_EQ(ReadCurrentVersions(dir.str(), true).softVer, "V1.0.20");

    // The bar as drawn: full gradient from red to blue.
    const Image bar = platform::ui::testing::Render(dlg.GetDlgItem(kIdProgress)->GetSafeHwnd());
    ASSERT_GT(bar.GetWidth(), 10);
    EXPECT_GE(GetRValue(bar.GetPixel(1, 2)), 250u);
    EXPECT_GT(GetBValue(bar.GetPixel(bar.GetWidth() - 2, 2)), 240u);

    const std::string log = dir.read("log/Update.log");
    EXPECT_NE(log.find(" : \r\n\r\nInit Logger!\r\n"), std::string::npos);
    EXPECT_NE(log.find(" : 在线升级，隐藏到后台versionkeeper.\r\n"), std::string::npos);
    EXPECT_EQ(log.find("程序退出!"), std::string::npos);

    // The next-start button closes the dialog once it carries its caption.
    platform::ui::testing::Click(dlg.GetDlgItem(kIdNextStart)->GetSafeHwnd(), Point{5, 5});
    PumpMessages();
    EXPECT_FALSE(dlg.IsWindow() && dlg.IsWindowVisible());
}

TEST_F(UpdateDialog, BadDigestOffersARestartThatRunsAgain) {
    order(std::string(32, '0'));
    CUpdateDlg dlg(true);
    dlg.SetOnlineCheck([] { return true; });
    ASSERT_TRUE(dlg.CreateModeless());
    ASSERT_TRUE(waitRunEnd(dlg));
    PumpMessages();
    EXPECT_EQ(dlg.StatusText(), "正在对比版本,请稍等!\r\n压缩文件的校验值有错，下载失败.\r\n");
    EXPECT_TRUE(visible(dlg, kIdRedownload));
    EXPECT_FALSE(visible(dlg, kIdNextStart));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "UpdateFolder" / "UpdateInfo.txt"));

    order(softMd5);
    platform::ui::testing::Click(dlg.GetDlgItem(kIdRedownload)->GetSafeHwnd(), Point{5, 5});
    PumpMessagesUntil([&] { return dlg.RunActive(); }, 1s);
    ASSERT_TRUE(waitRunEnd(dlg));
    PumpMessages();
    EXPECT_EQ(dir.read("UpdateFolder/UpdateInfo.txt"), "soft");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(UpdateDialog, OneRunAtATime) {
    order(softMd5);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    CUpdateDlg dlg(true);
    dlg.SetOnlineCheck([released] {
        released.wait();
        return false;
    });
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_TRUE(dlg.RunActive());
    EXPECT_FALSE(dlg.StartUpdateThread());
    release.set_value();
    ASSERT_TRUE(waitRunEnd(dlg));
    PumpMessages();
    EXPECT_EQ(dlg.StatusText(), "正在检查网络链接……\r\n网络连接失败，请先检查网络是否连接？\r\n");
    EXPECT_TRUE(visible(dlg, kIdRedownload));
}

TEST_F(UpdateDialog, TrayButtonHidesAndTheIconTogglesTheWindow) {
    order(softMd5);
    CUpdateDlg dlg(true);
    ASSERT_TRUE(openAfterOfflineRun(dlg));
    platform::ui::testing::Click(dlg.GetDlgItem(kIdTray)->GetSafeHwnd(), Point{3, 3});
    PumpMessages();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.TrayIconPresent());
    EXPECT_FALSE(dlg.ShownFlag());
    // The icon's own clicks come through the layer's notification area.
    EXPECT_EQ(platform::ui::testing::TrayTips(), std::vector<std::string>{"岚帆台--在线升级"});
    ASSERT_TRUE(platform::ui::testing::TrayClick(kTrayIconId, WM_LBUTTONUP));
    PumpMessages();
    EXPECT_TRUE(dlg.IsWindowVisible());
    platform::ui::testing::Click(dlg.GetDlgItem(kIdTray)->GetSafeHwnd(), Point{3, 3});  // a second add
    PumpMessages();
    EXPECT_EQ(platform::ui::testing::TrayTips().size(), 1u);
    EXPECT_FALSE(dlg.IsWindowVisible());

    EXPECT_EQ(dlg.SendMessage(WM_TRAYNOTIFY, 129, WM_LBUTTONUP), 1);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.SendMessage(WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONDOWN), 0);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.SendMessage(WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONUP), 0);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.ShownFlag());
    dlg.SendMessage(WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONUP);
    EXPECT_FALSE(dlg.IsWindowVisible());

    dlg.SendMessage(WM_CLOSE);
    EXPECT_FALSE(dlg.TrayIconPresent());
    EXPECT_TRUE(platform::ui::testing::TrayTips().empty());
}

TEST_F(UpdateDialog, WithoutANotificationAreaTheTrayButtonMinimises) {
    order(softMd5);
    platform::ui::testing::SetDesktopTray(0);
    CUpdateDlg dlg(true);
    ASSERT_TRUE(openAfterOfflineRun(dlg));
    platform::ui::testing::Click(dlg.GetDlgItem(kIdTray)->GetSafeHwnd(), Point{3, 3});
    PumpMessages();
    platform::ui::testing::SetDesktopTray(-1);
    EXPECT_TRUE(platform::ui::IsIconic(dlg.GetSafeHwnd()));
    EXPECT_FALSE(dlg.TrayIconPresent());
    EXPECT_TRUE(dlg.ShownFlag());
}

TEST_F(UpdateDialog, SystemMenuEntryAndWindowIcon) {
    order(softMd5);
    CUpdateDlg dlg(true);
    ASSERT_TRUE(openAfterOfflineRun(dlg));
    EXPECT_EQ(platform::ui::WindowIcon(dlg.GetSafeHwnd(), true), kProgramIcon);
    EXPECT_EQ(platform::ui::WindowIcon(dlg.GetSafeHwnd(), false), kProgramIcon);
    const auto menu = platform::ui::SystemMenu(dlg.GetSafeHwnd());
    ASSERT_GE(menu.size(), 2u);
    EXPECT_EQ(menu.back().id, kMenuEntryId);
    EXPECT_EQ(menu.back().text, "自动升级程序");
    EXPECT_TRUE(menu[menu.size() - 2].text.empty());  // the separator before it
    // Alt+Space and a right click open it; the entry, and 17 to 31, do nothing.
    std::vector<std::vector<platform::ui::MenuItem>> shown;
    unsigned answer = kMenuEntryId;
    platform::ui::SetPopupMenuHook([&](const std::vector<platform::ui::MenuItem>& items, Point) {
        shown.push_back(items);
        return answer;
    });
    platform::ui::testing::PressAltKey(dlg.GetSafeHwnd(), 0x20);
    platform::ui::testing::RightClick(dlg.GetSafeHwnd(), Point{150, 150});
    EXPECT_EQ(shown.size(), 2u);
    for (WParam command : {WParam(17), WParam(31)}) EXPECT_EQ(dlg.SendMessage(platform::ui::WM_SYSCOMMAND, command), 0);
    EXPECT_TRUE(dlg.IsWindowVisible());
    // The standard close still closes.
    answer = platform::ui::SC_CLOSE;
    platform::ui::testing::PressAltKey(dlg.GetSafeHwnd(), 0x20);
    platform::ui::SetPopupMenuHook(nullptr);
    PumpMessages();
    EXPECT_FALSE(dlg.IsWindowVisible());
}

TEST_F(UpdateDialog, HiddenModeEndsWithEveryRun) {
    const struct {
        const char* what;
        bool online;
        std::string digest;
    } cases[] = {{"no connection", false, softMd5}, {"bad digest", true, "x"}, {"success", true, softMd5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        order(c.digest);
        int ends = 0;
        CUpdateDlg dlg(false);
        dlg.SetEndHook([&] { ++ends; });
        dlg.SetOnlineCheck([online = c.online] { return online; });
        ASSERT_TRUE(dlg.CreateHidden());
        EXPECT_FALSE(dlg.IsWindowVisible());
        ASSERT_TRUE(PumpMessagesUntil([&] { return ends > 0; }, 30s));
        EXPECT_FALSE(dlg.IsWindowVisible());
        EXPECT_NE(dir.read("log/Update.log").find(" : 程序退出!\r\n"), std::string::npos);
        EXPECT_EQ(dir.read("log/Update.log").find("在线升级"), std::string::npos);
        EXPECT_FALSE(dlg.TrayIconPresent());
    }
    EXPECT_EQ(dir.read("config/autoupdate.xml").find("ShowUpdHints"), std::string::npos);
}

TEST(SingleInstance, SecondInstanceOfANameIsRefused) {
    const std::string name = "versionkeeper-test-" + std::to_string(::getpid());
    auto first = AcquireSingleInstance(name);
    ASSERT_TRUE(first);
    EXPECT_FALSE(AcquireSingleInstance(name));
    first.reset();
    EXPECT_TRUE(AcquireSingleInstance(name));
}
