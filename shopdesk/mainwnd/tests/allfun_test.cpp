#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "base/daily_log.h"
#include "base/host_context.h"
#include "base/lookup_lists.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "mainwnd/allfun_catalogue.h"
#include "mainwnd/allfun_dlg.h"
#include "mainwnd/private_pages.h"
#include "mainwnd/web_sign_on.h"
#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "sim/frontend_server.h"
#include "sim/portal_server.h"
#include "testkit/temp_dir.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// A window that keeps the host messages it is sent or posted.
class Recorder : public Dialog {
public:
    Recorder() : Dialog(nullptr) {
        SetTemplate("recorder", WS_POPUP, Size{10, 10});
        CreateModeless();
    }
    std::vector<std::string> got;
    LResult WindowProc(const Message& m) override {
        if (m.id == WM_HOST_OPENMODULE) got.push_back("module " + std::to_string(m.wParam));
        if (m.id == WM_HOST_OPENFUNCTION) got.push_back("function " + m.text + " " + std::to_string(m.lParam));
        return Dialog::WindowProc(m);
    }
};

MenuEntry Entry(const std::string& id, const std::string& value, bool permitted = true) {
    MenuEntry e;
    e.id = id;
    e.value = value;
    e.permitted = permitted ? 1 : 0;
    return e;
}

std::vector<PanelButton>& Group(ButtonVectors& v, const char* code) {
    for (std::size_t i = 0; i < kButtonGroups.size(); ++i)
        if (std::string(kButtonGroups[i].father) == code) return v.vectors[i];
    throw std::logic_error("no group");
}

class AllFunTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitUi();
        ctx.m_strAppDir = dir.path().string() + "/";
        fs::create_directories(dir.path() / "log");
        ctx.m_strMerchNo = "898440358120001";
        ctx.m_strTermNo = "03055800";
        ctx.m_strUserId = "cashier 01";
        ctx.m_strPassword = "pw<1>";
        ctx.m_strFormsLogin = portal.baseUrl();
        ctx.m_strFinUrl = "https://fin.example/";
        ctx.m_strUrl = fe.url();
        g_pubdata = &ctx;
        for (const char* name : {"login.html", "logincy.html", "loginftk.html"})
            fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "shopdesk/mainwnd/tests/data/login.html", dir.path() / name);
        PageAddressTable() = {{42, "balance.do?a=1&b=2"}, {36, "today.do"}, {37, "history.do"},
                              {30, "https://card.example/login"}, {75, "https://vip.example/set"}};
        SetUrlOpener([this](const std::string& a) {
            opened.push_back(a);
            if (a.rfind("file://", 0) == 0) {
                std::ifstream in(a.substr(7), std::ios::binary);
                pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                struct stat st {};
                stat(a.substr(7).c_str(), &st);
                modes.push_back(st.st_mode & 0777);
            }
            return true;
        });
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c.text);
            return IDOK;
        });
        auth = PermissionText("14:true|18:false|");
        top = {Entry("0", "首页"), Entry("1", "收银前台"), Entry("14", "资金管理")};
        Group(vectors, "1") = {Entry("3", "快速收银"), Entry("2", "柜台收银", false)};
        Group(vectors, "14") = {Entry("17", "对外付款"), Entry("51", "备货星")};
    }
    void TearDown() override {
        page.reset();
        SetUrlOpener(nullptr);
        SetMessageBoxHook(nullptr);
        privatepages::RemoveAll();
        PageAddressTable().clear();
        FlushBugInfo();
        g_pubdata = nullptr;
    }
    CAllFunShowDlg& Open() {
        AllFunEnv env;
        env.ctx = &ctx;
        env.topMenu = &top;
        env.vectors = &vectors;
        env.auth = &auth;
        env.portalPrefix = "http://portal/sso?address=";
        env.mainWnd = main.GetSafeHwnd();
        env.homePanel = panel.GetSafeHwnd();
        page = std::make_unique<CAllFunShowDlg>(env);
        page->m_hHomeWnd = home.GetSafeHwnd();
        EXPECT_TRUE(page->CreateModeless());
        page->ShowWindow(SW_SHOW);
        PumpMessages();
        return *page;
    }

    testkit::TempDir dir{"allfun"};
    sim::PortalServer portal;
    sim::FrontEndServer fe;
    HostContext ctx;
    PermissionText auth;
    std::vector<MenuEntry> top;
    ButtonVectors vectors;
    Recorder main, home, panel;
    std::unique_ptr<CAllFunShowDlg> page;
    std::vector<std::string> opened, pages, boxes;
    std::vector<unsigned> modes;
};

}  // namespace

TEST(AllFunCatalogue, GroupsCoverTheirFunctionsOnce) {
    int total = 0;
    for (const auto& g : allfun::kGroups) {
        EXPECT_EQ(g.first, total) << g.code;
        total += g.count;
        EXPECT_EQ(allfun::FindGroup(g.code), &g);
    }
    EXPECT_EQ(total, int(allfun::kFunctions.size()));
    EXPECT_EQ(allfun::FindFunction(100)->action, allfun::Action::Inventory);
    EXPECT_EQ(allfun::FindFunction(2, allfun::FindGroup("8")), nullptr);
}

TEST_F(AllFunTest, OnlyTheHomeEntryShowsEveryGroupGreyed) {
    top = {Entry("0", "首页")};
    vectors = {};
    const auto layout = allfun::LayoutPage(top, vectors, "/img/");
    ASSERT_EQ(layout.headers.size(), 7u);
    for (std::size_t r = 0; r < 7; ++r) {
        const auto& h = layout.headers[r];
        SCOPED_TRACE(h.code);
        EXPECT_EQ(h.code, allfun::kGroups[r].code);
        EXPECT_EQ(h.caption, allfun::kGroups[r].caption);
        EXPECT_EQ(h.rect.top, 57 + 92 * int(r));
        EXPECT_EQ(h.image, std::string("/img/") + allfun::kGroups[r].image + (h.code == "53" ? ".png" : "_dis.png"));
        EXPECT_TRUE(h.restricted);
        EXPECT_FALSE(h.notify);
        for (const auto& t : layout.rows[r]) {
            EXPECT_TRUE(t.restricted);
            EXPECT_EQ(t.rect.top, 57 + 90 * int(r));
            EXPECT_NE(t.image.find("_dis.png"), std::string::npos);
        }
        EXPECT_EQ(int(layout.rows[r].size()), allfun::kGroups[r].count);
    }
    // The fifth row: its button at 425, its tiles at 417; the sixth and seventh below the page.
    EXPECT_EQ(layout.headers[4].rect.top, 425);
    EXPECT_EQ(layout.rows[4][0].rect.top, 417);
    EXPECT_GE(layout.rows[6][0].rect.top, 597);
    EXPECT_EQ(layout.rows[0][1].caption, "快速收银");
}

TEST_F(AllFunTest, HeldTilesComeFirstAndRestrictedOnesAreGreyed) {
    const auto layout = allfun::LayoutPage(top, vectors, "/img/");
    ASSERT_EQ(layout.headers.size(), 7u);
    EXPECT_EQ(layout.headers[0].code, "1");
    EXPECT_EQ(layout.headers[0].caption, "收银前台");
    EXPECT_EQ(layout.headers[0].image, "/img/cashierall.png");
    EXPECT_FALSE(layout.headers[0].restricted);
    EXPECT_EQ(layout.headers[2].code, "8");  // the first group the operator lacks
    const auto& row = layout.rows[0];
    const struct { const char* code; int left; const char* image; bool restricted; } expect[] = {
        {"3", 120, "/img/homekssyall.png", false}, {"2", 210, "/img/homegtsyall_dis.png", true},
        {"4", 300, "/img/hometyssyall_dis.png", true}, {"5", 390, "/img/bankcxall_dis.png", true},
        {"6", 480, "/img/cashcxall_dis.png", true},   {"7", 570, "/img/bankbalancecxall_dis.png", true},
    };
    ASSERT_EQ(row.size(), std::size(expect));
    for (std::size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(expect[i].code);
        EXPECT_EQ(row[i].code, expect[i].code);
        EXPECT_EQ(row[i].rect.left, expect[i].left);
        EXPECT_EQ(row[i].image, expect[i].image);
        EXPECT_EQ(row[i].restricted, expect[i].restricted);
    }
    EXPECT_EQ(layout.rows[1][0].code, "17");
    EXPECT_EQ(layout.rows[1][1].code, "51");  // held, out of catalogue order
    EXPECT_EQ(layout.rows[1][2].code, "15");
}

TEST_F(AllFunTest, RestrictedTilesPostOnlyTheApplyCodes) {
    Open();
    auto* held = page->GetDlgItem(2);   // held, not permitted
    auto* apply = page->GetDlgItem(15); // not held, an apply code
    ASSERT_TRUE(held && apply);
    platform::ui::testing::Click(held->GetSafeHwnd(), {10, 10});
    PumpMessages();
    EXPECT_EQ(boxes, std::vector<std::string>{"您没有权限,请联系您的管理员"});
    EXPECT_TRUE(opened.empty());
    platform::ui::testing::Click(apply->GetSafeHwnd(), {10, 10});
    PumpMessages();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://portal/sso?address=customer.do?operate=acceptDataApplication~merchno=898440358120001~termno=03055800");
    EXPECT_TRUE(page->IsWindowVisible());
    // Held and permitted, 17 posts module 4 and closes.
    platform::ui::testing::Click(page->GetDlgItem(17)->GetSafeHwnd(), {10, 10});
    PumpMessages();
    EXPECT_EQ(main.got, std::vector<std::string>{"module 4"});
    EXPECT_FALSE(page->IsWindowVisible());
}

TEST_F(AllFunTest, EveryCatalogueActionLeadsWhereItShould) {
    const std::string p = "http://portal/sso?address=";
    const std::string inv = "http://127.0.0.1:8888/";
    std::ofstream(dir.path() / "config.xml") << "<Info><InventoryPortal>" << inv << "</InventoryPortal></Info>";
    const struct {
        const char* code;
        int restricted;
        const char* opened;  // address given to the opener, "" none, "page" a private page
        const char* main;    // message to the main window
        const char* home;    // to the navigation bar
        const char* panel;   // to the home panel
        bool closes;
    } cases[] = {
        {"3", 0, "", "module 1", "", "", true},
        {"4", 1, "apply", "", "", "", false},
        {"4", 0, "", "module 3", "", "", true},
        {"7", 0, "http://portal/sso?address=balance.do?a=1~b=2", "", "", "", false},
        {"9", 0, "http://portal/sso?address=", "", "", "", false},  // no UrlInfo row: the prefix alone
        {"11", 0, "", "", "", "function 11 0", false},
        {"13", 0, "", "module 5", "function 8 0", "", true},
        {"51", 0, "", "module 8", "function 14 0", "", true},
        {"100", 0, "http://127.0.0.1:8888/CenYue/home.action?merchid=898440358120001&merchuserid=cashier%2001", "",
         "", "", false},
        {"25", 0, "page", "", "", "", false},
        {"52", 0, "page", "", "", "", false},
        {"57", 0, "userLogin", "", "", "", false},
        {"59", 0, "", "", "", "", false},
        {"14", 0, "", "", "function 14 0", "", true},
        {"999", 0, "", "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + std::to_string(c.restricted));
        Open();
        opened.clear();
        pages.clear();
        main.got.clear();
        home.got.clear();
        panel.got.clear();
        page->OnOpenFunction(c.code, c.restricted);
        PumpMessages();
        const std::string want = c.opened;
        if (want.empty()) EXPECT_TRUE(opened.empty());
        else if (want == "apply") EXPECT_EQ(opened, std::vector<std::string>{p + "customer.do?operate=acceptDataApplication~merchno=898440358120001~termno=03055800"});
        else if (want == "page") {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].rfind("file://", 0), 0u);
        } else if (want == "userLogin") {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], portal.baseUrl() + "userLogin/login.action?type=apply&reqStr=" +
                                     signon::EncodeReqStr(signon::UserJson("cashier 01", "pw<1>"), sim::kSignOnTestKey));
        } else EXPECT_EQ(opened, std::vector<std::string>{want});
        EXPECT_EQ(main.got, *c.main ? std::vector<std::string>{c.main} : std::vector<std::string>{});
        EXPECT_EQ(home.got, *c.home ? std::vector<std::string>{c.home} : std::vector<std::string>{});
        EXPECT_EQ(panel.got, *c.panel ? std::vector<std::string>{c.panel} : std::vector<std::string>{});
        EXPECT_EQ(!page->IsWindowVisible(), c.closes);
    }
    // The loan portal and code 59 reported their labels.
    ASSERT_TRUE(fe.waitForRequests(2, std::chrono::seconds(10)));
    std::vector<std::string> labels;
    for (const auto& r : fe.requests())
        if (r.transType == "1009") labels.push_back(r.message());
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_NE(labels[0].find("赊销速融-赊销速融申请"), std::string::npos);
    EXPECT_NE(labels[1].find("赊销速融-白条支付"), std::string::npos);
}

TEST_F(AllFunTest, QueryMenusGreyTheirItemsByRightsLookedUpOnce) {
    Open();
    std::vector<std::vector<MenuItem>> shown;
    auto old = SetPopupMenuHook([&](const std::vector<MenuItem>& items, Point) {
        shown.push_back(items);
        return items[0].id;  // the same-day query
    });
    page->OnOpenFunction("5", 1);
    auth = PermissionText("14:false|");  // changed after the first look-up: not read again
    page->OnOpenFunction("6", 1);
    page->OnOpenFunction("24", 1);
    SetPopupMenuHook(old);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[0][0].grayed);  // 14 true
    EXPECT_TRUE(shown[0][1].grayed);   // 18 false
    EXPECT_FALSE(shown[1][0].grayed);
    EXPECT_TRUE(shown[1][1].grayed);
    EXPECT_FALSE(shown[2][1].grayed);  // 6006 has no rights
    EXPECT_EQ(shown[2][0].text, "制卡商登陆");
    // 32790 (6004 same day) opens UrlInfo 36; 32789 (6005 same day) UrlInfo 38, absent; 32794 the card portal page.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "http://portal/sso?address=today.do");
    EXPECT_EQ(opened[1], "http://portal/sso?address=");
    EXPECT_EQ(opened[2].rfind("file://", 0), 0u);
    EXPECT_NE(pages[0].find("value=\"https://card.example/login\""), std::string::npos);
}

TEST(AllFunRights, WholeNamesAndAbsentMeansGranted) {
    const struct { const char* auth; bool r18; } cases[] = {
        {"18:false|", false}, {"18:true|", true}, {"", true}, {"18:false", true}, {"180:false|", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.auth);
        PermissionText auth(c.auth);
        AllFunEnv env;
        env.auth = &auth;
        CAllFunShowDlg page(env);
        EXPECT_EQ(page.HasMenuRight("18"), c.r18);
    }
}

TEST_F(AllFunTest, UnavailableFunctionsSayWhy) {
    Open();
    std::ofstream(dir.path() / "config.xml") << "<Info><ServiceTel>400-123-4567</ServiceTel></Info>";
    SendTextMessage(page->GetSafeHwnd(), WM_FUNCTION_UNAVAILABLE, "51");
    SendTextMessage(page->GetSafeHwnd(), WM_FUNCTION_UNAVAILABLE, "33");
    EXPECT_EQ(boxes, (std::vector<std::string>{"您没有权限,请联系您的管理员", "该功能暂未开通，如需开通请致电：400-123-4567"}));
}

TEST_F(AllFunTest, UserChecksLeadToTheirTicketPages) {
    Open();
    const std::string key = sim::kSignOnTestKey;
    const struct { const char* code; const char* respCode; const char* box; const char* address; } cases[] = {
        {"33", "00", "", "service/ticketCheck.action?reqStr="},
        {"19", "0000", "", "Interface/quickClearCheck.action?reqStr="},
        {"33", "01", "用户名不存在!", ""},
        {"33", "02", "密码不正确!", ""},
        {"33", "03", "出现异常!", ""},
        {"33", "09", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.respCode);
        opened.clear();
        boxes.clear();
        portal.userCheck(c.respCode, "TK-9");
        page->OnOpenFunction(c.code, 0);
        EXPECT_EQ(boxes, *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        if (!*c.address) {
            EXPECT_TRUE(opened.empty());
            continue;
        }
        const std::string json = std::string(c.code) == "19" ? signon::TicketJson("TK-9", "1", "SQZ", "")
                                                             : signon::TicketJson("TK-9", "1", "Z", "");
        EXPECT_EQ(opened, std::vector<std::string>{portal.baseUrl() + c.address + signon::EncodeReqStr(json, key)});
    }
    // The portal got the user's sign-on text, enciphered; none of it reached the log.
    const auto reqs = portal.requests();
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs[0].opened, signon::UserJson("cashier 01", "pw<1>"));
    FlushBugInfo();
    for (const auto& f : fs::directory_iterator(dir.path() / "log")) {
        std::ifstream in(f.path(), std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(log.find(reqs[0].body), std::string::npos);
        EXPECT_EQ(log.find("pw<1>"), std::string::npos);
    }
    boxes.clear();
    portal.userCheckRaw("<html>busy</html>");
    page->OnOpenFunction("33", 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"后台服务器返回数据有误!"});
}

TEST_F(AllFunTest, FinancingTicketOpensTheFinancingPortal) {
    Open();
    page->OnOpenFunction("22", 0);
    EXPECT_EQ(opened, std::vector<std::string>{"https://fin.example/merchLogin!jump?loginTicket=FIN898440358120001"});
    auto r = fe.waitForTransType("0002", std::chrono::seconds(5));
    ASSERT_TRUE(r);
    EXPECT_NE(r->body.find("\"UserData\":{\"MerchNo\":\"898440358120001\",\"UserName\":\"cashier 01\"}"), std::string::npos);
    opened.clear();
    fe.script("0002", sim::Reply{"{\"RetCode\":\"0002_01\",\"RetMessage\":\"未开通\"}"});
    page->OnOpenFunction("22", 0);
    fe.clearScripts();
    fe.script("0002", sim::Reply{"not json"});
    page->OnOpenFunction("22", 0);
    ctx.m_strUrl = "http://127.0.0.1:1/";
    page->OnOpenFunction("22", 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(boxes, (std::vector<std::string>{"未开通", "解包错误", "连接失败,请检查本地网络或者稍候再试"}));
}

TEST_F(AllFunTest, FilledLoginPagesAreEscapedOwnerOnlyAndGoneAfterUse) {
    std::ofstream(dir.path() / "login.html", std::ios::trunc)
        << "<input value=\"\"><input value=\"\"><input value=\"\">" << std::string(3000, ' ') << "END";
    Open();
    page->OnOpenFunction("25", 0);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rfind("<input value=\"cashier 01\"><input value=\"pw&lt;1&gt;\"><input value=\"https://vip.example/set\">", 0), 0u);
    EXPECT_EQ(pages[0].find("END"), std::string::npos);  // read as 2047 bytes at most
    EXPECT_EQ(modes[0], 0600u);
    const std::string path = opened[0].substr(7);
    EXPECT_EQ(path.find(ctx.m_strAppDir), std::string::npos);  // never in the program folder
    EXPECT_FALSE(fs::exists(dir.path() / "temp.html"));
    EXPECT_EQ(privatepages::Kept(), std::vector<std::string>{path});
    privatepages::Sweep(std::chrono::seconds(3600));
    EXPECT_TRUE(fs::exists(path));
    privatepages::Sweep(std::chrono::seconds(0));
    EXPECT_FALSE(fs::exists(path));
    page->OnOpenFunction("26", 0);
    const std::string second = opened.back().substr(7);
    EXPECT_NE(second, path);
    privatepages::RemoveAll();
    EXPECT_FALSE(fs::exists(second));
}
