#include <gtest/gtest.h>

#include "base/public_data.h"
#include "clientdb/client_db.h"
#include "remit_fixture.h"
#include "remitdesk/local_data.h"
#include "remitdesk/params.h"
#include "remitdesk/settings.h"

using namespace remit;

TEST_F(RemitFixture, HeadBankFieldByIndexAndWhich) {
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    store.ClearTable(4);
    store.InsertHeadBank("102", "工商");
    store.InsertHeadBank("103", "农业");
    store.InsertHeadBank("104", "中国");
    FillRegionLists(store);
    EXPECT_EQ(GetHeadBankField(0, 0), "工商");
    EXPECT_EQ(GetHeadBankField(2, 1), "104");
    EXPECT_EQ(GetHeadBankField(3, 0), "");
    EXPECT_EQ(GetHeadBankField(0, 2), "");
    EXPECT_EQ(GetHeadBankField(-1, 0), "");
}

TEST_F(RemitFixture, LocalOrderWrittenUnpaidOnceAndMarkedPaidAfterThePayment) {
    SetParam("CYMERCHID", "898440153990001");
    SetParam("CYINSTID", "00000000");
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    clientdb::UsageOrder o;
    o.OrderNo = "K2026122700000000001";  // 20 characters, kept whole
    o.amount = "12.50";
    o.Useage = "货款";
    EXPECT_EQ(SaveLocalOrder(store, o), 0);
    EXPECT_EQ(SaveLocalOrder(store, o), 0);
    namespace sql = clientdb::sql;
    const auto where = sql::Condition::Eq("OrderNo", o.OrderNo);
    EXPECT_EQ(store.CountRows("orders", where), 1);
    auto row = store.SelectRowColumns("orders", where);
    EXPECT_EQ(row["PayState"], "1");
    EXPECT_EQ(row["CheckState"], "0");
    EXPECT_EQ(row["mid"], "898440153990001");
    EXPECT_EQ(row["OrderType"], "K");
    EXPECT_EQ(row["Currency"], "156");
    EXPECT_EQ(row["OrderSrc"], "C");
    EXPECT_EQ(row["order_date"].size(), 19u);
    EXPECT_EQ(MarkLocalOrderPaid(store, o.OrderNo), 0);
    row = store.SelectRowColumns("orders", where);
    EXPECT_EQ(row["PayState"], "4");
    EXPECT_EQ(row["CheckState"], "1");
}

TEST_F(RemitFixture, PausesAndServiceTelAreSettingsWithTheShippedDefaults) {
    remit::Pauses shipped = remit::ReadPauses(ctx.m_strAppDir);
    EXPECT_EQ(shipped.settle.count(), 1000);
    EXPECT_EQ(shipped.shown.count(), 1500);
    EXPECT_EQ(shipped.close.count(), 500);
    EXPECT_EQ(remit::ServiceTel(ctx.m_strAppDir), "400-000-0000");
    EXPECT_EQ(remit::DemoUrl(ctx.m_strAppDir), "");
    dir.write("config.xml",
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
              "<PayoutShownMs>7</PayoutShownMs><ServiceTel>400-111-2222</ServiceTel>"
              "<PayoutDemoUrl>https://demo.example/payout</PayoutDemoUrl></Info>");
    const remit::Pauses set = remit::ReadPauses(ctx.m_strAppDir);
    EXPECT_EQ(set.settle.count(), 0);
    EXPECT_EQ(set.shown.count(), 7);
    EXPECT_EQ(set.close.count(), 500);
    EXPECT_EQ(remit::ServiceTel(ctx.m_strAppDir), "400-111-2222");
    EXPECT_EQ(remit::DemoUrl(ctx.m_strAppDir), "https://demo.example/payout");
}

// The card dialog's read is kept between dialogs: an edit of the file must
// still be seen by the next one, even one that keeps its size and lands in
// the same tick of the file clock as the write before.
TEST_F(RemitFixture, TheCardDialogsSettingsSeeEveryEditOfTheFile) {
    namespace fs = std::filesystem;
    auto config = [](const char* tel, const char* settle) {
        return std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><ServiceTel>") + tel +
               "</ServiceTel><PayoutSettleMs>" + settle + "</PayoutSettleMs></Info>";
    };
    enum class Edit { SameSize, Longer, Removed };
    const struct {
        const char* name;
        bool settled;  // the first file's time an hour back
        Edit edit;
        const char* tel;
        long settle;
    } cases[] = {
        {"a settled file rewritten at its size", true, Edit::SameSize, "400-222-3333", 9},
        {"a fresh file rewritten at its size in the same tick", false, Edit::SameSize, "400-222-3333", 9},
        {"a settled file grown under its old time", true, Edit::Longer, "400-222-33334", 19},
        {"a settled file removed", true, Edit::Removed, "400-000-0000", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.write("config.xml", config("400-111-2222", "7"));
        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
        if (c.settled) fs::last_write_time(file, old);
        const remit::CardSettings first = remit::CardDialogSettings(ctx.m_strAppDir);
        EXPECT_EQ(first.tel, "400-111-2222");
        EXPECT_EQ(first.pauses.settle.count(), 7);
        EXPECT_EQ(remit::CardDialogSettings(ctx.m_strAppDir).tel, "400-111-2222");
        switch (c.edit) {
            case Edit::SameSize:
                dir.write("config.xml", config("400-222-3333", "9"));
                break;
            case Edit::Longer:
                dir.write("config.xml", config("400-222-33334", "19"));
                fs::last_write_time(file, old);
                break;
            case Edit::Removed:
                fs::remove(file);
                break;
        }
        const remit::CardSettings next = remit::CardDialogSettings(ctx.m_strAppDir);
        EXPECT_EQ(next.tel, c.tel);
        EXPECT_EQ(next.pauses.settle.count(), c.settle);
    }
}
