#include "base/config_files.h"

#include "core_fixture.h"

namespace {

using ConfigFiles = ProgramDirTest;

TEST_F(ConfigFiles, ConfigIniPublishesValuesAfterTheLastColon) {
    const struct {
        const char* name;
        std::string file;
        const char* merch;
        const char* inst;
        const char* third;
    } cases[] = {
        {"bound",
         "岑越商户ID:123456789012345\r\n岑越终端ID:12345678\r\nID:0123456789ABCDEF0123456789ABCDEF\r\nT1:"
         "x\r\n",
         "123456789012345", "12345678", "0123456789ABCDEF0123456789ABCDEF"},
        {"two colons", "a:b:777\nc:d:88\n", "777", "88", ""},
        {"values cut to width", "m:1234567890123456789\nt:123456789\nID:0123456789ABCDEF0123456789ABCDEFXX\n",
         "123456789012345", "12345678", "0123456789ABCDEF0123456789ABCDEF"},
        {"short file, no colon", "merchant\n", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.write("config/config.ini", c.file);
        ReadConfigIni();
        EXPECT_EQ(lookup("CYMERCHID"), c.merch);
        EXPECT_EQ(lookup("CYINSTID"), c.inst);
        EXPECT_EQ(lookup("SOFTVER"), "");
        EXPECT_EQ(lookup("HARDVER"), "");
        const PublicTexts t = GetPublicTexts();
        EXPECT_EQ(t.merchNo, c.merch);
        EXPECT_EQ(t.instNo, c.inst);
        EXPECT_EQ(t.thirdLine, c.third);
        EXPECT_EQ(t.appDir, dir_.str() + "/");
    }
}

TEST_F(ConfigFiles, MissingConfigIniStillCreatesTheLogFolderAndPublishes) {
    host_.m_strUserId = "cashier01";
    ReadConfigIni();
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "log"));
    EXPECT_EQ(lookup("CYMERCHID"), "");
    EXPECT_EQ(lookup("USERID"), "cashier01");
    EXPECT_EQ(GetPublicTexts().userName, "cashier01");
}

TEST_F(ConfigFiles, PublishingANameTwiceKeepsOnePairWithTheLastValue) {
    SetNamedValue("USERID", "first");
    SetNamedValue("URL", "http://fe/");
    SetNamedValue("USERID", "second");
    EXPECT_EQ(lookup("USERID"), "second");
    EXPECT_EQ(GetPublicTexts().userName, "second");
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(LookupNamedValue("PASSWORD", buf, sizeof buf));
    EXPECT_EQ(buf[0], 'x');  // untouched
    ASSERT_TRUE(LookupNamedValue("URL", buf, sizeof buf));
    EXPECT_STREQ(buf, "htt");  // cut to capacity - 1

    // Read together, each as alone: found or untouched, cut to its own capacity.
    char user[3] = {'x', 'x', 'x'}, password[2] = {'x', 'x'}, url[32] = {};
    NamedValueRead reads[] = {{"USERID", user, sizeof user}, {"PASSWORD", password, sizeof password},
                              {"URL", url, sizeof url}};
    LookupNamedValues(reads, 3);
    EXPECT_TRUE(reads[0].found);
    EXPECT_STREQ(user, "se");
    EXPECT_FALSE(reads[1].found);
    EXPECT_EQ(password[0], 'x');
    EXPECT_TRUE(reads[2].found);
    EXPECT_STREQ(url, "http://fe/");
}

TEST_F(ConfigFiles, HostContextPublishesItsSevenValues) {
    host_.m_strUserId = "u";
    host_.m_strPassword = "p";
    host_.m_strUrl = "http://fe/";
    host_.m_strInstNo = "i";
    host_.m_strMerchNo = "m";
    EXPECT_FALSE(host_.GetConfigValue());
    EXPECT_EQ(lookup("USERID"), "u");
    EXPECT_EQ(lookup("PASSWORD"), "p");
    EXPECT_EQ(lookup("URL"), "http://fe/");
    EXPECT_EQ(lookup("CYINSTID"), "i");
    EXPECT_EQ(lookup("CYMERCHID"), "m");
    EXPECT_EQ(lookup("SOFTVER"), "V1.0.20");
    EXPECT_EQ(lookup("HARDVER"), "V1.0.0");
}

TEST_F(ConfigFiles, ReadLoginConfigPutsTheMerchantIntoTheThirdLine) {
    SetNamedValue("CYMERCHID", "123456789012345678");
    SetNamedValue("CYINSTID", "1234567890");
    SetNamedValue("USERID", "op");
    SetNamedValue("PASSWORD", "pw");
    ReadLoginConfig();
    const PublicTexts t = GetPublicTexts();
    EXPECT_EQ(t.merchNo, "123456789012345");
    EXPECT_EQ(t.instNo, "12345678");
    EXPECT_EQ(t.thirdLine, "123456789012345678");
    EXPECT_EQ(t.userName, "op");
    EXPECT_EQ(t.password, "pw");
}

TEST(HostContextRecord, FreshRecordHoldsTheDefaults) {
    const HostContext h;
    EXPECT_EQ(h.m_strAppName, "LFT");
    EXPECT_EQ(h.m_strHardVer, "V1.0.0");
    EXPECT_EQ(h.m_strSoftVer, "V1.0.20");
    EXPECT_EQ(h.m_strDataVer, "V1.0.20");
    EXPECT_EQ(h.m_strFinIsView, "0");
    EXPECT_EQ(h.m_strDefaultPwd, "1");
    EXPECT_EQ(h.m_strSpare47, "99");
    EXPECT_EQ(h.m_nTmsIdle, 1);
    EXPECT_EQ(h.m_dLargeAmountLimit, 0.0);
    EXPECT_EQ(h.m_strUserId, "");
}

TEST_F(ConfigFiles, AutoUpdateVersionsAreReadLineByLine) {
    const struct {
        const char* name;
        const char* file;
        const char* version;
        const char* soft;
        const char* data;
    } cases[] = {
        {"plain", "<Info>\n<Version>3</Version>\n<SoftVer>V2.1</SoftVer>\n<DataVer>V9</DataVer>\n</Info>\n",
         "3", "V2.1", "V9"},
        {"indented",
         "<Info>\r\n  <Version>3</Version>\r\n\t<SoftVer>V2.1</SoftVer>\r\n    <DataVer>V9</DataVer>\r\n",
         "3", "V2.1", "V9"},
        {"other element first on the line", "<Info><Version>3</Version>\n<SoftVer>V2.1</SoftVer>\n", "old",
         "old", "old"},
        {"DataVer not right after SoftVer",
         "<Version>3</Version>\n<SoftVer>V2</SoftVer>\n<X/>\n<DataVer>V9</DataVer>\n", "3", "V2", "old"},
        {"SoftVer before Version is not seen", "<SoftVer>V2</SoftVer>\n<Version>3</Version>\n", "3", "old",
         "old"},
        {"wrong closing tag", "<Version>3</Versio>\n", "old", "old", "old"},
        {"SoftVer on the Version line", "<Version>3</Version><SoftVer>V2</SoftVer>\n", "3", "old", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.write("config/autoupdate.xml", c.file);
        char version[16] = "old", soft[16] = "old", data[16] = "old";
        HostContext().ReadAutoUpdateVersion(version, sizeof version, soft, sizeof soft, data, sizeof data);
        EXPECT_STREQ(version, c.version);
        EXPECT_STREQ(soft, c.soft);
        EXPECT_STREQ(data, c.data);
    }
}

TEST_F(ConfigFiles, AutoUpdateValuesAreCutAndAnOverlongLineStopsReading) {
    dir_.write("config/autoupdate.xml",
               "<Version>123456789</Version>\n" + std::string(1100, ' ') + "\n<SoftVer>V2</SoftVer>\n");
    char version[5] = "", soft[8] = "old", data[8] = "old";
    HostContext().ReadAutoUpdateVersion(version, sizeof version, soft, sizeof soft, data, sizeof data);
    EXPECT_STREQ(version, "1234");
    EXPECT_STREQ(soft, "old");
}

TEST_F(ConfigFiles, ReadLabelValueTakesTheRestAfterLabelAndColon) {
    const auto path =
        dir_.write("config/config.ini", "岑越商户ID:123456789012345\n岑越终端ID:87654321\n").string();
    EXPECT_EQ(ReadLabelValue(path, "岑越终端ID"), "87654321");
    EXPECT_EQ(ReadLabelValue(path, "岑越商户ID"), "123456789012345");
    EXPECT_EQ(ReadLabelValue(path, "T1"), "");
    EXPECT_EQ(ReadLabelValue((dir_.path() / "none.ini").string(), "ID"), "");
}

}  // namespace
