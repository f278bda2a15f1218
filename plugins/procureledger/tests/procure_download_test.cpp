/*
 * Checks the order download against a simulated front-end server and a real client.db in a
 * temporary folder. The mapping tests call the conversion functions directly, without server or
 * store. The fixture tests script the server's C0004 replies, run a whole download, and then look
 * at the result, the recorded requests, the progress values and the stored rows. Together they pin
 * down when paging ends, what a stop or failure leaves behind, and that the server's data wins
 * over local data.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "clientdb/client_db.h"
#include "procureledger/procure_download.h"
#include "sim/frontend_server.h"
#include "sim/procurement_book.h"
#include "testkit/temp_dir.h"

using namespace std::chrono_literals;

// From ten characters up, the first six and last four stay open, so 19 characters hide 19 - 10 =
// 9. Shorter accounts keep their last four, but one of just four characters is hidden entirely.
TEST(ProcureMapping, MasksAccountsAndCutsTimes) {
    const struct {
        const char* in;
        const char* out;
    } accounts[] = {
        {"6222021234567890123", "622202*********0123"},  // 19: nine asterisks
        {"1234567890", "1234567890"},                    // 10: none
        {"12345678", "****5678"},                        // under 10: the last four open
        {"1234", "****"},
        {"", ""},
        {"123456789012345678901234567890AB", "123456**********************90AB"},  // past 30 too
    };
    for (const auto& c : accounts) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(procure::MaskAccount(c.in), c.out);
    }
    // The result is the date, a space and the first five characters of the time, so an empty time
    // leaves the space at the end.
    const struct {
        const char* time;
        const char* out;
    } times[] = {
        {"12:34:56", "2026-03-01 12:34"},
        {"123456", "2026-03-01 12345"},  // six digits keep their first five
        {"12:34", "2026-03-01 12:34"},
        {"", "2026-03-01 "},
    };
    for (const auto& c : times) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(procure::OrderTime("2026-03-01", c.time), c.out);
    }
}

TEST(ProcureMapping, ColumnsComeFromTheirMembers) {
    Json::Value e = sim::procurementOrder(2);  // even: cleared
    clientdb::ProcureOrderRecord r = procure::MapOrderEntry(e);
    EXPECT_EQ(r.orderno, "BHX100002");
    EXPECT_EQ(r.clearstatues, "1");
    // remitter and payman are both filled from invoiceMan, while invoice stays empty.
    EXPECT_EQ(r.remitter, r.payman);
    EXPECT_EQ(r.payman, e["invoiceMan"].asString());
    EXPECT_EQ(r.invoice, "");
    EXPECT_EQ(r.cgsname, e["proof"].asString());
    EXPECT_EQ(r.usefull, "货款");
    // The account is masked during mapping, so the record already holds four asterisks and the
    // last four characters.
    EXPECT_EQ(r.paycc.size(), 8u);  // order 2 has 8-character accounts
    EXPECT_EQ(r.paycc.substr(0, 4), "****");
    // The empty string stands for a missing proc_code: the member is removed instead of being set
    // to "". Both cases must count as not cleared.
    for (const char* code : {"N", ""}) {
        SCOPED_TRACE(code);
        if (*code) e["proc_code"] = code;
        else e.removeMember("proc_code");
        EXPECT_EQ(procure::MapOrderEntry(e).clearstatues, "0");
    }
    e.removeMember("note");
    e["rate"] = 1.5;  // not a string: its JSON text
    r = procure::MapOrderEntry(e);
    EXPECT_EQ(r.note, "");
    EXPECT_EQ(r.rate, "1.5");
}

namespace {

// GoogleTest builds a new fixture for each test, so server, folder, progress and stop flag start
// fresh. Two runs inside one test share them.
struct DownloadFixture : ::testing::Test {
    testkit::TempDir dir{"procure"};
    sim::FrontEndServer fe;
    std::vector<int> progress;
    std::atomic<bool> stop{false};

    procure::Settings Settings() const {
        procure::Settings s;
        s.url = fe.url();
        s.programDir = dir.str() + "/";
        s.merchNo = "898100000000001";
        s.userName = "cashier";
        s.timeoutSeconds = 5;
        return s;
    }
    procure::Result Run() {
        return procure::Download(Settings()).Run(stop, [this](int p) { progress.push_back(p); });
    }
    int Stored() {
        CClientDb db;
        // -1 tells a store that cannot be opened from one that holds no orders.
        if (!db.Open(dir.str() + "/client.db")) return -1;
        return db.CountRows("bhxorderinfo");
    }
};

}  // namespace

// Twelve orders at five a page take three requests (5, 5 and 2). Progress is the whole-number
// percentage of orders received: 5 * 100 / 12 = 41, 10 * 100 / 12 = 83, then 100.
TEST_F(DownloadFixture, PagesOfFiveUntilTheTotal) {
    sim::serveProcurementBook(fe, {12, false});
    const procure::Result r = Run();
    EXPECT_EQ(r.end, procure::End::Done);
    EXPECT_EQ(r.requests, 3);
    EXPECT_EQ(progress, (std::vector<int>{41, 83, 100}));
    EXPECT_EQ(Stored(), 12);
    const auto requests = fe.requests();
    ASSERT_EQ(requests.size(), 3u);
    Json::Value first;
    ASSERT_TRUE(Json::Reader().parse(requests[0].body, first));
    EXPECT_EQ(first["pageSize"].asString(), "5");
    EXPECT_EQ(first["curPage"].asString(), "1");
    EXPECT_EQ(first["type"].asString(), "C");
    EXPECT_EQ(first["merchNo"].asString(), "898100000000001");
    // The members sit at the top level of the body, with no TransData around them.
    EXPECT_FALSE(first.isMember("TransData"));
    EXPECT_EQ(requests[2].body.find("\"curPage\":\"3\"") != std::string::npos, true);
}

TEST_F(DownloadFixture, EndsOnAnEmptyBookOrAnEmptyPage) {
    sim::serveProcurementBook(fe, {0, false});
    procure::Result r = Run();
    EXPECT_EQ(r.end, procure::End::Done);
    EXPECT_EQ(r.requests, 1);
    EXPECT_EQ(Stored(), 0);

    // The first book's script must go before the second is served. Here the total promises 12
    // orders but the page has none, so paging that waited for the total alone would have no end.
    fe.clearScripts();
    sim::serveProcurementBook(fe, {12, true});  // ThisBankBatchTotal 0 while Total is 12
    r = Run();
    EXPECT_EQ(r.end, procure::End::Done);
    EXPECT_EQ(r.requests, 1) << "a page without rows ends the download";
    // Covers both runs, as the list is not cleared between them: a page without rows reports no
    // progress.
    EXPECT_TRUE(progress.empty());
}

TEST_F(DownloadFixture, StopDuringAPageKeepsThatPage) {
    // The stop arrives while the first page is on its way.
    fe.script("C0004", sim::ReplyWith{[this](const sim::RecordedRequest&, const Json::Value& m) {
                  // Set inside the reply handler, so the flag is already up when the page arrives.
                  // Its five orders are still stored, and the second of the three pages is not
                  // requested.
                  stop = true;
                  return sim::procurementPageReply(m, {12, false});
              }});
    const procure::Result r = Run();
    EXPECT_EQ(r.end, procure::End::Stopped);
    EXPECT_EQ(r.requests, 1);
    EXPECT_EQ(Stored(), 5);
}

TEST_F(DownloadFixture, KnownOrderIsOverwritten) {
    {
        // The block closes this connection before the download opens the same file.
        CClientDb db;
        ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
        db.CreateTablesIfMissing("bhxorderinfo");
        clientdb::ProcureOrderRecord old = procure::MapOrderEntry(sim::procurementOrder(3));
        old.orderstatues = "1";  // handled here
        old.cgsname = "旧名";
        ASSERT_EQ(db.SaveProcureOrder(old), 0);
    }
    sim::serveProcurementBook(fe, {5, false});
    ASSERT_EQ(Run().end, procure::End::Done);
    CClientDb db;
    ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
    // Five rows, not six: order 3 was replaced by its order number instead of being added again.
    EXPECT_EQ(db.CountRows("bhxorderinfo"), 5);
    const auto row = db.SelectRowColumns("bhxorderinfo", clientdb::sql::Condition::Eq("orderno", "BHX100003"));
    EXPECT_EQ(row.at("orderstatues"), "0") << "the server's state replaces the local one";
    EXPECT_EQ(row.at("cgsname"), "采购商3");
}

// A lost connection or an unreadable reply carries a box text; a missing or refusing code fails
// with an empty one. Total is 5 in both code cases, so a total alone does not make a page valid.
// One request each means no retry.
TEST_F(DownloadFixture, FailuresEndWithTheirBoxes) {
    const struct {
        const char* name;
        sim::Script script;
        const char* box;
    } cases[] = {
        {"no reply", [] { sim::Script s; s.drop = true; return s; }(), "连接失败,请检查本地网络或者稍候再试！"},
        {"not JSON", [] { sim::Script s; s.text = "<html>"; return s; }(), "服务器返回报文有误"},
        {"no code", [] { sim::Script s; s.text = "{\"Total\":5}"; return s; }(), ""},
        {"refused", [] { sim::Script s; s.text = "{\"code\":\"01\",\"Total\":5}"; return s; }(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fe.clearScripts();
        fe.clearRequests();
        fe.script("C0004", c.script);
        const procure::Result r = Run();
        EXPECT_EQ(r.end, procure::End::Failed);
        EXPECT_EQ(r.boxText, c.box);
        EXPECT_EQ(r.requests, 1);
    }
    EXPECT_EQ(Stored(), 0);
}
