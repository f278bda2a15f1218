#include <gtest/gtest.h>

#include <fstream>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "frame_fixture.h"
#include "mainwnd/start_tab_pages.h"
#include "platform/ui/app.h"
#include "platform/ui/testing.h"
#include "testkit/temp_dir.h"

using namespace platform::ui;

namespace {

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitUi();
        ctx.m_strAppDir = dir.path().string() + "/";
        ctx.m_strGuideUrl = "https://guide.example/start";
        g_pubdata = &ctx;
        std::ofstream(dir.path() / "config.xml")
            << "<Info><DownloadSite>https://dl.example/</DownloadSite><ContactMail>help@lanfantai.com</ContactMail>"
               "<ProviderSite>https://www.lanfantai.com/</ProviderSite></Info>";
        SetUrlOpener([this](const std::string& a) {
            opened.push_back(a);
            return true;
        });
        host.SetTemplate("start", WS_POPUP, Size{800, 599});
        host.CreateModeless();
    }
    void TearDown() override {
        SetUrlOpener(nullptr);
        g_pubdata = nullptr;
    }
    void Command(Window& w, unsigned id) { w.SendMessage(WM_COMMAND, MakeWParam(id, 0), 0); }

    testkit::TempDir dir{"pages"};
    HostContext ctx;
    Dialog host{nullptr};
    std::vector<std::string> opened;
};

}  // namespace

TEST_F(PagesTest, DownloadTabsAndTheirAddresses) {
    CIndexdownload page;
    ASSERT_TRUE(page.CreatePage(&host));
    page.MoveWindow(2, 128, 798, 441);
    page.ShowWindow(SW_SHOW);
    EXPECT_TRUE(page.appPage().IsWindowVisible());
    EXPECT_FALSE(page.driverPage().IsWindowVisible());
    const Rect r = page.appPage().GetWindowRect();
    EXPECT_EQ(r.Height(), 441 - 38);
    Command(page, CIndexdownload::kDriverTab);
    EXPECT_FALSE(page.appPage().IsWindowVisible());
    EXPECT_TRUE(page.driverPage().IsWindowVisible());

    for (unsigned id : {1065u, 1063u, 1067u, 1062u}) Command(page.appPage(), id);  // 1062 is the QR picture
    for (unsigned id : {1012u, 1382u, 1389u, 1016u, 1380u}) Command(page.driverPage(), id);
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "https://dl.example/download/cenyue_setup.exe", "https://dl.example/download/iphone.ipa",
                          "https://dl.example/download/iphone.ipa",
                          "https://dl.example/download/WP-50-2(FOR%20WIN7-32).rar", "https://dl.example/html/tech01.html",
                          "https://dl.example/download/XDL.pdf",
                          "https://dl.example/download/shanghuzhongduanfutongshenqingbiao.xls",
                          "https://dl.example/images/0001.gif"}));
}

TEST_F(PagesTest, AboutPageMailsThroughItsOwnCallAndOpensTheSites) {
    CIndexinfodlg page;
    ASSERT_TRUE(page.CreatePage(&host));
    Command(page, CIndexinfodlg::kMailLink);
    Command(page, CIndexinfodlg::kProductLink);
    Command(page, CIndexinfodlg::kMakerLink);  // no maker site set: nothing
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:help@lanfantai.com", "https://www.lanfantai.com/"}));
    std::ofstream(dir.path() / "config.xml", std::ios::trunc)
        << "<Info><ContactMail>help@lanfantai.com?bcc=x@evil.example</ContactMail></Info>";
    opened.clear();
    Command(page, CIndexinfodlg::kMailLink);
    EXPECT_TRUE(opened.empty());
}

TEST_F(PagesTest, HelpPageShowsHelpHtmlAndKeepsFillingThePage) {
    std::ofstream(dir.path() / "help.html") << "<html><head><link rel=\"stylesheet\" href=\"css.css\"></head>"
                                                "<body><h2>帮助中心</h2><p>结算问题</p></body></html>";
    CIndexhelpdlg page;
    ASSERT_TRUE(page.CreatePage(&host));
    EXPECT_NE(page.browser().DocumentText().find("结算问题"), std::string::npos);
    EXPECT_EQ(page.browser().LocationUrl(), ctx.m_strAppDir + "help.html");
    page.MoveWindow(0, 0, 600, 400);  // moved hidden, as the start window does, then shown
    page.ShowWindow(SW_SHOW);
    PumpMessages();
    Rect b = page.browser().GetWindowRect();
    page.ScreenToClient(b);
    EXPECT_EQ(b.left, -2);
    EXPECT_EQ(b.top, -2);
    EXPECT_EQ(b.Width(), 600);
    EXPECT_EQ(b.Height(), 400);
}

TEST_F(PagesTest, GuideOpensItsAddressAndStaysUntilClosed) {
    const struct { const char* gen; const char* used; bool show; } cases[] = {
        {"1", "0", true}, {" 1 ", "0\r\n", true}, {"1", "1", false}, {"0", "0", false}, {"", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CGuideDlg::ShouldShow(c.gen, c.used), c.show) << c.gen << "/" << c.used;
    CGuideDlg guide(nullptr);
    ASSERT_TRUE(guide.CreateModeless());
    Command(guide, CGuideDlg::kLink);
    EXPECT_EQ(opened, std::vector<std::string>{"https://guide.example/start"});
    EXPECT_TRUE(guide.IsWindowVisible());
    Command(guide, CGuideDlg::kClose);
    EXPECT_FALSE(guide.IsWindowVisible());
}

class GuideFrameTest : public FrameFixture {};

TEST_F(GuideFrameTest, TheMainWindowShowsTheGuideForAPreparedUnusedAccount) {
    const struct { const char* gen; const char* used; int shown; } cases[] = {{"1", "0", 1}, {"1", "1", 0}};
    for (const auto& c : cases) {
        ctx.m_strMerPreGenerate = c.gen;
        ctx.m_strMerPreUsed = c.used;
        int shown = 0;
        FrameSteps steps = DefaultFrameSteps();
        steps.runGuideDialog = [&](CMainFrame&) { ++shown; };
        Open(steps);
        EXPECT_EQ(shown, c.shown) << c.gen << "/" << c.used;
        frame.reset();
    }
}
