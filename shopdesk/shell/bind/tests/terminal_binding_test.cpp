#include "bind/terminal_binding.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include "base/json_text.h"
#include "bind_fixture.h"
#include "clientdb/client_db.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"

using namespace bindtest;
using namespace std::chrono_literals;

namespace {

struct Binding : ProgramFolder {
    FakePrompts prompts;
    bind::BindServices services;
    int t0 = 0, phone = 0, saved = 0;
    std::string savedUser, savedPassword;
    void SetUp() override {
        ProgramFolder::SetUp();
        services.loadT0Info = [this] { ++t0; };
        services.queryCardPhone = [this] { ++phone; };
        services.saveLoginSettings = [this](const std::string& u, const std::string& p) {
            ++saved;
            savedUser = u;
            savedPassword = p;
        };
    }
    bool Bind(bool rebind, const bind::BindFields& f = DemoFields()) {
        bind::TerminalBinding b(prompts, services, rebind);
        const bool done = b.Bind(f);
        auth = b.Auth();
        return done;
    }
    std::string scalar(const std::string& sql) {
        clientdb::CClientDb store;
        EXPECT_TRUE(store.Open((dir.path() / "client.db").string()));
        std::string row;
        store.SelectRow(clientdb::sql::Name("TERMINALPARA"), row, 0);
        return row;
    }
    int rows(clientdb::sql::Name table) {
        clientdb::CClientDb store;
        EXPECT_TRUE(store.Open((dir.path() / "client.db").string()));
        return store.CountRows(table);
    }
    Json::Value reply(const char* code) {
        for (const auto& r : fe.requests())
            if (r.transType == code) {
                Json::Value v;
                ParseJsonText(r.replyJson, v);
                return v;
            }
        return {};
    }
    Json::Value request(const char* code) {
        for (const auto& r : fe.requests())
            if (r.transType == code) {
                Json::Value v;
                ParseJsonText(r.message(), v);
                return v;
            }
        return {};
    }
    std::string auth;
};

}  // namespace

TEST_F(Binding, SuccessRecordsTheBindingEverywhere) {
    dir.write("config.xml", "<Info>\r\n<CYMerchNo>111111111111111</CYMerchNo>\r\n</Info>\r\n");
    ASSERT_TRUE(Bind(false));
    const Json::Value sent = request("8000");
    EXPECT_EQ(sent["CYMerchNo"].asString(), "898440153990001");
    EXPECT_EQ(sent["CYTermNo"].asString(), "43904110");
    EXPECT_EQ(sent["CYClientID"].asString(), "1A2B3C4D0000000000000000");
    EXPECT_EQ(sent["CYInstNo"].asString(), "00000000");
    EXPECT_EQ(sent["UserName"].asString(), "cashier");
    EXPECT_EQ(sent["AppHead"]["SoftVer"].asString(), "V1.0.20+LFT+WIN+test");
    const Json::Value answer = reply("8000");
    const std::string tmk = answer["TMK"].asString(), check = answer["TMKCheck"].asString();

    EXPECT_EQ(read("config/config.ini"), "岑越商户ID:898440153990001\r\n岑越终端ID:43904110\r\nID:" +
                                             std::string(sim::DemoAccount::kClientId) + "\r\nT1:" + tmk +
                                             "\r\nT2:" + check +
                                             "\r\n岑越商户名称:" + sim::DemoAccount::kMerchName);
    const std::string row = scalar("");
    EXPECT_NE(row.find("TMK=" + tmk), std::string::npos) << row;
    EXPECT_NE(row.find("CYClientID=" + std::string(sim::DemoAccount::kClientId)), std::string::npos) << row;
    EXPECT_NE(row.find("RetCode=00"), std::string::npos) << row;

    // AddValue keeps the merchant that was there; the others are added.
    const std::string xml = read("config.xml");
    EXPECT_NE(xml.find("<CYMerchNo>111111111111111</CYMerchNo>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CYInstNo>00000000</CYInstNo>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CYClientID>" + std::string(sim::DemoAccount::kClientId) + "</CYClientID>"),
              std::string::npos);
    EXPECT_NE(xml.find("<WetherBind>1</WetherBind>"), std::string::npos);

    EXPECT_EQ(ctx.m_strMerchNo, "898440153990001");
    EXPECT_EQ(ctx.m_strTermNo, "43904110");
    EXPECT_EQ(ctx.m_strClientId, sim::DemoAccount::kClientId);
    EXPECT_EQ(ctx.m_strMerchName, sim::DemoAccount::kMerchName);
    EXPECT_EQ(ctx.m_strUserId, "cashier");
    EXPECT_EQ(ctx.m_strPassword, "123456");
    EXPECT_EQ(ctx.m_strRole, sim::DemoAccount::kRole);
    EXPECT_EQ(ctx.m_strTelephone, sim::DemoAccount::kTelephone);
    EXPECT_EQ(ctx.m_strMerIsMerchFee, "1");
    EXPECT_EQ(ctx.m_strFinIsView, "0");  // no TongZiJie
    EXPECT_FALSE(g_vecTopMenu.empty());
    EXPECT_EQ(g_vecTopMenu[0].value, "首页");

    // The follow-ups in their order, then the download and the saved credentials.
    std::vector<std::string> codes;
    for (const auto& r : fe.requests()) codes.push_back(r.transType);
    const std::vector<std::string> head(codes.begin(), codes.begin() + 4);
    EXPECT_EQ(head, (std::vector<std::string>{"8000", "7019", "7026", "1013"}));
    EXPECT_NE(std::find(codes.begin(), codes.end(), "7025"), codes.end());
    EXPECT_EQ(t0, 1);
    EXPECT_EQ(phone, 1);
    EXPECT_EQ(prompts.downloads, 1);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(savedPassword, "123456");
    EXPECT_TRUE(prompts.hints.empty());

    // No log holds the key, its check value or the protected password.
    const std::string logs = allLogs();
    EXPECT_NE(logs.find("发送报文8000"), std::string::npos);
    for (const std::string& secret : {tmk, check, sent["Password"].asString()})
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
}

TEST_F(Binding, SecondBindingKeepsTheSettingsButReplacesTheFile) {
    ASSERT_TRUE(Bind(false));
    bind::BindFields f = DemoFields();
    f.webId = "898440153990002";
    f.termNo = "12345678";
    ASSERT_TRUE(Bind(false, f));
    EXPECT_NE(read("config.xml").find("<CYMerchNo>898440153990001</CYMerchNo>"), std::string::npos);
    EXPECT_EQ(read("config/config.ini").rfind("岑越商户ID:898440153990002\r\n岑越终端ID:12345678", 0), 0u);
    EXPECT_EQ(ctx.m_strMerchNo, "898440153990002");
}

TEST_F(Binding, FailuresBeforeTheFileLeaveEverythingAsItWas) {
    const struct {
        const char* name;
        sim::Script script;
        std::string hint;
        int kind;
    } cases[] = {
        {"no answer",
         [] {
             sim::Script s;
             s.drop = true;
             return s;
         }(),
         bind::kNoConnection, 2},
        {"not JSON",
         [] {
             sim::Script s;
             s.text = "<html>busy</html>";
             return s;
         }(),
         bind::kBadAnswer, 2},
        {"refused",
         [] {
             sim::Script s;
             s.text = R"({"RetCode":"01","RetMessage":"商户不存在"})";
             return s;
         }(),
         "商户不存在", 1},
        {"8000_00",
         [] {
             sim::Script s;
             s.text = R"({"RetCode":"8000_00","RetMessage":"x"})";
             return s;
         }(),
         "x", 1},
        {"field of another type",
         [] {
             sim::Script s;
             s.text = R"({"RetCode":"00","RetMessage":"","TMK":["A"]})";
             return s;
         }(),
         bind::kCommFailed, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("config/config.ini", "old");
        fe.clearScripts();
        fe.script("8000", c.script);
        prompts.hints.clear();
        EXPECT_FALSE(Bind(false));
        EXPECT_EQ(prompts.hints, (std::vector<std::pair<std::string, int>>{{c.hint, c.kind}}));
        EXPECT_EQ(read("config/config.ini"), "old");
        EXPECT_EQ(rows("TERMINALPARA"), 0);
        EXPECT_EQ(read("config.xml").find("<WetherBind>1"), std::string::npos);
    }
}

TEST_F(Binding, PermissionQueryWithoutAnswerFailsTheBinding) {
    fe.script("7026", sim::Drop{});
    EXPECT_FALSE(Bind(false));
    EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"获取权限失败，网络故障,请检查网络连接"}));
    // Already recorded: the operator may press OK again.
    EXPECT_NE(read("config.xml").find("<WetherBind>1</WetherBind>"), std::string::npos);
    EXPECT_EQ(rows("TERMINALPARA"), 1);
    EXPECT_EQ(prompts.downloads, 0);
    EXPECT_EQ(saved, 0);

    fe.clearScripts();
    fe.script("7026", sim::Reply{R"({"RetCode":"00","RetMessage":"x"})"});
    prompts.hints.clear();
    EXPECT_FALSE(Bind(false));
    EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"获取用户信息失败，x"}));
}

TEST_F(Binding, AreaQuestionAnsweredNoEndsTheProgram) {
    int quits = 0;
    services.requestQuit = [&] { ++quits; };
    fe.script("7019", sim::Reply{R"({"RetCode":"00","IsLimit":"0"})"});
    prompts.yes = false;
    bind::TerminalBinding b(prompts, services, false);
    EXPECT_FALSE(b.Bind(DemoFields()));
    EXPECT_TRUE(b.QuitRequested());
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].rfind(bind::kAreaQuestion, 0), 0u);
    EXPECT_EQ(prompts.downloads, 0);
}

TEST_F(Binding, RebindAsksThenWipesBeforeTheRequest) {
    {
        clientdb::CClientDb store;
        ASSERT_TRUE(store.Open((dir.path() / "client.db").string()));
        ASSERT_EQ(store.SetPayExists("BankPay", "1"), 0);
        clientdb::TempGoodsLine goods;
        goods.OrderNo = "T1";
        goods.GoodsName = "旧商品";
        ASSERT_EQ(store.InsertTempGoods(goods), 0);
    }
    const int urls = rows("UrlInfo");
    ASSERT_GT(urls, 0);
    ASSERT_TRUE(Bind(false));
    g_vecSubMenu.push_back(MenuEntry{"99", "", "", "旧的", "7", "", 1});
    const std::string ini = read("config/config.ini");

    prompts.confirm = false;
    EXPECT_FALSE(Bind(true));
    EXPECT_EQ(prompts.questions, (std::vector<std::string>{bind::kRebindQuestion}));
    EXPECT_EQ(read("config/config.ini"), ini);
    EXPECT_EQ(rows("TERMINALPARA"), 1);

    // Confirmed but refused: the file stays empty and the tables wiped.
    prompts.confirm = true;
    fe.script("8000", sim::Reply{R"({"RetCode":"01","RetMessage":"no"})"}, sim::Times{1});
    EXPECT_FALSE(Bind(true));
    EXPECT_EQ(read("config/config.ini"), "");
    EXPECT_EQ(rows("TERMINALPARA"), 0);
    EXPECT_EQ(rows("ordergoodst"), 0);
    EXPECT_EQ(rows("UrlInfo"), urls);  // reference tables are not the merchant's data
    {
        clientdb::CClientDb store;
        ASSERT_TRUE(store.Open((dir.path() / "client.db").string()));
        std::string flags;
        store.GetPayExistsFlags(flags);
        EXPECT_EQ(flags.find('1'), std::string::npos) << flags;
    }

    ASSERT_TRUE(Bind(true));
    EXPECT_EQ(read("config/config.ini"), ini);
    EXPECT_EQ(rows("TERMINALPARA"), 1);
    for (const auto& e : g_vecSubMenu) EXPECT_NE(e.id, "99");  // the earlier sign-in's lists are gone
    EXPECT_EQ(std::count_if(g_vecTopMenu.begin(), g_vecTopMenu.end(),
                            [](const MenuEntry& e) { return e.id == "0"; }),
              1);
}

TEST_F(Binding, FinancingAndFeeFlagFollowTheAnswer) {
    fe.script("8000", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = sim::findDefaultReply("8000")->build({}, m, {});
                  v["MerIsMerchFee"] = " 0 ";
                  v["SendFlag"] = "1";
                  Json::Value t(Json::objectValue);
                  t["Facility"] = "F1";
                  t["IsView"] = "1";
                  t["DayPercent"] = "0.05";
                  v["TongZiJie"] = t;
                  return v;
              }});
    bind::TerminalBinding b(prompts, services, false);
    ASSERT_TRUE(b.Bind(DemoFields()));
    EXPECT_EQ(b.SendFlag(), 1);
    EXPECT_EQ(ctx.m_strMerIsMerchFee, "0");
    EXPECT_EQ(ctx.m_strFinFacility + "|" + ctx.m_strFinIsView + "|" + ctx.m_strFinDayPercent, "F1|1|0.05");
    EXPECT_NE(allLogs().find("重绑定:持卡人付手续费"), std::string::npos);
}

TEST_F(Binding, WebIdLookUpRotatesOverTheServers) {
    sim::FrontEndServer second, third;
    for (auto* s : {&fe, &second, &third}) s->script("1010", sim::Drop{});
    const auto addr = [&](int type) {
        dir.write("addr.xml", "<Info>\r\n<type>" + std::to_string(type) + "</type>\r\n<ip1>" + fe.url() +
                                  "</ip1>\r\n<ipdown1>d1</ipdown1>\r\n<ip2>" + second.url() +
                                  "</ip2>\r\n<ipdown2>d2</ipdown2>\r\n<ip3>" + third.url() +
                                  "</ip3>\r\n<ipdown3>d3</ipdown3>\r\n</Info>\r\n");
    };
    bind::TerminalBinding b(prompts, services, false);

    addr(1);
    ctx.m_strUrl = fe.url();
    EXPECT_EQ(b.FindMerchantId("cashier"), "");
    EXPECT_EQ(fe.requestCount() + second.requestCount() + third.requestCount(), 3u);
    EXPECT_EQ(second.requestCount(), 1u);
    EXPECT_EQ(third.requestCount(), 1u);
    EXPECT_EQ(prompts.hints, (std::vector<std::pair<std::string, int>>{{bind::kNoConnection, 0}}));
    EXPECT_EQ(ctx.m_strUrl, fe.url());
    EXPECT_EQ(ctx.m_strDownUrl, "d1");
    EXPECT_NE(read("addr.xml").find("<type>1</type>"), std::string::npos);

    addr(3);
    ctx.m_strUrl = third.url();
    prompts.hints.clear();
    EXPECT_EQ(b.FindMerchantId("cashier"), "");
    EXPECT_EQ(third.requestCount(), 2u);  // one attempt, then server 1 and the message
    EXPECT_EQ(prompts.hints.size(), 1u);

    // The second server answers.
    second.clearScripts();
    addr(1);
    ctx.m_strUrl = fe.url();
    prompts.hints.clear();
    EXPECT_EQ(b.FindMerchantId("cashier"), sim::DemoAccount::kMerchNo);
    EXPECT_EQ(prompts.texts(),
              (std::vector<std::string>{"您的岑越网ID为:" + std::string(sim::DemoAccount::kMerchNo)}));

    prompts.hints.clear();
    EXPECT_EQ(b.FindMerchantId(""), "");
    EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"请输入用户名"}));
}
