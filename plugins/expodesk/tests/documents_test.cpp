// The order documents of one payment: texts byte for byte, the block, the
// goods rows and the order-row record; the store's part on a delivered client.db.

#include <gtest/gtest.h>

#include <json/value.h>

#include <cstring>
#include <filesystem>

#include "base/host_context.h"
#include "base/json_text.h"
#include "base/order_row_text.h"
#include "base/request_head.h"
#include "clientdb/client_db.h"
#include "clientdb/sqlite.h"
#include "delivered_db.h"
#include "expodesk/order_documents.h"
#include "testkit/temp_dir.h"

namespace {

// One fixed instant feeds both the order inputs and the replaced clock, so the expected texts can
// spell out 2026-12-27 and 10:20:30.
const LocalTime kTime{2026, 12, 27, 10, 20, 30, 0};

// Baseline order that the tests copy and alter. The single booth's price equals the total and the
// fee is zero, so every price field comes out the same; a test that changes the booths for a price
// check has to set the total to match.
OrderInputs OneBooth() {
    OrderInputs in;
    in.booths = {{"A-01", "东区一号", "1200.50", "B77"}};
    in.total = "1200.50";
    in.fee = "0.00";
    in.merchNo = "898000000000777";
    in.termNo = "10000077";
    in.userName = "op";
    in.appendValue = "abc";
    in.serialNo = "41";
    in.time = kTime;
    return in;
}

// Holds the local clock at kTime for one scope. The replacement is global, so a test keeps this as
// a named local for its whole body; the destructor clears it even when an ASSERT leaves the test
// early.
struct Clock {
    Clock() {
        SetLocalClock([] { return kTime; });
    }
    ~Clock() { SetLocalClock({}); }
};

// Reads a fixed-width text field: stops at the first zero byte, or at n when the field is full, so
// it can't run into the next field.
std::string Field(const char* p, std::size_t n) { return std::string(p, strnlen(p, n)); }

}  // namespace

TEST(OrderDocuments, OneBoothGoldenTextsAndBlock) {
    Clock clock;
    const OrderDocuments d = BuildOrderDocuments(OneBooth());
    // The expected head is built by the same calls under the same held clock. The last character
    // is dropped because the compact writer ends its text with a newline, which can't stand in the
    // middle of the message.
    std::string head = WriteJsonCompact(FillAppHead("1007"));
    head.pop_back();
    // Compared as a whole string, so key order, empty members and the closing newline all count.
    // Prices are twelve digits without a decimal point: 1200.50 becomes 120050, padded to
    // 000000120050.
    EXPECT_EQ(d.message,
              "{\"AppHead\":" + head +
                  ",\"GoodsData\":{\"Goods1\":{\"DisCountPrice\":\"\",\"GoodsName\":\"东区一号\",\"GoodsPrice\":"
                  "\"000000120050\",\"Id\":\"B77\",\"MemberPrice\":\"\",\"Num\":\"1\",\"OutGoodsID\":\"A-01\","
                  "\"Price\":\"000000120050\",\"Remark\":\"\"},\"GoodsKinds\":\"1\",\"MarketPrice\":\"\",\"TotalNum\":"
                  "\"1\",\"TotalPrice\":\"000000120050\"},\"ThirdData\":\"\",\"TransData\":{\"BuyContactWay\":\"\","
                  "\"BuyerName\":\"\",\"CYInstNo\":\"00000000\",\"CYMerchNo\":\"898000000000777\",\"CYVoidOrder\":\"\","
                  "\"Carriage\":\"\",\"Currency\":\"156\",\"DetailAddr2\":\"\",\"Email\":\"\",\"FixedPhone2\":\"\","
                  "\"IndentRemark\":\"\",\"InvoiceInfo\":\"\",\"OrderCreator\":\"op\",\"OrderDate\":\"2026-12-27\","
                  "\"OrderSrc\":\"C\",\"OrderTime\":\"10:20:30\",\"OrderType\":\"B\",\"OutOrderNo\":\"\",\"Postcode\":"
                  "\"\",\"Postcode2\":\"\",\"RecvMan\":\"\",\"RecvManAddr\":\"\",\"RecvManContactWay\":\"\","
                  "\"Telephone\":\"\"}}\n");
    // This text has no head and no closing newline, names its goods good1 rather than Goods1, and
    // carries the append value as AddonDomain.
    EXPECT_EQ(d.pospJson,
              "{\"AddonDomain\":\"abc\",\"GoodsKinds\":\"1\",\"MarketPrice\":\"\",\"OrderOperator\":\"op\","
              "\"OrderSrc\":\"C\",\"OrderType\":\"B\",\"TotalNum\":\"1\",\"TotalPrice\":\"000000120050\",\"good1\":{"
              "\"DisCountPrice\":\"\",\"GoodsName\":\"东区一号\",\"GoodsNo\":\"A-01\",\"GoodsPrice\":\"000000120050\","
              "\"MemberPrice\":\"\",\"Num\":\"1\",\"OutGoodsID\":\"A-01\",\"Price\":\"000000120050\",\"Remark\":\"\"}}");

    // The block is checked by raw byte offset, so moving or resizing a field fails here even if
    // the named members still read correctly.
    const OrderInfoBlock b = d.block;
    const auto* raw = reinterpret_cast<const char*>(&b);
    EXPECT_EQ(std::string(raw, 32), std::string(32, '\0'));
    EXPECT_EQ(Field(raw + 32, 5), "B");
    EXPECT_EQ(Field(raw + 37, 5), "C");
    EXPECT_EQ(Field(raw + 42, 10), "1");
    EXPECT_EQ(Field(raw + 52, 14), "000000120050");
    EXPECT_EQ(std::string(raw + 66, 14), std::string(14, '\0'));
    EXPECT_EQ(Field(raw + 80, 12), "1");
    // The block holds the address of the goods array as an integer. It must still match after the
    // documents are returned, and it is good only while d.goods keeps its storage.
    const std::uint64_t goods = b.goods;
    ASSERT_EQ(goods, reinterpret_cast<std::uintptr_t>(d.goods.data()));
    EXPECT_STREQ(d.goods[0].GoodsName, "东区一号");

    // Goods rows keep the decimal price text, unlike the twelve-digit form in the messages, and
    // number their IDs from 1.
    ASSERT_EQ(d.goodsRows.size(), 1u);
    const auto& row = d.goodsRows[0];
    EXPECT_EQ(row.OrderNo, "0");
    EXPECT_EQ(row.ID, 1);
    EXPECT_EQ(row.GoodsID, "A-01");
    EXPECT_EQ(row.MarketPrice, "1200.50");
    EXPECT_EQ(row.PrePrice, "1200.50");
    EXPECT_EQ(row.Subtotal, "1200.50");
    EXPECT_EQ(row.num, "1");

    clientdb::OfflineOrderHead head2;
    ASSERT_TRUE(ReadOrderRowText(d.orderRow, head2));
    EXPECT_EQ(head2.term_seq, "41");
    EXPECT_EQ(head2.mid, "898000000000777");
    EXPECT_EQ(head2.termid, "10000077");
    EXPECT_EQ(head2.TotalNum, "1");
    EXPECT_EQ(head2.amount, "1200.50");
    EXPECT_EQ(head2.SaveCash, "");
    EXPECT_EQ(head2.order_date, "2026-12-27 10:20:30");
    EXPECT_EQ(head2.trans_date, "2026-12-27 10:20:30");
    EXPECT_EQ(head2.OrderSrc, "C");
    EXPECT_EQ(head2.PayState, "1");
    EXPECT_EQ(head2.CheckState, "0");
}

// The fee is added for the messages and the block only: 100.00 + 3.60 = 103.60, written
// 000000010360, while the order-row record keeps 100.00.
TEST(OrderDocuments, FeeInTotalPriceNotInTheRecordAndManyBooths) {
    Clock clock;
    OrderInputs in = OneBooth();
    in.booths = {{"A-01", "一", "60.00", ""}, {"A-02", "二", "40.00", ""}, {"A-03", "三", "0.00", ""}};
    // "A-0" is a prefix of A-01, so a match on part of the number would wrongly give the first
    // booth X1.
    in.boothList = {{"X1", "A-0", "x"}, {"X2", "A-02", "y"}};
    in.total = "100.00";
    in.fee = "3.60";
    const OrderDocuments d = BuildOrderDocuments(in);
    Json::Value m, p;
    ASSERT_TRUE(ParseJsonText(d.message, m));
    ASSERT_TRUE(ParseJsonText(d.pospJson, p));
    EXPECT_EQ(m["GoodsData"]["TotalPrice"].asString(), "000000010360");
    EXPECT_EQ(p["TotalPrice"].asString(), "000000010360");
    EXPECT_EQ(Field(d.block.totalPrice, 14), "000000010360");
    EXPECT_EQ(m["GoodsData"]["GoodsKinds"].asString(), "3");
    EXPECT_EQ(m["GoodsData"]["TotalNum"].asString(), "3");
    EXPECT_EQ(Field(d.block.totalNum, 12), "3");
    // A selected row without an id takes the list's exact number match, else none.
    EXPECT_EQ(m["GoodsData"]["Goods1"]["Id"].asString(), "");
    EXPECT_EQ(m["GoodsData"]["Goods2"]["Id"].asString(), "X2");
    EXPECT_EQ(p["good3"]["GoodsNo"].asString(), "A-03");
    clientdb::OfflineOrderHead head;
    ASSERT_TRUE(ReadOrderRowText(d.orderRow, head));
    EXPECT_EQ(head.amount, "100.00");
    // The record's TotalNum stays 1 with three booths, where the messages and the block say 3.
    EXPECT_EQ(head.TotalNum, "1");
    EXPECT_EQ(d.goodsRows[2].ID, 3);
}

// Of 40 letters 31 are kept. The name is cut at 126 bytes, 63 whole two-byte characters; a 127th
// byte would be half of the 64th.
TEST(OrderDocuments, LongNumbersAndNamesCutBetweenCharacters) {
    Clock clock;
    OrderInputs in = OneBooth();
    std::string name;
    for (int i = 0; i < 70; ++i) name += "区";  // 140 bytes
    in.booths = {{std::string(40, 'N'), name, "1.00", "i"}};
    const OrderDocuments d = BuildOrderDocuments(in);
    Json::Value m;
    ASSERT_TRUE(ParseJsonText(d.message, m));
    EXPECT_EQ(m["GoodsData"]["Goods1"]["OutGoodsID"].asString(), std::string(31, 'N'));
    EXPECT_EQ(m["GoodsData"]["Goods1"]["GoodsName"].asString().size(), 126u);
    EXPECT_EQ(std::strlen(d.goods[0].GoodsName), 126u);
}

// BuildOrderWithStore returns an empty string on success and the failed step's message otherwise.
// It also writes the serial number it took into the inputs, replacing the preset 41, which is why
// they are passed as variables.
TEST(OrderDocuments, StoreStepsReplaceTheTemporaryRowsAndTakeTheSerial) {
    testkit::TempDir dir;
    const std::string path = (dir.path() / "client.db").string();
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(path), "");
    Clock clock;
    OrderInputs one = OneBooth(), two = OneBooth();
    two.booths.push_back({"A-02", "二", "2.00", ""});
    OrderDocuments d;
    ASSERT_EQ(BuildOrderWithStore(path, one, d), "");
    ASSERT_EQ(BuildOrderWithStore(path, two, d), "");  // the earlier rows go
    EXPECT_EQ(std::stol(two.serialNo), std::stol(one.serialNo) + 1);
    clientdb::OfflineOrderHead head;
    ASSERT_TRUE(ReadOrderRowText(d.orderRow, head));
    EXPECT_EQ(head.term_seq, two.serialNo);
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(path));
        // Two rows are the second order's booths; three would mean the first order's row had
        // survived.
        EXPECT_EQ(db.CountRows("ordergoodst"), 2);
    }
    // A store without the goods table fails at its step and keeps the serial number.
    {
        // The connection is scoped so that it is closed again before the next build opens the same
        // store.
        CClientDb db;
        ASSERT_TRUE(db.Open(path));
        ASSERT_EQ(sqlite3_exec(db.handle(), "drop table ordergoodst", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    OrderInputs three = OneBooth();
    EXPECT_EQ(BuildOrderWithStore(path, three, d), "清空临时商品表失败");
    OrderInputs four = OneBooth();
    // SQLite creates a missing file but not a missing directory, so this path fails at the open
    // itself.
    EXPECT_EQ(BuildOrderWithStore((dir.path() / "none" / "client.db").string(), four, d), "打开数据库失败");
}
