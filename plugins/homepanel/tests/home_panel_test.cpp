// The home panel through the test host: its greeting, the credit line, the
// quick cashier, the disbursement sign-in (0002) and the advertisement strip.

#include <gtest/gtest.h>

#include <fstream>

#include "base/plugin_abi.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "platform/ui/window.h"
#include "plughost/action_reports.h"
#include "plughost/home_panel.h"
#include "plughost/plug_host.h"
#include "plughost/recording_opener.h"
#include "sim/frontend_server.h"
#include "testkit/message_boxes.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// Runs the panel plugin in a test host against a simulated front end. Members are destroyed in
// reverse order, so the opener and the panel go before the host they were made from, and the front
// end goes last.
struct HomeMid : ::testing::Test {
    sim::FrontEndServer fe;
    std::unique_ptr<PlugHost> host;
    std::unique_ptr<HomePanelHost> panel;
    std::unique_ptr<RecordingOpener> opener;
    HomePanelHost::Lists lists;
    Window* home = nullptr;

    // Loads the plugin and leaves home pointing at a panel that has been painted once. It returns
    // void because the ASSERT macros need that. The defaults give a visible credit line of
    // 5000.00.
    void Open(bool withStrip, const std::string& flag = "1", const std::string& facility = "5000.00") {
        std::vector<fs::path> extra;
        if (withStrip) extra.push_back(SUITE_BIN_DIR "/Advertisements.so");
        host = std::make_unique<PlugHost>(SUITE_BIN_DIR "/homepanel.so", extra);
        opener = std::make_unique<RecordingOpener>(host->programDir());
        HostContext& c = host->context();
        // The context is filled before Load, so the plugin starts with these values in place.
        c.m_strUrl = fe.url();
        c.m_strUserId = "cashier 01";
        c.m_strMerchNo = "898100000000001";
        c.m_strFinIsView = flag;
        c.m_strFinFacility = facility;
        c.m_strFinUrl = "https://partner.test/";
        ASSERT_TRUE(host->Load("homepanel.dll"));
        panel = std::make_unique<HomePanelHost>(*host);
        ASSERT_EQ(panel->Bind(), "");
        panel->Open(lists, "", false);
        home = panel->VisiblePanel();
        ASSERT_NE(home, nullptr);
        (void)platform::ui::testing::Render(home->GetSafeHwnd());  // a paint
    }
    // Gives a control's rectangle in the panel's client coordinates, whatever the window's place
    // on the screen. The control must exist, as the pointer is not tested.
    Rect InHome(int id) const {
        Rect r = home->GetDlgItem(id)->GetWindowRect();
        home->ScreenToClient(r);
        return r;
    }
    // Joins all the log files of the current host. Directory order is unspecified, so search the
    // result for text and not for order across files.
    std::string Log() const {
        std::string all;
        for (const auto& e : fs::directory_iterator(host->programDir() / "log")) {
            std::ifstream in(e.path());
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }
};

TEST_F(HomeMid, TheCreditLineStandsAt325WithTheLinkFivePixelsRight) {
    Open(false);
    Window* credit = home->GetDlgItem(6007);
    Window* link = home->GetDlgItem(6008);
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(credit->IsWindowVisible());
    EXPECT_TRUE(link->IsWindowVisible());
    EXPECT_EQ(credit->GetWindowText(), "5000.00元");
    EXPECT_EQ(InHome(6007).left, 325);
    EXPECT_EQ(InHome(6007).top, 240);
    EXPECT_GT(InHome(6007).Width(), 0);
    // Measured from the credit line's right edge, so the expectation holds for any text width.
    EXPECT_EQ(InHome(6008).left, InHome(6007).right + 5);
    // rfind with position 0 is a prefix test; the rest of the greeting is left open.
    EXPECT_EQ(home->GetDlgItem(1378)->GetWindowText().rfind("老板", 0), 0u);
}

// The " 1" case shows that the flag is not trimmed before it is compared.
TEST_F(HomeMid, OtherFlagsHideTheCreditLine) {
    for (const char* flag : {"0", "", " 1"}) {
        SCOPED_TRACE(flag);
        Open(false, flag);
        EXPECT_FALSE(home->GetDlgItem(6007)->IsWindowVisible());
        EXPECT_FALSE(home->GetDlgItem(6008)->IsWindowVisible());
    }
}

TEST_F(HomeMid, TheQuickCashierIsSentAndReported) {
    Open(false);
    bool clickReturned = false;
    std::vector<std::pair<int, bool>> opened;
    // The callback notes whether the click had already returned: a module opened within
    // SendMessage records false, one opened later would record true.
    host->SetOpenModuleAnswer([&](int code) { opened.emplace_back(code, clickReturned); });
    home->SendMessage(WM_COMMAND, 1100, 0);
    clickReturned = true;
    EXPECT_EQ(opened, (std::vector<std::pair<int, bool>>{{1, false}}));  // handled within the click
    EXPECT_EQ(ReportedActions(fe, 1), std::vector<std::string>{"首页-快速收银"});
}

TEST_F(HomeMid, TheDisbursementLinkSignsInThroughRequest0002) {
    Open(false);
    struct Case {
        std::optional<std::string> reply;  // none: the connection closes unanswered
        const char* box;                   // null: none
        const char* opened;                // null: nothing
    };
    // The ticket "T K&1" must arrive as T%20K%261, or its & would start a new query parameter.
    // Success needs the code 0002_00: a plain "00" shows the reply's message instead, and text
    // that is not JSON gives the unpacking error.
    const Case cases[] = {
        {std::string(R"({"RetCode":"0002_00","Resons":"T K&1"})"), nullptr,
         "https://partner.test/merchLogin!jump?loginTicket=T%20K%261"},
        {std::string(R"({"RetCode":"0002_00","Resons":""})"), nullptr, "https://partner.test/merchLogin!jump?loginTicket="},
        {std::string(R"({"RetCode":"00","RetMessage":"商户未开通"})"), "商户未开通", nullptr},
        {std::string("<html>"), "解包错误", nullptr},
        {std::nullopt, "连接失败,请检查本地网络或者稍候再试", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply ? *c.reply : "silence");
        // Made anew for each case, so boxes from an earlier case cannot count.
        testkit::MessageBoxes boxes;
        opener->Clear();
        if (c.reply) fe.script("0002", sim::Reply{*c.reply}, sim::Raw{}, sim::Times{1});
        else fe.script("0002", sim::Drop{}, sim::Times{1});
        home->SendMessage(WM_COMMAND, 6008, 0);
        EXPECT_EQ(boxes.texts, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        if (c.opened) {
            EXPECT_EQ(opener->Opened(1), std::vector<std::string>{c.opened});
        } else {
            // Nothing signals that no page will open, so messages are pumped for 100 ms to let a
            // late one show itself.
            PumpMessagesFor(std::chrono::milliseconds(100));
            EXPECT_TRUE(opener->Opened(0).empty());
        }
    }
}

TEST_F(HomeMid, TheAdvertisementStripIsAChildOfThePanelOrLoggedOnceMissing) {
    Open(true);
    // The point lies inside the strip's expected rectangle, as 3 <= 300 < 618 and 290 <= 350 <
    // 408.
    Window* strip = home->ChildWindowFromPoint({300, 350});
    ASSERT_NE(strip, nullptr);
    EXPECT_NE(strip->GetSafeHwnd(), home->GetSafeHwnd());
    Rect r = strip->GetWindowRect();
    home->ScreenToClient(r);
    EXPECT_EQ(r, (Rect{3, 290, 618, 408}));

    // The second host runs without the strip's plugin, and Log reads that host's folder.
    Open(false);
    Window* none = home->ChildWindowFromPoint({300, 350});
    EXPECT_TRUE(none == nullptr || none == home);
    const std::string log = Log();
    const std::string tag = "主界面加载广告模块";
    const auto first = log.find(tag);
    EXPECT_NE(first, std::string::npos);
    // Searching on from just past the first match proves there is no second. Had the first search
    // failed, npos + 1 wraps to 0 and the search simply runs again.
    EXPECT_EQ(log.find(tag, first + 1), std::string::npos);
}

}  // namespace
