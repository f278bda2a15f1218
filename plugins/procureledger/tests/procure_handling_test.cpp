/*
 * Checks the C0010 state change from request to stored result. The first test parses the built
 * request bodies, the second maps scripted server replies to outcomes and warnings, and the third
 * carries a batch through to the database. A batch reply must also say which orders were changed,
 * and just those rows may move to "1".
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include "clientdb/client_db.h"
#include "procureledger/procure_download.h"
#include "procureledger/procure_handling.h"
#include "sim/frontend_server.h"
#include "sim/procurement_book.h"
#include "testkit/temp_dir.h"

using procure::StateOutcome;

TEST(ProcureHandling, RequestsCarryTheirMembers) {
    Json::Value single, batch;
    ASSERT_TRUE(Json::Reader().parse(procure::BuildSingleStateRequest("BHX1", "0"), single));
    EXPECT_EQ(single["AppHead"]["TransType"].asString(), "C0010");
    EXPECT_EQ(single["no"].asString(), "BHX1");
    EXPECT_EQ(single["manageStatus"].asString(), "0");
    // A row handled by hand and checked still goes as "0".
    ASSERT_TRUE(Json::Reader().parse(procure::BuildBatchStateRequest({{"BHX1", "0"}, {"BHX2", "1"}}), batch));
    EXPECT_EQ(batch["updateType"].asString(), "batch");
    ASSERT_EQ(batch["list"].size(), 2u);
    EXPECT_EQ(batch["list"][1]["no"].asString(), "BHX2");
    // BHX2 went in with "1", yet its entry is sent as "0".
    EXPECT_EQ(batch["list"][1]["manageStatus"].asString(), "0");
}

// The status member decides the outcome: a reply that is valid JSON but lacks it is NoStatus, with
// no warning, and not Refused. The large case closes its JSON after 30,000 filler characters, so a
// reply cut short would not parse and could not give Success.
TEST(ProcureHandling, RepliesGiveTheirOutcomes) {
    sim::FrontEndServer fe;
    const std::string single = procure::BuildSingleStateRequest("BHX1", "0");
    const struct {
        const char* name;
        sim::Script script;
        StateOutcome outcome;
        const char* warning;
    } cases[] = {
        {"success", [] { sim::Script s; s.text = "{\"status\":\"success\"}"; return s; }(), StateOutcome::Success, ""},
        {"refused", [] { sim::Script s; s.text = "{\"status\":\"fail\"}"; return s; }(), StateOutcome::Refused,
         "服务器故障，请稍后再试"},
        {"no status", [] { sim::Script s; s.text = "{\"code\":\"00\"}"; return s; }(), StateOutcome::NoStatus, ""},
        {"not JSON", [] { sim::Script s; s.text = "oops"; return s; }(), StateOutcome::NotJson, "服务器返回数据有误"},
        {"dropped", [] { sim::Script s; s.drop = true; return s; }(), StateOutcome::NoConnection,
         "连接失败,请检查本地网络或者稍候再试！"},
        {"large", [] { sim::Script s; s.text = "{\"status\":\"success\",\"pad\":\"" + std::string(30000, 'x') + "\"}"; return s; }(),
         StateOutcome::Success, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fe.clearScripts();
        fe.script("C0010", c.script);
        // The false marks a single change, for which a success status is enough without a
        // batchCode.
        const procure::StateReply r = procure::PostStateChange(fe.url(), single, false, 5);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.warning, c.warning);
    }
}

TEST(ProcureHandling, BatchStatesReachOnlyTheirOrders) {
    testkit::TempDir dir{"procure"};
    CClientDb db;
    ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
    db.CreateTablesIfMissing("bhxorderinfo");
    // The rows must exist first, since the test reads their states back from the table.
    for (long i = 1; i <= 3; ++i) ASSERT_EQ(db.SaveProcureOrder(procure::MapOrderEntry(sim::procurementOrder(i))), 0);

    sim::FrontEndServer fe;
    // The simulated server reports success but leaves BHX100002 out of its batchCode, so two of
    // the three orders come back.
    sim::serveProcurementHandling(fe, {"success", {"BHX100002"}});
    procure::BatchList batch{{"BHX100001", "0"}, {"BHX100002", "0"}, {"BHX100003", "0"}};
    const procure::StateReply r =
        procure::PostStateChange(fe.url(), procure::BuildBatchStateRequest(batch), true, 5);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.batchCode.size(), 2u);
    // Returns the number of orders changed and updates both the list in memory and the table; the
    // checks below cover each side.
    EXPECT_EQ(procure::ApplyBatchStates(db, batch, r.batchCode), 2);
    EXPECT_EQ(batch[0].second, "1");
    EXPECT_EQ(batch[1].second, "0") << "left out of batchCode";
    const auto state = [&](const char* no) {
        return db.SelectRowColumns("bhxorderinfo", clientdb::sql::Condition::Eq("orderno", no)).at("orderstatues");
    };
    EXPECT_EQ(state("BHX100001"), "1");
    EXPECT_EQ(state("BHX100002"), "0");
    EXPECT_EQ(state("BHX100003"), "1");

    fe.clearScripts();
    // The same text that means success for a single change is NoBatchCode here, because a batch
    // reply has to name its orders.
    fe.script("C0010", sim::Reply{"{\"status\":\"success\"}"});
    EXPECT_EQ(procure::PostStateChange(fe.url(), procure::BuildBatchStateRequest(batch), true, 5).outcome,
              StateOutcome::NoBatchCode);
}
