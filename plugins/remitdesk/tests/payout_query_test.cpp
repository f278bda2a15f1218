#include <gtest/gtest.h>

#include <map>

#include "remit_fixture.h"
#include "remitdesk/payout_query.h"
#include "sim/frontend_defaults.h"
#include "sim/payout_orders.h"

namespace {

std::map<std::string, std::string> AsMap(const remit::PayoutRow& row) {
    return {row.begin(), row.end()};
}

Json::Value LastOf(const sim::FrontEndServer& fe, const std::string& type) {
    Json::Value last;
    for (const auto& r : fe.requests())
        if (r.transType == type) last = *sim::parseJson(r.message());
    return last;
}

}  // namespace

TEST(PayoutDateRange, PeriodsByTheCalendar) {
    const struct {
        CalendarDate today;
        int period;
        const char *start, *end;
    } cases[] = {
        {{2028, 3, 15}, 5, "2028-02-01", "2028-02-29"},  // leap year
        {{2027, 3, 15}, 5, "2027-02-01", "2027-02-28"},
        {{2100, 3, 15}, 5, "2100-02-01", "2100-02-28"},  // divisible by 4, not a leap year
        {{2027, 1, 10}, 5, "2026-12-01", "2026-12-31"},
        {{2026, 12, 27}, 1, "2026-12-27", "2026-12-27"},  // a Sunday
        {{2021, 3, 2}, 1, "2021-02-28", "2021-03-02"},    // Tuesday the 2nd
        {{2032, 3, 2}, 1, "2032-02-29", "2032-03-02"},
        {{2021, 3, 2}, 4, "2021-02-21", "2021-02-27"},
        {{2026, 12, 27}, 4, "2026-12-20", "2026-12-26"},
        {{2021, 3, 1}, 3, "2021-02-28", "2021-02-28"},
        {{2027, 1, 1}, 3, "2026-12-31", "2026-12-31"},
        {{2026, 12, 27}, 2, "2026-12-01", "2026-12-27"},
        {{2026, 12, 27}, 0, "2026-12-27", "2026-12-27"},
    };
    for (const auto& c : cases) {
        const remit::DayRange r = remit::DateRange(c.period, c.today);
        EXPECT_EQ(r.start, c.start) << c.today.Text() << " period " << c.period;
        EXPECT_EQ(r.end, c.end) << c.today.Text() << " period " << c.period;
    }
}

TEST_F(RemitFixture, QueryCarriesOneFilterAndReadsThePage) {
    sim::PayoutLedger book(fe, {30});
    remit::QueryFilter f;
    f.field = "Status";
    f.value = "0";
    remit::PayoutPage page = remit::QueryPayouts(f, 1, db());
    ASSERT_TRUE(page.ok) << page.error;
    const Json::Value m = LastOf(fe, "7004");
    EXPECT_EQ(m["TransData"]["CurPage"].asString(), "1");
    EXPECT_EQ(m["TransData"]["PageSize"].asString(), "12");
    for (const char* k : {"ReceiveName", "ReceiveBank", "ReceiveAcc", "OrderNo", "BatchNo", "Useage", "StartDate", "EndDate"})
        EXPECT_EQ(m["userData"][k].asString(), "") << k;
    EXPECT_EQ(m["userData"]["Status"].asString(), "0");
    EXPECT_EQ(m["userData"]["isTrue"].asString(), "1");
    EXPECT_EQ(page.pageCount, 1);
    EXPECT_EQ(page.label, "第 1 页 共 1 页 |每页 12 条 共 6 条");
    ASSERT_EQ(page.rows.size(), 6u);
    long long total = 0;
    for (const auto& row : page.rows) {
        auto v = AsMap(row);
        EXPECT_EQ(v["Status"], "0");
        EXPECT_EQ(v["OPBUTTON"], "立即付款");
        EXPECT_EQ(v["Type"], "对外付款");
        EXPECT_EQ(v["Provid"], "广东省");
        EXPECT_EQ(v["Transday"].size(), 19u) << v["Transday"];
        total += remit::AmountFen(v["Amount"]);
    }
    EXPECT_EQ(AsMap(page.rows[2])["ORDERXH"], "3");
    EXPECT_EQ(page.totalFen, total);

    // The order date carries the range and nothing else; page 3 of 3.
    f = {};
    f.field = "xdrq";
    f.value = "ignored";
    f.start = "2026-12-20";
    f.end = "2026-12-27";
    page = remit::QueryPayouts(f, 3, db());
    EXPECT_EQ(LastOf(fe, "7004")["userData"]["StartDate"].asString(), "2026-12-20");
    EXPECT_EQ(LastOf(fe, "7004")["userData"]["ReceiveName"].asString(), "");
    EXPECT_EQ(page.pageCount, 3);
    EXPECT_EQ(page.rows.size(), 6u);  // 30 orders, 12 a page

    fe.clearScripts();
    fe.script("7004", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, "7004_01", "");
              }});
    page = remit::QueryPayouts(f, 1, db());
    EXPECT_FALSE(page.ok);
    EXPECT_EQ(page.error, "数据异常,请检查前置数据是否正确。");
}

TEST(PayoutHandOver, NetAmountsPositionsAndSums) {
    std::vector<remit::CheckedOrder> orders = {
        {1, {{"OrderNo", "K1"}, {"Amount", "10.50"}, {"Rate", "2.00"}, {"SmsRate", "0.20"}, {"ReceiveBankid", "102"}}},
        {4, {{"OrderNo", "K4"}, {"Amount", "100"}, {"Rate", "2.00"}, {"SmsRate", ""}}},
    };
    const remit::BatchHandOver h = remit::BuildBatchHandOver(orders);
    ASSERT_EQ(h.rows.size(), 2u);
    auto first = AsMap(h.rows[0]);
    EXPECT_EQ(first["Amount"], "8.30");
    EXPECT_EQ(first["xiaoji"], "10.50");
    EXPECT_EQ(first["ReceiveBankId"], "102");
    EXPECT_EQ(AsMap(h.rows[1])["ORDERXH"], "4");  // unchecked rows leave gaps
    EXPECT_EQ(h.rows[0].front().first, "ORDERXH");
    EXPECT_EQ(h.rows[0].back().first, "SmsRate");
    EXPECT_EQ(h.netFen, 830 + 9800);
    EXPECT_EQ(h.rateFen, 400);
    EXPECT_EQ(h.smsFen, 20);
    EXPECT_EQ(h.amountFen, 11050);
    EXPECT_EQ(remit::NetAmount("10.50", "2.00", "0.20"), "8.30");
    EXPECT_EQ(remit::NetAmount("3", "2.00", ""), "1.00");
}
