// The order list with its filters and count, the code texts, the summary,
// delivery, order-with-goods and receipt views.

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <tuple>

#include "exec.h"
#include "platform/file_status.h"
#include "store_fixture.h"

namespace clientdb::testing {
namespace {

// Orders are written as plain SQL and read back through the store's list and count, so the filters
// are checked against known rows. Each listed number is followed by one space; the tests count
// those spaces to get the number of rows.
class ClientDbOrderList : public StoreTest {
protected:
    // Pastes the values into the statement unescaped, so a text with a single quote would break
    // it, and NULL cannot be given this way. Every order gets CheckState '0' and DeliverWay '1',
    // and the words "(null)" and "null" as BuyerName and Carriage, which the list must show as
    // empty.
    void add(const std::string& no, const std::string& date, const std::string& type,
             const std::string& state, const std::string& way, const std::string& amount = "12.00",
             const std::string& src = "C", const std::string& extra = "") {
        exec(
            "insert into "
            "orders(OrderNo,order_date,OrderType,PayState,PayWay,amount,OrderSrc,CheckState,Remarks,"
            "BuyerName,DeliverWay,Carriage) values('" +
            no + "','" + date + "','" + type + "','" + state + "','" + way + "','" + amount + "','" + src +
            "','0','" + extra + "','(null)','1','null')");
    }
    // The order numbers of the first page, newest first.
    std::string page(int mode, const char* name, const char* value, const char* end = "", int tab = 0,
                     long offset = 0) {
        // The page is filled by the query but not emptied here, so the last row is given a text
        // first. If QueryOrders left rows past the end untouched, "stale" would turn up among the
        // numbers of every short page.
        OrderListPage rows;
        rows[10].text[0] = "stale";
        EXPECT_EQ(db.QueryOrders(mode, name, value, end, rows, offset, tab), 0);
        std::string nos;
        for (const auto& r : rows)
            if (!r.text[0].empty()) nos += r.text[0] + " ";
        // Only a lower bound, because the page holds part of a longer list: 15 matches show 11
        // numbers at offset 0 and 4 at offset 11. Tests whose orders fit one page compare the
        // count exactly themselves.
        EXPECT_EQ(db.CountOrders(mode, name, value, end, tab) >=
                      static_cast<int>(std::count(nos.begin(), nos.end(), ' ')),
                  true);
        return nos;
    }
    // Drops what a closed connection left for the next one on the file.
    void forgetKeptViews() {
        // Kept views are found by path and file identity together, so the identity is read from
        // the file as it is now. The result of the take is thrown away, and the next store opened
        // on the file has to read everything itself.
        const auto status = platform::GetFileStatus(dbPath().string());
        ASSERT_TRUE(status);
        (void)detail::TakeOrderViews(dbPath().string(), status->identity);
    }
};

// Six orders from six times, inserted out of date order, so a page in insertion order would fail.
// B and D share pay way 2 but only D is paid, and B's amount is "12" while the others have
// decimals.
TEST_F(ClientDbOrderList, FiltersCountsAndPages) {
    add("A", "2014-05-06 00:00:00", "N", "4", "1");
    add("B", "2014-05-06 23:59:59", "C", "1", "2", "12", "S");
    add("C", "2014-05-07 08:00:00", "1", "1", "4", "5.00", "M");
    add("D", "2014-05-05 10:00:00", "R", "4", "2", "12.00", "m", "含%备注");
    add("E", "2014-05-04 10:00:00", "K", "4", "9");
    add("F", "2014-05-03 10:00:00", "N", "1", "4");

    // Expected pages, newest first. 银行卡 lists D and not the unpaid B, while 微信收银 lists C and F,
    // both unpaid. "12" matches B's amount alone and "12%" also the 12.00 ones, but not C's 5.00.
    // A period includes its whole last day, so B at 23:59:59 is in. An unknown filter name limits
    // nothing, and a value with quotes is matched as text and finds no order.
    const struct {
        int mode;
        const char* name;
        const char* value;
        const char* end;
        int tab;
        const char* nos;
    } cases[] = {
        {0, "本日订单", "2014-05-06", "2014-05-06", 0, "B A "},
        {0, "本周订单", "2014-05-05", "2014-05-11", 0, "C B A D "},
        {0, "所有订单", "", "", 0, "C B A D E F "},
        {1, "付款方式", "现金", "", 0, "A "},
        {1, "付款方式", "银行卡", "", 0, "D "},
        {1, "付款方式", "微信收银", "", 0, "C F "},
        {1, "付款状态", "未付款", "", 0, "C B F "},
        {1, "订单类型", "备货星", "", 1, "C B "},
        {1, "订单类型", "消费撤销", "", 0, "D "},
        {1, "金额", "12", "", 0, "B "},
        {1, "金额", "12%", "", 0, "B A D E F "},
        {1, "来源方式", "苹果客户端", "", 0, "C D "},
        {1, "订单号", "C", "", 0, "C "},
        {1, "备注", "备注", "", 0, "D "},
        {1, "审核状态", "未审核", "", 4, "A D E "},
        {1, "送货方式", "商户送货", "", 2, "C B A D E F "},
        {1, "下单时间", "2014-05-04", "2014-05-05", 0, "D E "},
        {1, "下单时间", "2014-05-04 ", "2014-05-05 ", 0, "D E "},
        {1, "无此过滤", "x", "", 0, "C B A D E F "},
        {1, "订单号", "' or '1'='1", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.value);
        EXPECT_EQ(page(c.mode, c.name, c.value, c.end, c.tab), c.nos);
        // The six orders fit one page, so here the count must be equal to the rows shown, not just
        // no smaller.
        EXPECT_EQ(db.CountOrders(c.mode, c.name, c.value, c.end, c.tab),
                  static_cast<int>(std::count(c.nos, c.nos + std::strlen(c.nos), ' ')));
    }
}

// A count asked right after its search may reuse what the search found, but not once an order has
// changed. The test searches, changes the file, and counts with the same arguments.
TEST_F(ClientDbOrderList, SearchCountFollowsEveryChange) {
    for (int i = 0; i < 15; ++i)
        add("N" + std::to_string(100 + i), "2014-05-06 10:00:" + std::to_string(10 + i), "N", "1", "1");
    OrderListPage rows;
    // Offset 11 of 15 matches leaves four rows: N114 down to N104 are on the page before, so N103
    // comes first, N100 is in row 3 and row 4 is empty.
    ASSERT_EQ(db.QueryOrders(1, "订单号", "N1", "", rows, 11, 0), 0);
    EXPECT_EQ(rows[0].text[0], "N103");  // the 12th newest
    EXPECT_EQ(rows[3].text[0], "N100");
    EXPECT_EQ(rows[4].text[0], "");
    EXPECT_EQ(db.CountOrders(1, "订单号", "N1", "", 0), 15);
    EXPECT_EQ(db.CountOrders(1, "订单号", "N11", "", 0), 5);  // other arguments: counted anew

    // Searched again so that the next count has a fresh result of 15 it could wrongly repeat after
    // the insert.
    ASSERT_EQ(db.QueryOrders(1, "订单号", "N1", "", rows, 0, 0), 0);
    CClientDb other;  // another writer
    ASSERT_TRUE(other.Open(dbPath().string()));
    // Dated before the rest, so N199 is the oldest match and would not show on the first page;
    // only the count tells that it was seen.
    ASSERT_EQ(other.InsertOrder("N199", "", "", "", "", "", "", "", "2014-05-01 00:00:00", ""), 0);
    EXPECT_EQ(db.CountOrders(1, "订单号", "N1", "", 0), 16);

    ASSERT_EQ(db.QueryOrders(1, "订单号", "N1", "", rows, 0, 0), 0);
    ASSERT_EQ(db.DeleteOrder("N199"), 0);  // this connection's own write
    EXPECT_EQ(db.CountOrders(1, "订单号", "N1", "", 0), 15);
    // rows still holds the page of the search before, so the empty first row shows that a search
    // without matches clears it.
    ASSERT_EQ(db.QueryOrders(1, "订单号", "nothing", "", rows, 0, 0), 0);
    EXPECT_EQ(rows[0].text[0], "");
}

// The choice filters' and tabs' counts are kept while the file stays as it
// was: every count equals the rows its pages show, NULL and blob codes match
// no choice, and the counts follow this connection's and other writers' changes.
TEST_F(ClientDbOrderList, ChoiceCountsEqualTheirPagesThroughChanges) {
    // The codes are dealt out in cycles of 9 types, 3 states and 8 pay ways. With 40 orders no
    // pair of type and pay way comes twice, since 9 and 8 only meet again after 72. Sources run in
    // step with the pay ways.
    const char* ways = "12345679";
    const char* states[] = {"1", "4", "5"};
    const char* sources = "SMmCJHOX";
    const char* types = "C1NRKFSAB";
    for (int i = 0; i < 40; ++i)
        add("Q" + std::to_string(100 + i), "2014-05-06 10:" + std::to_string(10 + i) + ":00",
            std::string(1, types[i % 9]), states[i % 3], std::string(1, ways[i % 8]), "12.00",
            std::string(1, sources[i % 8]));
    exec("update orders set PayWay=NULL where OrderNo='Q101'");
    // The blob holds the byte of the text '1' and the order is paid, so comparing bytes without
    // looking at the type would count it as 现金.
    exec("update orders set PayWay=cast(x'31' as blob), PayState='4' where OrderNo='Q104'");
    // Gives the choices 审核通过 and, below, 物流配送 something to find, since add writes the same
    // CheckState and DeliverWay for every order.
    exec("update orders set CheckState='1' where OrderNo in ('Q105','Q106')");
    exec("update orders set DeliverWay='2' where OrderNo in ('Q107')");
    const struct {
        const char* name;
        const char* value;
    } choices[] = {
        {"付款方式", "现金"},     {"付款方式", "银行卡"},     {"付款方式", "商户储值卡"}, {"付款方式", "微信收银"},
        {"付款方式", "支付宝付款"}, {"付款状态", "未付款"},     {"付款状态", "已冲正"},     {"付款状态", "已付款"},
        {"来源方式", "苹果客户端"}, {"来源方式", "安卓客户端"}, {"订单类型", "备货星"},     {"订单类型", "自助广告"},
        {"订单类型", "消费撤销"},   {"审核状态", "未审核"},     {"审核状态", "审核通过"},   {"送货方式", "物流配送"},
        {"送货方式", "商户送货"},   {"付款方式", "无此方式"},
    };
    // Counts a choice's rows by walking its pages 11 at a time until one is not full. 40 rows take
    // offsets 0, 11, 22 and 33 (11 + 11 + 11 + 7); an exact multiple such as 22 takes one more
    // page, which is empty.
    const auto paged = [&](const char* name, const char* value, int tab) {
        int rows = 0;
        for (long offset = 0;; offset += 11) {
            OrderListPage page;
            EXPECT_EQ(db.QueryOrders(1, name, value, "", page, offset, tab), 0);
            int here = 0;
            for (const auto& r : page) here += r.text[0].empty() ? 0 : 1;
            rows += here < 11 ? here : 11;
            if (here < 11) return rows;
        }
    };
    // Compares 18 choices in four tabs, 72 pairs. It also asks for every count once, so the next
    // round starts with counts already kept and would show any that outlived a change.
    const auto checkAll = [&](const char* when) {
        for (const auto& c : choices)
            for (int tab : {0, 1, 2, 4}) {
                SCOPED_TRACE(std::string(when) + " " + c.name + "/" + c.value + " tab " + std::to_string(tab));
                EXPECT_EQ(db.CountOrders(1, c.name, c.value, "", tab), paged(c.name, c.value, tab));
            }
    };
    checkAll("first");
    // Taken before the change so the expected value below is relative; the exact number depends on
    // the cycles above.
    const int cash = db.CountOrders(1, "付款方式", "现金", "", 0);

    CClientDb other;  // another writer
    ASSERT_TRUE(other.Open(dbPath().string()));
    ASSERT_EQ(other.InsertOrder("Q199", "", "", "", "", "", "", "", "2014-05-01 00:00:00", ""), 0);
    // InsertOrder leaves the new order without the codes that make it a paid cash order, so they
    // are set here, and 现金 must rise by exactly one.
    exec("update orders set PayWay='1', PayState='4' where OrderNo='Q199'");
    EXPECT_EQ(db.CountOrders(1, "付款方式", "现金", "", 0), cash + 1);
    checkAll("after the other writer");
    // Q100 is the first of each cycle: type C, unpaid, pay way 1. Removing it must lower 备货星 and
    // 未付款, while the paid cash count stays.
    ASSERT_EQ(db.DeleteOrder("Q100"), 0);  // this connection's own write
    checkAll("after a delete");
}

// The kept index of the searched texts and the kept counts follow every change
// of an order, by this connection, another one or another process (its
// statements as any program of the suite runs them): each view then equals a
// fresh connection's. The index reads only the changed orders, and is made
// again only when those cannot be known (a schema change, a vacuum, a long
// change list). A transaction's own changes are seen, and a rollback's undoing
// them too.
TEST_F(ClientDbOrderList, KeptViewsFollowOrderChangesOnly) {
    // The file's state for the first case: A and C contain 甲, and B and C are paid in cash, hence
    // the page "C A " and the count 2. The cases further down build on this and on each other, so
    // their order matters.
    add("A", "2014-05-06 10:00:01", "N", "1", "1", "12.00", "C", "甲一");
    add("B", "2014-05-06 10:00:02", "N", "4", "1", "12.00", "C", "乙");
    add("C", "2014-05-06 10:00:03", "N", "4", "1", "12.00", "C", "甲三");
    CClientDb other;
    ASSERT_TRUE(other.Open(dbPath().string()));
    // Opens a bare SQLite handle for each statement, so the store under test gets no notice of the
    // write and must find it in the file. The timeout lets it wait up to five seconds for a lock
    // instead of failing at once.
    const auto rawWrite = [&](const std::string& sql) {
        sqlite3* w = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().string().c_str(), &w), SQLITE_OK);
        sqlite3_busy_timeout(w, 5000);
        EXPECT_EQ(sqlite3_exec(w, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(w);
    };
    // SQLite connections must not be used across a fork, so the child opens its own and leaves the
    // inherited ones alone. It reports through its exit code, because a failed expectation in the
    // child would be lost to the parent.
    const auto byAnotherProcess = [&](const std::string& sql) {
        const pid_t child = fork();
        if (child == 0) {
            sqlite3* w = nullptr;
            int rc = sqlite3_open(dbPath().string().c_str(), &w);
            sqlite3_busy_timeout(w, 5000);
            if (rc == SQLITE_OK) rc = sqlite3_exec(w, sql.c_str(), nullptr, nullptr, nullptr);
            sqlite3_close(w);
            // _exit skips destructors and exit handlers; with a plain exit the child could run
            // cleanup that belongs to the parent's test run.
            _exit(rc == SQLITE_OK ? 0 : 1);
        }
        // Waiting here makes the write complete before the views are read. A status of 0 means a
        // normal exit with code 0, so a child killed by a signal fails as well.
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(status, 0) << sql;
    };
    // Every page and count of some views: the searches, a tab, the choices.
    const auto views = [](CClientDb& d) {
        // Puts everything a user could page through into one string, so two connections can be
        // compared with a single equality. The search values are one that matches, the empty text,
        // and one that some of the bulk orders contain.
        std::string out;
        for (const char* value : {"甲", "", "乙二"})
            for (int tab : {0, 1}) {
                // A page whose 11th row is empty is the last. Empty rows add just a space, which
                // does no harm as both sides are built alike.
                for (long offset = 0;; offset += 11) {
                    OrderListPage rows;
                    EXPECT_EQ(d.QueryOrders(1, "备注", value, "", rows, offset, tab), 0);
                    for (const auto& r : rows) out += r.text[kListOrderNo] + " ";
                    if (rows[10].text[kListOrderNo].empty()) break;
                }
                out += "= " + std::to_string(d.CountOrders(1, "备注", value, "", tab)) + "\n";
            }
        // Counts only: choice filters, a tab, and the date ranges. The date ranges are here
        // because moved or unreadable dates must change these counts too.
        for (const auto& [mode, name, value, end, tab] :
             {std::make_tuple(1, "付款方式", "现金", "", 0), std::make_tuple(1, "付款状态", "未付款", "", 0),
              std::make_tuple(1, "审核状态", "未审核", "", 2), std::make_tuple(0, "所有订单", "", "", 0),
              std::make_tuple(0, "本日订单", "2014-05-06", "2014-05-06", 0),
              std::make_tuple(1, "下单时间", "2014-05-02", "2014-05-04", 0)})
            out += std::to_string(d.CountOrders(mode, name, value, end, tab)) + " ";
        return out;
    };
    // Builds one transaction, so the orders arrive as a single commit. Days run from 01 to 09,
    // even numbers are paid, and every third text starts with 乙二 instead of 甲: order 4 is dated
    // 2014-05-05, paid, with the text 甲4.
    const auto bulk = [](const char* prefix, int count) {
        std::string sql = "begin;";
        for (int i = 0; i < count; ++i)
            sql += std::string("insert into orders(OrderNo,order_date,PayState,PayWay,CheckState,Remarks) values('") +
                   prefix + std::to_string(i) + "','2014-05-0" + std::to_string(1 + i % 9) + " 10:00:00','" +
                   (i % 2 ? "1" : "4") + "','1','0','" + (i % 3 ? "甲" : "乙二") + std::to_string(i % 7) + "');";
        return sql + "commit;";
    };
    // Only kBuilt is told apart by the check, which expects one build for it and none for the
    // other two. kKept and kRead record which of the two a case is about.
    enum Made { kKept, kRead, kBuilt };  // the index as it was, its changed orders read, made again
    // The cases run in this order on one file, each starting from what the one before left. One
    // put in or taken out changes the pages and counts of those after it.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* remarks;  // the search's page, when short enough to write
        int cash;             // the choice count, or -1
        Made made;
    } cases[] = {
        {"first view", [] {}, "C A ", 2, kBuilt},
        {"another table, another connection", [&] { rawWrite("update PayCount set Count=Count"); }, "C A ", 2,
         kKept},
        {"another table, this connection", [&] { exec("update PayCount set Count=Count"); }, "C A ", 2, kKept},
        {"another table, another process", [&] { byAnotherProcess("delete from ProvInfo where rowid=1"); },
         "C A ", 2, kKept},
        {"a text updated, another connection",
         [&] { rawWrite("update orders set Remarks='甲二' where OrderNo='B'"); }, "C B A ", 2, kRead},
        {"a text updated, another process",
         [&] { byAnotherProcess("update orders set Remarks='丙' where OrderNo='C'"); }, "B A ", 2, kRead},
        {"a pay state updated, another process",
         [&] { byAnotherProcess("update orders set PayState='4' where OrderNo='A'"); }, "B A ", 3, kRead},
        {"an order inserted, another connection",
         [&] { ASSERT_EQ(other.InsertOrder("D", "", "", "", "", "", "", "", "2014-05-06 10:00:04", ""), 0); },
         "B A ", 3, kRead},
        {"its text set, this connection", [&] { exec("update orders set Remarks='甲四' where OrderNo='D'"); },
         "D B A ", 3, kRead},
        {"an order deleted, another process",
         [&] { byAnotherProcess("delete from orders where OrderNo='A'"); }, "D B ", 2, kRead},
        {"a change undone",
         [&] {
             // The page is read inside the transaction, so the index takes in C's new text and
             // then has to give it up again. If the rollback went unseen, the next page would
             // still be "D C B " instead of "D B ".
             exec("begin");
             exec("update orders set Remarks='甲' where OrderNo='C'");
             EXPECT_EQ(page(1, "备注", "甲"), "D C B ");
             exec("rollback");
         },
         "D B ", 2, kKept},
        {"another connection's change undone",
         [&] { rawWrite("begin; update orders set Remarks='甲' where OrderNo='C'; rollback;"); }, "D B ", 2,
         kKept},
        {"a trigger dropped: every change makes it again",
         [&] { rawWrite("drop trigger order_changes_update"); }, "D B ", 2, kBuilt},
        {"with the trigger made again, another table", [&] { rawWrite("update PayCount set Count=Count"); },
         "D B ", 2, kKept},
        {"and an order", [&] { rawWrite("update orders set Remarks=NULL where OrderNo='B'"); }, "D ", 2, kRead},
        {"a rowid trigger dropped", [&] { rawWrite("drop trigger order_change_rows_delete"); }, "D ", 2, kBuilt},
        {"an order inserted, this connection",
         [&] { add("E", "2014-05-06 10:00:00", "N", "4", "1", "12.00", "C", "甲五"); }, "D E ", 3, kRead},
        {"an order inserted, another process",
         [&] {
             // No pay way or pay state is given, so the cash count stays 3 while the search gains
             // F, which is newer than D by one second.
             byAnotherProcess(
                 "insert into orders(OrderNo,order_date,Remarks) values('F','2014-05-06 10:00:05','甲六')");
         },
         "F D E ", 3, kRead},
        {"a date moved, another connection",
         [&] { rawWrite("update orders set order_date='2014-05-06 09:00:00' where OrderNo='F'"); }, "D E F ", 3,
         kRead},
        {"an order deleted, this connection", [&] { ASSERT_EQ(db.DeleteOrder("E"), 0); }, "D F ", 2, kRead},
        {"an order deleted, another connection", [&] { rawWrite("delete from orders where OrderNo='D'"); }, "F ",
         2, kRead},
        {"an order replaced in its rowid",
         [&] {
             // G takes over F's rowid. A reader that goes by rowid meets a known row with another
             // order number, text, date and payment, and must replace F's entry, not add one. Paid
             // in cash, G raises the count from 2 to 3.
             rawWrite(
                 "insert or replace into orders(rowid,OrderNo,order_date,Remarks,PayWay,PayState) select rowid,'G',"
                 "'2014-05-06 10:00:09','甲七','1','4' from orders where OrderNo='F'");
         },
         "G ", 3, kRead},
        {"the newest order deleted and inserted again",
         [&] {
             // Without AUTOINCREMENT SQLite gives a new row the largest rowid plus one, so H can
             // get the rowid G has just freed. The page must then show H alone, and the count
             // falls to 2 because H has no payment.
             rawWrite("delete from orders where OrderNo='G'");
             rawWrite("insert into orders(OrderNo,order_date,Remarks) values('H','2014-05-06 10:00:10','甲八')");
         },
         "H ", 2, kRead},
        {"an order below the newest rowid",
         [&] { rawWrite("insert into orders(rowid,OrderNo,order_date,Remarks) values(-1,'I','2014-05-06','甲')"); },
         "H I ", 2, kBuilt},
        {"a pay way and a date of other types",
         [&] {
             rawWrite("update orders set PayWay=cast('1' as blob), order_date=cast('2014-05-06 11:00:00' as blob) "
                      "where OrderNo='H'");
             rawWrite("update orders set PayState=NULL, PayWay='12', order_date=NULL where OrderNo='I'");
         },
         "H I ", 2, kRead},
        {"and back", [&] { rawWrite("update orders set PayWay='1', PayState='4', order_date='2014-05-06' where "
                                    "OrderNo in ('H','I')"); },
         nullptr, 4, kRead},
        {"1,500 orders, another process", [&] { byAnotherProcess(bulk("J", 1500)); }, nullptr, -1, kRead},
        {"a vacuum", [&] { rawWrite("vacuum"); }, nullptr, -1, kBuilt},
        {"2,100 orders, another connection", [&] { rawWrite(bulk("K", 2100)); }, nullptr, -1, kBuilt},
        {"some of them deleted and changed",
         [&] {
             // K1% is K1, K10 to K19, K100 to K199 and K1000 to K1999, 1,111 orders; J2% below is
             // another 111. The 1,222 changes together stay under the 1,500 that an earlier case
             // shows being read without a new build.
             rawWrite("delete from orders where OrderNo like 'K1%'");
             rawWrite("update orders set Remarks='乙二', PayState='1' where OrderNo like 'J2%'");
         },
         nullptr, -1, kRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Read after the change, so only builds caused by the views below count. The page that the
        // undone change reads inside its transaction is left out of the difference.
        const std::uint64_t before = detail::OrderIndexBuilds();
        // This page is the first to read the list after the change, before views does. Cases
        // without a written page, like the bulk ones, rest on the comparison with the fresh
        // connection.
        if (c.remarks) {
            EXPECT_EQ(page(1, "备注", "甲"), c.remarks);
        }
        if (c.cash >= 0) {
            EXPECT_EQ(db.CountOrders(1, "付款方式", "现金", "", 0), c.cash);
        }
        const std::string kept = views(db);
        // One build at most, although views asks for many pages and counts: the first request
        // makes the index and the rest must use it. The difference is taken before the fresh store
        // opens, which builds its own.
        EXPECT_EQ(detail::OrderIndexBuilds() - before, c.made == kBuilt ? 1u : 0u);
        // Must come before the open. The fresh store of the case before has closed and may have
        // left its views, and taking those would compare kept views with kept views instead of
        // with the file.
        forgetKeptViews();
        CClientDb fresh;
        ASSERT_TRUE(fresh.Open(dbPath().string()));
        EXPECT_EQ(kept, views(fresh));
    }
}

// A list shown again after its store was closed and opened (the ledger closes
// it whenever it is hidden) reads only the orders changed meanwhile, and shows
// what a fresh connection does; another file's views are not taken, even with
// the same change count.
TEST_F(ClientDbOrderList, ViewsKeptOverAClosedStoreFollowTheChangesMeanwhile) {
    // Takes the file as an argument because this test writes to two stores' files, mostly while
    // neither is open.
    const auto rawWrite = [](const std::filesystem::path& file, const char* sql) {
        sqlite3* w = nullptr;
        ASSERT_EQ(sqlite3_open(file.string().c_str(), &w), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(w, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(w);
    };
    // One short line per state: the first two numbers of the 甲 search run together, then the paid
    // cash count, then the search count. "BA 2 2" is B before A, two cash orders and two matches.
    const auto shown = [](CClientDb& d) {
        OrderListPage rows;
        EXPECT_EQ(d.QueryOrders(1, "备注", "甲", "", rows, 0, 0), 0);
        return rows[0].text[kListOrderNo] + rows[1].text[kListOrderNo] + " " +
               std::to_string(d.CountOrders(1, "付款方式", "现金", "", 0)) + " " +
               std::to_string(d.CountOrders(1, "备注", "甲", "", 0));
    };
    const char* orders =
        "insert into orders(OrderNo,order_date,PayState,PayWay,Remarks) values('A','2014-05-06 10:00:01','4','1',"
        "'甲一'),('B','2014-05-06 10:00:02','1','1','乙')";
    // Another file made the same way, its orders other texts.
    testkit::TempDir otherDir{"clientdb-other"};
    const auto other = otherDir.path() / "client.db";
    ASSERT_EQ(fixture::MakeDeliveredDb(other), "");
    // Neither order contains 甲 or is paid, so this file reads as " 0 0" and cannot be mistaken for
    // the first one.
    rawWrite(other, "insert into orders(OrderNo,order_date,PayState,PayWay,Remarks) values('X','2014-05-06',"
                    "'1','1','丙'),('Y','2014-05-07','1','1','丁')");
    {
        // The store lives only in this block. Its closing leaves views of the other file behind,
        // which the first file must not pick up.
        CClientDb o;
        ASSERT_TRUE(o.Open(other.string()));
        EXPECT_EQ(shown(o), " 0 0");
    }
    rawWrite(dbPath(), orders);
    EXPECT_EQ(shown(db), "A 1 1");
    db.Close();
    // Written while the store is closed, so it can only be noticed on reopening. B is newer than
    // A, so it now leads the page, and it also joins the cash count.
    rawWrite(dbPath(), "update orders set Remarks='甲二', PayState='4' where OrderNo='B'");
    // Taken after the first showing, whose build is allowed; from here to the reopened list none
    // may happen.
    const std::uint64_t before = detail::OrderIndexBuilds();
    ASSERT_TRUE(db.Open(dbPath().string()));
    EXPECT_EQ(shown(db), "BA 2 2");
    EXPECT_EQ(detail::OrderIndexBuilds(), before);
    db.Close();

    // Made after the close, so the views left behind know nothing of it. They still describe the
    // state with two matches.
    rawWrite(dbPath(), "update orders set Remarks='甲三' where OrderNo='B'");
    rawWrite(other, "update orders set Remarks='甲' where OrderNo='X'");  // the same count of changes
    // The other file now has the path the kept views belong to. Path and change count no longer
    // tell the two apart, only the file's identity does; views taken by mistake would show B and A
    // instead of X.
    std::filesystem::rename(other, dbPath());
    ASSERT_TRUE(db.Open(dbPath().string()));
    EXPECT_EQ(shown(db), "X 0 1");
}

// The kept index of the searched texts reads as LIKE does: NULL matches
// nothing, letters fold, typed wildcards stay wildcards, GBK characters are whole.
TEST_F(ClientDbOrderList, ContainsSearchesReadTextsAsLikeDoes) {
    add("A", "2014-05-06 10:00:00", "N", "4", "1", "12.00", "C", "abc");
    add("B", "2014-05-06 11:00:00", "N", "1", "1", "12.00", "C", "xAbx");
    add("C", "2014-05-06 12:00:00", "N", "1", "1", "12.00", "C", "");
    // add quotes every value, so NULL needs an update of its own. C must then be missing even for
    // the empty search, which matches any text.
    exec("update orders set Remarks=NULL where OrderNo='C'");
    add("D", "2014-05-06 09:00:00", "N", "1", "1", "12.00", "C", "张三");
    add("E", "2014-05-06 08:00:00", "N", "1", "1", "12.00", "C", "");
    // 张's two bytes, but the first is the trail of the character before them.
    exec("update orders set Remarks=cast(x'78C8D5C5' as text) where OrderNo='E'");
    // Texts side by side: what spans two of them is in neither.
    add("F", "2014-05-06 07:00:00", "N", "1", "1", "12.00", "C", "12");
    add("G", "2014-05-06 06:00:00", "N", "1", "1", "12.00", "C", "34");
    // F's "12" and G's "34" would read 1234 if joined, so "23" and "1%4" find nothing while "_4"
    // finds G. "ab" also finds B's xAbx, and the tabs split the two: B is unpaid and shows in tab
    // 1, A is paid and shows in tab 4.
    const struct {
        const char* value;
        int tab;
        const char* nos;
    } cases[] = {
        {"", 0, "B A D E F G "}, {"ab", 0, "B A "}, {"a_c", 0, "A "}, {"a%x", 0, "B "}, {"张", 0, "D "},
        {"ab", 1, "B "},         {"ab", 4, "A "},   {"23", 0, ""},    {"1%4", 0, ""},   {"_4", 0, "G "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(page(1, "备注", c.value, "", c.tab), c.nos);
        EXPECT_EQ(db.CountOrders(1, "备注", c.value, "", c.tab),
                  static_cast<int>(std::count(c.nos, c.nos + std::strlen(c.nos), ' ')));
    }
}

// The kept texts page newest first as the dates' texts order: dates of the
// usual shape (compared by their digits), of other shapes and not dates at all.
TEST_F(ClientDbOrderList, ContainsPagesFollowTheDatesTextOrder) {
    // No two dates are equal, so the text order is complete and no tie can make the result vary.
    // "garbage" comes first, as letters sort above digits, and the empty text last. A 9:00 sorts
    // above 10:00 of the same day, and "10:00:0" just below "10:00:00".
    const char* dates[] = {"2014-05-06 10:00:00", "2014-05-06T11:00:00", "2014-05-06 9:00",    "2014-12-31 23:59:59",
                           "2015-01-01 00:00:00", "2014-05-06 10:00:01", "garbage",            "",
                           "2014-05-06 10:00",    "2013-05-06 10:00:00", "2014-05-06 1a:00:00", "2014-05-06 10:00:00.5",
                           "9999-99-99 99:99:99", "2014-05-06",          "2014-05-06 10:00:0"};
    for (std::size_t i = 0; i < std::size(dates); ++i)
        add("D" + std::to_string(100 + i), dates[i], "N", "1", "1");
    // The expected order comes from SQLite itself, sorting the same column, so it needs no upkeep
    // when a date is added. The space at the end matches what page puts after its last number.
    const std::string want =
        scalar("select group_concat(OrderNo, ' ') from (select OrderNo from orders order by order_date desc)") + " ";
    // Fifteen orders need two pages, 11 and 4. Joining them also shows that none is lost or
    // repeated at the boundary.
    EXPECT_EQ(page(1, "订单号", "D", "", 0) + page(1, "订单号", "D", "", 0, 11), want);
}

// Periods compare points in time, not texts. Of the six orders four fall on the day: T1, T2, T3
// and X3. X1 is the next midnight and X2 is no date, so both stay out.
TEST_F(ClientDbOrderList, PeriodReadsDatesAsStrftimeDoes) {
    add("T1", "2014-05-06T10:00:00", "N", "1", "1");  // other forms strftime reads
    add("T2", "2014-05-06 10:00", "N", "1", "1");
    add("T3", "2014-05-06 23:59:59.5", "N", "1", "1");
    add("X1", "2014-05-07 00:00:00", "N", "1", "1");
    add("X2", "garbage", "N", "1", "1");
    add("X3", "2014-05-06", "N", "1", "1");  // midnight: inside
    EXPECT_EQ(db.CountOrders(0, "本日订单", "2014-05-06", "2014-05-06", 0), 4);
    EXPECT_EQ(db.CountOrders(0, "本日订单", "2014-5-6", "2014-05-06", 0), 0);  // datetime() cannot read it
}

// Fifteen orders: V and K a day later than the thirteen P orders, so they lead the list. V is of
// type R, whose amount is shown negative: "12.00" becomes "-12.00".
TEST_F(ClientDbOrderList, RowTextsAndPaging) {
    for (int i = 0; i < 13; ++i)
        add("P" + std::to_string(100 + i), "2014-05-06 10:00:" + std::to_string(10 + i), "N", "1", "1");
    add("V", "2014-05-07 10:00:00", "R", "4", "2");
    add("K", "2014-05-07 09:00:00", "K", "4", "9");

    OrderListPage rows;
    ASSERT_EQ(db.QueryOrders(0, "所有订单", "", "", rows, 0, 0), 0);
    // Refers into rows, so it holds V's texts only until the next query fills the page again.
    const auto& v = rows[0].text;
    EXPECT_EQ(v[kListOrderNo], "V");
    EXPECT_EQ(v[kListAmount], "-12.00");
    EXPECT_EQ(v[kListTypeText], "消费撤销");
    EXPECT_EQ(v[kListTypeCode], "R");
    EXPECT_EQ(v[kListPayStateText], "已付款");
    EXPECT_EQ(v[kListPayWayText], "银行卡");
    EXPECT_EQ(v[kListSourceText], "PC客户端");
    EXPECT_EQ(v[kListBuyerName], "");  // "(null)" is shown empty
    EXPECT_EQ(v[kListCarriage], "");   // so is "null"
    EXPECT_EQ(v[kListDeliverWayText], "商户送货");
    EXPECT_EQ(v[kListAuditStateText], "未审核");
    EXPECT_EQ(rows[1].text[kListPayWayText], "银行卡");  // K paid, way outside the map
    EXPECT_EQ(rows[2].text[kListPayStateText], "未付款");
    // P112 has pay way 1 stored, but the way is shown only once the order is paid.
    EXPECT_EQ(rows[2].text[kListPayWayText], "");

    ASSERT_EQ(db.QueryOrders(0, "所有订单", "", "", rows, 11, 0), 0);
    // V and K are at 0 and 1 and the P orders at 2 to 14, so P100, the oldest, is row 14 of the
    // list and row 3 at offset 11.
    EXPECT_EQ(rows[3].text[0], "P100");
    EXPECT_EQ(rows[4].text[0], "");  // past the last row: empty
    EXPECT_EQ(db.CountOrders(0, "所有订单", "", "", 0), 15);
}

// Nearly every column gets a text of its own, and the columns are inserted in another order than
// the list shows them, so two swapped fields cannot go unnoticed.
TEST_F(ClientDbOrderList, EveryTextInItsPlace) {
    exec(
        "insert into "
        "orders(OrderNo,amount,OrderType,PayState,OrderSrc,PayWay,order_date,OutOrderNo,IndentState,"
        "BuyerName,BuyContactWay,Email,BargainMan,RecvMan,RecvManContactWay,RecvManAddr,Carriage,ServicePay,"
        "DeliverWay,InvoiceInfo,CheckState,PCAttachNote) values('no','9.00','N','4','H','6','2014-05-06 "
        "10:00:00',"
        "'out','ind','buyer','bcw','mail','bargain','recv','rcw','addr','carr','serv','2','inv','1','note')");
    OrderListPage rows;
    ASSERT_EQ(db.QueryOrders(0, "所有订单", "", "", rows, 0, 0), 0);
    // In list order. The type takes two places, its text and then its code; pay state, source, pay
    // way, delivery and audit state appear only as texts.
    const char* expected[23] = {
        "no",   "9.00", "柜台收银", "N",        "已付款", "岑越网商城", "支付宝收银", "2014-05-06 10:00:00",
        "out",  "ind",  "buyer",    "bcw",      "mail",   "bargain",    "recv",       "rcw",
        "addr", "carr", "serv",     "物流配送", "inv",    "审核通过",   "note"};
    for (std::size_t i = 0; i < 23; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[0].text[i], expected[i]);
    }
}

// The functions are static and need no store. Codes are case-sensitive, "s" and "S" being
// different, and characters after the first are ignored: "1x" reads as "1".
TEST(ClientDbOrderCodes, TextsOfTheFirstCharacter) {
    std::string t;
    const std::pair<const char*, const char*> types[] = {
        {"C", "备货星"}, {"1x", "备货星"}, {"s", "商户储值卡消费"}, {"S", "手机支付"}, {"P", "接收订单"},
        {"", "未知"},    {"?", "未知"}};
    for (const auto& [code, text] : types) {
        SCOPED_TRACE(code);
        CClientDb::GetOrderSourceText(t, code);
        EXPECT_EQ(t, text);
    }
    // The way is filled only for state 4. For an unmapped code, type F falls back to 银行卡 and N to
    // nothing, while a mapped code wins whatever the type, as K with C shows. The space before
    // 商户储值卡 is part of the text.
    const struct {
        const char *type, *state, *way, *stateText, *wayText;
    } pays[] = {{"N", "4", "3", "已付款", " 商户储值卡"},
                {"F", "4", "x", "已付款", "银行卡"},
                {"N", "4", "x", "已付款", ""},
                {"N", "5", "1", "已冲正", ""},
                {"N", "1", "1", "未付款", ""},
                {"K", "4", "C", "已付款", "现金"}};
    for (const auto& p : pays) {
        SCOPED_TRACE(std::string(p.type) + p.state + p.way);
        // The way starts with an old text because callers may reuse the string; unpaid and
        // reversed orders must empty it.
        std::string s, w = "old";
        CClientDb::GetPayStateText(s, w, p.type, p.state, p.way);
        EXPECT_EQ(s, p.stateText);
        EXPECT_EQ(w, p.wayText);
    }
    // Unlike the source text, which has 未知 for unknown codes, this one leaves the caller's string
    // as it was, so a caller has to set it beforehand.
    t = "keep";
    CClientDb::GetClientTypeText(t, "Z");
    EXPECT_EQ(t, "keep");
    CClientDb::GetClientTypeText(t, "m");
    EXPECT_EQ(t, "苹果客户端");
    CClientDb::GetDeliverWayText(t, "2");
    EXPECT_EQ(t, "物流配送");
    CClientDb::GetAuditStateText(t, "4");
    EXPECT_EQ(t, "删除订单");
}

using ClientDbOrderViews = StoreTest;

// The summary has its own texts: type P is 电话接单 here and 接收订单 in the list's mapping, S stays as
// its code, and the stored value way has no leading space. An unknown audit code, 9, is shown as
// it is.
TEST_F(ClientDbOrderViews, SummaryAndDelivery) {
    exec(
        "insert into orders(OrderNo,amount,OrderType,PayWay,PayState,CheckState,TransAdd,RecvMan,Telephone,"
        "DeliverWay,Remarks) values('S1','1.00','S','2','1','2','addr','收货人','123','1','rem')");
    exec("insert into orders(OrderNo,OrderType,PayWay,PayState,CheckState) values('S2','P','3','4','9')");
    db.GetOrderSummary("S1");
    EXPECT_EQ(db.orderSummary().OrderType, "S");
    EXPECT_EQ(db.orderSummary().PayState, "未付款");
    EXPECT_EQ(db.orderSummary().PayWay, "");
    EXPECT_EQ(db.orderSummary().TransAdd, "");
    EXPECT_EQ(db.orderSummary().CheckState, "审核未通过");
    db.GetOrderSummary("S2");
    EXPECT_EQ(db.orderSummary().OrderType, "电话接单");
    EXPECT_EQ(db.orderSummary().PayWay, "商户储值卡");
    EXPECT_EQ(db.orderSummary().CheckState, "9");
    // An order that is not found leaves the last summary in place, so a caller cannot tell a miss
    // from the summary being filled.
    db.GetOrderSummary("none");
    EXPECT_EQ(db.orderSummary().OrderNo, "S2");  // kept

    db.GetOrderDelivery("S1");
    EXPECT_EQ(db.orderDelivery().RecvMan, "收货人");
    // The delivery view hands out the stored code, not the text the list shows for it.
    EXPECT_EQ(db.orderDelivery().DeliverWay, "1");
    EXPECT_EQ(db.orderDelivery().Remarks, "rem");
    EXPECT_EQ(db.orderDelivery().eighth, "");
}

// The fields are fixed-size character arrays, so long texts are cut and still terminated: of the
// 18 digits of the amount 13 remain. The words "(null)" and "null" come out empty.
TEST_F(ClientDbOrderViews, OrderWithGoodsCutsAndBlanksNulls) {
    exec(
        "insert into orders(OrderNo,OrderSrc,OrderType,GoodsKinds,amount,MarketPrice,TotalNum) values"
        "('W1','C','N','2','123456789012345678','(null)','3')");
    // The name goes in through AnsiToUtf8 and is compared with the plain literal below, so reading
    // has to convert it back.
    exec("insert into ordergoods(OrderNo,ID,GoodsID,GoodsName,num,Remark) values('W1',1,'G1','" +
         AnsiToUtf8("茶") + "','1','null'),('W1',2,'G2','x','2','')");
    OrderWithGoods o;
    // Set beforehand to show that loading fills in the order and its lines but does not touch this
    // field.
    std::strcpy(o.owner, "mine");
    int count = -1;
    db.GetOrderWithGoods("W1", o, count);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(o.owner, "mine");
    EXPECT_STREQ(o.OrderType, "N");
    EXPECT_STREQ(o.amount, "1234567890123");  // cut to the field
    EXPECT_STREQ(o.MarketPrice, "");
    ASSERT_EQ(o.lines.size(), 2u);
    EXPECT_STREQ(o.lines[0].GoodsName, "茶");
    EXPECT_STREQ(o.lines[0].Remark, "");
    EXPECT_STREQ(o.lines[1].num, "2");

    CClientDb closed;
    // A store that was never opened must leave the count alone. -1 differs from 0, which would
    // mean an order without goods.
    count = -1;
    closed.LoadOrderWithGoods("W1", o, count);
    EXPECT_EQ(count, -1);
}

// Discounts reach the receipt as percentages: blank, "null" and "100" all become 100%, and spaces
// around a value are removed. An empty SaveCash becomes 0, and the total's bare "95" gets its
// percent sign.
TEST_F(ClientDbOrderViews, ReceiptNormalisesDiscounts) {
    exec(
        "insert into orders(OrderNo,amount,TotalNum,SaveCash,AllDiscount,Flag) "
        "values('R1','6.00','3','','95','F')");
    // Pairs of stored text and expected text. The position in this table is also the line's
    // position on the receipt, as the IDs are given out rising from 1.
    const char* discounts[][2] = {{"  ", "100%"},   {"null", "100%"}, {"100", "100%"},
                                  {"1000", "100%"}, {" 95% ", "95%"}, {"", "100%"}};
    int id = 1;
    for (const auto& d : discounts)
        exec("insert into ordergoods(OrderNo,ID,GoodsID,GoodsName,Discount) values('R1'," +
             std::to_string(id++) + ",'G','n','" + d[0] + "')");
    std::string flag;
    db.LoadOrderForReceipt("R1", flag);
    EXPECT_EQ(flag, "F");
    ASSERT_EQ(db.lineList().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(db.lineList()[i].Discount, discounts[i][1]);
        // The order's own total number is repeated in every line, since the lines were inserted
        // without one.
        EXPECT_EQ(db.lineList()[i].TotalNum, "3");
    }
    EXPECT_EQ(db.receiptTotals().SaveCash, "0");
    EXPECT_EQ(db.receiptTotals().AllDiscount, "95%");

    // The total discount also drops zero decimals of a full 100: "100.00%" and "100.0%" both read
    // 100%, while "95%" is already in the right form.
    const char* totals[][2] = {{"100.00%", "100%"}, {"95%", "95%"}, {"null", "100%"}, {"100.0%", "100%"}};
    for (const auto& t : totals) {
        SCOPED_TRACE(t[0]);
        // Needs no condition, because R1 is the one order this test inserts. The receipt is loaded
        // again each time, as the totals are read from the file at that moment.
        exec(std::string("update orders set AllDiscount='") + t[0] + "'");
        db.LoadOrderForReceipt("R1", flag);
        EXPECT_EQ(db.receiptTotals().AllDiscount, t[1]);
    }
}

}  // namespace
}  // namespace clientdb::testing
