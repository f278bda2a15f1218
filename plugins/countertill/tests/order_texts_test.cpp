// The order texts built from a cart, without a window.

#include <gtest/gtest.h>

#include "base/json_text.h"
#include "countertill/cart.h"
#include "countertill/order_road.h"

// Fen texts come from the cells' values rounded to the fen, whatever the
// cell holds as typed.
TEST(CounterOrderTexts, FenTextsFromTheCellsValues) {
    const struct {
        const char* price;
        const char* fen;
    } cases[] = {{"7.5", "000000000750"}, {"8", "000000000800"}, {"12.50", "000000001250"}, {"9.999", "000000001000"}};
    for (const auto& c : cases) {
        CartGrid cart;
        SearchGoodsRecord r;
        r.text[kSgGoodsId] = "A1";
        r.text[kSgStoreNum] = "5";
        r.text[kSgMarketPrice] = "10.00";
        ASSERT_TRUE(cart.AddGoods(r));
        cart.SetCell(1, "优惠价格", c.price);
        BuiltOrder order;
        BuildCounterOrder(cart, CounterOrderInput{}, order);
        Json::Value v;
        ASSERT_TRUE(ParseJsonText(order.orderJson, v));
        EXPECT_EQ(v["GoodsData"]["Goods1"]["DisCountPrice"].asString(), c.fen) << c.price;
        EXPECT_EQ(order.scratch.at(0).PrePrice, c.price) << "the scratch row keeps the cell";
    }
}

TEST(CounterOrderTexts, OrderNumberGoesFirstAndEscaped) {
    EXPECT_EQ(WithOrderNoFirst(R"({"A":"1"})", "N1"), R"({"OrderNo":"N1","A":"1"})");
    EXPECT_EQ(WithOrderNoFirst("{}", "N1"), R"({"OrderNo":"N1"})");
    EXPECT_EQ(WithOrderNoFirst(R"({"A":"1"})", "N\"1\\"), R"({"OrderNo":"N\"1\\","A":"1"})");
}
