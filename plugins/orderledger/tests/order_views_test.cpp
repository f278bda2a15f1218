/*
 * Checks the order list's views: period ranges, the pay button, GBK search, paging, searches and
 * reminders. The fixture gives each of its tests a freshly made client.db and an OrderViews that
 * reads the time from a member the test may move. Tests save orders, ask for a view and compare
 * the message box text, the page and the rows. A recurring rule is that a request finding nothing
 * returns a message and leaves the view as it was.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "local_noon.h"
#include "orderledger/order_views.h"
#include "testkit/temp_dir.h"

using orders::OrderViews;

namespace {

// The defaults make an order with pay state "1" and check state "1". The tests below find "4" as
// paid and count check state "0" in the second reminder.
clientdb::FullOrder Order(const std::string& no, const std::string& date, const std::string& payState = "1",
                          const std::string& check = "1", const std::string& buyer = "张三") {
    clientdb::FullOrder o;
    o.OrderNo = no;
    o.order_date = date;
    o.PayState = payState;
    o.CheckState = check;
    o.BuyerName = buyer;
    o.OrderType = "N";
    o.amount = "1.00";
    return o;
}

// Member order matters on teardown: members go in reverse, so views goes before the store it
// points to, and the store before the folder holding its file.
struct Views : ::testing::Test {
    testkit::TempDir dir{"views"};
    CClientDb db;
    std::time_t now = LocalNoon(2026, 12, 23);  // a Wednesday
    // The clock reads `now` at each call, so a test that assigns `now` moves the date for later
    // requests without rebuilding views.
    OrderViews views{[this] { return now; }};

    void SetUp() override {
        // The maker returns an error text, so empty means success. The file must exist before
        // Open, and the store must be open before views gets it.
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
        views.SetStore(&db);
    }
    // A fatal assertion returns only from this helper; the calling test is marked failed but runs
    // on.
    void Save(const clientdb::FullOrder& o) { ASSERT_EQ(db.SaveFullOrder(false, o), 0); }
    // Rows without an order number are blank places on a partly filled page and are not counted.
    int FilledRows() const {
        int n = 0;
        for (const auto& r : views.rows()) n += !r.text[clientdb::kListOrderNo].empty();
        return n;
    }
};

}  // namespace

TEST(OrderPeriods, WeeksMonthsAndRecentDays) {
    // A week runs from Sunday to Saturday, both ends included, and may cross a year: 2026-12-27
    // gives an end of 2027-01-02. All orders has no bounds, shown as two empty texts.
    const struct {
        const char* period;
        std::time_t now;
        const char *start, *end;
    } cases[] = {
        {"本日订单", LocalNoon(2026, 12, 23), "2026-12-23", "2026-12-23"},
        {"本周订单", LocalNoon(2026, 12, 23), "2026-12-20", "2026-12-26"},  // Wednesday
        {"本周订单", LocalNoon(2026, 12, 27), "2026-12-27", "2027-01-02"},  // Sunday starts its week
        {"本周订单", LocalNoon(2026, 12, 26), "2026-12-20", "2026-12-26"},  // Saturday ends it
        {"本月订单", LocalNoon(2024, 2, 10), "2024-02-01", "2024-02-29"},
        {"本月订单", LocalNoon(2026, 12, 31), "2026-12-01", "2026-12-31"},
        {"所有订单", LocalNoon(2026, 12, 23), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " " + orders::LocalDate(c.now));
        const orders::Range r = orders::PeriodRange(c.period, c.now);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.end, c.end);
    }
    // Today counts as one of the days: seven days ending on 03-10 start six days earlier, on
    // 03-04, and one day starts and ends today.
    EXPECT_EQ(orders::RecentDays(7, LocalNoon(2015, 3, 10)).start, "2015-03-04");
    EXPECT_EQ(orders::RecentDays(7, LocalNoon(2015, 3, 10)).end, "2015-03-10");
    EXPECT_EQ(orders::RecentDays(1, LocalNoon(2015, 3, 10)).start, "2015-03-10");
    // Going back 29 days from 1 March crosses the 29 days of a leap February and lands on 02-01.
    EXPECT_EQ(orders::RecentDays(30, LocalNoon(2016, 3, 1)).start, "2016-02-01");
    EXPECT_EQ(orders::RefreshFilter("未付款"), 1);
    EXPECT_EQ(orders::RefreshFilter("已付款"), 4);
    // Zero means no filter, and the empty text gives it as well.
    EXPECT_EQ(orders::RefreshFilter("所有状态"), 0);
    EXPECT_EQ(orders::RefreshFilter(""), 0);
}

TEST(OrderPayButton, FollowsStateTypeAndCode) {
    // An order already paid is disabled whatever else it holds. Unpaid is not enough by itself:
    // the last two rows share state and type text, and the code alone turns the button from off
    // for "C" to on for "1".
    const struct {
        const char *state, *type, *code;
        bool enabled;
    } cases[] = {
        {"未付款", "柜台收银", "N", true},  {"已冲正", "柜台收银", "N", true},  {"已付款", "柜台收银", "N", false},
        {"未付款", "资金归集", "F", false}, {"未付款", "速清账", "Y", false},   {"未付款", "集金匣", "G", false},
        {"未付款", "未知", "?", false},     {"未付款", "消费撤销", "R", true},  {"未付款", "备货星", "C", false},
        {"未付款", "备货星", "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.state) + c.type + c.code);
        clientdb::OrderListRow row;
        row.text[clientdb::kListPayStateText] = c.state;
        row.text[clientdb::kListTypeText] = c.type;
        row.text[clientdb::kListTypeCode] = c.code;
        EXPECT_EQ(orders::PayButtonEnabled(row), c.enabled);
    }
}

TEST(OrderText, GbkSearchStartsOnCharacters) {
    const std::string zhongwen = "\xD6\xD0\xCE\xC4";  // two double-byte characters
    // These two bytes do occur at offset 1, where a plain byte search would report them, but that
    // offset is inside the first character. Results are byte offsets, so the second character is
    // found at 2.
    EXPECT_EQ(orders::FindGbk(zhongwen, "\xD0\xCE"), std::string::npos) << "trail and next lead byte";
    EXPECT_EQ(orders::FindGbk(zhongwen, "\xCE\xC4"), 2u);
    EXPECT_EQ(orders::FindGbk("cab", "b"), 2u);
    // An empty text is not found, where std::string::find would return 0.
    EXPECT_EQ(orders::FindGbk("cab", ""), std::string::npos);
    EXPECT_EQ(orders::FindGbk("ab", "abc"), std::string::npos);
}

TEST_F(Views, PagingOverTwentyThreeOrders) {
    // Each order gets its own day, with zero-padded numbers and dates, so newest first also means
    // highest number first.
    for (int i = 1; i <= 23; ++i) {
        char no[16], date[32];
        std::snprintf(no, sizeof no, "P%03d", i);
        std::snprintf(date, sizeof date, "2026-12-%02d 10:00:00", i);
        Save(Order(no, date));
    }
    EXPECT_TRUE(views.ChoosePeriod(true, orders::kAllOrders).box.empty());
    EXPECT_EQ(views.PageText(), "共3页|共23条");
    EXPECT_EQ(views.page(), 1);
    EXPECT_EQ(views.rows()[0].text[0], "P023") << "newest first";
    EXPECT_EQ(views.Previous().box, orders::kFirstPage);
    EXPECT_TRUE(views.Last().box.empty());
    EXPECT_EQ(views.page(), 3);
    // Eleven rows fit a page: 23 orders fill two pages and leave one row on the third.
    EXPECT_EQ(FilledRows(), 1);
    EXPECT_EQ(views.Next().box, orders::kLastPage);
    // Order matters here. The refused texts come first, while page 3 is open, to show that a
    // refusal keeps the page; "abc" gets the same message as "0". The last entry leaves page 1
    // open for the Next below.
    const struct {
        const char* text;
        const char* box;
        int page;
    } goes[] = {{"5", orders::kGoTooFar, 3}, {"abc", orders::kGoTooLow, 3}, {"0", orders::kGoTooLow, 3},
                {"2", "", 2},                {"1", "", 1}};
    for (const auto& g : goes) {
        SCOPED_TRACE(g.text);
        EXPECT_EQ(views.Go(g.text).box, g.box);
        EXPECT_EQ(views.page(), g.page);
    }
    EXPECT_TRUE(views.Next().box.empty());
    // Page 1 holds P023 down to P013, so page 2 begins with P012.
    EXPECT_EQ(views.rows()[0].text[0], "P012");
    EXPECT_EQ(views.PageText(), "共3页|共23条") << "paging keeps the page text";
}

TEST_F(Views, PeriodsIncludeTheirLastSecondOnly) {
    Save(Order("IN1", "2026-12-26 23:59:59"));  // Saturday, last second of the week
    Save(Order("IN2", "2026-12-20 00:00:00"));
    // One second after IN1, and already in the next week.
    Save(Order("OUT", "2026-12-27 00:00:00"));
    EXPECT_TRUE(views.ChoosePeriod(true, "本周订单").changed);
    EXPECT_EQ(views.view().count, 2);
    // Moving the clock puts the three 2026 orders outside the month, so LEAP, in the evening of
    // the month's last day, is the one match.
    now = LocalNoon(2024, 2, 10);
    Save(Order("LEAP", "2024-02-29 18:00:00"));
    EXPECT_TRUE(views.ChoosePeriod(true, "本月订单").changed);
    EXPECT_EQ(views.view().count, 1);
    EXPECT_EQ(views.rows()[0].text[0], "LEAP");
}

TEST_F(Views, EmptyResultsKeepTheView) {
    const orders::Outcome all = views.ChoosePeriod(true, orders::kAllOrders);
    EXPECT_TRUE(all.box.empty()) << "all orders of an empty store: no message";
    EXPECT_TRUE(all.changed);
    EXPECT_EQ(views.PageText(), "共0页|共0条");
    // With no pages at all, going to the last one is silent rather than an error.
    EXPECT_EQ(views.Last().box, "");
    Save(Order("OLD", "2020-01-01 10:00:00"));
    // The order was saved behind the view's back; Reload runs the current view again and picks it
    // up.
    views.Reload(true);
    EXPECT_EQ(views.view().count, 1);
    EXPECT_EQ(views.ChoosePeriod(true, "本日订单").box, orders::kNoOrders);
    // The refused period did not replace the name, so the view is still all orders.
    EXPECT_EQ(views.view().name, orders::kAllOrders);
    EXPECT_EQ(views.ChoosePeriod(false, "").box, orders::kBadItem);
    // OLD has pay state "1" and Refreshed(1) below does find it, yet the reminder does not. Orders
    // dated within days of the clock are counted in the reminder test further down.
    EXPECT_EQ(views.Reminder(1).box, orders::kNoOrders);
    EXPECT_EQ(views.Refreshed(4).box, orders::kNoOrders) << "no paid order";
    EXPECT_TRUE(views.Refreshed(1).changed);
    EXPECT_EQ(views.view().extra, 1);
}

TEST_F(Views, SearchesAndTheirMessages) {
    Save(Order("A1234", "2026-12-21 09:00:00", "1", "0", "O'Neil"));
    Save(Order("B5678", "2026-12-22 09:00:00", "4", "1", "李四"));
    orders::SearchInput in;
    in.fieldSelected = true;
    in.field = "订单号";
    // Text fields match any part: "123" is found inside "A1234".
    in.text = "123";
    EXPECT_TRUE(views.Search(in).changed);
    EXPECT_EQ(views.view().count, 1);
    EXPECT_EQ(views.rows()[0].text[0], "A1234");

    in.field = "买家姓名";
    // The quote must reach the store as data; it matches O'Neil and does not end a statement's
    // text.
    in.text = "'";
    EXPECT_TRUE(views.Search(in).changed) << "a quote is a character to find";
    EXPECT_EQ(views.view().count, 1);
    in.text = "王";
    const orders::Outcome none = views.Search(in);
    EXPECT_EQ(none.box, orders::kNoOrders);
    // A typed search that finds nothing asks for the edit to be cleared; a search by chosen value,
    // further down, asks for the value to be cleared instead.
    EXPECT_TRUE(none.clearText);
    EXPECT_EQ(views.view().first, "'") << "the previous view stays";
    in.text = "";
    EXPECT_EQ(views.Search(in).box, "买家姓名不能为空, 请确认后再输入");

    orders::SearchInput coded;
    coded.fieldSelected = true;
    coded.field = "付款状态";
    EXPECT_FALSE(views.Search(coded).changed) << "no value: nothing";
    EXPECT_TRUE(views.Search(coded).box.empty());
    coded.valueSelected = true;
    coded.value = "已冲正";
    const orders::Outcome noVoid = views.Search(coded);
    EXPECT_EQ(noVoid.box, orders::kNoOrders);
    EXPECT_TRUE(noVoid.clearValue);
    coded.value = "已付款";
    EXPECT_TRUE(views.Search(coded).changed);
    EXPECT_EQ(views.rows()[0].text[0], "B5678");

    orders::SearchInput dates;
    dates.fieldSelected = true;
    dates.field = orders::kDateField;
    // The same day at both ends covers that whole day, so the order of 09:00 is found.
    dates.from = "2026-12-22";
    dates.to = "2026-12-22";
    EXPECT_TRUE(views.Search(dates).changed);
    EXPECT_EQ(views.view().count, 1);
    // Two different messages: no field selected at all, and a field selected whose name is empty.
    EXPECT_EQ(views.Search({}).box, orders::kBadItem);
    orders::SearchInput empty;
    empty.fieldSelected = true;
    EXPECT_EQ(views.Search(empty).box, orders::kEmptyField);
}

TEST_F(Views, ReminderThenSearchListsEveryState) {
    for (int i = 1; i <= 14; ++i) {
        // The remainders spread the orders: dates run from 12-20 to 12-23, the seven odd numbers
        // get pay state "1", and 3, 6, 9 and 12 get check state "0". That gives the counts 7 and 4
        // below.
        char no[16];
        std::snprintf(no, sizeof no, "R%02d", i);
        Save(Order(no, "2026-12-2" + std::to_string(i % 4) + " 08:00:00", i % 2 ? "1" : "4", i % 3 ? "1" : "0",
                   "赵六"));
    }
    EXPECT_EQ(views.ReminderCount(1), 7);
    EXPECT_EQ(views.ReminderCount(2), 4);
    EXPECT_TRUE(views.Reminder(1).changed);
    EXPECT_EQ(views.view().count, 7);
    orders::SearchInput in;
    in.fieldSelected = true;
    in.field = "买家姓名";
    in.text = "赵六";
    EXPECT_TRUE(views.Search(in).changed);
    // Had the reminder's filter stayed, only 7 would be listed. Fourteen rows make a page of 11
    // and one of 3.
    EXPECT_EQ(views.view().count, 14) << "a search drops the reminder's filter";
    EXPECT_EQ(views.view().pages, 2);
    views.Next();
    EXPECT_EQ(FilledRows(), 3);
}
