#include "base/lookup_lists.h"

#include <cstring>

#include <gtest/gtest.h>
#include "base/debug_out.h"

namespace {

class LookupLists : public ::testing::Test {
protected:
    void TearDown() override {
        PageAddressTable().clear();
        CityList().clear();
        ProvinceList().clear();
        HeadBankList().clear();
        BankBranchList().clear();
        KeyedCodeTable().clear();
    }
};

TEST_F(LookupLists, FirstMatchWins) {
    PageAddressTable() = {{7, "http://a/"}, {8, "http://b/"}, {7, "http://c/"}};
    std::string text = "stale";
    LookupCodeText(7, text);
    EXPECT_EQ(text, "http://a/");
    LookupCodeText(9, text);
    EXPECT_EQ(text, "");

    KeyedCodeRecord r1, r2;
    r1.number = 5;
    std::strcpy(r1.code, "123");
    r1.text = "first";
    r2.number = 5;
    std::strcpy(r2.code, "9");
    r2.text = "second";
    KeyedCodeTable() = {r1, r2};
    const struct {
        int number;
        const char* code;
        const char* out;
    } cases[] = {{5, "12", "first"}, {5, "", "first"}, {5, "9", "second"}, {5, "1234", ""}, {6, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        LookupKeyedCodeText(c.number, c.code, text);
        EXPECT_EQ(text, c.out);
    }
}

TEST_F(LookupLists, FieldChoosersAnswerEmptyOutOfRange) {
    ProvinceList() = {{"11", "北京"}, {"31", "上海"}};
    HeadBankList() = {{"102", "工商银行"}};
    EXPECT_EQ(ProvinceFieldAt(1, 0), "31");
    EXPECT_EQ(ProvinceFieldAt(1, 1), "上海");
    EXPECT_EQ(ProvinceFieldAt(2, 0), "");
    EXPECT_EQ(ProvinceFieldAt(-1, 0), "");
    EXPECT_EQ(ProvinceFieldAt(0, 2), "");
    EXPECT_EQ(ProvinceNameOf("11"), "北京");
    EXPECT_EQ(ProvinceNameOf("99"), "");
    EXPECT_EQ(HeadBankFieldAt(0, 1), "工商银行");
    EXPECT_EQ(HeadBankFieldAt(1, 1), "");
    const std::vector<CityRecord> cities{{"11", "1100", "北京市"}};
    EXPECT_EQ(CityFieldAt(cities, 0, 0), "1100");
    EXPECT_EQ(CityFieldAt(cities, 0, 1), "北京市");
    EXPECT_EQ(CityFieldAt(cities, 1, 0), "");
    const std::vector<BankBranchRecord> branches{{"11", "1100", "102", "10211", "西单支行"}};
    EXPECT_EQ(BranchFieldAt(branches, 0, 0), "10211");
    EXPECT_EQ(BranchFieldAt(branches, 0, 1), "西单支行");
    EXPECT_EQ(BranchFieldAt(branches, 0, 3), "");
}

TEST_F(LookupLists, SelectionsAppendAndCountWhatWasThere) {
    CityList() = {{"11", "1100", "北京市"}, {"31", "3100", "上海市"}, {"11", "1101", "x"}};
    std::vector<CityRecord> out{{"0", "0", "kept"}};
    EXPECT_EQ(SelectCities("11", out), 3);
    EXPECT_EQ(out[1].CityID, "1100");
    EXPECT_EQ(out[2].CityID, "1101");
    std::vector<CityRecord> all;
    EXPECT_EQ(SelectCities("", all), 3);

    BankBranchList() = {
        {"11", "1100", "102", "1", "a"}, {"11", "1100", "103", "2", "b"}, {"11", "1100", "102", "3", "c"}};
    std::vector<BankBranchRecord> branches;
    EXPECT_EQ(SelectBranches("11", "1100", "102", branches), 2);
    EXPECT_EQ(branches[1].BankId, "3");
    EXPECT_EQ(SelectBranches("11", "1100", "", branches), 2);
}

TEST(DebugOut, FramesLinesAndRedactsSecrets) {
    std::vector<std::string> got;
    SetDebugOutputSink([&](const std::string& framed) { got.push_back(framed); });
    EXPECT_TRUE(DebugOutputEnabled());
    DebugOutLine("hello");
    DebugOutLineStd("{\"PIN\":\"123456\"}");
    SetDebugOutputSink(nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"\r\nhello\r\n", "\r\n{\"PIN\":\"***\"}\r\n"}));

    EXPECT_EQ(RedactSecrets("{\"PassWord\":\"s3cret\",\"UserName\":\"bob\",\"Pin\":\"\"}"),
              "{\"PassWord\":\"***\",\"UserName\":\"bob\",\"Pin\":\"\"}");
    EXPECT_EQ(RedactSecrets("{\"a\":{\"TrackData2\" : \"6222\\\"x\",\"b\":\"1\"}}"),
              "{\"a\":{\"TrackData2\" : \"***\",\"b\":\"1\"}}");
    EXPECT_EQ(RedactSecrets("{userPwd:abc,name:x}"), "{userPwd:***,name:x}");
}

}  // namespace
