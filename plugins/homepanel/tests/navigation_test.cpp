// The navigation panel's clicks and menus through the test host: the reports
// the front end receives, the host's feature codes, and the addresses the
// desktop's opener is given.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "base/plugin_abi.h"
#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "commonui/ui_messages.h"
#include "delivered_db.h"
#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "platform/ui/wheel.h"
#include "platform/ui/window.h"
#include "plughost/home_panel.h"
#include "plughost/modal_steps.h"
#include "plughost/action_reports.h"
#include "plughost/plug_host.h"
#include "plughost/recording_opener.h"
#include "sim/frontend_server.h"
#include "sim/portal_server.h"
#include "testkit/message_boxes.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLoginPage =
    R"(<form action="https://portal.test/login"><input name="u" value="x"><input name="p" value=""><input name="t" value=""></form>)";

struct Navigation : ::testing::Test {
    sim::FrontEndServer fe;
    sim::PortalServer portal;
    PlugHost host{SUITE_BIN_DIR "/homepanel.so"};
    HomePanelHost panel{host};
    HomePanelHost::Lists lists;
    Window* nav = nullptr;
    RecordingOpener opener{host.programDir()};

    void SetUp() override {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
        {
            CClientDb db;
            ASSERT_TRUE(db.Open((host.programDir() / "client.db").string()));
            for (const char* row : {"insert into UrlInfo values(42,'bank/balance.do?a=1&b=2')",
                                    "insert into UrlInfo values(30,'https://card.test/login')",
                                    "insert into UrlInfo values(37,'trade/history.do')"})
                ASSERT_EQ(sqlite3_exec(db.handle(), row, nullptr, nullptr, nullptr), 0) << row;
        }
        HostContext& c = host.context();
        c.m_strAppDir = host.programDir().string() + "/";
        c.m_strUrl = fe.url();
        c.m_strGuideUrl = portal.baseUrl();
        c.m_strElecRequestUrl = "https://loan.test/req?s=";
        c.m_strUserId = "cashier 01";
        c.m_strPassword = "pw<1>";
        c.m_strMerchNo = "898100000000001";
        c.m_strTermNo = "T0000001";
        ASSERT_TRUE(host.Load("homepanel.dll"));
        ASSERT_EQ(panel.Bind(), "");
        lists[0].resize(6);
        for (int i = 0; i < 6; ++i) lists[0][i].id = std::to_string(2 + i);  // cash 2..7
        lists[0][2].permitted = 0;                                            // "4" restricted
        lists[0][0].permitted = 0;                                            // "2" restricted
        lists[3].resize(9);  // fund: one more than two rows
        const char* fund[] = {"15", "16", "17", "18", "19", "20", "21", "22", "51"};
        for (int i = 0; i < 9; ++i) lists[3][i].id = fund[i];
        lists[5].resize(1);
        lists[5][0].id = "24";  // vip: the card-making menu
        nav = FromHandle(panel.Open(lists, "14:false|18:true|", false));
        ASSERT_NE(nav, nullptr);
        panel.ShowOrHide(2);
        panel.SetShowPos(1);
    }
    void TearDown() override { fe.clearScripts(); }
    std::vector<std::string> Opened(std::size_t atLeast) { return opener.Opened(atLeast); }
    void ClearOpened() { opener.Clear(); }
    std::vector<std::string> Labels(std::size_t atLeast) { return ReportedActions(fe, atLeast); }
    std::vector<int> HostCodes() const {
        std::vector<int> codes;
        for (const auto& m : host.received())
            if (m.id == WM_HOST_OPENMODULE) codes.push_back(static_cast<int>(m.wParam));
        return codes;
    }
    void Click(const std::string& code, bool restricted = false) {
        SendTextMessage(nav->GetSafeHwnd(), WM_HOST_OPENFUNCTION, code, 0, restricted ? 1 : 0);
    }
    std::string Prefix() const {
        return portal.baseUrl() + "mobile/payment.do?method=pcLogin&username=cashier%2001&address=" + portal.baseUrl();
    }
};

// Runs `steps` once the window of the title is shown (inside its modal loop).
void WhenShown(const std::string& title, std::function<void(Window&)> steps, int tries = 2000) {
    RunOnUiThread([=] {
        if (Window* w = FromHandle(FindWindow(title))) return steps(*w);
        if (tries > 0) WhenShown(title, steps, tries - 1);
    });
}

// The tile of code 2 is control 2, the dialog's Cancel: its click (and Enter
// or Escape) must not end the page and leave the home area empty.
TEST_F(Navigation, OkAndCancelNeverHideThePanel) {
    ASSERT_NE(GetDlgItem(nav->GetSafeHwnd(), IDCANCEL), 0u);
    for (int id : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(id);
        nav->ShowWindow(SW_SHOW);
        ASSERT_TRUE(nav->IsWindowVisible());
        SendMessage(nav->GetSafeHwnd(), WM_COMMAND, MakeWParam(unsigned(id), BN_CLICKED),
                    LParam(GetDlgItem(nav->GetSafeHwnd(), id)));
        EXPECT_TRUE(nav->IsWindowVisible());
    }
}

TEST_F(Navigation, CodesReportOpenTheHostsFeaturesAndPages) {
    struct Case {
        const char* code;
        bool restricted;
        const char* label;  // null: none
        int hostCode;       // 0: none
        std::string opened;
        bool hides;
    };
    const std::string apply = Prefix() +
                              "customer.do?operate=acceptDataApplication~merchno=898100000000001~termno=T0000001";
    const Case cases[] = {
        {"2", false, "收银前台-柜台收银", 2, "", false},
        {"4", true, nullptr, 0, apply, false},
        {"7", false, "收银前台-银行卡余额查询", 0, Prefix() + "bank/balance.do?a=1~b=2", false},
        {"9", false, "收银后台-商品管理", 0, Prefix(), false},  // no such key: the bare prefix
        {"13", false, "收银后台-订单管理", 5, "", true},
        {"51", true, "资金服务-备货星", 8, "", true},
        {"59", false, "赊销速融-白条支付", 0, "", false},
        {"28", false, nullptr, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fe.clearRequests();
        ClearOpened();
        const std::size_t codesBefore = HostCodes().size();
        nav->ShowWindow(SW_SHOW);
        Click(c.code, c.restricted);
        const std::vector<int> codes = HostCodes();
        const std::vector<int> expected =
            c.hostCode ? std::vector<int>{c.hostCode} : std::vector<int>{};
        EXPECT_EQ(std::vector<int>(codes.begin() + codesBefore, codes.end()), expected);
        EXPECT_EQ(nav->IsWindowVisible(), !c.hides);
        // The reports and the opener run apart from the click: wait for what
        // should come, then a little for what should not.
        const auto labels = Labels(c.label ? 1 : 0);
        const auto opened = Opened(c.opened.empty() ? 0 : 1);
        if (!c.label || c.opened.empty()) PumpMessagesFor(std::chrono::milliseconds(150));
        EXPECT_EQ(c.label ? labels : Labels(0), c.label ? std::vector<std::string>{c.label} : std::vector<std::string>{});
        EXPECT_EQ(c.opened.empty() ? Opened(0) : opened,
                  c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    }
}

TEST_F(Navigation, RestrictedButtonsOpenTheApplicationPageOrWarn) {
    testkit::MessageBoxes boxes;
    Window* four = nav->GetDlgItem(4);
    Window* two = nav->GetDlgItem(2);
    ASSERT_NE(four, nullptr);
    ASSERT_NE(two, nullptr);
    platform::ui::testing::Click(four->GetSafeHwnd(), {60, 60});
    EXPECT_EQ(Opened(1).size(), 1u);
    EXPECT_NE(Opened(1)[0].find("acceptDataApplication"), std::string::npos);
    platform::ui::testing::Click(two->GetSafeHwnd(), {60, 60});
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"您没有权限,请联系您的管理员"});
    EXPECT_TRUE(HostCodes().empty());
}

TEST_F(Navigation, ThePayoutGateAsksTheSignState) {
    // The agreement dialog, shown to the unsigned, is closed unsigned here.
    struct Case {
        const char* reply;  // 8014
        bool opens;
    };
    const Case cases[] = {
        {R"({"RetCode":"00","ContractData":[{"Flag":" 12 ","Status":"1"}]})", true},
        {R"({"ContractData":[{"Flag":"4","Status":"0"},{"Flag":"12","Status":"1"}]})", true},
        {R"({"RetCode":"00","ContractData":[{"Flag":"12","Status":"0"}]})", false},
        {R"({"RetCode":"96","ContractData":[{"Flag":"12","Status":"1"}]})", false},
        {"not json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        fe.clearRequests();
        fe.script("8014", sim::Reply{c.reply}, sim::Times{1});
        bool offered = false;
        if (!c.opens)
            WhenShown("对外付款服务协议", [&](Window& dlg) {
                offered = true;
                dlg.SendMessage(WM_COMMAND, 5049, 0);
            });
        const std::size_t before = HostCodes().size();
        Click("17");
        EXPECT_EQ(HostCodes().size(), before + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(HostCodes().back(), 4);
        }
        ASSERT_TRUE(fe.waitForTransType("8014", std::chrono::seconds(5)));
        PumpMessagesFor(std::chrono::milliseconds(100));
        EXPECT_EQ(Labels(0), c.opens ? std::vector<std::string>{"资金服务-对外付款"} : std::vector<std::string>{});
        EXPECT_EQ(offered, !c.opens);
    }
}

TEST_F(Navigation, AnUnsignedMerchantSignsInTheAgreementFirst) {
    const char* unsigned8014 = R"({"RetCode":"00","ContractData":[{"Flag":"12","Status":"0"}]})";
    struct Case {
        std::vector<const char*> replies;  // 8013, one per press of 同意
        bool opens;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {{R"({"RetCode":"00"})"}, true, {}},
        {{R"({"RetCode":"8013_00"})", R"({"RetCode":"00"})"}, true, {"前置返回数据错误"}},  // 同意 again sends again
        {{R"({"RetCode":"96","RetMessage":"x"})"}, false, {"前置返回数据错误"}},  // then 取消
        {{R"({"RetMessage":"none"})", "garbage"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replies.front());
        testkit::MessageBoxes boxes;
        fe.clearRequests();
        fe.script("8014", sim::Reply{unsigned8014}, sim::Times{1});
        for (const char* r : c.replies) fe.script("8013", sim::Reply{r}, sim::Times{1});
        bool stayedOpen = true;
        WhenShown("对外付款服务协议", [&](Window& dlg) {
            for (std::size_t i = 0; i < c.replies.size(); ++i) {
                dlg.SendMessage(WM_COMMAND, 5048, 0);
                if (!dlg.IsWindowVisible()) stayedOpen = false;
            }
            if (dlg.IsWindowVisible()) dlg.SendMessage(WM_COMMAND, 5049, 0);
        });
        const std::size_t before = HostCodes().size();
        Click("17");
        EXPECT_EQ(HostCodes().size(), before + (c.opens ? 1 : 0));
        EXPECT_EQ(stayedOpen, !c.opens);
        std::size_t signs = 0;
        for (const auto& r : fe.requests())
            if (r.transType == "8013") {
                ++signs;
                EXPECT_NE(r.message().find("\"Flag\":\"12\""), std::string::npos);
            }
        EXPECT_EQ(signs, c.replies.size());
        EXPECT_EQ(boxes.texts, c.boxes);
        PumpMessagesFor(std::chrono::milliseconds(100));
        EXPECT_EQ(Labels(0), c.opens ? std::vector<std::string>{"资金服务-对外付款"} : std::vector<std::string>{});
    }
}

TEST_F(Navigation, ReportCodesReportThenOpenTheirDialogUntilCancel) {
    const struct {
        const char* code;
        const char* title;
        const char* label;
        const char* box;  // what OK says with nothing chosen
    } cases[] = {
        {"11", "收银报表下载", "收银后台-收银报表", "请选择需要下载的报表"},
        {"20", "收款报表下载", "资金服务-清算报表", "请选择需要生成报表的时间段"},
        {"21", "付款报表下载", "资金服务-付款报表", "请选择需要生成报表的时间段"},
        {"49", "邻里坊交易报表下载", "银联邻里坊-邻里坊交易报表", "请选择需要生成报表的时间段"},
        {"50", "摊易收报表下载", "收银后台-摊易收报表", "请选择需要生成报表的时间段"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        testkit::MessageBoxes boxes;
        fe.clearRequests();
        bool stayedOpen = false;
        {
            ModalSteps steps(host.hostWindow(), {{[&](Window& w) { return w.GetWindowText() == c.title; },
                                                  [&](Window& w) {
                                                      w.SendMessage(WM_COMMAND, IDOK, 0);
                                                      stayedOpen = IsWindow(w.GetSafeHwnd());
                                                  }}});
            Click(c.code);
        }
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.box});
        EXPECT_EQ(Labels(1), std::vector<std::string>{c.label});
        EXPECT_EQ(ModalSteps::TopModal(host.hostWindow()), nullptr) << "取消 ends it";
    }
    EXPECT_TRUE(Opened(0).empty());
}

TEST_F(Navigation, UserCheckOpensTheTicketPageOrSaysWhy) {
    struct Case {
        const char* code;
        const char* respCode;
        const char* ticket;
        const char* box;     // null: none
        const char* path;    // the ticket page opened; null: none
    };
    const Case cases[] = {
        {"19", "00", "TK-9", nullptr, "Interface/sqzjsCheck.action?reqStr="},
        {"33", "001", "TK-8", nullptr, "service/ticketCheck.action?reqStr="},
        {"34", "01", "", "用户名不存在!", nullptr},
        {"34", "02", "", "密码不正确!", nullptr},
        {"34", "03", "", "出现异常!", nullptr},
        {"34", "10", "", nullptr, nullptr},
        {"34", "00", "", "后台服务器返回数据有误!", nullptr},  // no ticket
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.respCode);
        testkit::MessageBoxes boxes;
        ClearOpened();
        portal.userCheck(c.respCode, c.ticket);
        if (std::string(c.respCode) == "00" && !*c.ticket) portal.userCheckRaw(R"({"respCode":"00"})");
        const std::size_t checks = portal.countOf("userCheck.action");
        Click(c.code);
        ASSERT_EQ(portal.countOf("userCheck.action"), checks + 1);
        EXPECT_EQ(portal.requests().back().opened.rfind(R"({"password":"pw<1>","username":"cashier 01"})", 0), 0u);
        if (c.box) EXPECT_EQ(boxes.texts, std::vector<std::string>{c.box});
        else EXPECT_TRUE(boxes.texts.empty());
        if (c.path) {
            const auto opened = Opened(1);
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].rfind(portal.baseUrl() + c.path, 0), 0u) << opened[0];
        } else {
            PumpMessagesFor(std::chrono::milliseconds(100));
            EXPECT_TRUE(Opened(0).empty());
        }
    }
    // Not JSON, and no answer at all.
    testkit::MessageBoxes boxes;
    portal.userCheckRaw("<html>busy</html>");
    Click("19");
    portal.userCheckRaw("");
    Click("19");
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"后台服务器返回数据有误!", "系统故障，请联系管理员."}));
}

TEST_F(Navigation, FinancingAndOrderLoanPagesCarryTheEncipheredCredentials) {
    Click("22");
    Click("104");
    auto opened = Opened(2);
    ASSERT_EQ(opened.size(), 2u);
    // Each page goes to a browser process of its own: either may be recorded first.
    if (opened[0].rfind("https://loan.test/", 0) != 0) std::swap(opened[0], opened[1]);
    EXPECT_EQ(opened[0].rfind("https://loan.test/req?s=", 0), 0u);
    // "cashier 01|pw<1>": 16 bytes, two blocks and a block of fill.
    EXPECT_EQ(opened[0].size(), std::string("https://loan.test/req?s=").size() + 48);
    EXPECT_EQ(opened[1].rfind(portal.baseUrl() + "/userLogin/login.action?type=operationGuide&reqStr=", 0), 0u);
    // The enciphered credentials never reach the daily log.
    std::string log;
    for (const auto& e : fs::directory_iterator(host.programDir() / "log")) {
        std::ifstream in(e.path());
        log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(log.find(opened[0].substr(opened[0].find("s=") + 2)), std::string::npos);
    EXPECT_EQ(log.find("pw<1>"), std::string::npos);
}

TEST_F(Navigation, MenusGreyByRightsLookedUpOnceAndOpenTheirPages) {
    std::vector<std::vector<MenuItem>> shown;
    unsigned choose = 0;
    auto old = SetPopupMenuHook([&](const std::vector<MenuItem>& items, Point) {
        shown.push_back(items);
        return choose;
    });
    Click("6");
    panel.SetParam("POWER", "");  // later rights do not change what was looked up
    choose = 32791;  // 32790 is greyed
    Click("5");
    SetPopupMenuHook(old);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0][0].grayed);   // 32789: right 14 false
    EXPECT_FALSE(shown[0][1].grayed);  // 32788: right 18 true
    EXPECT_TRUE(shown[1][0].grayed);   // 32790
    EXPECT_FALSE(shown[1][1].grayed);
    EXPECT_EQ(Labels(1), std::vector<std::string>{"收银前台-银行卡历史交易查询"});
    EXPECT_EQ(Opened(1), std::vector<std::string>{Prefix() + "trade/history.do"});
}

TEST_F(Navigation, LogInPagesArePrivateEscapedAndFilledInOrder) {
    std::ofstream(host.programDir() / "login.html") << kLoginPage;
    std::ofstream(host.programDir() / "logincy.html") << R"(<input value="a"><input value="b">)";
    Click("52");  // key 0: an empty address
    auto opened = Opened(1);
    ASSERT_EQ(opened.size(), 1u);
    const fs::path page = RecordingOpener::LocalPath(opened[0]);
    EXPECT_NE(page.parent_path(), host.programDir());
    struct stat st {};
    ASSERT_EQ(stat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(page);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, R"(<form action="https://portal.test/login"><input name="u" value="cashier 01"><input name="p" value="pw&lt;1&gt;"><input name="t" value=""></form>)");
    // Two value= fields: the page still opens with the user and the password.
    ClearOpened();
    auto old = SetPopupMenuHook([&](const std::vector<MenuItem>&, Point) { return 32794u; });
    panel.SetShowPos(23);
    Click("24");
    SetPopupMenuHook(old);
    opened = Opened(1);
    ASSERT_EQ(opened.size(), 1u);
    std::ifstream in2(RecordingOpener::LocalPath(opened[0]));
    const std::string two((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    EXPECT_EQ(two, R"(<input value="cashier 01"><input value="pw&lt;1&gt;">)");
    EXPECT_EQ(Labels(2), (std::vector<std::string>{"客户管理-会员卡管理", "客户管理-制卡商登录"}));
    EXPECT_FALSE(fs::exists(host.programDir() / "temp.html"));
}

// A fixture whose program folder holds tooltip.xml before the panel is made.
struct NavigationTips : Navigation {
    void SetUp() override {
        std::ofstream(host.programDir() / "tooltip.xml")
            << std::string(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tips>"
                           u8"<string id=\"3\">快速收银：扫码、刷卡、现金一键收款</string>"
                           u8"<string id=\"5\"></string></tips>");
        Navigation::SetUp();
    }
};

TEST_F(NavigationTips, TheTipBoxShowsOverAButtonWithItsTip) {
    Window* tip = nav->GetDlgItem(6003);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->IsWindowVisible());
    Window* quick = nav->GetDlgItem(3);
    platform::ui::testing::MouseMove(quick->GetSafeHwnd(), {20, 20});
    PumpMessages();
    EXPECT_TRUE(tip->IsWindowVisible());
    // The host's moves draw the tip of the button under the mouse (the
    // drawing itself lasts until the next paint: not read back here).
    Rect r = quick->GetWindowRect();
    nav->GetParent()->ScreenToClient(r);
    panel.MouseMove(r.left + 20, r.top + 20);
    panel.MouseMove(0, 0);
    platform::ui::testing::MouseLeave(quick->GetSafeHwnd());
    PumpMessages();
    EXPECT_FALSE(tip->IsWindowVisible());
}

TEST_F(Navigation, TheWheelScrollsALongGroupWithinItsRows) {
    auto top = [&](int id) {
        Rect r = nav->GetDlgItem(id)->GetWindowRect();
        nav->ScreenToClient(r);
        return r.top;
    };
    auto wheel = [&](int notches) {
        SendMessage(nav->GetSafeHwnd(), WM_MOUSEWHEEL, MakeWParam(0, std::uint16_t(std::int16_t(notches * WHEEL_DELTA))), 0);
    };
    // Two rows of the cash group fit: the wheel moves nothing.
    wheel(-1);
    EXPECT_EQ(top(2), 10);
    panel.SetShowPos(14);
    EXPECT_EQ(top(51), 460);
    wheel(-1);
    EXPECT_EQ(top(51), 415);
    EXPECT_EQ(top(15), -35);
    wheel(-10);  // down to the last row's bottom margin: 605 rows in 409
    EXPECT_EQ(top(51), 460 - 196);
    wheel(+1);
    EXPECT_EQ(top(51), 460 - 151);
    // Another group starts at the top again, and so does this one.
    panel.SetShowPos(1);
    panel.SetShowPos(14);
    EXPECT_EQ(top(51), 460);
    wheel(+3);
    EXPECT_EQ(top(15), 10);
}

}  // namespace
