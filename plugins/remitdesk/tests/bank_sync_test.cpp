#include <gtest/gtest.h>

#include "clientdb/client_db.h"
#include "remit_fixture.h"
#include "remitdesk/bank_sync.h"
#include "sim/frontend_defaults.h"
#include "sim/payee_book.h"

using namespace remit;

namespace {

struct BankSync : RemitFixture {
    std::vector<int> ranges, positions;
    SyncProgress progress{[this](int n) { ranges.push_back(n); }, [this](int n) { positions.push_back(n); }};
    BankSync() {
        CClientDb db;
        EXPECT_TRUE(db.Open(this->db()));
        for (int t : {1, 2, 3, 4}) db.ClearTable(t);
        db.InsertProvince("44", "广东省");
        db.InsertCity({"44", "5820", "珠海市"});
        db.InsertCity({"11", "1100", "北京市"});
        db.InsertHeadBank("999", "旧银行");
        db.InsertBankInfo({"44", "5820", "102", "102585000011", "旧名称"});
    }
    void Refuse(const std::string& type) {
        fe.script(type, sim::ReplyWith{[type](const sim::RecordedRequest&, const Json::Value& m) {
                      return sim::echoReply(m, type + "_01", "无数据权限");
                  }});
    }
    std::vector<HeadBankRecord> Banks() {
        CClientDb db;
        std::vector<HeadBankRecord> rows;
        if (db.Open(this->db())) db.GetBanks(rows);
        return rows;
    }
    std::vector<CityRecord> Cities(const std::string& prov) {
        CClientDb db;
        std::vector<CityRecord> rows;
        if (db.Open(this->db())) db.GetCities(rows, prov);
        return rows;
    }
    std::vector<BankBranchRecord> Branches() {
        CClientDb db;
        std::vector<BankBranchRecord> rows;
        if (db.Open(this->db())) db.GetBankBranches(rows, {"44", "5820", "102", "", ""});
        return rows;
    }
};

}  // namespace

TEST_F(BankSync, HeadBanksReplaceTheTableAndSkipRowsWithoutCode) {
    sim::serveHeadBanks(fe, {3, true});
    const SyncResult r = SyncHeadBanks(db(), progress);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.total, 3);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].first, "102");
    const auto banks = Banks();
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[1].FBankId, "104");
    EXPECT_EQ(ranges, std::vector<int>{3});
    EXPECT_EQ(positions.back(), 3);
    EXPECT_TRUE(fe.requests().back().message().find("TransData") == std::string::npos);  // the head only
}

TEST_F(BankSync, CitiesReplaceOnlyTheirProvinceAndZeroRowsEmptyIt) {
    sim::serveBankCatalogue(fe, {3, 0, true});
    SyncResult r = SyncCities("44", db(), progress);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.total, 3);
    ASSERT_EQ(r.items.size(), 2u);  // the row without a code is not kept
    EXPECT_EQ(r.items[1], (std::pair<std::string, std::string>{"44102", "测试城市3"}));
    EXPECT_EQ(Cities("44").size(), 2u);
    EXPECT_EQ(Cities("11").size(), 1u);
    const Json::Value sent = *sim::parseJson(fe.requests().back().message());
    EXPECT_EQ(sent["TransData"]["Type"].asString(), "1");
    EXPECT_EQ(sent["TransData"]["provId"].asString(), "44");

    fe.clearScripts();
    sim::serveBankCatalogue(fe, {0, 0, false});
    r = SyncCities("44", db(), progress);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.items.empty());
    EXPECT_TRUE(Cities("44").empty());
    EXPECT_EQ(Cities("11").size(), 1u);
}

TEST_F(BankSync, BranchesAreStoredAfreshAndNothingBackChangesNothing) {
    sim::serveBankCatalogue(fe, {0, 3, true});
    SyncResult r = SyncBranches("44", "5820", "102", db(), progress);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(Branches().size(), 3u);  // the old one and the two new
    r = SyncBranches("44", "5820", "102", db(), progress);  // the same again: no doubles
    EXPECT_EQ(Branches().size(), 3u);

    fe.clearScripts();
    Refuse("7012");
    r = SyncBranches("44", "5820", "102", db(), progress);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.items.empty());
    EXPECT_EQ(Branches().size(), 3u);
}

TEST_F(BankSync, AFailedDownloadSaysWhyAndChangesNoTable) {
    Refuse("7011");
    Refuse("7012");
    const SyncResult banks = SyncHeadBanks(db(), progress);
    const SyncResult cities = SyncCities("44", db(), progress);
    for (const SyncResult* r : {&banks, &cities}) {
        EXPECT_FALSE(r->ok);
        EXPECT_NE(r->error.find("无数据权限"), std::string::npos);
    }
    ASSERT_EQ(Banks().size(), 1u);
    EXPECT_EQ(Banks()[0].FBankId, "999");
    EXPECT_EQ(Cities("44").size(), 1u);
    EXPECT_TRUE(ranges.empty());
}

TEST_F(BankSync, WaitsByKindScaledByTheSetting) {
    using std::chrono::milliseconds;
    EXPECT_EQ(SyncWaitsFor(0, ctx.m_strAppDir).before, milliseconds(2000));
    EXPECT_EQ(SyncWaitsFor(1, ctx.m_strAppDir).after, milliseconds(1000));
    EXPECT_EQ(SyncWaitsFor(2, ctx.m_strAppDir).before, milliseconds(1000));
    EXPECT_EQ(SyncWaitsFor(2, ctx.m_strAppDir).after, milliseconds(500));
    EXPECT_EQ(SyncWaitsFor(3, ctx.m_strAppDir).before, milliseconds(2000));  // from the entry page
    dir.write("config.xml",
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSyncPausePercent>0</PayoutSyncPausePercent></Info>");
    EXPECT_EQ(SyncWaitsFor(0, ctx.m_strAppDir).before, milliseconds(0));
    EXPECT_EQ(SyncWaitsFor(2, ctx.m_strAppDir).after, milliseconds(0));
}
