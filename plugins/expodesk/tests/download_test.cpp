// The booth download against the front-end simulator: the batches asked for,
// the progress, each failure's message, and that the table and the date change
// only when every batch arrived.

#include <gtest/gtest.h>

#include <json/value.h>

#include <atomic>

#include "base/host_context.h"
#include "base/json_text.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "expodesk/booth_download.h"
#include "sim/booth_catalogue.h"
#include "sim/frontend_server.h"
#include "testkit/temp_dir.h"

namespace {

// Runs the real booth download against a simulated front end and a throwaway client store, then
// reads both back. SetUp seeds the store with one old booth and an old date, so a failed or
// stopped run can be told from one that replaced them. Run passes the store path, the shared state
// flag and two callbacks that append to progress and messages. The tests script the simulator
// first, call Run, and compare the recorded 0001 requests, the callbacks and the stored rows. The
// store and both vectors live as long as the fixture, so a test with several cases clears what it
// compares afresh.
struct DownloadFixture : ::testing::Test {
    sim::FrontEndServer fe;
    testkit::TempDir dir;
    std::string store = (dir.path() / "client.db").string();
    std::atomic<int> state{kRunning};
    std::vector<int> progress;
    std::vector<std::string> messages;

    void SetUp() override {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(store), "");
        CClientDb db;
        ASSERT_TRUE(db.Open(store));
        ASSERT_EQ(db.InsertBooth("OLD", "旧展位", "Z9"), 0);
        ASSERT_EQ(db.SetHtime("2026-01-01"), 0);
    }
    BoothDownloadOutcome Run() {
        BoothDownloadEvents e;
        e.progress = [this](int p) { progress.push_back(p); };
        e.message = [this](const std::string& t) { messages.push_back(t); };
        return DownloadBooths({fe.url(), "INST", "898000000000777", "CL1"}, store, state, e);
    }
    std::vector<clientdb::BoothRow> Booths() {
        CClientDb db;
        std::vector<clientdb::BoothRow> rows;
        // A store that can't be opened gives an empty list, which the row counts in the tests then
        // report as a failure.
        if (db.Open(store)) (void)db.GetBooths(rows);
        return rows;
    }
    std::string Htime() {
        CClientDb db;
        std::string h;
        if (db.Open(store)) db.GetHtime(h);
        return h;
    }
    // The GoodsData of the 0001 requests, in order.
    std::vector<Json::Value> BoothRequests() {
        std::vector<Json::Value> out;
        for (const auto& r : fe.requests()) {
            Json::Value m;
            // The download also sends messages of other types, such as 8880, so the requests are
            // filtered by TransType. A message without that field reads as an empty text and drops
            // out.
            if (ParseJsonText(r.message(), m) && m["AppHead"]["TransType"].asString() == "0001") out.push_back(m);
        }
        return out;
    }
    // The ASSERT leaves only this helper when the count is wrong, which keeps rows[0] from being
    // read on an empty list. The calling test goes on.
    void ExpectUnchanged() {
        const auto rows = Booths();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].boothID, "OLD");
        EXPECT_EQ(Htime(), "2026-01-01");
    }
};

}  // namespace

TEST_F(DownloadFixture, BatchesByTotal) {
    // Batches hold ten booths and each further request names how many came before it. A total of
    // 25 is asked for at 0, 10 and 20, while exactly 10 needs no second request and 11 does.
    const struct {
        long total;
        std::vector<const char*> further;  // HasDownloadNum of the further batches
    } cases[] = {{10, {}}, {11, {"10"}}, {25, {"10", "20"}}, {31, {"10", "20", "30"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // The simulator and the request log outlive a turn of the loop. Without clearing them, the
        // last case's catalogue could still answer and its requests would be counted here too.
        fe.clearScripts();
        fe.clearRequests();
        progress.clear();
        sim::serveBoothCatalogue(fe, {c.total, {}, ""});
        ASSERT_EQ(Run(), BoothDownloadOutcome::Complete);
        EXPECT_TRUE(messages.empty());
        const auto reqs = BoothRequests();
        ASSERT_EQ(reqs.size(), c.further.size() + 1);
        EXPECT_EQ(reqs[0]["GoodsData"]["HasDownloadNum"].asString(), "0");
        // StartDate goes out with the first batch and is absent from the further ones, which the
        // loop below checks.
        EXPECT_TRUE(reqs[0]["TransData"].isMember("StartDate"));
        for (std::size_t k = 0; k < c.further.size(); ++k) {
            EXPECT_EQ(reqs[k + 1]["GoodsData"]["HasDownloadNum"].asString(), c.further[k]);
            EXPECT_FALSE(reqs[k + 1]["TransData"].isMember("StartDate"));
        }
        const auto rows = Booths();
        // The count equals this case's total although the store still held the previous case's
        // booths, or OLD on the first turn. A complete download therefore replaces the table and
        // doesn't add to it.
        ASSERT_EQ(rows.size(), std::size_t(c.total));
        EXPECT_EQ(rows.back().boothbID, "A" + std::to_string(c.total));
        EXPECT_EQ(rows.back().boothName, "展位" + std::to_string(c.total) + "号");
        EXPECT_EQ(progress.front(), 0);
        EXPECT_EQ(progress.back(), 100);
        // Equal neighbours pass this check, so the progress may repeat a value but must not go
        // back.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
    // The request carries the store's earlier date and the server's.
    const Json::Value first = BoothRequests()[0];
    // The request log was cleared on each turn, so first belongs to the last case, the total of
    // 31. This field is fifteen zeros although the run was given 898000000000777.
    EXPECT_EQ(first["GoodsData"]["CYMerchID"].asString(), "000000000000000");
    EXPECT_EQ(first["GoodsData"]["MaxOneBatch"].asString(), "10");
    EXPECT_EQ(first["TransData"]["MsgType"].asString(), "1");
    EXPECT_EQ(first["TransData"]["CYClientID"].asString(), "CL1");
    EXPECT_EQ(first["GoodsData"]["EndDate"].asString().size(), 10u);
    // After a complete run the stored date is the EndDate that was sent, replacing the seeded
    // 2026-01-01.
    EXPECT_EQ(Htime(), first["GoodsData"]["EndDate"].asString());
}

TEST_F(DownloadFixture, TotalZeroWithBoothsShowsFullProgress) {
    // The reply holds two booths but claims a total of zero, which can't serve as the divisor of a
    // percentage. The progress is then expected to be 100 from its first call, and the booths are
    // stored all the same.
    fe.script("0001", sim::Reply{R"({"RetCode":"00","ThisBatchNum":"2","TotalNum":"0",)"
                                 R"("BoothData1":{"boothId":"1","boothbId":"B1","boothName":"一"},)"
                                 R"("BoothData2":{"boothId":"2","boothbId":"B2","boothName":"二"}})"});
    ASSERT_EQ(Run(), BoothDownloadOutcome::Complete);
    EXPECT_EQ(progress, (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(Booths().size(), 2u);
    EXPECT_EQ(BoothRequests().size(), 1u);
}

TEST_F(DownloadFixture, ARefusedFurtherBatchIsSkipped) {
    // The second member lists the offsets the catalogue refuses. With 25 booths the batch at 10
    // fails, so the 10 of the first batch and the 5 of the last remain, 15 in all.
    sim::serveBoothCatalogue(fe, {25, {10}, ""});
    ASSERT_EQ(Run(), BoothDownloadOutcome::Complete);
    EXPECT_EQ(BoothRequests().size(), 3u);  // the batch after it is still asked
    EXPECT_EQ(Booths().size(), 15u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DownloadFixture, FailuresShowTheirTextAndChangeNothing) {
    // The scripts fail the exchange at different points: at the 8880 message, at the first 0001
    // batch, at a later one, and on a reply whose fields are too long. The cases that don't script
    // 8880 still get past it, because the simulator answers it by itself.
    const struct {
        const char* name;
        std::function<void(sim::FrontEndServer&)> script;
        const char* text;
    } cases[] = {
        {"8880 dropped", [](sim::FrontEndServer& s) { s.script("8880", sim::Drop{}); }, "连接失败,请检查本地网络或者稍候再试!"},
        {"8880 not JSON", [](sim::FrontEndServer& s) { s.script("8880", sim::Reply{"<html>"}); }, "解包错误!"},
        {"first dropped", [](sim::FrontEndServer& s) { s.script("0001", sim::Drop{}); }, "连接失败,请检查本地连接"},
        {"first not JSON", [](sim::FrontEndServer& s) { s.script("0001", sim::Reply{"{x"}); }, "解包错误"},
        {"first refused", [](sim::FrontEndServer& s) { sim::serveBoothCatalogue(s, {5, {}, "商户未开通展会"}); }, "商户未开通展会"},
        {"later dropped",
         [](sim::FrontEndServer& s) {
             // One good batch of ten out of 25 comes first, so the drop that follows hits a
             // download that already has booths in hand. This is the case that shows they are not
             // kept.
             s.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                          return sim::boothCatalogueReply(m, {25, {}, ""});
                      }},
                      sim::Times{1});
             s.script("0001", sim::Drop{});
         },
         "连接失败,请检查本地连接"},
        {"name too long",
         [](sim::FrontEndServer& s) {
             // The reply is well-formed JSON with RetCode 00 and matching counts, so the 257
             // character name is what makes it fail. The user sees the same text as for a reply
             // that can't be parsed.
             s.script("0001", sim::Reply{R"({"RetCode":"00","ThisBatchNum":"1","TotalNum":"1","BoothData1":)"
                                         R"({"boothId":"1","boothbId":"B1","boothName":")" + std::string(257, 'n') + "\"}}"});
         },
         "解包错误"},
        {"id too long",
         [](sim::FrontEndServer& s) {
             // The same check for the booth's id, here 33 digits long with a short name.
             s.script("0001", sim::Reply{R"({"RetCode":"00","ThisBatchNum":"1","TotalNum":"1","BoothData1":)"
                                         R"({"boothId":")" + std::string(33, '1') + R"(","boothbId":"B1","boothName":"n"}})"});
         },
         "解包错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A drop left over from the previous case would otherwise answer in place of this one's
        // script. The store is not reset, so a case that changed it would fail the cases after it
        // as well.
        fe.clearScripts();
        messages.clear();
        c.script(fe);
        EXPECT_EQ(Run(), BoothDownloadOutcome::Failed);
        // Comparing the whole vector also catches a second message for the same failure.
        EXPECT_EQ(messages, (std::vector<std::string>{c.text}));
        ExpectUnchanged();
    }
}

TEST_F(DownloadFixture, AStopRollsBack) {
    sim::serveBoothCatalogue(fe, {31, {}, ""});
    BoothDownloadEvents e;
    e.progress = [this](int p) {
        progress.push_back(p);
        // The flag is raised from inside the progress callback, so the stop falls at a known point
        // and needs no second thread. The request count below confirms that the second batch had
        // been asked for by then.
        if (progress.size() == 12) state = kStopAsked;  // in the second batch
    };
    EXPECT_EQ(DownloadBooths({fe.url(), "INST", "898000000000777", "CL1"}, store, state, e),
              BoothDownloadOutcome::Stopped);
    // Still twelve: once the flag is set, no further progress is reported, and the third batch is
    // not requested.
    EXPECT_EQ(progress.size(), 12u);
    EXPECT_EQ(BoothRequests().size(), 2u);
    ExpectUnchanged();
}

TEST(BoothDownloadRules, FurtherBatches) {
    // The count is the number of started tens beyond the first. 30 gives 2 and 31 gives 3, while 0
    // gives 0 and not a negative count.
    for (const auto& [total, batches] : std::vector<std::pair<long, int>>{{0, 0}, {9, 0}, {10, 0}, {11, 1}, {25, 2}, {30, 2}, {31, 3}})
        EXPECT_EQ(FurtherBatches(total), batches) << total;
}
