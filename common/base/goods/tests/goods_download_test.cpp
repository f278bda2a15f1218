/*
 * Drives goods downloads against a simulated front-end server and a client.db in a temporary
 * directory, then compares the returned result, the requests the server recorded and the rows left
 * in the database. A test first scripts the server's answers, then runs the download in its own
 * thread, and afterwards opens the database afresh to read it back. The fixture holds what these
 * steps share: directory, server, stop state and the progress reports, which keep growing until a
 * test clears them. The later tests repeat the main scenarios with CounterGoodsRules() in place of
 * the default rules, because the two differ in numbering, missing members and refusal texts.
 */
#include "goods/goods_download.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <fstream>

#include "base/json_text.h"
#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "delivered_db.h"
#include "sim/frontend_defaults.h"
#include "sim/goods_catalogue.h"
#include "testkit/temp_dir.h"

using namespace std::chrono_literals;

namespace {

struct GoodsDownloadTest : ::testing::Test {
    testkit::TempDir dir{"goods-download"};
    sim::FrontEndServer fe;
    // Passed by reference into the run, which watches it for a stop. It is atomic because a server
    // callback may set it while the download is waiting for an answer.
    std::atomic<int> state{kDownloadRunning};
    std::vector<int> percents;

    void SetUp() override {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        std::filesystem::create_directories(dir.path() / "config");
        // One value per line: merchant, user, client. The first line has a full-width colon and
        // the others a plain one, so runs on this fixture cover both separators. The temporary
        // stream closes at the end of the statement, so the file is complete before a download
        // reads it.
        std::ofstream(dir.path() / "config" / "config.ini", std::ios::binary)
            << "商户编号：898440153990001\r\nuser:someone\r\nclient:SIMCLIENT01\r\n";
    }
    // Both addresses lead to the same server here. Tests that put a second server behind the
    // catalogue requests overwrite downUrl alone.
    GoodsDownloadSettings Settings() const {
        GoodsDownloadSettings s;
        s.url = fe.url();
        s.downUrl = fe.url();
        s.hardVer = "V1.0.0";
        s.softVer = "V1.0.20";
        s.programDir = dir.str();
        s.timeoutSeconds = 5;
        return s;
    }
    // Appends to percents without emptying it, so a test that runs several downloads has to clear
    // the list itself before it checks the order.
    DownloadResult Run(bool full) {
        return GoodsDownload(Settings(), full).Run(state, [this](int p) { percents.push_back(p); });
    }
    // Leaves out other exchanges such as the 8880 time request, so that index k in the result is
    // the k-th catalogue batch.
    std::vector<sim::RecordedRequest> GoodsRequests() const {
        std::vector<sim::RecordedRequest> out;
        for (auto& r : fe.requests())
            if (r.transType == "0001") out.push_back(r);
        return out;
    }
    static Json::Value Parse(const std::string& text) {
        Json::Value v;
        ParseJsonText(text, v);
        return v;
    }
    // Reads through a connection of its own, so it counts what the download has committed and not
    // what it may still hold in an open transaction.
    long Count() {
        clientdb::CClientDb db;
        db.Open((dir.path() / "client.db").string());
        return db.CountGoods();
    }
    std::string Htime() {
        clientdb::CClientDb db;
        db.Open((dir.path() / "client.db").string());
        std::string h;
        db.GetHtime(h);
        return h;
    }
    std::string FirstGoodsId() {
        clientdb::CClientDb db;
        db.Open((dir.path() / "client.db").string());
        std::string id, name;
        db.GetFirstGoods(id, name);
        return id;
    }
    // An earlier catalogue of three goods and its date.
    void OldCatalogue() {
        // A total of 2 yields three rows, GoodsList0 to GoodsList2. The OLD tag begins their
        // identifiers, which lets later checks tell these rows from newly served ones.
        ServeGoods(fe, 2, "OLD");
        ASSERT_EQ(Run(true).end, DownloadEnd::Finished);
        ASSERT_EQ(Count(), 3);
        // Drops the traces of this preparatory run, so that the calling test scripts, counts and
        // measures its own download alone.
        fe.clearScripts();
        fe.clearRequests();
        percents.clear();
    }
    void ServeGoods(sim::FrontEndServer& server, long n, const std::string& tag = "G") {
        sim::serveGoodsCatalogue(server, n, tag);
    }
};

}  // namespace

TEST_F(GoodsDownloadTest, FullDownloadFetchesEveryBatch) {
    const struct {
        long total;
        // The HasDownloadNum expected in each request, in order. A total of 20 still needs one
        // request although 21 rows arrive, as GoodsList0 comes on top; 45 needs three, at 0, 20
        // and 40, for 46 rows.
        std::vector<std::string> hasDownload;
    } cases[] = {
        {0, {"0"}},
        {20, {"0"}},
        {45, {"0", "20", "40"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        fe.clearScripts();
        fe.clearRequests();
        percents.clear();
        ServeGoods(fe, c.total);
        const DownloadResult r = Run(true);
        ASSERT_EQ(r.end, DownloadEnd::Finished) << r.boxText;
        EXPECT_TRUE(r.boxText.empty());
        EXPECT_EQ(r.stored, c.total + 1);  // GoodsList0 to GoodsListN
        EXPECT_EQ(Count(), c.total + 1);
        const auto goods = GoodsRequests();
        // Has to be an ASSERT: the loop below indexes hasDownload by the number of requests, and a
        // surplus request would read past its end.
        ASSERT_EQ(goods.size(), c.hasDownload.size());
        for (std::size_t k = 0; k < goods.size(); ++k) {
            const Json::Value m = Parse(goods[k].body);
            EXPECT_EQ(m["GoodsData"]["HasDownloadNum"].asString(), c.hasDownload[k]);
            // The first request cannot know the total yet and sends 0, with fifteen zeros as
            // merchant number. Follow-ups carry the total from the server's answer and the
            // merchant from config.ini.
            EXPECT_EQ(m["GoodsData"]["TotalNum"].asString(), k == 0 ? "0" : std::to_string(c.total));
            EXPECT_EQ(m["GoodsData"]["CYMerchID"].asString(), k == 0 ? "000000000000000" : "898440153990001");
            EXPECT_EQ(m["GoodsData"]["MaxOneBatch"].asString(), "20");
            EXPECT_EQ(m["GoodsData"]["StartDate"].asString(), "");
            EXPECT_EQ(m["TransData"]["CYClientID"].asString(), "SIMCLIENT01");
        }
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.back(), 100);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        // The download date is the date part of the server's time.
        const auto time = fe.waitForTransType("8880", 1s);
        ASSERT_TRUE(time);
        // Compares with the reply the server recorded and not with the local clock, so the test
        // also holds when it runs across midnight. Ten characters cover a date such as 2014-05-06.
        EXPECT_EQ(Htime(), Parse(time->replyJson)["AppHead"]["DataTime"].asString().substr(0, 10));
        // The end date asked for is the one stored afterwards, and a later change download sends
        // the stored date as its StartDate.
        EXPECT_EQ(Parse(goods[0].body)["GoodsData"]["EndDate"].asString(), Htime());
    }
}

TEST_F(GoodsDownloadTest, TwentyThousandGoodsArriveInOneThousandAndOneRequests) {
    ServeGoods(fe, 20000);
    const DownloadResult r = Run(true);
    ASSERT_EQ(r.end, DownloadEnd::Finished) << r.boxText;
    // 20000 goods in batches of 20 make 1000 requests; GoodsList0 arrives without a request of its
    // own and is row 20001.
    EXPECT_EQ(r.requests, 1000);
    EXPECT_EQ(Count(), 20001);
    EXPECT_EQ(percents.back(), 100);
    // The values 0 to 100 are 101 different percentages, so a longer list would mean that one was
    // reported twice.
    EXPECT_LE(percents.size(), 101u);  // one report per new percentage
}

TEST_F(GoodsDownloadTest, FailedDownloadsKeepTheOldCatalogueAndDate) {
    OldCatalogue();
    const std::string oldDate = Htime();
    {
        clientdb::CClientDb db;
        db.Open((dir.path() / "client.db").string());
        // The old run stored the server's current date, which a failed run would store again
        // unnoticed. A date far from it makes such a write visible.
        db.SetHtime("2014-01-01");
    }
    struct Case {
        const char* what;
        std::function<void()> script;
        std::string box;
    };
    // The box text depends on how far the run got: a refused first batch says that all goods
    // failed, a refused later one that some did. A lost connection gives the same text at either
    // point.
    const Case cases[] = {
        {"8880 dropped", [&] { fe.script("8880", sim::Drop{}); }, "连接失败,请检查本地网络或者稍候再试!"},
        {"8880 not JSON", [&] { fe.script("8880", sim::Reply{"<html>"}); }, "解包错误!"},
        {"first 0001 refused",
         [&] { fe.script("0001", sim::Reply{R"({"RetCode":"05","RetMessage":"商户不存在"})"}); },
         "0001所有商品下载失败,原因为:商户不存在"},
        {"later batch dropped",
         [&] {
             // The first batch is answered from a catalogue of 45 and the script is then used up,
             // so the second request meets the drop below.
             fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                           return sim::goodsCatalogueReply(m, 45);
                       }},
                       sim::Times{1});
             fe.script("0001", sim::Drop{});
         },
         "连接失败,请检查本地网络或者稍候再试!"},
        {"later batch refused",
         [&] {
             // Two of the three batches succeed before the refusal. Rows already received must not
             // show in the catalogue afterwards.
             fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                           return sim::goodsCatalogueReply(m, 45);
                       }},
                       sim::Times{2});
             fe.script("0001", sim::Reply{R"({"RetCode":"96","RetMessage":"系统忙"})"});
         },
         "0001部分商品下载失败,原因为:系统忙"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without scripts the server still answers 8880 by itself, so a case needs to script no
        // more than the exchange it breaks.
        fe.clearScripts();
        c.script();
        const DownloadResult r = Run(true);
        EXPECT_EQ(r.end, DownloadEnd::Failed);
        EXPECT_EQ(r.boxText, c.box);
        // Count, tag and date are checked together, since a new catalogue of three rows would pass
        // the count alone. They also confirm the starting state for the next case.
        EXPECT_EQ(Count(), 3);
        EXPECT_EQ(FirstGoodsId().substr(0, 3), "OLD");
        EXPECT_EQ(Htime(), "2014-01-01");
    }
    (void)oldDate;
}

TEST_F(GoodsDownloadTest, StopDuringTheFirstRequestEndsAfterItsFirstRow) {
    OldCatalogue();
    ServeGoods(fe, 45);
    // Port 0 lets the system choose a free port, which slow.url() then reports. The callback
    // requests the stop when the first 0001 arrives, while the download is still waiting for the
    // answer.
    sim::FrontEndServer slow({"127.0.0.1", 0, sim::kEnvelopeTestKey, [this](const sim::RecordedRequest& r) {
                                  if (r.transType == "0001") state.store(kDownloadStopRequested);
                              }});
    sim::serveGoodsCatalogue(slow, 45);
    GoodsDownloadSettings s = Settings();
    s.downUrl = slow.url();
    const DownloadResult r = GoodsDownload(s, true).Run(state, nullptr);
    EXPECT_EQ(r.end, DownloadEnd::Stopped);
    // The stop takes effect after a row has been handled, hence 1 and not 0. The figure counts
    // that row even though it is undone afterwards.
    EXPECT_EQ(r.stored, 1);
    EXPECT_EQ(r.requests, 1);
    EXPECT_TRUE(r.boxText.empty());
    // A stopped download is undone whole: the old catalogue stays.
    EXPECT_EQ(Count(), 3);
}

TEST_F(GoodsDownloadTest, ChangeDownloadReplacesKnownGoodsFromTheLastDate) {
    OldCatalogue();
    {
        clientdb::CClientDb db;
        db.Open((dir.path() / "client.db").string());
        db.SetHtime("2014-05-06");
    }
    // Same identifiers as the old catalogue: each is deleted, then inserted again.
    ServeGoods(fe, 4, "OLD");
    const DownloadResult r = Run(false);
    ASSERT_EQ(r.end, DownloadEnd::Finished) << r.boxText;
    // A total of 4 serves five rows. Three replace the old ones and two are new; without the
    // delete before each insert there would be eight.
    EXPECT_EQ(Count(), 5);
    const auto goods = GoodsRequests();
    ASSERT_EQ(goods.size(), 1u);
    EXPECT_EQ(Parse(goods[0].body)["GoodsData"]["StartDate"].asString(), "2014-05-06");
}

TEST(ConfigLines, FirstColonOfEitherWidthSeparates) {
    testkit::TempDir dir{"config-lines"};
    const auto path = dir.path() / "config.ini";
    // The full-width colon comes first in line one and the plain one in line three, so the later
    // colon of the other width must stay in the value. Lines end in a bare newline here, while the
    // fixture's file uses carriage returns too.
    std::ofstream(path, std::ios::binary) << "a：b:c\nno separator\nx:y：z\n";
    std::string v[3];
    ReadConfigLines(path.string(), v);
    EXPECT_EQ(v[0], "b:c");
    EXPECT_EQ(v[1], "");
    EXPECT_EQ(v[2], "y：z");
    // Reuses the filled array on purpose: v[0] still holds "b:c", so the check below proves that a
    // missing file empties the values.
    ReadConfigLines((dir.path() / "missing.ini").string(), v);
    EXPECT_EQ(v[0], "");
}

TEST_F(GoodsDownloadTest, RowsMapMembersWithNullsNumbersAndWidths) {
    fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = sim::echoReply(m, "00", "ok");
                  // Read as 0, so the run finishes after this single answer.
                  v["TotalNum"] = "0 goods";  // leading digits only
                  Json::Value g(Json::objectValue);
                  g["GoodsID"] = "ID1";
                  g["GoodsName"] = std::string(300, 'n');
                  g["Price"] = 12.5;
                  g["KindsNo"] = Json::Value(Json::nullValue);
                  g["StoreNum"] = Json::Value(Json::objectValue);
                  // The trailing space belongs to the member name that is looked up. The value
                  // lands in the column PhotoIntro1, whose name has no space.
                  g["PhotoIntro1 "] = "intro";
                  v["GoodsList0"] = g;
                  return v;
              }});
    const DownloadResult r = Run(true);
    ASSERT_EQ(r.end, DownloadEnd::Finished) << r.boxText;
    clientdb::CClientDb db;
    ASSERT_TRUE(db.Open((dir.path() / "client.db").string()));
    sqlite3_stmt* st = nullptr;
    // Uses the SQLite handle directly, so that a NULL column, an empty text and the literal text
    // "(null)" can be told apart.
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(),
                                 "select ID, KindsNo, KindsName, length(GoodsName), MarketPrice, StoreNum, "
                                 "PhotoIntro1, Discount from goodsdata",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    auto col = [&](int i) {
        const auto* t = sqlite3_column_text(st, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("<null>");
    };
    EXPECT_EQ(col(0), "0");
    EXPECT_EQ(col(1), "(null)");  // JSON null
    EXPECT_EQ(col(2), "(null)");  // missing
    EXPECT_EQ(col(3), "256");
    EXPECT_EQ(col(4), "12.5");
    EXPECT_EQ(col(5), "");  // an object: no text
    EXPECT_EQ(col(6), "intro");
    // Discount is missing from the record just like KindsName, yet it is stored empty: what
    // replaces a missing member depends on the column under the default rules.
    EXPECT_EQ(col(7), "");
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    // The statement must be finalized before db goes out of scope, because SQLite does not fully
    // close a connection that still has statements.
    sqlite3_finalize(st);
}

// The counter cashier's rules over both numberings a server may follow: every
// catalogue loads whole, GoodsList0 as the placeholder row.
TEST_F(GoodsDownloadTest, CounterRulesLoadEitherNumberingWhole) {
    for (int from : {20, 21})
        for (long total : {0L, 20L, 40L, 45L})
            for (bool full : {true, false}) {
                SCOPED_TRACE(std::to_string(from) + " " + std::to_string(total) + (full ? " all" : " update"));
                // Every combination starts from a freshly delivered database, otherwise rows of
                // the previous run could satisfy the counts of this one.
                ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
                fe.clearScripts();
                fe.clearRequests();
                sim::GoodsCatalogue c;
                c.total = total;
                c.followUpsFrom = from;
                sim::serveGoodsCatalogue(fe, c);
                const DownloadResult r = GoodsDownload(Settings(), full, CounterGoodsRules()).Run(state, nullptr);
                ASSERT_EQ(r.end, DownloadEnd::Finished) << r.boxText;
                EXPECT_EQ(r.stored, c.rows());
                EXPECT_EQ(Count(), c.rows());
                // Adding 19 rounds the division up. For 40 it gives 1 + 39 / 20 = 2 requests, for
                // 45 it gives 1 + 44 / 20 = 3.
                EXPECT_EQ(r.requests, total <= 20 ? 1 : 1 + (total - 20 + 19) / 20);
                clientdb::CClientDb db;
                ASSERT_TRUE(db.Open((dir.path() / "client.db").string()));
                EXPECT_EQ(db.CountRows("goodsdata", clientdb::sql::Condition::Eq("ID", "0")), 1);
                EXPECT_EQ(db.SelectRowColumns("goodsdata", clientdb::sql::Condition::Eq("ID", "0"))["GoodsID"],
                          "G100000");
                // Identifiers run on from G100000, so 46 rows end at G100045. Finding the last one
                // exactly once shows that the final batch was neither lost nor stored twice.
                const std::string last = "G" + std::to_string(100000 + c.rows() - 1);
                EXPECT_EQ(db.CountRows("goodsdata", clientdb::sql::Condition::Eq("GoodsID", last)), 1) << last;
            }
}

// A refused batch or a missing answer fails the counter's run: the old
// catalogue and date stay, the box names the reason.
TEST_F(GoodsDownloadTest, CounterRefusalsKeepTheOldCatalogue) {
    OldCatalogue();
    {
        clientdb::CClientDb db;
        db.Open((dir.path() / "client.db").string());
        db.SetHtime("2014-01-01");
    }
    // The last member of GoodsCatalogue lists the batch offsets that are refused: 0 is the first
    // request, 40 the third of a total of 45. An update reports a partial failure even when its
    // first batch is refused; a full download then reports that all goods failed.
    const struct {
        const char* what;
        std::function<void()> script;
        bool full;
        std::string box;
    } cases[] = {
        {"first refused", [&] { sim::serveGoodsCatalogue(fe, sim::GoodsCatalogue{45, "G", 20, {0}}); }, true,
         "0001所有商品下载失败,原因为:系统忙"},
        {"first refused, update", [&] { sim::serveGoodsCatalogue(fe, sim::GoodsCatalogue{45, "G", 21, {0}}); }, false,
         "0001部分商品下载失败,原因为:系统忙"},
        {"later refused", [&] { sim::serveGoodsCatalogue(fe, sim::GoodsCatalogue{45, "G", 20, {40}}); }, true,
         "0001部分商品下载失败,原因为:系统忙"},
        {"first dropped", [&] { fe.script("0001", sim::Drop{}); }, true, "连接失败,请检查本地网络或者稍候再试!"},
        {"8880 dropped", [&] { fe.script("8880", sim::Drop{}); }, false, "连接失败,请检查本地网络或者稍候再试!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fe.clearScripts();
        c.script();
        const DownloadResult r = GoodsDownload(Settings(), c.full, CounterGoodsRules()).Run(state, nullptr);
        EXPECT_EQ(r.end, DownloadEnd::Failed);
        EXPECT_EQ(r.boxText, c.box);
        EXPECT_EQ(Count(), 3);
        EXPECT_EQ(FirstGoodsId().substr(0, 3), "OLD");
        EXPECT_EQ(Htime(), "2014-01-01");
    }
}

// The counter stores a member a record lacks as empty, widths in bytes with
// no character split; a stored date "0" asks from the beginning.
TEST_F(GoodsDownloadTest, CounterRecordsAndStartDate) {
    {
        clientdb::CClientDb db;
        db.Open((dir.path() / "client.db").string());
        db.SetHtime("0");
    }
    fe.script("0001", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = sim::echoReply(m, "00", "ok");
                  v["TotalNum"] = "0";
                  Json::Value g(Json::objectValue);
                  g["GoodsID"] = "ID1";
                  g["GoodsName"] = "名" + std::string(255, 'n');  // 257 bytes: the last one goes
                  g["KindsName"] = std::string(31, 'k') + "类";  // the character would pass byte 32
                  // Without the trailing space this is a different member, so the column
                  // PhotoIntro1 must stay empty.
                  g["PhotoIntro1"] = "not the key";
                  v["GoodsList0"] = g;
                  return v;
              }});
    const DownloadResult r = GoodsDownload(Settings(), false, CounterGoodsRules()).Run(state, nullptr);
    ASSERT_EQ(r.end, DownloadEnd::Finished) << r.boxText;
    const auto goods = GoodsRequests();
    ASSERT_EQ(goods.size(), 1u);
    EXPECT_EQ(Parse(goods[0].body)["GoodsData"]["StartDate"].asString(), "");
    clientdb::CClientDb db;
    ASSERT_TRUE(db.Open((dir.path() / "client.db").string()));
    auto row = db.SelectRowColumns("goodsdata", clientdb::sql::Condition::Eq("ID", "0"));
    EXPECT_EQ(row["KindsNo"], "");
    EXPECT_EQ(row["PhotoIntro1"], "");
    // The 31 letters fit, but the two-byte character would make 33. It is dropped whole, as half
    // of it would be broken text.
    EXPECT_EQ(row["KindsName"], std::string(31, 'k'));
    std::string name = row["GoodsName"];
    // The width applies to the ANSI form, where the first character takes two bytes: 2 + 255 = 257
    // is cut to 256, leaving 254 letters. The stored text is converted back for the comparison.
    Utf8ToAnsi(name);
    EXPECT_EQ(name, "名" + std::string(254, 'n'));
}

// While the server is waited for, another writer of client.db gets the store's
// lock at once: the catalogue is written only after the last answer.
TEST_F(GoodsDownloadTest, TheStoreLockIsFreeWhileTheServerIsAsked) {
    std::atomic<int> asked{0}, locked{0};
    sim::FrontEndServer slow({"127.0.0.1", 0, sim::kEnvelopeTestKey, [&](const sim::RecordedRequest& r) {
                                  if (r.transType != "0001") return;
                                  ++asked;
                                  clientdb::CClientDb other;
                                  // If the download held the lock, this attempt would give up
                                  // after half a second and locked would fall behind asked. The
                                  // wait stays well below the five-second request timeout, so the
                                  // answer still goes out in time.
                                  other.SetLockWait(std::chrono::milliseconds(500));
                                  if (other.Lock()) {
                                      ++locked;
                                      // The lock has to be given back before the answer goes out,
                                      // since the download needs it to write the catalogue.
                                      other.Unlock();
                                  }
                              }});
    sim::serveGoodsCatalogue(slow, 45);
    for (bool full : {true, false}) {
        GoodsDownloadSettings s = Settings();
        s.downUrl = slow.url();
        const DownloadResult r = GoodsDownload(s, full, CounterGoodsRules()).Run(state, nullptr);
        ASSERT_EQ(r.end, DownloadEnd::Finished) << r.boxText;
    }
    // Two runs, full and update, with three batches each for a total of 45.
    EXPECT_EQ(asked.load(), 6);
    EXPECT_EQ(locked.load(), 6);
    EXPECT_EQ(Count(), 46);
}

// A server whose answer holds more goods than its TotalNum: every row is kept
// and counted, and the progress never passes 100 %.
TEST_F(GoodsDownloadTest, MoreRowsThanTheTotalStayAtOneHundredPercent) {
    // Each total is lower than the eight rows served. Eight rows of a stated 2 would be 400 % if
    // taken literally, and a total of 0 leaves nothing to divide by.
    for (const char* total : {"2", "0", "1"}) {
        SCOPED_TRACE(total);
        percents.clear();
        fe.script("0001", sim::ReplyWith{[total](const sim::RecordedRequest&, const Json::Value& m) {
                      Json::Value v = sim::echoReply(m, "00", "ok");
                      v["TotalNum"] = total;
                      for (int i = 0; i < 8; ++i) {
                          Json::Value g(Json::objectValue);
                          g["GoodsID"] = "ID" + std::to_string(i);
                          g["GoodsName"] = "goods";
                          v["GoodsList" + std::to_string(i)] = g;
                      }
                      return v;
                  }});
        const DownloadResult r = Run(true);
        ASSERT_EQ(r.end, DownloadEnd::Finished) << r.boxText;
        EXPECT_EQ(r.stored, 8);
        // Stays at eight in each pass, because a full download replaces the rows of the one
        // before.
        EXPECT_EQ(Count(), 8);
        ASSERT_FALSE(percents.empty());
        EXPECT_LE(*std::max_element(percents.begin(), percents.end()), 100);
        EXPECT_EQ(percents.back(), 100);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    }
}
