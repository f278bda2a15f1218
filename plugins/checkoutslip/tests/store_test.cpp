/*
 * Checks how an order is stored, how its ticket is printed and how the T0 figures are fetched,
 * using a real client database and a stub payment library in a temporary folder. Cart lines are
 * kept under the order number "0" until StoreNewOrder turns them into the goods of the new order,
 * which the printing functions read back from the store. What reached the library is judged by the
 * argument texts that the stub recorded. The parameters and the clock are shared by the whole
 * process, so the fixture sets them up before a test and resets them after it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/host_context.h"
#include "base/local_time.h"
#include "base/order_row_text.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/order_step.h"
#include "checkoutslip/receipt.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "platform/module.h"
#include "sim/stub_txncore.h"
#include "testkit/temp_dir.h"

namespace {

struct StoreFixture : ::testing::Test {
    testkit::TempDir dir{"checkoutslip"};
    HostContext ctx;
    std::unique_ptr<sim::StubTxnCore> stub;
    // Declared last, so it is destroyed first: the library is let go before the stub, and the
    // folder that holds its file goes last.
    platform::Module core;

    void SetUp() override {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strMerchName = "小店";
        ctx.m_strUserId = "op";
        ctx.m_strMerchNo = "898000000000001";
        ctx.m_strTermNo = "12345678";
        ctx.m_strUrl = "http://127.0.0.1:1/";
        ResetParams();
        Params().hostContext = &ctx;
        Params().storePath = ctx.m_strAppDir + "client.db";
        // The stub has to exist before Load, which takes txncore.so from the folder handed to the
        // stub.
        stub = std::make_unique<sim::StubTxnCore>(dir.path());
        ASSERT_EQ(core.Load(dir.path() / "txncore.so"), platform::ModuleError::Ok);
        Params().paymentLibrary = core.handle();
    }
    void TearDown() override {
        SetLocalClock({});
        ResetParams();
    }
    void AddCartGoods(int n) {
        CClientDb db;
        ASSERT_TRUE(db.Open(Params().storePath));
        StoreBatch batch(db);
        for (int i = 0; i < n; ++i) {
            clientdb::TempGoodsLine line;
            // The line amounts agree with each other: 2 pieces at 17.50 make the subtotal of
            // 35.00.
            line.OrderNo = "0";
            line.ID = i + 1;
            line.GoodsID = "G" + std::to_string(i);
            line.GoodsName = "苹果";
            line.num = "2";
            line.PrePrice = "17.50";
            line.Subtotal = "35.00";
            ASSERT_EQ(db.InsertTempGoods(line), 0);
        }
        ASSERT_EQ(batch.Commit(), 0);
    }
};

// The row carries no order number of its own; StoreNewOrder gets that as a separate argument.
std::string RowText() {
    clientdb::OfflineOrderHead h;
    h.OutOrderNo = "O'1";  // a quote in a value stays a value
    h.mid = "898000000000001";
    h.amount = "35.00";
    h.OrderSrc = "C";
    h.PayState = "1";
    return WriteOrderRowText(h);
}

}  // namespace

TEST_F(StoreFixture, NewOrderTakesTheCartAndTheRowTogether) {
    AddCartGoods(3);
    ASSERT_TRUE(StoreNewOrder(Params().storePath, RowText(), "P100", "N"));
    CClientDb db;
    ASSERT_TRUE(db.Open(Params().storePath));
    std::string type, goods;
    db.GetOrderType("P100", type);
    EXPECT_EQ(type, "N");
    EXPECT_EQ(db.CountRows("ordergoods", clientdb::sql::Condition::Eq("OrderNo", "P100")), 3);
    EXPECT_EQ(db.CountRows("orders", clientdb::sql::Condition::Eq("OutOrderNo", "O'1")), 1);
    // A statement text in place of the row is refused and stores nothing.
    EXPECT_FALSE(StoreNewOrder(Params().storePath, "insert into orders(OrderNo) values('x');", "P101", "N"));
    EXPECT_EQ(db.CountRows("orders", clientdb::sql::Condition::Eq("OrderNo", "P101")), 0);
}

TEST_F(StoreFixture, TicketGoesToThePrinterExportWithTheGoods) {
    // The ticket is compared with the golden file byte by byte, so the time must not vary between
    // runs.
    SetLocalClock([] { return LocalTime{2026, 12, 27, 10, 5, 9, 0}; });
    AddCartGoods(1);
    ASSERT_TRUE(StoreNewOrder(Params().storePath, RowText(), "P7", "N"));
    stub->Script("do_briskodpos_printticket", 1);
    // The amounts belong together: 50.00 less the 35.00 due leaves 15.00.
    PrintPlainReceipt("P7", "35.00", true, "50.00", "15.00");
    const auto calls = stub->Calls("do_briskodpos_printticket");
    ASSERT_EQ(calls.size(), 1u);
    std::ifstream golden(TEST_DATA_DIR "/cash_ticket.txt", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
    EXPECT_EQ(calls[0].args, expected);
    // Without the export nothing is printed and nothing fails.
    core.Free();
    // The handle is stale once the module has been freed, so it is cleared before the next print.
    Params().paymentLibrary = nullptr;
    PrintPlainReceipt("P7", "35.00", false, "", "");
}

// A ticket is printed only with the goods the store gave, none for an order
// without goods; a store that cannot be read prints nothing.
TEST_F(StoreFixture, ATicketWhoseGoodsCannotBeReadIsNotPrinted) {
    AddCartGoods(1);
    ASSERT_TRUE(StoreNewOrder(Params().storePath, RowText(), "P7", "N"));
    const std::string garbled = dir.str() + "/garbled.db";
    std::ofstream(garbled, std::ios::binary) << std::string(4096, 'x');
    stub->Script("do_briskodpos_printticket", 1);
    // P8 has no goods but its store can be read, so its ticket is printed with the amount followed
    // directly by the separator. A store that fails to open or read must not be mistaken for that
    // case.
    const struct {
        const char* what;
        std::string store, order;
        bool printed;
        const char* goodsLine;  // on the ticket when printed
    } cases[] = {
        {"the order's goods", Params().storePath, "P7", true, "苹果\n"},
        {"an order without goods", Params().storePath, "P8", true, "金额\n********"},
        {"no store file", dir.str() + "/missing/client.db", "P7", false, nullptr},
        {"a garbled store file", garbled, "P7", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded calls add up over the rows, so each row is judged by the increase.
        const auto before = stub->Calls("do_briskodpos_printticket").size();
        EXPECT_EQ(PrintPlainReceiptWith(&ctx, c.store, core.handle(), c.order, "35.00", false, "", ""), c.printed);
        const auto calls = stub->Calls("do_briskodpos_printticket");
        ASSERT_EQ(calls.size(), before + (c.printed ? 1 : 0));
        if (c.printed) {
            EXPECT_NE(calls.back().args.find(c.goodsLine), std::string::npos);
        }
    }
}

TEST_F(StoreFixture, T0QueryStoresTheAnswerOrSaysWhy) {
    ctx.m_bT0Enabled = 1;
    stub->Script("do_T0Query", 0, "0000000012345000000000000002ok01000");
    EXPECT_EQ(QueryT0InfoText(core.handle(), "35.00"), 0);
    EXPECT_EQ(stub->Calls("do_T0Query")[0].args, "898000000000001|12345678|35.00|http://127.0.0.1:1/");
    EXPECT_EQ(ctx.m_strT0Info[0], "123.45");
    EXPECT_FALSE(ctx.m_bT0Enabled);  // the answer's flag "0": the next query stops at once
    EXPECT_EQ(QueryT0InfoText(core.handle(), "35.00"), 1);
    EXPECT_EQ(stub->Calls("do_T0Query").size(), 1u);
    // The first answer switched the query off, so it is switched on again by hand. A failed call,
    // by contrast, leaves it on and the next query may ask again.
    ctx.m_bT0Enabled = 1;
    stub->ClearScript();
    stub->Script("do_T0Query", 5, "busy");
    EXPECT_EQ(QueryT0InfoText(core.handle(), "35.00"), 1);
    EXPECT_TRUE(ctx.m_bT0Enabled);
    ctx.m_strTermNo.clear();
    EXPECT_EQ(QueryT0InfoText(core.handle(), "35.00"), 1);
    // The two calls are the first answer and the "busy" one; without a terminal number the library
    // is not called.
    EXPECT_EQ(stub->Calls("do_T0Query").size(), 2u);
}
