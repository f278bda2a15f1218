#include <gtest/gtest.h>

#include "base/public_data.h"
#include "base/server_request.h"
#include "remit_fixture.h"
#include "remitdesk/card_rules.h"
#include "remitdesk/paging.h"
#include "remitdesk/params.h"
#include "remitdesk/utilities.h"

using namespace remit;

TEST(RemitReplyValue, ReadsAfterKeyUpToTerminatorOrBrace) {
    const struct {
        const char* text;
        const char* key;
        const char* want;
    } cases[] = {
        {"pageCount:3,TotalNum:45}", "pageCount", "3"},
        {"pageCount:3,TotalNum:45}", "TotalNum", "45"},
        {"{Name:null,ID:7}", "Name", ""},
        {"{Name:NuLL}", "Name", ""},
        {"{ ID:7, CityID:9}", "ID", "7"},
        {"{CityID:9, ID:7}", "ID", "7"},  // the blank-prefixed key wins over CityID
        {"{ID:7", "ID", ""},              // no closing brace: no value
        {"{Other:1}", "ID", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.key);
        EXPECT_EQ(ExtractReplyValue(c.text, c.key, ":", ","), c.want);
    }
}

TEST(RemitUtilities, PhoneLengthAndGradient) {
    EXPECT_TRUE(HasPhoneLength("13800000000"));
    EXPECT_TRUE(HasPhoneLength("abcdefghijk"));
    EXPECT_FALSE(HasPhoneLength("1380000000"));
    EXPECT_FALSE(HasPhoneLength(""));
    EXPECT_FALSE(HasPhoneLength("138000000001"));
    const auto rows = GradientRows(250, 250, 250, 20);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front(), platform::ui::Rgb(250, 250, 250));
    EXPECT_EQ(rows.back(), platform::ui::Rgb(254, 254, 254));
    EXPECT_EQ(GradientRows(0, 100, 200, 20).size(), 20u);
}

TEST_F(RemitFixture, AddRequestItemNamesThePendingFields) {
    CServerRequest r;
    r.FillHeadFromConfig("7009", "101010", 2);
    r.AddSecondaryField(3, "OrderNo", "A1");
    r.AddSecondaryField(3, "Amount", "1.00");
    AddRequestItem(r, "OrderData0");
    r.AddSecondaryField(3, "OrderNo", "A2");
    AddRequestItem(r, "OrderData1");
    char message[kRequestMessageSize] = {};
    (void)r.SendWithItemsAndUnpack(message);
    r.Lock(false);
    ASSERT_EQ(fe.requestCount(), 1u);
    const auto m = sim::parseJson(fe.requests()[0].message());
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)["OrderData0"]["OrderNo"].asString(), "A1");
    EXPECT_EQ((*m)["OrderData0"]["Amount"].asString(), "1.00");
    EXPECT_EQ((*m)["OrderData1"]["OrderNo"].asString(), "A2");
    EXPECT_FALSE((*m)["OrderData1"].isMember("Amount"));
}

TEST(RemitParams, ReplacedInPlaceExactNamesAndCutOnCharacters) {
    ClearPublicData();
    SetParam("LIMITIP", "1");
    SetParam("LIMITIP", "0");
    int pairs = 0;
    for (const auto& p : NamedValues()) pairs += p.first == "LIMITIP";
    EXPECT_EQ(pairs, 1);
    EXPECT_EQ(ParamText("LIMITIP"), "0");
    char buffer[8] = "keep";
    EXPECT_EQ(CopyParam("limitip", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "keep");
    SetParam("NAME", "ab\xd6\xd0\xce\xc4");  // "ab" and two GBK characters
    char small[6];
    EXPECT_EQ(CopyParam("NAME", small, sizeof small), 1);
    EXPECT_STREQ(small, "ab\xd6\xd0");  // the second character does not fit whole
    EXPECT_EQ(ParamNumber("MISSING"), 0);
}

TEST(RemitPaging, ButtonTable) {
    using B = PagingButtons;
    const struct {
        int page, count;
        bool rows;
        std::optional<B> want;
    } cases[] = {
        {1, 1, true, B{}},                   // one page: all off
        {2, 5, true, B{true, true, true}},   // middle
        {5, 5, true, B{true, false, true}},  // last page
        {1, 5, true, B{false, true, true}},  // first page
        {3, 5, false, B{}},                  // no rows
        {0, 0, true, std::nullopt},          // before the first query
        {0, 1, true, std::nullopt},          // one page, page below 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.count));
        EXPECT_EQ(PagingFor(c.page, c.count, c.rows), c.want);
    }
}

TEST(RemitPaging, GoRefusesEmptyOutsideAndCurrent) {
    const struct {
        const char* box;
        std::optional<int> want;
    } cases[] = {{"", std::nullopt},  {"3", 3}, {"2", std::nullopt}, {"6", std::nullopt},
                 {"0", std::nullopt}, {"5", 5}, {"x", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(GoTarget(c.box, 2, 5), c.want);
    }
}

TEST(RemitPaging, EachButtonAsksItsPageOrNothing) {
    using S = PagingStep;
    const struct {
        S step;
        int page, count;
        const char* box;
        std::optional<int> want;
        int pageAfter;
    } cases[] = {
        {S::First, 3, 5, "", 1, 3},          {S::Prev, 1, 5, "", std::nullopt, 1},
        {S::Prev, 3, 5, "", 2, 3},           {S::Next, 5, 5, "", std::nullopt, 5},
        {S::Next, 7, 5, "", std::nullopt, 5}, {S::Next, 1, 0, "", std::nullopt, 1},
        {S::Next, 2, 5, "", 3, 2},           {S::Last, 2, 5, "", 5, 2},
        {S::Last, 1, 0, "", std::nullopt, 1}, {S::Go, 2, 5, "2", std::nullopt, 2},
        {S::Go, 2, 5, "0", std::nullopt, 2},  {S::Go, 2, 5, "4", 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.step)) + " " + std::to_string(c.page) + "/" + std::to_string(c.count));
        int page = c.page;
        EXPECT_EQ(PageToQuery(c.step, page, c.count, c.box), c.want);
        EXPECT_EQ(page, c.pageAfter);
    }
}

TEST(RemitBankLookup, KeywordKeepsRowNumbersOfTheWholeResult) {
    std::vector<BankBranchRecord> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back({"", "北京市", "", "30110" + std::to_string(i), "支行" + std::to_string(i)});
    rows[1].BankName = "朝阳支行";
    rows[4].BankName = "朝阳北支行";
    EXPECT_EQ(FilterBranches(rows, "").size(), 6u);
    const auto hit = FilterBranches(rows, "朝阳");
    ASSERT_EQ(hit.size(), 2u);
    EXPECT_EQ(hit[0].first, 2);
    EXPECT_EQ(hit[1].first, 5);
    EXPECT_EQ(FilterBranches(rows, "301105").size(), 1u);
    // "中文" is D6 D0 CE C4: D0 CE spans the two characters and finds nothing.
    rows[0].BankName = "\xD6\xD0\xCE\xC4";
    EXPECT_TRUE(FilterBranches(rows, "\xD0\xCE").empty());
    EXPECT_EQ(FilterBranches(rows, "\xCE\xC4").size(), 1u);
}

TEST(RemitCardRules, LargeAmountFlagFenBlockAndJson) {
    EXPECT_EQ(LargeAmountFlag(0, 5000), 0);
    EXPECT_EQ(LargeAmountFlag(1e-8, 5000), 0);
    EXPECT_EQ(LargeAmountFlag(1000.00, 1000.00), 1);
    EXPECT_EQ(LargeAmountFlag(1000.00, 999.99), 0);
    EXPECT_EQ(FenText(12.5), "000000001250");
    EXPECT_EQ(FenText(999.99), "000000099999");

    const std::string no = "12345678901234567890";
    const OrderInfoBlock b = MakeOrderBlock(no, "000000001250");
    const char* raw = reinterpret_cast<const char*>(&b);
    EXPECT_EQ(std::string(raw, 20), no);
    EXPECT_STREQ(raw + 32, "K");
    EXPECT_STREQ(raw + 37, "C");
    EXPECT_STREQ(raw + 42, "1");
    EXPECT_STREQ(raw + 52, "000000001250");
    EXPECT_STREQ(raw + 66, "000000001250");
    EXPECT_STREQ(raw + 80, "1");
    // The packed field is read by value: a reference to it would be misaligned.
    const std::uint64_t goods = b.goods;
    EXPECT_EQ(goods, 0u);

    std::string text;
    for (int i = 0; i < 17; ++i) text += "f" + std::to_string(i) + "|";
    EXPECT_EQ(AddonDomain(text + "domain|tail"), "domain");
    EXPECT_EQ(AddonDomain(text + "domain"), "");
    EXPECT_EQ(AddonDomain(""), "");
    EXPECT_EQ(OrderJson("A1", text + "d\"x|", "张三", "000000000100"),
              "{\"OrderNo\":\"A1\",\"AddonDomain\":\"d\\\"x\",\"OrderOperator\":\"张三\",\"OrderType\":\"K\","
              "\"OrderSrc\":\"C\",\"TotalPrice\":\"000000000100\"}");
}
