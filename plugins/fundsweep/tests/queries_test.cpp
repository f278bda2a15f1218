#include <gtest/gtest.h>

#include <tuple>

#include "base/json_reply.h"
#include "base/json_text.h"
#include "fund_fixture.h"
#include "fundsweep/queries.h"

using namespace fund;

namespace {

struct FundLists : FundFixture {
    FundLists() { lists.seed(20, sim::FundQueries::today()); }
};

TEST_F(FundLists, PageRequestCarriesPagingAndFiltersAndReadsRows) {
    PaymentQuery q{"", "1", "2026-01-01", "2099-12-31", 2, 15};
    PaymentPage page;
    std::string error;
    ASSERT_EQ(QueryPayments7016(q, page, error), 0) << error;
    const Json::Value sent = LastRequest("7016");
    EXPECT_EQ(sent["TransData"]["CurPage"], "2");
    EXPECT_EQ(sent["TransData"]["PageSize"], "15");
    EXPECT_EQ(sent["userData"]["OrderNo"], "");
    EXPECT_EQ(sent["userData"]["Isduty"], "1");
    EXPECT_EQ(sent["userData"]["StartTime"], "2026-01-01");
    EXPECT_EQ(sent["userData"]["EndTime"], "2099-12-31");
    EXPECT_EQ(page.pageCount, 2);
    EXPECT_EQ(page.totalNum, "20");
    ASSERT_EQ(page.rows.size(), 5u);
    // Rows 16 to 20: Prcode "Y", "N", "P", "" shown as 未划付, "A".
    EXPECT_EQ(page.rows[0].prcode, "Y");
    EXPECT_EQ(page.rows[3].prcode, "未划付");
    EXPECT_EQ(page.rows[4].prcode, "A");
    EXPECT_EQ(page.rows[0].OperatorColumn(), "cashier 10000001");
    EXPECT_NEAR(page.sum, 26.16 + 27.17 + 28.18 + 29.19 + 30.20, 1e-9);

    // Out of the date range: no rows, the counts as they come.
    q = {"", "1", "2000-01-01", "2000-01-02", 1, 15};
    ASSERT_EQ(QueryPayments7016(q, page, error), 0);
    EXPECT_TRUE(page.rows.empty());
    EXPECT_EQ(page.totalNum, "0");
    EXPECT_EQ(page.sum, 0);

    lists.knobs().refusePage = true;
    EXPECT_NE(QueryPayments7016(q, page, error), 0);
    EXPECT_EQ(error, "查询失败");
    EXPECT_NE(Log().find("刷卡付款查询失败！查询失败"), std::string::npos);
}

TEST(FundPage, RepliesReadSafely) {
    const struct {
        const char* reply;
        int pageCount;
        const char* total;
        std::size_t rows;
    } cases[] = {
        {R"j({"pageCount":"null","TotalNum":"(null)","ThisBatchTotal":"0"})j", 0, "", 0},
        // A count far above what came: only as many rows as the reply has members.
        {R"j({"pageCount":"1","TotalNum":"1","ThisBatchTotal":"2000000000","UserData0":{"OrderNo":"1"}})j", 1, "1", 4},
        {R"j({"pageCount":3,"TotalNum":31,"ThisBatchTotal":1,"UserData0":{"Amount":"5.5"}})j", 3, "31", 1},
        // A name given twice counts once; the later row is read.
        {R"j({"ThisBatchTotal":"9","UserData0":{"Amount":"1"},"UserData0":{"Amount":"2","Prcode":"(null)"}})j", 0, "",
         2},
        {R"j({"ThisBatchTotal":"2","Us\u0065rData0":{"OrderNo":"\u0041b","Amount":1.5e1,"Time":true},)j"
         R"j("UserData1":[1],"UserData2":{"OrderNo":"x"}})j", 0, "", 2},
        {"{\"ThisBatchTotal\":\"1\",\"UserData0\":{\"Operator\":\"\xB2\xD9\xD7\xF7\",\"TermNo\":null}}", 0, "", 1},
        {R"j({"ThisBatchTotal":"-3","UserData0":{}})j", 0, "", 0},
        // Only the number as written is a row's; inside a row too the later name wins, escaped or not.
        {R"j({"ThisBatchTotal":"2","UserData1":{"OrderNo":"b","OrderNo":"c","Am\u006funt":"3","Amount":"4",)j"
         R"j("Prcod\u0065":"P"},"UserData01":{"OrderNo":"a"},"TotalNum":"1","TotalNum":"2"})j", 0, "2", 2},
        {R"j([{"ThisBatchTotal":"1"}])j", 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        Json::Value v;
        ASSERT_TRUE(ParseJsonText(c.reply, v));
        JsonReply inPlace;
        ASSERT_TRUE(inPlace.Parse(c.reply));
        const PaymentPage p = ReadPaymentPage(v), q = ReadPaymentPage(inPlace.Root());
        EXPECT_EQ(p.pageCount, c.pageCount);
        EXPECT_EQ(p.totalNum, c.total);
        EXPECT_EQ(p.rows.size(), c.rows);
        // Read in place, the page is the tree's to the byte.
        EXPECT_EQ(q.pageCount, p.pageCount);
        EXPECT_EQ(q.totalNum, p.totalNum);
        EXPECT_EQ(q.sum, p.sum);
        ASSERT_EQ(q.rows.size(), p.rows.size());
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const PaymentRow &a = p.rows[i], &b = q.rows[i];
            EXPECT_EQ(std::tie(a.orderNo, a.termNo, a.amount, a.time, a.accType, a.prcode, a.operatorName),
                      std::tie(b.orderNo, b.termNo, b.amount, b.time, b.accType, b.prcode, b.operatorName))
                << "row " << i;
        }
    }
    EXPECT_EQ(PageLabelText(2, 3, 15, "31"), "第 2 页 共 3 页 |每页 15 条 共 31 条");
}

TEST_F(FundLists, SummaryRequestIsTheReportFormAndItsItemsFillTheKinds) {
    ctx.m_strInstNo = "40001";
    Json::Value reply;
    std::string error;
    ASSERT_EQ(QuerySummary5001(ctx, "2026-12-01", "2026-12-03", reply, error), 0) << error;
    const Json::Value sent = LastRequest("5001");
    EXPECT_TRUE(sent["TransData"].isNull());
    EXPECT_EQ(sent["AppHead"]["TransType"], "5001");
    const std::pair<const char*, const char*> fields[] = {
        {"CYInstNo", "40001"},   {"CYMerchNo", "898440153990001"}, {"CYTermNo", "40001"},
        {"ReportName", "HIS-TOTAL"}, {"ReportType", "0"},          {"BeginDate", "2026-12-01"},
        {"EndDate", "2026-12-03"},   {"HasDownloadNum", ""},       {"MaxOneBatch", ""}};
    for (const auto& [name, value] : fields) EXPECT_EQ(sent[name], value) << name;
    SummaryFigures f;
    ASSERT_TRUE(ReadSummary(reply, f));
    EXPECT_EQ(f.amount[0], "30.00");  // three days of 10.00
    EXPECT_EQ(f.count[5], "18");

    lists.knobs().refuseSummary = true;
    EXPECT_NE(QuerySummary5001(ctx, "2026-12-01", "2026-12-01", reply, error), 0);
    EXPECT_EQ(error, "报表服务暂不可用");
}

TEST_F(FundLists, SummaryParseTable) {
    struct Case {
        const char* what;
        void (*knob)(sim::FundQueries::Knobs&);
        bool has;
        const char* cash;
        const char* card;
        const char* cardCount;
    } cases[] = {
        {"plain", [](sim::FundQueries::Knobs&) {}, true, "10.00", "20.00", "2"},
        {"two 银行卡: the first", [](sim::FundQueries::Knobs& k) { k.twoBankCards = true; }, true, "10.00", "20.00", "2"},
        {"two 现金: the last", [](sim::FundQueries::Knobs& k) { k.twoCash = true; }, true, "1.50", "20.00", "2"},
        {"Val1 0", [](sim::FundQueries::Knobs& k) { k.zeroAmounts = true; }, true, "0.00", "0.00", "2"},
        {"no DataList", [](sim::FundQueries::Knobs& k) { k.noDataList = true; }, false, "0.00", "0.00", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lists.knobs() = {};
        c.knob(lists.knobs());
        Json::Value reply;
        std::string error;
        ASSERT_EQ(QuerySummary5001(ctx, "2026-12-27", "2026-12-27", reply, error), 0) << error;
        SummaryFigures f;
        EXPECT_EQ(ReadSummary(reply, f), c.has);
        EXPECT_EQ(f.amount[0], c.cash);
        EXPECT_EQ(f.amount[1], c.card);
        EXPECT_EQ(f.count[1], c.cardCount);
    }
}

TEST(FundSummary, NumberedItemsReadInTheirNumbersOrder) {
    // DataList10 sorts before DataList2 by name; the number decides.
    Json::Value v;
    ASSERT_TRUE(ParseJsonText(R"j({"DataList0":{"Val0":"现金","Val1":"1.00","Val2":"1"},
        "DataList2":{"Val0":"现金收款","Val1":"2.00","Val2":"2"},
        "DataList10":{"Val0":"现金退款","Val1":"3.00","Val2":3},
        "DataListX":{"Val0":"现金","Val1":"9.00","Val2":"9"},
        "DataList1":{"Val0":"储值卡消费","Val1":0,"Val2":"4"}})j",
                              v));
    SummaryFigures f;
    ASSERT_TRUE(ReadSummary(v, f));
    EXPECT_EQ(f.amount[0], "3.00");
    EXPECT_EQ(f.count[0], "3");
    EXPECT_EQ(f.amount[5], "0.00");
    EXPECT_EQ(f.amount[4], "0.00");  // 储值卡充值 absent
    EXPECT_EQ(f.count[4], "0");
}

}  // namespace
