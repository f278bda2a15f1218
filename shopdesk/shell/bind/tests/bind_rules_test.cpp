#include "bind/bind_rules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/program_keys.h"
#include "sim/frontend_cipher.h"
#include "testkit/temp_dir.h"

using namespace bind;

TEST(BindRules, FieldChecksRunInTheFailureTablesOrder) {
    const struct {
        bool agreement;
        const char* web;
        const char* pw;
        const char* term;
        FieldCheck out;
    } cases[] = {
        {false, "", "", "", FieldCheck::Agreement},
        {true, "89844015399000", "x", "12345678", FieldCheck::WebIdLength},    // 14
        {true, "8984401539900011", "x", "12345678", FieldCheck::WebIdLength},  // 16
        {true, "898440153990001", "", "1234567", FieldCheck::PasswordEmpty},
        {true, "898440153990001", "x", "1234567", FieldCheck::TermNoLength},
        {true, "898440153990001", "x", "123456789", FieldCheck::TermNoLength},
        {true, "898440153990001", "x", "12345678", FieldCheck::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.web);
        BindFields f;
        f.agreement = c.agreement;
        f.webId = c.web;
        f.password = c.pw;
        f.termNo = c.term;
        EXPECT_EQ(CheckBindFields(f), c.out);  // the user name may stay empty
    }
    EXPECT_STREQ(FieldCheckText(FieldCheck::Agreement), "您还未同意岚帆台使用协议");
    EXPECT_EQ(FieldCheckKind(FieldCheck::Agreement), 0);
    EXPECT_STREQ(FieldCheckText(FieldCheck::WebIdLength), "岑越网ID长度为15位");
    EXPECT_STREQ(FieldCheckText(FieldCheck::PasswordEmpty), "请输入密码");
    EXPECT_STREQ(FieldCheckText(FieldCheck::TermNoLength), "收银机编号长度为8位");
    EXPECT_EQ(FieldCheckKind(FieldCheck::TermNoLength), 1);
}

TEST(BindRules, RegisterNumberAndClientIdComeFromTheVolumeSerial) {
    const struct {
        std::uint32_t serial;
        const char* term;
        const char* client;
    } cases[] = {
        {4000000000u, "40000000",
         "EE6B2800"
         "0000000000000000"},  // ten digits: the first eight
        {123456u, "12345600",
         "1E240"
         "0000000000000000000"},  // six digits: filled with "00"
        {0x1A2B3C4Du, "43904110",
         "1A2B3C4D"
         "0000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        const MachineTexts t = MachineTextsFromSerial(c.serial);
        EXPECT_EQ(MakeTerminalNo(t.decimal), c.term);
        EXPECT_EQ(MakeClientId(t.hex), c.client);
        EXPECT_EQ(MakeClientId(t.hex).size(), 24u);
    }
    // The platform's serial of one folder stays the same from call to call.
    testkit::TempDir dir{"volume"};
    EXPECT_EQ(ProgramVolumeSerial(dir.str()), ProgramVolumeSerial(dir.str()));
}

TEST(BindRules, PasswordIsTheDigestDecipheredUnderTheMasterKey) {
    // Checked against OpenSSL: enciphering the field again gives the MD5 digest.
    const std::string field = ProtectBindPassword("123456", kDefaultLoginMasterKey);
    ASSERT_EQ(field.size(), 32u);
    const auto key = sim::cipher::fromHex(kDefaultLoginMasterKey);
    const auto clear = sim::cipher::tripleDesEcb(*key, *sim::cipher::fromHex(field), true);
    EXPECT_EQ(sim::cipher::toHex(*clear), sim::cipher::md5Hex("123456"));
}

TEST(BindRules, RetCodeSucceedsOnTwoLeadingZeros) {
    for (const char* ok : {"00", "0001"}) EXPECT_TRUE(IsBindSuccess(ok)) << ok;
    for (const char* bad : {"", "0", "01", "8000_00", "10"}) EXPECT_FALSE(IsBindSuccess(bad)) << bad;
}

TEST(BindRules, AnswerFieldsAreReadCutAndTyped) {
    ParsedAnswer p = ParseBindAnswer(
        R"({"RetCode":"0001","RetMessage":"ok","CYClientID":"ID0123456789012345678901234567890123",)"
        R"("TMK":"0123456789ABCDEF0123456789ABCDEF99","TMKCheck":"0123456789ABCDEF77","MerchName":"店",)"
        R"("Role":"1","Telephone":" 020 ","MerIsMerchFee":" 0 "})");
    ASSERT_EQ(p.kind, AnswerKind::Ok);
    EXPECT_EQ(p.answer.retCode, "00");
    EXPECT_EQ(p.answer.clientId.size(), 32u);
    EXPECT_EQ(p.answer.tmk, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(p.answer.tmkCheck, "0123456789ABCDEF");
    EXPECT_EQ(*p.answer.telephone, "020");
    EXPECT_FALSE(p.answer.hasTongZiJie);
    EXPECT_EQ(p.answer.isView, "0");
    EXPECT_EQ(MerchFeeFlag(p.answer.merIsMerchFee), "0");
    EXPECT_EQ(MerchFeeFlag(std::string("null")), "1");
    EXPECT_EQ(MerchFeeFlag(std::nullopt), "1");

    EXPECT_EQ(ParseBindAnswer("<html>").kind, AnswerKind::NotJson);
    EXPECT_EQ(ParseBindAnswer(R"({"RetCode":"01","RetMessage":"密码错误"})").kind, AnswerKind::Refused);
    EXPECT_EQ(ParseBindAnswer(R"({"RetCode":"00","TMK":12})").kind, AnswerKind::BadField);
    EXPECT_EQ(ParseBindAnswer(R"({"RetCode":"00","TongZiJie":"x"})").kind, AnswerKind::BadField);
    const ParsedAnswer t =
        ParseBindAnswer(R"({"RetCode":"00","TongZiJie":{"Facility":"F","IsView":"1","DayPercent":"0.05"}})");
    ASSERT_EQ(t.kind, AnswerKind::Ok);
    EXPECT_EQ(t.answer.facility + t.answer.isView + t.answer.dayPercent, "F10.05");
    EXPECT_EQ(CutGbk("\xD6\xD0\xCE\xC4", 3), "\xD6\xD0");  // never half a character
}

TEST(BindRules, ConfigIniHasSixLinesOwnerOnly) {
    BindAnswer a;
    a.clientId = "CID";
    a.tmk = "T1VALUE";
    a.tmkCheck = "T2VALUE";
    a.merchName = "测试商户";
    const std::string text = ConfigIniText("898440153990001", "43904110", a);
    EXPECT_EQ(text,
              "岑越商户ID:898440153990001\r\n岑越终端ID:43904110\r\nID:CID\r\nT1:T1VALUE\r\nT2:T2VALUE\r\n"
              "岑越商户名称:测试商户");
    testkit::TempDir dir{"ini"};
    const std::string path = ConfigIniPath(dir.str() + "/");
    ASSERT_TRUE(WriteOwnerOnlyFile(path, text));
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    EXPECT_EQ(dir.read("config/config.ini"), text);
}

TEST(BindRules, LogTextsMaskTheSecretMembers) {
    const std::string masked =
        MaskForLog(R"({"TMK":"AAAA","TMKCheck":"BBBB","RetCode":"00"})", {"TMK", "TMKCheck"});
    EXPECT_EQ(masked.find("AAAA"), std::string::npos);
    EXPECT_EQ(masked.find("BBBB"), std::string::npos);
    EXPECT_NE(masked.find("\"RetCode\":\"00\""), std::string::npos);
    EXPECT_EQ(MaskForLog("TMK=AAAA garbage", {"TMK"}).find("AAAA"), std::string::npos);
}
