#include <gtest/gtest.h>

#include "login_fixture.h"
#include "shell/login_files.h"
#include "shell/menu_list.h"
#include "shell/t0_info.h"
#include "shell/update_decision.h"
#include "sim/stub_txncore.h"
#include "xml/xml_config.h"

using namespace login_test;
using namespace std::chrono_literals;

TEST(LoginFiles, ConfigIniTakesTheValueAfterTheFirstColonOfEitherWidth) {
    for (const std::string colon : {":", "：", "\xA3\xBA"}) {
        SCOPED_TRACE(colon);
        ProgramDir p;
        p.dir.write("config/config.ini", ConfigIni(colon));
        const LoginConfigIni ini = ReadLoginConfigIni(p.appDir);
        EXPECT_EQ(ini.merchNo, sim::DemoAccount::kMerchNo);
        EXPECT_EQ(ini.termNo, "12345678");
        EXPECT_EQ(ini.clientId, sim::DemoAccount::kClientId);
        EXPECT_EQ(ini.encWorkingKey, EncryptedWorkingKey());
    }
    EXPECT_EQ(ConfigIniValue("地址:http://a:80/"), "http://a:80/");
    EXPECT_EQ(ConfigIniValue("无冒号"), "");
    // A GBK character whose second byte is 0x3A is no colon ("秤" is B3 D3; "乗" has no
    // GBK form, so a made pair stands in): the lead byte takes its trail with it.
    EXPECT_EQ(ConfigIniValue("\x81\x3A"
                             "ab:cd"),
              "cd");
    ProgramDir p;
    p.dir.write("config/config.ini", "商户号:12345678901234567890\r\n终端号:123456789\r\n");
    EXPECT_EQ(ReadLoginConfigIni(p.appDir).merchNo.size(), 15u);
    EXPECT_EQ(ReadLoginConfigIni(p.appDir).termNo, "12345678");
}

TEST(LoginFiles, UpdIniPendingFlagAndItsEightLines) {
    ProgramDir p;
    EXPECT_EQ(ReadUpdatePending(p.appDir), 1);  // no file
    p.dir.write("UpD.ini", "1:\n2:\n3:\n4:\n5:\n6:\n7:\n");
    EXPECT_EQ(ReadUpdatePending(p.appDir), 1);  // seven lines
    p.dir.write("UpD.ini", "1:\n2:\n3:\n4:\n5:\n6:\n7:\n0\n");
    EXPECT_EQ(ReadUpdatePending(p.appDir), 1);
    UpdateOrder order{"P10", "V1.0.30", "V1.0.20", "A", "B", "C", "http://down:80/pkg/"};
    ASSERT_EQ(WriteUpdIni(p.appDir, order), UpdWrite::Written);
    EXPECT_EQ(p.dir.read("UpD.ini"),
              "1:P10\r\n2:V1.0.30\r\n3:V1.0.20\r\n4:A\r\n5:B\r\n6:C\r\n7:http://down:80/pkg/\r\n1\r\n");
    EXPECT_EQ(ReadUpdatePending(p.appDir), 0);
    for (const std::string bad : {"x\r\n8:0", "x\ny", "x\r"}) {
        UpdateOrder o = order;
        o.newSoftVer = bad;
        EXPECT_EQ(WriteUpdIni(p.appDir, o), UpdWrite::Refused);
    }
    EXPECT_EQ(ReadUpdatePending(p.appDir), 0);  // the written order stays
}

TEST(SavedCredentials, SaveReadBackAndUntick) {
    ProgramDir p;
    const std::string key = "71846268";
    EXPECT_FALSE(ReadSavedCredentials(p.appDir).saved);
    ASSERT_TRUE(SaveLoginSettings(p.appDir, true, "operator1", "123456", key));
    EXPECT_EQ(fs::status(p.dir.path() / "config.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    SavedCredentials saved = ReadSavedCredentials(p.appDir);
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.userName, "operator1");
    EXPECT_NE(saved.storedPassword, "123456");
    EXPECT_EQ(DecryptSavedPassword(saved, key), "123456");
    EXPECT_NE(DecryptSavedPassword(saved, "00000000"), "123456");
    // Unticked: only SAVEPASSWORD changes, and nothing is read back.
    ASSERT_TRUE(SaveLoginSettings(p.appDir, false, "other", "999", key));
    EXPECT_FALSE(ReadSavedCredentials(p.appDir).saved);
    EXPECT_NE(p.dir.read("config.xml").find("operator1"), std::string::npos);
    // Values are read into 50-character fields.
    p.dir.write("config.xml",
                ConfigXml("<SAVEPASSWORD>1</SAVEPASSWORD>\n<LOGINUSERNAME>" + std::string(60, 'u') +
                          "</LOGINUSERNAME>\n<LOGINPASSWORD></LOGINPASSWORD>\n"));
    saved = ReadSavedCredentials(p.appDir);
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.userName.size(), 49u);
    EXPECT_TRUE(saved.storedPassword.empty());
}

TEST(UpdateDecision, KindsAndComparisons) {
    const struct {
        const char *status, *soft, *data;
        bool update;
    } cases[] = {
        {"A11", "V1.0.21", "V1.0.21", true},
        {"A11", "V1.0.21", "V1.0.20", false},
        {"P10", "V1.0.21", "", true},
        {"P00", "V1.0.21", "", false},
        {"P10", "V1.0.20", "", false},
        {"D01", "", "V1.0.3", true},
        {"D00", "", "V1.0.3", false},
        {"Q11", "V1.0.30", "V1.0.21", true},
        {"Q11", "X1.0.30", "V1.0.21", false},
        {"Z11", "V9", "V9", false},
        {"", "V9", "V9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + c.soft + " " + c.data);
        EXPECT_EQ(ShouldUpdate(c.status, c.soft, c.data, "V1.0.20", "V1.0.20"), c.update);
    }
    EXPECT_TRUE(IsNewerVersion("V1.0.3", "V1.0.20"));  // character by character
    EXPECT_FALSE(IsNewerVersion("V1.0", "V1.0.20"));   // equal over A's length
    EXPECT_TRUE(IsNewerVersion("V1.0.20a", "V1.0.20"));
    EXPECT_FALSE(IsNewerByParts("V1.0.100", "V1.0.20"));  // as texts "1.0.100" < "1.0.20"
}

TEST(T0Info, FillsTheHostRecordThroughThePaymentCore) {
    ProgramDir p;
    sim::StubTxnCore stub(p.dir.path());
    platform::Module core;
    ASSERT_EQ(core.Load(p.dir.path() / "txncore.so"), platform::ModuleError::Ok);
    g_hTxnCore = &core;
    p.Param({{"CYTerminal", "87654321"}});
    stub.Script("do_T0Query", 0, "1000000012345000000000000004ABCD0200017");
    EXPECT_TRUE(LoadT0Info(p.host, p.appDir));
    EXPECT_EQ(p.host.m_strTerminal, "87654321");
    EXPECT_EQ(p.host.m_bT0Enabled, 1);
    EXPECT_EQ(p.host.m_strT0Info[0], "123.45");
    EXPECT_EQ(p.host.m_strT0Info[2], "02");
    EXPECT_EQ(p.host.m_strT0Info[4], "ABCD");
    EXPECT_EQ(p.host.m_strT0Channel, "17");
    ASSERT_EQ(stub.Calls("do_T0Query").size(), 1u);
    // A truncated answer changes nothing; a failure neither.
    p.host.m_strT0Info[4] = "kept";
    stub.ClearScript();
    stub.Script("do_T0Query", 0, "10000000123450000");
    EXPECT_FALSE(LoadT0Info(p.host, p.appDir));
    stub.ClearScript();
    stub.Script("do_T0Query", -1, "通讯失败");
    EXPECT_FALSE(LoadT0Info(p.host, p.appDir));
    EXPECT_EQ(p.host.m_strT0Info[4], "kept");
    // No terminal number: no query at all.
    stub.ClearCalls();
    p.Param({{"CYTerminal", ""}});
    EXPECT_FALSE(LoadT0Info(p.host, p.appDir));
    EXPECT_TRUE(stub.Calls("do_T0Query").empty());
    g_hTxnCore = nullptr;
}

TEST(CardPhone, MatchAndMismatch) {
    sim::FrontEndServer fe;
    ProgramDir p(fe.url());
    p.host.m_strStoredvalueUrl = fe.baseUrl() + "/";
    p.host.m_strUserId = "operator1";
    LoadCardPhone(p.host, 5);
    EXPECT_EQ(p.host.m_strCardPhone, "13800000000");
    const struct {
        std::string reply;
    } mismatches[] = {
        {R"({"hm_id":"000000000000000","operator_id":"operator1","phone":"1"})"},
        {R"({"hm_id":")" + std::string(sim::DemoAccount::kMerchNo) + R"(","operator_id":"x","phone":"2"})"},
        {R"({"operator_id":"operator1","phone":"3"})"},
        {"not json"},
    };
    for (const auto& m : mismatches) {
        SCOPED_TRACE(m.reply);
        fe.clearScripts();
        fe.script("memberInterface/getPhone", sim::Reply{m.reply});
        p.host.m_strCardPhone = "kept";
        LoadCardPhone(p.host, 5);
        EXPECT_EQ(p.host.m_strCardPhone, "kept");
    }
    const auto asked = fe.requests().front();
    EXPECT_EQ(asked.path, "/memberInterface/getPhone");
    EXPECT_NE(asked.body.find("\"operator_id\":\"operator1\""), std::string::npos);
}

TEST(Permissions, TheAnswerFillsBothListsAfresh) {
    sim::FrontEndServer fe;
    ProgramDir p(fe.url());
    fe.script(
        "7026",
        sim::Reply{
            R"({"RetCode":"7026_00","Auth":"A|B","position":[)"
            R"({"id":" 1 ","menu":"0","number":"1","value":"  收银","father":" 0 ","fatherValue":""},)"
            R"({"id":"2","menu":"0","number":"2","value":"柜台","father":"1","fatherValue":"收银"}]})"});
    for (int round = 0; round < 2; ++round) {
        const PermissionResult r = QueryPermissions7026(5);
        ASSERT_EQ(r.end, PermissionEnd::Ok);
        EXPECT_EQ(r.auth, "A|B");
        ASSERT_EQ(g_vecTopMenu.size(), 2u);  // the home page once, also after a second query
        EXPECT_EQ(g_vecTopMenu[0].value, "首页");
        EXPECT_EQ(g_vecTopMenu[1].id, "1");
        EXPECT_EQ(g_vecTopMenu[1].value, "  收银");
        ASSERT_EQ(g_vecSubMenu.size(), 1u);
        EXPECT_EQ(g_vecSubMenu[0].fatherValue, "收银");
    }
    fe.clearScripts();
    fe.script("7026", sim::Reply{R"({"RetCode":"7026_00","Auth":"","position":[]})"});
    EXPECT_EQ(QueryPermissions7026(5).end, PermissionEnd::Ok);
    EXPECT_EQ(g_vecTopMenu.size(), 1u);
    EXPECT_TRUE(g_vecSubMenu.empty());
    fe.clearScripts();
    fe.script("7026", sim::Reply{R"({"RetCode":"00","RetMessage":"拒绝"})"});
    const PermissionResult refused = QueryPermissions7026(5);
    EXPECT_EQ(refused.end, PermissionEnd::Refused);
    EXPECT_EQ(refused.message, "获取用户信息失败，拒绝");
    EXPECT_EQ(g_vecTopMenu.size(), 1u);  // a failure leaves the lists
    const auto sent = fe.waitForTransType("7026", 1s);
    ASSERT_TRUE(sent);
    EXPECT_NE(sent->body.find("\"ReqType\":\"C\""), std::string::npos);
}
