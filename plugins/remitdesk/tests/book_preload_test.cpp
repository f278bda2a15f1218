#include <gtest/gtest.h>

#include "base/server_request.h"
#include "clientdb/client_db.h"
#include "remit_fixture.h"
#include "remitdesk/book_preload.h"
#include "sim/frontend_defaults.h"
#include "sim/payee_book.h"

using namespace remit;

namespace {

std::vector<clientdb::PayeeRecord> Book(const std::string& path, const std::string& kind) {
    CClientDb db;
    std::vector<clientdb::PayeeRecord> rows;
    if (db.Open(path)) db.GetPayees(kind, rows);
    return rows;
}

std::vector<std::string> Pages(const sim::FrontEndServer& fe, const std::string& kind) {
    std::vector<std::string> pages;
    for (const auto& r : fe.requests()) {
        const auto m = sim::parseJson(r.message());
        if (r.transType == "7002" && m && (*m)["TransData"]["MsgType"].asString() == kind)
            pages.push_back((*m)["TransData"]["CurPage"].asString());
    }
    return pages;
}

}  // namespace

TEST_F(RemitFixture, PreloadReadsEveryPagePayersFirstAndStoresBothBooks) {
    sim::servePayeeBook(fe, {65, 31, false});  // 3 pages of payees, 2 of payers
    std::vector<clientdb::PayeeRecord> records;
    EXPECT_EQ(PreloadBooks(db(), records), 96);
    EXPECT_EQ(Pages(fe, "1"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Pages(fe, "0"), (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_EQ(records.size(), 96u);
    EXPECT_EQ(records.front().Type, "1");
    EXPECT_EQ(records[30].ID, "500031");
    EXPECT_EQ(records[31].Type, "0");
    EXPECT_EQ(records.back().ID, "100065");
    EXPECT_EQ(Book(db(), "0").size(), 65u);
    EXPECT_EQ(Book(db(), "1").size(), 31u);
    const auto m = sim::parseJson(fe.requests()[0].message());
    EXPECT_EQ((*m)["TransData"]["PageSize"].asString(), "30");
    EXPECT_EQ((*m)["userData"]["Name"].asString(), "");
}

TEST_F(RemitFixture, ParseReadsMembersNotTextSoForgedNamesStayNames) {
    const Json::Value page = sim::payeePageReply(
        *sim::parseJson(R"({"TransData":{"MsgType":"0","CurPage":"1","PageSize":"30"}})"), {12, 0, true});
    std::vector<clientdb::PayeeRecord> rows;
    EXPECT_EQ(ParsePayeeReply(page, "0", rows), 1);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[1].ID, "");  // the record without ID is kept, as the server sent it
    EXPECT_EQ(rows[2].Name, rows[3].Name);
    EXPECT_EQ(rows[4].ID, "100005");
    EXPECT_EQ(rows[4].Name, "收款人甲,ID:999");
    EXPECT_EQ(rows[4].Bank.BankName, "测试:银行}支行,NomBankId:1");
    EXPECT_EQ(rows[4].Bank.FBankId, "100");
    EXPECT_EQ(rows[11].ID, "100012");  // UserData11 after UserData2
    EXPECT_EQ(rows[9].ID, "100010");

    Json::Value none(Json::objectValue);
    none["pageCount"] = "4";
    EXPECT_EQ(ParsePayeeReply(none, "0", rows), 0);
    EXPECT_EQ(rows.size(), 12u);
}

TEST_F(RemitFixture, AReplyWithoutRecordsEndsTheBookAfterItsFirstPage) {
    fe.script("7002", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = sim::echoReply(m, "7002_00", "ok");
                  v["pageCount"] = "3";
                  return v;
              }});
    std::vector<clientdb::PayeeRecord> records;
    EXPECT_EQ(PreloadBooks(db(), records), 0);
    EXPECT_EQ(Pages(fe, "1"), std::vector<std::string>{"1"});
    EXPECT_EQ(Pages(fe, "0"), std::vector<std::string>{"1"});
}

TEST_F(RemitFixture, AFailedBookKeepsItsStoredRowsAndAFailedLaterPageIsSkipped) {
    sim::servePayeeBook(fe, {3, 2, false});
    std::vector<clientdb::PayeeRecord> records;
    PreloadBooks(db(), records);
    ASSERT_EQ(Book(db(), "1").size(), 2u);

    // Payers refused now; payees come in 3 pages of which page 2 is lost.
    fe.clearScripts();
    const sim::PayeeBook bigger{70, 0, false};
    int payeeCalls = 0;
    fe.script("7002", sim::ReplyWith{[&, bigger](const sim::RecordedRequest&, const Json::Value& m) {
                  if (m["TransData"]["MsgType"].asString() == "1")
                      return sim::echoReply(m, "7002_01", "失败");
                  if (++payeeCalls == 2) return sim::echoReply(m, "7002_01", "失败");
                  return sim::payeePageReply(m, bigger);
              }});
    PreloadBooks(db(), records);
    EXPECT_EQ(Book(db(), "1").size(), 2u);   // kept
    EXPECT_EQ(Book(db(), "0").size(), 40u);  // pages 1 and 3
    EXPECT_EQ(records.size(), 40u);

    // Nothing answers: both books stay.
    fe.clearScripts();
    fe.script("7002", sim::Drop{});
    PreloadBooks(db(), records);
    EXPECT_EQ(Book(db(), "1").size(), 2u);
    EXPECT_EQ(Book(db(), "0").size(), 40u);
}

TEST_F(RemitFixture, QuietHeadBankDownloadSkipsRowsWithoutCode) {
    sim::serveHeadBanks(fe, {3, true});
    EXPECT_EQ(SyncHeadBanksQuiet(db()), 2);
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    std::vector<HeadBankRecord> banks;
    store.GetBanks(banks);
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[0].FBankId, "102");
    const auto m = sim::parseJson(fe.requests()[0].message());
    EXPECT_FALSE(m->isMember("TransData"));
    fe.clearScripts();
    fe.script("7011", sim::Drop{});
    EXPECT_EQ(SyncHeadBanksQuiet(db()), -1);
    banks.clear();
    store.GetBanks(banks);
    EXPECT_EQ(banks.size(), 2u);
}

TEST_F(RemitFixture, AStoppedPreloadChangesNothing) {
    sim::servePayeeBook(fe, {3, 2, false});
    std::vector<clientdb::PayeeRecord> records;
    PreloadBooks(db(), records);
    fe.clearScripts();
    fe.clearRequests();
    sim::servePayeeBook(fe, {90, 90, false});
    int asked = 0;
    EXPECT_EQ(PreloadBooks(db(), records, [&] { return ++asked > 1; }), 0);
    EXPECT_EQ(Book(db(), "1").size(), 2u);
    EXPECT_EQ(Book(db(), "0").size(), 3u);
    EXPECT_EQ(Pages(fe, "1"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(Pages(fe, "0").empty());
}
