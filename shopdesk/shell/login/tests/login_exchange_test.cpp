#include "shell/login_exchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "base/json_text.h"
#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "login_fixture.h"
#include "shell/login_seams.h"
#include "shell/menu_list.h"
#include "xml/xml_config.h"

using namespace login_test;
using namespace std::chrono_literals;

namespace {

// The simulator's own login answer with some members changed.
sim::ReplyWith LoginAnswer(std::function<void(Json::Value&)> change) {
    return sim::ReplyWith{[change](const sim::RecordedRequest& r, const Json::Value& m) {
        Json::Value v = sim::findDefaultReply("8011")->build(r, m, {});
        change(v);
        return v;
    }};
}

std::string AddrValue(const ProgramDir& p, const char* key) {
    CXmlConfig c;
    char buffer[200] = {};
    c.GetValue((p.appDir + "addr.xml").c_str(), "Info", key, buffer);
    return buffer;
}

std::string ConfigValue(const std::string& path, const char* key) {
    CXmlConfig c;
    char buffer[200] = {};
    c.GetValue(path.c_str(), "Info", key, buffer);
    return buffer;
}

bool WaitForFile(const fs::path& f, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(f)) return true;
        std::this_thread::sleep_for(20ms);
    }
    return fs::exists(f);
}

}  // namespace

TEST(LoginPassword, TheSentFieldEqualsTheOpenSslDerivation) {
    namespace c = sim::cipher;
    sim::FrontEndServer fe;
    ProgramDir p(fe.url());
    const std::string workingKey = sim::DemoAccount::kLoginWorkingKey;
    for (const std::string password : {"123456", "", "一个很长的密码 with spaces"}) {
        SCOPED_TRACE(password);
        fe.clearRequests();
        RecordingView view;
        (void)Login8011(p.Request(password), view);
        const auto sent = fe.waitForTransType("8011", 1s);
        ASSERT_TRUE(sent);
        Json::Value m;
        ASSERT_TRUE(ParseJsonText(sent->body, m));
        const auto expected =
            c::toHex(*c::tripleDesEcb(*c::fromHex(workingKey), *c::fromHex(c::md5Hex(password)), true));
        EXPECT_EQ(m["Password"].asString(), expected);
    }
}

TEST(LoginExchange, SuccessRunsTheSetUpToTheClosedStartWindow) {
    sim::FrontEndServer fe;
    ProgramDir p(fe.url());
    p.Param({{"CYTerminal", ""}});
    RecordingView view;
    LoginRequest req = p.Request();
    req.remember = true;
    req.autoStart = true;
    std::vector<bool> autoStarts;
    GetLoginSeams().setAutoStart = [&](bool on) { autoStarts.push_back(on); };
    const LoginResult r = Login8011(req, view);
    GetLoginSeams() = LoginSeams{};
    ASSERT_EQ(r.end, LoginEnd::SignedIn);
    EXPECT_EQ(autoStarts, std::vector<bool>{true});
    EXPECT_EQ(g_bAutoRun.load(), 1);
    EXPECT_TRUE(view.Saw("hide"));
    EXPECT_EQ(view.events.back(), "signed-in");
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(p.host.m_strUserId, "operator1");
    EXPECT_EQ(p.host.m_strMerchName, sim::DemoAccount::kMerchName);
    EXPECT_EQ(p.host.m_strMerIsMerchFee, "1");
    ASSERT_GE(g_vecTopMenu.size(), 1u);
    EXPECT_EQ(g_vecTopMenu[0].value, "首页");
    EXPECT_FALSE(g_vecSubMenu.empty());
    // The request as sent, and the order of the exchanges.
    const auto login = fe.waitForTransType("8011", 1s);
    ASSERT_TRUE(login);
    Json::Value sent;
    ASSERT_TRUE(ParseJsonText(login->body, sent));
    EXPECT_EQ(sent["Type"].asString(), "C");
    EXPECT_EQ(sent["CYMerchNo"].asString(), sim::DemoAccount::kMerchNo);
    EXPECT_EQ(sent["CYTermNo"].asString(), "12345678");
    EXPECT_EQ(sent["Password"].asString().size(), 32u);
    EXPECT_FALSE(sent["AppHead"]["SerialNo"].asString().empty());
    std::vector<std::string> order;
    for (const auto& q : fe.requests()) order.push_back(q.transType.empty() ? q.path : q.transType);
    const std::vector<std::string> head(order.begin(), order.begin() + 3);
    EXPECT_EQ(head, (std::vector<std::string>{"8011", "7019", "7026"}));
    // UpD.ini's eight lines and the saved credentials, config.xml owner-only.
    const std::string upd = p.dir.read("UpD.ini");
    EXPECT_EQ(std::count(upd.begin(), upd.end(), '\n'), 8);
    EXPECT_EQ(upd.substr(upd.size() - 3), "1\r\n");
    EXPECT_EQ(ConfigValue(p.appDir + "config.xml", "SAVEPASSWORD"), "1");
    EXPECT_EQ(fs::status(p.dir.path() / "config.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Nothing of the password reaches the log.
    for (const auto& f : fs::directory_iterator(p.dir.path() / "log")) {
        std::ifstream in(f.path());
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(log.find(sim::DemoAccount::kPassword), std::string::npos);
        EXPECT_EQ(log.find(sent["Password"].asString()), std::string::npos);
    }
}

TEST(LoginExchange, RefusalsShowRetMessageAndCountWrongPasswords) {
    sim::FrontEndServer fe;
    ProgramDir p(fe.url());
    {
        RecordingView view;
        EXPECT_EQ(Login8011(p.Request("654321"), view).end, LoginEnd::Refused);
        EXPECT_EQ(view.events, (std::vector<std::string>{"stop", "wrong", "message"}));
        EXPECT_EQ(view.messages.at(0), "密码错误,请重新输入");
    }
    fe.script("8011", sim::Reply{R"({"RetCode":"05","RetMessage":"该用户已停用"})"});
    RecordingView view;
    EXPECT_EQ(Login8011(p.Request(), view).end, LoginEnd::Refused);
    EXPECT_EQ(view.events, (std::vector<std::string>{"stop", "message"}));
    EXPECT_EQ(view.messages.at(0), "该用户已停用");
    // "0" alone is no success, and a text that is not JSON ends quietly.
    fe.clearScripts();
    fe.script("8011", sim::Reply{"<html>busy</html>"});
    RecordingView quiet;
    EXPECT_EQ(Login8011(p.Request(), quiet).end, LoginEnd::NotJson);
    EXPECT_EQ(quiet.events, (std::vector<std::string>{"stop"}));
}

TEST(LoginExchange, RotatesOverTheAddressPairsUntilTheFirstAgain) {
    sim::FrontEndServer live;
    const std::string closed = ClosedUrl();
    const struct {
        int startType;
        std::vector<std::string> urls;
        LoginEnd end;
        std::string typeAfter;
    } cases[] = {
        {2, {live.url(), closed, closed}, LoginEnd::Unreachable, "1"},  // 2, 3, then back at 1
        {3, {live.url(), closed, closed}, LoginEnd::Unreachable, "1"},  // 3, then 1
        {2, {closed, closed, live.url()}, LoginEnd::SignedIn, "3"},     // 2, then 3 answers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startType);
        ProgramDir p(c.urls[std::size_t(c.startType - 1)]);
        p.Param({{"CYTerminal", ""}});
        p.dir.write("addr.xml", AddrXml(c.startType, c.urls));
        live.clearRequests();
        RecordingView view;
        EXPECT_EQ(Login8011(p.Request(), view).end, c.end);
        EXPECT_EQ(AddrValue(p, "type"), c.typeAfter);
        if (c.end == LoginEnd::Unreachable) {
            EXPECT_EQ(view.messages, (std::vector<std::string>{"连接失败,请检查本地网络或者稍候再试!"}));
            EXPECT_EQ(p.host.m_strUrl, c.urls[0]);
            EXPECT_EQ(live.requestCount(), 0u);
        }
    }
}

TEST(LoginExchange, ATimedOutAnswerCountsAsNone) {
    sim::FrontEndServer slow;
    slow.script("8011", sim::Delay{3s});
    ProgramDir p(slow.url());
    p.dir.write("addr.xml", AddrXml(3, {ClosedUrl(), ClosedUrl(), slow.url()}));
    RecordingView view;
    LoginRequest req = p.Request();
    req.httpTimeoutSeconds = 1;
    EXPECT_EQ(Login8011(req, view).end, LoginEnd::Unreachable);
    EXPECT_EQ(AddrValue(p, "type"), "1");
}

TEST(SignInSetUp, DecliningTheIpLimitQuestionEndsWithoutSigningIn) {
    sim::FrontEndServer fe;
    fe.script("7019", sim::Reply{R"({"RetCode":"7019_00","IsLimit":"0"})"});
    ProgramDir p(fe.url());
    RecordingView view;
    view.yes = false;
    LoginRequest req = p.Request();
    req.settings.serviceTelephone = "400-111-2222";
    EXPECT_EQ(Login8011(req, view).end, LoginEnd::Declined);
    EXPECT_EQ(view.events.back(), "end");
    EXPECT_EQ(view.messages.back(),
              "尊敬的商户，您好！请在授权区域内使用，若有疑问，请致客服电话：400-111-2222");
    EXPECT_FALSE(fe.waitForTransType("7026", 100ms));
    EXPECT_EQ(g_nIpLimit.load(), 0);
}

TEST(SignInSetUp, AnAnnouncedUpdateStartsVersionkeeper) {
    sim::FrontEndServer fe;
    ProgramDir p(fe.url());
    p.dir.write("versionkeeper", "#!/bin/sh\necho started > \"$(dirname \"$0\")/keeper.txt\"\n");
    fs::permissions(p.dir.path() / "versionkeeper", fs::perms::owner_all);
    const struct {
        std::string verStatus, newSoft, path;
        bool starts;
    } cases[] = {
        {"P10", "V9.9.99", "http://down/pkg/", true},
        {"P00", "V9.9.99", "http://down/pkg/", false},     // software flag off
        {"A10", "V9.9.99", "http://down/pkg/", false},     // data version not newer
        {"P10", "V9.9.99", "http://down/\r\n7:x", false},  // a line break in a value: no order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verStatus + " " + c.path);
        fs::remove(p.dir.path() / "keeper.txt");
        fs::remove(p.dir.path() / "UpD.ini");
        fe.clearScripts();
        fe.script("8011", LoginAnswer([&](Json::Value& v) {
                      v["VerStatus"] = c.verStatus;
                      v["NewSoftVer"] = c.newSoft;
                      v["NewDataVer"] = p.host.m_strDataVer;
                      v["VerDownloadPath"] = c.path;
                  }));
        RecordingView view;
        EXPECT_EQ(Login8011(p.Request(), view).end, LoginEnd::SignedIn);
        EXPECT_EQ(WaitForFile(p.dir.path() / "keeper.txt", c.starts ? 5s : 300ms), c.starts);
        EXPECT_EQ(fs::exists(p.dir.path() / "UpD.ini"), c.path.find('\n') == std::string::npos);
        if (c.starts) {
            EXPECT_EQ(ConfigValue(p.appDir + "config/autoupdate.xml", "ShowUpdHints"), "1");
        }
    }
}

TEST(SignInSetUp, GoodsDownloadOnlyOnAnEmptyTableAfterTheButton) {
    sim::FrontEndServer fe;
    ProgramDir p(fe.url());
    const struct {
        bool withGoods;
        int automatic;
        int updatePendingLine8;  // UpD.ini line 8 before the login
        std::string expected;
    } cases[] = {
        {false, 0, 0, "goods-all"},  // no UpD.ini: an order is pending
        {false, 0, 1, "goods-changes"},
        {false, 1, 1, ""},
        {true, 0, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.updatePendingLine8)
            p.dir.write("UpD.ini", "1:\r\n2:\r\n3:\r\n4:\r\n5:\r\n6:\r\n7:\r\n1\r\n");
        else
            fs::remove(p.dir.path() / "UpD.ini");
        {
            CClientDb db;
            ASSERT_TRUE(db.Open(p.appDir + "client.db"));
            ASSERT_EQ(
                sqlite3_exec(db.handle(),
                             c.withGoods ? "insert into goodsdata(ID) values(1)" : "delete from goodsdata",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
        }
        RecordingView view;
        LoginRequest req = p.Request();
        req.automatic = c.automatic;
        EXPECT_EQ(Login8011(req, view).end, LoginEnd::SignedIn);
        std::string seen;
        for (const auto& e : view.events)
            if (e.rfind("goods", 0) == 0) seen = e;
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(SignInSetUp, AFailedPermissionQueryStopsWithItsMessage) {
    sim::FrontEndServer fe;
    ProgramDir p(fe.url());
    const struct {
        std::string reply;
        std::string message;
    } cases[] = {
        {R"({"RetCode":"00","RetMessage":"x"})", "获取用户信息失败，x"},
        {"not json", "获取用户信息失败,请重新登录"},
    };
    for (const auto& c : cases) {
        fe.clearScripts();
        fe.script("7026", sim::Reply{c.reply});
        fs::remove(p.dir.path() / "UpD.ini");
        RecordingView view;
        LoginRequest req = p.Request();
        req.remember = true;
        EXPECT_EQ(Login8011(req, view).end, LoginEnd::SetupStopped);
        EXPECT_EQ(view.messages.back(), c.message);
        EXPECT_EQ(view.events.back(), "stop");
        EXPECT_TRUE(fs::exists(p.dir.path() / "UpD.ini"));
        EXPECT_EQ(ConfigValue(p.appDir + "config.xml", "SAVEPASSWORD"), "1");
    }
}

TEST(SignInSetUp, KeepsTheAnswersMerchantValues) {
    sim::FrontEndServer fe;
    ProgramDir p(fe.url());
    fe.script("8011", LoginAnswer([](Json::Value& v) {
                  v["MerIsMerchFee"] = " null ";
                  v["Telephone"] = " 020123 ";
                  v["SendFlag"] = "1";
                  v["TongZiJie"]["Facility"] = "F1";
                  v["TongZiJie"]["IsView"] = "1";
                  v["TongZiJie"]["DayPercent"] = "0.05";
                  v.removeMember("MerPreGenerate");
              }));
    RecordingView view;
    EXPECT_EQ(Login8011(p.Request(), view).end, LoginEnd::SignedIn);
    EXPECT_EQ(p.host.m_strMerIsMerchFee, "1");
    EXPECT_EQ(p.host.m_strTelephone, "020123");
    EXPECT_EQ(view.sendFlag, 1);
    EXPECT_EQ(p.host.m_strFinFacility, "F1");
    EXPECT_EQ(p.host.m_strFinDayPercent, "0.05");
    EXPECT_EQ(p.host.m_strMerPreGenerate, "1");
    EXPECT_EQ(p.host.m_strMerPreUsed, "0");
    EXPECT_EQ(p.host.m_strPassword, sim::DemoAccount::kPassword);
}
