#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/page_printer.h"
#include "platform/ui/web_view.h"
#include "sim/portal_server.h"
#include "testkit/temp_dir.h"

using namespace platform::ui;
using namespace std::chrono_literals;

namespace {

struct Host {
    Dialog page{nullptr};
    WebView view;
    Host() {
        page.SetTemplate("host", WS_POPUP, Size{200, 300});
        page.CreateModeless();
        view.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 120, 440}, &page, 10021);
    }
};

}  // namespace

TEST(WebView, ShowsALocalGbkPageWithItsStyleSheetBeside) {
    testkit::TempDir dir("webview");
    std::ofstream(dir.path() / "help.html") << "<html><head><title>帮助中心</title>"
                                               "<link rel=\"stylesheet\" href=\"css.css\"></head>"
                                               "<body><h1>常见问题</h1><p>业务咨询</p></body></html>";
    std::ofstream(dir.path() / "css.css") << "h1 { color: #ff0000; }";
    Host h;
    ASSERT_TRUE(h.view.Navigate((dir.path() / "help.html").string()));
    EXPECT_EQ(h.view.LoadedCount(), 1);  // local files are shown at once
    EXPECT_FALSE(h.view.LastLoadFailed());
    EXPECT_EQ(h.view.DocumentTitle(), "帮助中心");
    EXPECT_NE(h.view.DocumentText().find("业务咨询"), std::string::npos);

    EXPECT_TRUE(h.view.Navigate((dir.path() / "missing.html").string()));
    EXPECT_TRUE(h.view.LastLoadFailed());
    EXPECT_FALSE(h.view.Navigate("javascript:alert(1)"));
    EXPECT_FALSE(h.view.Navigate("ftp://127.0.0.1/x"));
    EXPECT_EQ(h.view.NavigationCount(), 2);
}

TEST(WebView, PrintsTheShownPageAfterThePrintDialog) {
    testkit::TempDir dir("webprint");
    std::ofstream(dir.path() / "voucher.html") << "<html><head><title>签购单</title></head><body><p>金额 100.00</p></body></html>";
    testkit::ScopedEnv printer("SUITE_PRINTER", dir.str() + "/lp");
    Host h;
    ASSERT_TRUE(h.view.Navigate((dir.path() / "voucher.html").string()));
    SetPrintDialogHook([] { return false; });
    EXPECT_FALSE(h.view.Print()) << "cancelled in the dialog";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "lp.1.pdf"));
    SetPrintDialogHook([] { return true; });
    EXPECT_TRUE(h.view.Print());
    EXPECT_EQ(PagePrinter::LastPdfFile(), dir.str() + "/lp.1.pdf");
    EXPECT_GT(std::filesystem::file_size(dir.path() / "lp.1.pdf"), 500u);
    {
        testkit::ScopedEnv none("SUITE_PRINTER", dir.str() + "/missing/lp");
        EXPECT_FALSE(h.view.Print()) << "no printer";
    }
    SetPrintDialogHook(nullptr);
}

TEST(WebView, FetchesWebPagesByTheirCharsetAndShowsAnErrorPageWithoutAServer) {
    sim::PortalServer portal;
    portal.page("public/callcenter_kf.jsp", "<html><body>在线客服</body></html>");
    portal.page("utf8.html", "<html><body>\xe5\xae\xa2\xe6\x9c\x8d</body></html>", "text/html; charset=UTF-8");
    Host h;
    ASSERT_TRUE(h.view.Navigate(portal.baseUrl() + "public/callcenter_kf.jsp"));
    EXPECT_TRUE(h.view.IsLoading());
    ASSERT_TRUE(PumpMessagesUntil([&] { return h.view.LoadedCount() == 1; }, 10s));
    EXPECT_NE(h.view.DocumentText().find("在线客服"), std::string::npos);
    EXPECT_EQ(portal.countOf("public/callcenter_kf.jsp"), 1u);

    ASSERT_TRUE(h.view.Navigate(portal.baseUrl() + "utf8.html"));
    ASSERT_TRUE(PumpMessagesUntil([&] { return h.view.LoadedCount() == 2; }, 10s));
    EXPECT_NE(h.view.DocumentText().find("客服"), std::string::npos);

    const std::string closed = "http://127.0.0.1:1/nothing";
    ASSERT_TRUE(h.view.Navigate(closed));
    ASSERT_TRUE(PumpMessagesUntil([&] { return h.view.LoadedCount() == 3; }, 10s));
    EXPECT_TRUE(h.view.LastLoadFailed());
    EXPECT_EQ(h.view.LocationUrl(), closed);
}

TEST(PopupMenu, KeepsPicturesGreyingAndTextsAndTracksAtAnEdge) {
    PopupMenu menu({{32777, "角色管理"}, {32798, "对接收银软件"}, {32796, "密保设置"}});
    EXPECT_TRUE(menu.SetItemBitmap(32777, "/x/164.bmp"));
    EXPECT_TRUE(menu.GrayItem(32798));
    EXPECT_TRUE(menu.SetItemText(32796, "密保修改"));
    EXPECT_FALSE(menu.GrayItem(1));

    std::vector<MenuItem> seen;
    Point at;
    auto old = SetPopupMenuHook([&](const std::vector<MenuItem>& items, Point p) {
        seen = items;
        at = p;
        return 32798u;  // greyed: never chosen
    });
    EXPECT_EQ(menu.Track(TPM_RIGHTALIGN, {700, 30}, 0), 0u);
    SetPopupMenuHook(old);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].bitmap, "/x/164.bmp");
    EXPECT_TRUE(seen[1].grayed);
    EXPECT_EQ(seen[2].text, "密保修改");
    EXPECT_EQ(at.x, 700);
    EXPECT_EQ(platform::ui::testing::LastPopupMenuFlags(), TPM_RIGHTALIGN);
}
