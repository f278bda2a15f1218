/*
 * Checks the order functions by value: the road that a type text and a flag lead to, how payment
 * text is split, and the JSON and lookup texts built for an order. One helper makes an order with
 * known amounts, and the second test parses each produced JSON text back so that members, not
 * formatting, are compared.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>

#include "orderledger/order_road.h"

namespace {

// The compiler takes N from the field itself. At most N - 1 bytes are copied and shorter text is
// padded with zeros; the array's last byte is not written here.
template <std::size_t N>
void Put(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
}

// Goods are numbered from 1, so Order(3) holds G1 to G3. GoodsKinds and TotalNum stay "3" whatever
// the number of lines, Order(0) included.
clientdb::OrderWithGoods Order(int lines) {
    clientdb::OrderWithGoods o;
    Put(o.OrderType, "N");
    Put(o.OrderSrc, "C");
    Put(o.GoodsKinds, "3");
    Put(o.amount, "12.34");
    Put(o.MarketPrice, "8");
    Put(o.TotalNum, "3");
    for (int i = 1; i <= lines; ++i) {
        clientdb::OrderGoodsLine l;
        Put(l.GoodsID, ("G" + std::to_string(i)).c_str());
        Put(l.GoodsName, "商品");
        Put(l.MarketPrice, "4.11");
        Put(l.Subtotal, "4.11");
        Put(l.num, "1");
        o.lines.push_back(l);
    }
    return o;
}

}  // namespace

TEST(OrderRoad, RoadsPayWaysAndTheAmountsText) {
    using orders::Road;
    EXPECT_EQ(orders::RoadOf("对外付款", true), Road::Payout);
    EXPECT_EQ(orders::RoadOf("对外付款", false), Road::Payout);
    // The flag matters for this type, unlike the payout above: with it set, the order falls back
    // to the viewer.
    EXPECT_EQ(orders::RoadOf("资金归集", false), Road::FundCollection);
    EXPECT_EQ(orders::RoadOf("资金归集", true), Road::Viewer);
    EXPECT_EQ(orders::RoadOf("柜台收银", false), Road::Viewer);
    HostContext ctx;
    EXPECT_FALSE(orders::HasPayWay(ctx));
    ctx.m_bPayWay[6] = 1;  // a wallet of another kind does not count
    EXPECT_FALSE(orders::HasPayWay(ctx));
    ctx.m_bPayWay[5] = 1;
    EXPECT_TRUE(orders::HasPayWay(ctx));
    const struct {
        // The first and the last '&' are the cuts: "a&b&c&d" keeps "b&c" in the middle. With a
        // single '&' the middle is empty, and with none the whole text is the money.
        const char *text, *fact, *sub, *money;
    } splits[] = {{"95.00&5.00&100.00", "95.00", "5.00", "100.00"},
                  {"100.00", "", "", "100.00"},
                  {"1&2", "1", "", "2"},
                  {"a&b&c&d", "a", "b&c", "d"}};
    for (const auto& s : splits) {
        const orders::PayAmounts a = orders::SplitPayText(s.text);
        EXPECT_EQ(a.fact, s.fact) << s.text;
        EXPECT_EQ(a.subMoney, s.sub) << s.text;
        EXPECT_EQ(a.money, s.money) << s.text;
    }
    const struct {
        // The remainder stops at zero: 80.00 less 100.00 gives "0.00", not a negative amount.
        const char *available, *money, *left;
    } t0[] = {{"80.00", "100.00", "0.00"}, {"250.50", "100.00", "150.50"}, {"100.00", "100.00", "0.00"},
              {"0.10", "0.03", "0.07"}};
    for (const auto& t : t0) EXPECT_EQ(orders::T0AfterPayment(t.available, t.money), t.left) << t.available;
}

TEST(OrderRoad, OrderInfoRequestAndLookupBody) {
    Json::Value info;
    std::string text = orders::OrderInfoText("A1", Order(3), "(null)", "N+1+append", "demo");
    EXPECT_NE(text.back(), '\n');
    ASSERT_TRUE(Json::Reader().parse(text, info));
    EXPECT_EQ(info["AddonDomain"].asString(), "N+1+append") << "a (null) note: the host's value";
    // Amounts become twelve digits counted in hundredths: "12.34" gives 1234, and "8", which has
    // no decimals, gives 800.
    EXPECT_EQ(info["TotalPrice"].asString(), "000000001234");
    EXPECT_EQ(info["MarketPrice"].asString(), "000000000800");
    EXPECT_EQ(info["OrderOperator"].asString(), "demo");
    for (const char* g : {"good1", "good2", "good3"}) EXPECT_TRUE(info.isMember(g)) << g;
    EXPECT_FALSE(info.isMember("good4"));
    EXPECT_EQ(info["good2"]["GoodsPrice"].asString(), "000000000411");
    EXPECT_EQ(info["good2"]["GoodsNo"].asString(), "G2");
    ASSERT_TRUE(Json::Reader().parse(orders::OrderInfoText("A1", Order(0), "备注", "x", "demo"), info));
    EXPECT_EQ(info["AddonDomain"].asString(), "备注");
    EXPECT_FALSE(info.isMember("good1")) << "no goods lines: no objects";

    const std::string request = orders::SavedOrderRequest("898100000000001", "A1", "demo");
    // The request ends in a newline, while the order info text above must not.
    EXPECT_EQ(request.back(), '\n');
    Json::Value r;
    ASSERT_TRUE(Json::Reader().parse(request, r));
    EXPECT_EQ(r["AppHead"]["TransType"].asString(), "1002");
    EXPECT_EQ(r["CYInstNo"].asString(), "00000000");
    EXPECT_EQ(r["CYOrderNo"].asString(), "A1");
    EXPECT_EQ(r["Type"].asString(), "1");
    EXPECT_EQ(r["trans_type"].asString(), "N");
    EXPECT_EQ(r["OutOrderNo"].asString(), "");

    EXPECT_EQ(orders::VoucherLookupBody("12345"), "no=12345");
    // Escaping keeps '&' and '=' inside the value, so the text cannot start a second form field.
    EXPECT_EQ(orders::VoucherLookupBody("A 1&b=2"), "no=A%201%26b%3D2");
}
