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
