// The order of the amount rows: texts compared after parsing, records by offset.

#include <gtest/gtest.h>

#include <json/value.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "base/json_text.h"
#include "base/order_row_text.h"
#include "store_rows.h"
#include "delivered_db.h"
#include "quicktill_kit/order_builder.h"
#include "testkit/temp_dir.h"

namespace {

OrderInput TwoRows() {
    OrderInput in;
    in.rows = {{"12.50", "2", "25.00"}, {"0.10", "1", "0.10"}};
    in.total = "25.10";
    in.goodsId = "0";
    in.goodsName = "金额商品";
    in.appendValue = "LFT|x";
    in.merchantNo = "898000000000001";
    in.userId = "op";
    in.terminalNo = "10000001";
    in.now = {2026, 3, 9, 8, 5, 7, 0};
    return in;
}

std::string At(const void* base, std::size_t offset) {
    return std::string(static_cast<const char*>(base) + offset);
}

}  // namespace

TEST(OrderBuilder, TwoRowsGiveTheRequestTheBlockAndTheRecords) {
    BuiltOrder o;
    BuildOrderTexts(TwoRows(), o);
    Json::Value req;
    ASSERT_TRUE(ParseJsonText(o.orderJson, req));
    EXPECT_EQ(o.orderJson.back(), '\n');
    EXPECT_EQ(req["AppHead"]["TransType"].asString(), "1001");
    const Json::Value& d = req["TransData"];
    EXPECT_EQ(d["CYMerchNo"].asString(), "898000000000001");
    EXPECT_EQ(d["OrderCreator"].asString(), "op");
    EXPECT_EQ(d["OrderDate"].asString(), "2026-03-09");
    EXPECT_EQ(d["OrderTime"].asString(), "08:05:07");
    EXPECT_EQ(d["Currency"].asString() + d["OrderType"].asString() + d["OrderSrc"].asString(), "156NC");
    EXPECT_EQ(d["InvoiceInfo"].asString(), "");
    EXPECT_EQ(d.size(), 25u);
    const Json::Value& g = req["GoodsData"];
    EXPECT_EQ(g["GoodsKinds"].asString(), "2");
    EXPECT_EQ(g["TotalNum"].asString(), "3");
    EXPECT_EQ(g["TotalPrice"].asString(), "000000002510");
    EXPECT_EQ(g["Goods1"]["Price"].asString(), "000000001250");
    EXPECT_EQ(g["Goods1"]["GoodsPrice"].asString(), "000000002500");
    EXPECT_EQ(g["Goods1"]["Num"].asString(), "2");
    EXPECT_EQ(g["Goods2"]["Price"].asString(), "000000000010");
    EXPECT_EQ(g["Goods2"]["GoodsPrice"].asString(), "000000000010");
    EXPECT_EQ(g["Goods2"]["GoodsName"].asString(), "金额商品");
    EXPECT_TRUE(req.isMember("ThirdData"));

    // The block by offset, its goods address pointing at the records.
    const void* b = &o.block;
    EXPECT_EQ(At(b, 0), "");
    EXPECT_EQ(At(b, 32), "N");
    EXPECT_EQ(At(b, 37), "C");
    EXPECT_EQ(At(b, 42), "2");
    EXPECT_EQ(At(b, 52), "000000002510");
    EXPECT_EQ(At(b, 66), "000000002510");
    EXPECT_EQ(At(b, 80), "3");
    std::uint64_t goods = 0;
    std::memcpy(&goods, static_cast<const char*>(b) + 92, sizeof goods);
    ASSERT_EQ(goods, reinterpret_cast<std::uintptr_t>(o.goods.data()));
    ASSERT_EQ(o.goods.size(), 2u);
    const void* r = &o.goods[1];
    EXPECT_EQ(At(r, 0), "0");
    EXPECT_EQ(At(r, 32), "金额商品");
    EXPECT_EQ(At(r, 160), "000000000010");
    EXPECT_EQ(At(r, 174), "1");
    EXPECT_EQ(At(r, 182), "000000000010");

    Json::Value posp;
    ASSERT_TRUE(ParseJsonText(o.pospJson, posp));
    EXPECT_EQ(posp["AddonDomain"].asString(), "LFT|x");
    EXPECT_EQ(posp["OrderOperator"].asString(), "op");
    EXPECT_EQ(posp["TotalPrice"].asString(), "000000002510");
    EXPECT_EQ(posp["MarketPrice"].asString(), "000000002510");
    EXPECT_EQ(posp["good1"]["GoodsNo"].asString(), "0");
    EXPECT_EQ(posp["good1"]["GoodsPrice"].asString(), "000000002500");
    EXPECT_FALSE(posp.isMember("good3"));

    EXPECT_EQ(o.head.amount, "25.10");
    EXPECT_EQ(o.head.order_date, "2026-03-09 08:05:07");
    EXPECT_EQ(o.head.mid + "|" + o.head.termid + "|" + o.head.TotalNum + "|" + o.head.GoodsKinds + "|" +
                  o.head.OrderSrc + o.head.PayState + o.head.CheckState,
              "898000000000001|10000001|3|2|C10");
    ASSERT_EQ(o.scratch.size(), 2u);
    EXPECT_EQ(o.scratch[0].OrderNo + "|" + std::to_string(o.scratch[0].ID) + "|" + o.scratch[0].PrePrice + "|" +
                  o.scratch[0].MarketPrice + "|" + o.scratch[0].Subtotal + "|" + o.scratch[0].num,
              "0|1|12.50|12.50|25.00|2");
}

// The fee counts only when the cardholder pays it; long texts are cut between
// GBK characters inside their fields.
TEST(OrderBuilder, CardholderFeeAndCutFields) {
    OrderInput in = TwoRows();
    in.total = "100.00";
    in.fee = "0.30";
    in.cardholderPaysFee = true;
    in.goodsName = "a";
    for (int i = 0; i < 80; ++i) in.goodsName += "金";  // 161 bytes
    in.goodsId = std::string(40, '7');
    BuiltOrder o;
    BuildOrderTexts(in, o);
    EXPECT_EQ(o.head.amount, "100.30");
    EXPECT_EQ(std::string(o.block.totalPrice), "000000010030");
    const std::string name = o.goods[0].GoodsName;
    EXPECT_EQ(name.size(), 127u);
    EXPECT_EQ(name, in.goodsName.substr(0, 127));
    EXPECT_EQ(std::string(o.goods[0].OutGoodsID), std::string(31, '7'));
    in.goodsName = "金";
    for (int i = 0; i < 70; ++i) in.goodsName += "金";  // 142 bytes, an odd cut would split one
    BuiltOrder even;
    BuildOrderTexts(in, even);
    EXPECT_EQ(std::string(even.goods[0].GoodsName).size(), 126u);
    in.cardholderPaysFee = false;
    BuiltOrder merchant;
    BuildOrderTexts(in, merchant);
    EXPECT_EQ(merchant.head.amount, "100.00");
}

TEST(OrderBuilder, ScratchRowsReplaceTheEarlierOnesAndAFailingStoreRefuses) {
    testkit::TempDir dir("tillorder");
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
    const std::string program = dir.str() + "/";
    BuiltOrder first, second;
    BuildOrderTexts(TwoRows(), first);
    ASSERT_EQ(StoreOrderScratch(program, first), "");
    OrderInput one = TwoRows();
    one.rows.resize(1);
    BuildOrderTexts(one, second);
    ASSERT_EQ(StoreOrderScratch(program, second), "");
    EXPECT_FALSE(second.head.term_seq.empty());
    EXPECT_NE(second.head.term_seq, first.head.term_seq);
    EXPECT_EQ(StoreRows(program + "client.db", "select OrderNo, ID, Subtotal, num from ordergoodst"), "0|1|25.00|2;");
    StoreRows(program + "client.db", "drop table ordergoodst");
    BuiltOrder refused;
    BuildOrderTexts(TwoRows(), refused);
    EXPECT_EQ(StoreOrderScratch(program, refused), "清除临时商品失败");
    EXPECT_EQ(StoreOrderScratch(program + "nowhere/", refused), "本地数据库打开失败");
}
