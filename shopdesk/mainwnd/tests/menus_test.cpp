#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/function_permission_cache.h"
#include "bind/bind_entry.h"
#include "base/json_text.h"
#include "base/lookup_lists.h"
#include "base/url_opener.h"
#include "frame_fixture.h"
#include "mainwnd/online_dlg.h"
#include "mainwnd/private_pages.h"
#include "platform/ui/resources.h"
#include "mainwnd/home_dlg.h"
#include "platform/ui/top_level.h"
#include "platform/ui/tray.h"
#include "sim/frontend_server.h"
#include "sim/portal_server.h"
#include "xml/xml_config.h"

using namespace platform::ui;

namespace {

class MenusTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ctx.m_strUrl = fe.url();
        ctx.m_strFormsLogin = portal.baseUrl();
        ctx.m_strTermNo = "03055800";
        ctx.m_strPassword = "pw\"1";
        fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "shopdesk/mainwnd/tests/data/login.html", dir / "loginftk.html");
        PageAddressTable() = {{1, "today.do?x=1&y=2"}, {18, "pwd.do"}, {46, "phone/bind.do"}, {47, "phone/edit.do"},
                              {48, "feedback.do?merchno="}};
        SetResourceBase(dir);
        RegisterResource(ResourceKind::Bitmap, 164, "image/menu164.bmp");
        std::ofstream(dir / "config.xml") << "<Info><VERIFYED>1</VERIFYED></Info>";
        SetUrlOpener([this](const std::string& a) {
            opened.push_back(a);
            if (a.rfind("file://", 0) == 0) {
                std::ifstream in(a.substr(7), std::ios::binary);
                pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            return true;
        });
        previous = SetPopupMenuHook([this](const std::vector<MenuItem>& items, Point at) {
            menu = items;
            menuAt = at;
            return choose;
        });
    }
    void TearDown() override {
        SetPopupMenuHook(previous);
        SetResourceBase({});
        SetUrlOpener(nullptr);
        privatepages::RemoveAll();
        PageAddressTable().clear();
        FrameFixture::TearDown();
    }
    void Command(unsigned id) { frame->SendMessage(WM_COMMAND, MakeWParam(id, 0), 0); }
    const MenuItem* Item(unsigned id) const {
        for (const auto& m : menu)
            if (m.id == id) return &m;
        return nullptr;
    }
    // The 1009 labels the front end got, in order.
    std::vector<std::string> Labels(std::size_t n) {
        fe.waitForRequests(n, std::chrono::seconds(10));
        std::vector<std::string> out;
        for (const auto& r : fe.requests()) {
            if (r.transType != "1009") continue;
            Json::Value v;
            ParseJsonText(r.message(), v);
            out.push_back(v["UserData"]["name"].asString());
        }
        return out;
    }

    sim::FrontEndServer fe;
    sim::PortalServer portal;
    std::vector<std::string> opened, pages;
    std::vector<MenuItem> menu;
    Point menuAt;
    unsigned choose = 0;
    PopupMenuHook previous;
};

}  // namespace

TEST_F(MenusTest, SystemMenuItemsGreyingAndProtectionText) {
    auth = "120:true|";
    sub.push_back(Entry("2", "1", "1"));
    Open();
    Command(1073);
    ASSERT_EQ(menu.size(), 9u);
    EXPECT_EQ(menu[0].text, "角色管理");
    EXPECT_EQ(menu[0].bitmap, (dir / "image/menu164.bmp").string());
    EXPECT_FALSE(Item(32798)->grayed);
    EXPECT_EQ(Item(32796)->text, "密保修改");  // a protection phone is set
    const Rect b = frame->ButtonScreenRect(1073);
    EXPECT_EQ(menuAt.x, b.left);
    EXPECT_EQ(menuAt.y, b.bottom);
    EXPECT_EQ(platform::ui::testing::LastPopupMenuFlags(), TPM_RIGHTALIGN);

    ctx.m_strTelephone.clear();
    frame->env().limitIp = 0;
    Command(1073);
    EXPECT_EQ(Item(32796)->text, "密保设置");
    EXPECT_TRUE(Item(32798)->grayed);
    frame->env().limitIp = 1;  // once grey, grey for the run
    Command(1073);
    EXPECT_TRUE(Item(32798)->grayed);
}

TEST_F(MenusTest, SnapReaderItemIsGreyWithoutRightOrCashier) {
    const struct { const char* auth; bool cashierHeld; bool grey; } cases[] = {
        {"120:false|", true, true}, {"120:true|", false, true}, {"", true, false}, {"12:false|", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.auth);
        auth = c.auth;
        top = {Entry("0", "0", "00"), Entry("1", "0", "01")};
        sub = {Entry("2", "1", "2")};
        ctx.m_strTelephone = "13800000000";
        Open();
        if (!c.cashierHeld) frame->m_vectors.byKind("cash").clear();
        Command(1073);
        EXPECT_EQ(Item(32798)->grayed, c.grey);
        frame.reset();
    }
}

TEST_F(MenusTest, PortalPagesFeedbackAndReports) {
    Open();
    const std::string prefix = frame->m_strPortalLogin;
    EXPECT_EQ(prefix, portal.baseUrl() + "mobile/payment.do?method=pcLogin&username=cashier01&address=" +
                          portal.baseUrl());
    Command(1076);
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[5].text, "意见反馈");
    EXPECT_EQ(platform::ui::testing::LastPopupMenuFlags(), TPM_LEFTALIGN);
    EXPECT_EQ(menuAt.x, frame->ButtonScreenRect(1076).left);
    for (unsigned id : {32788u, 32802u, 32778u, 1077u}) Command(id);
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], prefix + "customer.do?operate=acceptDataPaper~merchno=898440358120001~termno=03055800");
    EXPECT_EQ(opened[1], portal.baseUrl() + "feedback.do?merchno=898440358120001&source=03&clientversion=1.0&username=cashier01");
    EXPECT_EQ(opened[2], prefix + "pwd.do");
    EXPECT_EQ(opened[3], prefix + "today.do?x=1~y=2");
    EXPECT_EQ(Labels(4), (std::vector<std::string>{"首页-在线服务-送纸", "首页-在线服务-建议反馈",
                                                   "首页-系统管理-修改密码", "首页-今日关注"}));
}

TEST_F(MenusTest, SystemMessagesHideTheWindowAndWakeTheNoticeProgram) {
    Open();
    notifier.clear();
    Command(1078);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(notifier, std::vector<std::string>{"400,0"});
}

TEST_F(MenusTest, OnlineServicePanelTogglesBesideItsButtonAndReloads) {
    portal.page("public/callcenter_kf.jsp", "<html><body>在线客服</body></html>");
    Open();
    Command(32792);
    COnLineDlg* panel = frame->onlineDialog();
    ASSERT_TRUE(panel && panel->IsWindowVisible());
    const Rect b = frame->ButtonScreenRect(1076);
    const Rect r = panel->GetWindowRect();
    EXPECT_EQ(r.right, b.left);
    EXPECT_EQ(r.top, b.top);
    EXPECT_EQ(r.Width(), 120);
    EXPECT_EQ(r.Height(), 440);
    ASSERT_TRUE(PumpMessagesUntil([&] { return panel->browser().LoadedCount() >= 1; }, std::chrono::seconds(10)));
    EXPECT_NE(panel->browser().DocumentText().find("在线客服"), std::string::npos);
    Command(32792);  // hides: the page is not loaded again
    EXPECT_FALSE(panel->IsWindowVisible());
    PumpMessages();
    EXPECT_EQ(panel->browser().NavigationCount(), 1);
    Command(32792);  // shown again: loaded once more
    ASSERT_TRUE(PumpMessagesUntil([&] { return panel->browser().LoadedCount() >= 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(portal.countOf("public/callcenter_kf.jsp"), 2u);
    EXPECT_EQ(panel->browser().NavigationCount(), 2);
}

TEST_F(MenusTest, CardPhonePagesChooseTheirFormAndStayPrivate) {
    const struct { const char* phone; int command; const char* target; } cases[] = {
        {"", 1083, "phone/bind.do"}, {"", 1110, "phone/bind.do"},
        {"13900000000", 1083, "phone/edit.do"}, {"13900000000", 1110, ""}, {"13900000000", 1084, ""},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " " + c.phone);
        ctx.m_strCardPhone = c.phone;
        pages.clear();
        Command(unsigned(c.command));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(pages[0].find("name=\"password\" value=\"pw&quot;1\""), std::string::npos);
        EXPECT_NE(pages[0].find(std::string("name=\"target\" value=\"") + c.target + "\""), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(dir / "temp.html"));
    fs::remove(dir / "loginftk.html");
    opened.clear();
    Command(1083);
    EXPECT_TRUE(opened.empty());
    confirmAnswer = true;
    const auto kept = privatepages::Kept();
    ASSERT_FALSE(kept.empty());
    frame->OnExit();  // the exit removes every filled page
    for (const auto& p : kept) EXPECT_FALSE(fs::exists(p));
}

TEST_F(MenusTest, CancelledRebindKeepsTheRightsACompletedOneRefreshes) {
    auth = "120:false|";
    FrameSteps steps = DefaultFrameSteps();
    BindOutcome outcome;
    steps.runRebindDialog = [&](CMainFrame& f) {
        EXPECT_FALSE(f.IsWindowVisible());
        return outcome;
    };
    int notifierRestarts = 0;
    steps.restartNotifier = [&](CMainFrame&) { ++notifierRestarts; };
    Open(steps);
    FunctionPermissionCache::Instance().Add(7, true);
    Command(32780);
    EXPECT_EQ(frame->auth(), "120:false|");
    EXPECT_EQ(frame->m_bRebound, 1);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(notifierRestarts, 0);
    EXPECT_TRUE(FunctionPermissionCache::Instance().Find(7).has_value());

    outcome = {true, "120:true|", 0, 1};
    Command(32780);
    EXPECT_EQ(frame->auth(), "120:true|");
    EXPECT_EQ(notifierRestarts, 1);
    EXPECT_FALSE(FunctionPermissionCache::Instance().Find(7).has_value());
    char verified[10] = {};
    CXmlConfig().GetValue((dir / "config.xml").c_str(), "Info", "VERIFYED", verified);
    EXPECT_STREQ(verified, "0");
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(Labels(2), (std::vector<std::string>{"首页-系统管理-重新绑定", "首页-系统管理-重新绑定"}));
}

namespace {
// Closes the all-functions page from inside its modal run, after a group
// button's message has gone to the navigation bar.
class PageCloser : public Dialog {
public:
    PageCloser() : Dialog(nullptr) {
        SetTemplate("closer", WS_POPUP, Size{10, 10});
        CreateModeless();
        SetTimer(1, 20);
    }
    bool sawPage = false;

protected:
    void OnTimer(std::uintptr_t) override {
        const Hwnd page = FindWindow("全站导航");
        if (!page) return;
        sawPage = true;
        KillTimer(1);
        SendTextMessage(page, 0x7D6F, "14", 0, 0);  // a group button: to the navigation bar, then closes
    }
};
}  // namespace

TEST_F(MenusTest, AllFunctionsPageRunsModallyAndHandsGroupsToTheNavigationBar) {
    Open();
    PageCloser closer;
    Command(1081);  // returns once the page has closed
    EXPECT_TRUE(closer.sawPage);
    PumpMessages();
    EXPECT_EQ(FindWindow("全站导航"), Hwnd(0));
    const auto& entries = *frame->env().topMenu;
    ASSERT_LT(std::size_t(frame->navigationBar()->selectedIndex()), entries.size());
    EXPECT_EQ(entries[std::size_t(frame->navigationBar()->selectedIndex())].id, "14");
    EXPECT_EQ(Labels(1), std::vector<std::string>{"首页-全站导航"});
}
