/*
 * Checks the rules behind the detail window on plain values, with no window, store or terminal.
 * Each test builds its input in memory, calls the rule and compares the text or number it returns.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "base/fen_text.h"
#include "orderdetail/detail_rules.h"

using orderdetail::ParamList;

TEST(DetailParams, CallersReplaceTheStartUpAppends) {
    // Set replaces the pair of the same name while Append adds one behind it. ORDERNO therefore
    // counts once and USERID twice, which makes three pairs, and First and Last differ for USERID
    // only.
    ParamList p;
    p.Set("ORDERNO", "A1");
    p.Set("USERID", "caller");
    p.Set("ORDERNO", "A2");  // set twice: the second holds
    p.Append("USERID", "config");
    EXPECT_EQ(p.First("ORDERNO"), "A2");
    EXPECT_EQ(p.Last("ORDERNO"), "A2");
    EXPECT_EQ(p.First("USERID"), "caller");
    EXPECT_EQ(p.Last("USERID"), "config");
    EXPECT_EQ(p.First("FLAGS"), "");
    EXPECT_EQ(p.pairs().size(), 3u);
}

TEST(DetailTabs, FlagsAndVoucherKinds) {
    const struct {
        const char* flags;
        int tab;
    } flags[] = {{"0", 0}, {"1", 1}, {"3", 3}, {"2", -1}, {"", -1}, {"01", -1}};
    // The flag is matched as text, not as a number: "01" gives -1 although it reads as 1.
    for (const auto& f : flags) EXPECT_EQ(orderdetail::TabForFlags(f.flags), f.tab) << f.flags;
    EXPECT_EQ(orderdetail::VoucherTabTitle(0), "");
    EXPECT_EQ(orderdetail::VoucherTabTitle(1), "电子签购单");
    EXPECT_EQ(orderdetail::VoucherTabTitle(2), "消费撤销签购单");
    EXPECT_EQ(orderdetail::VoucherTabTitle(-1), "消费撤销签购单");
}

TEST(DetailBaseInfo, NullsPayTimeAndTheVoidedOrder) {
    clientdb::OrderSummary s;
    s.OrderNo = "R1";
    s.OrderType = "消费撤销";
    s.BuyerName = "(null)";
    s.E_mail = "nullable@x";  // any "null" inside empties it
    s.trans_date = "2026-12-27 10:00:00";
    s.OrderCal = "A9";
    orderdetail::BaseInfo b = orderdetail::BaseInfoOf(s);
    EXPECT_EQ(b.buyer, "");
    EXPECT_EQ(b.email, "");
    EXPECT_EQ(b.payTime, "2026-12-27 10:00:00");
    EXPECT_TRUE(b.showVoided);
    EXPECT_EQ(b.voided, "A9");
    // OrderCal still holds "A9" here, so the empty voided number shows that the order type
    // decides, not the field.
    s.OrderType = "柜台收银";
    s.trans_date = "--";
    b = orderdetail::BaseInfoOf(s);
    EXPECT_EQ(b.payTime, "") << "a pay time only when it starts with a digit";
    EXPECT_FALSE(b.showVoided);
    EXPECT_EQ(b.voided, "");
}

TEST(DetailGoods, CellsRequestTextAndFen) {
    clientdb::OrderLineRecord line;
    line.GoodsID = "G1";
    line.MarketPrice = "12.00";
    line.Subtotal = "24.00";
    EXPECT_EQ(orderdetail::GoodsCell(line, 3, "序号"), "3");
    EXPECT_EQ(orderdetail::GoodsCell(line, 3, "优惠价格"), "12.00") << "no PrePrice: the market price";
    line.PrePrice = "10.00";
    EXPECT_EQ(orderdetail::GoodsCell(line, 3, "优惠价格"), "10.00");
    EXPECT_EQ(orderdetail::GoodsCell(line, 3, "其他"), "");
    // The text is discount, subtotal sum and amount: 100.00 - 90.00 gives 10.00. The amount is
    // passed on as written, so "5" stays "5" while the two computed parts get two decimals.
    EXPECT_EQ(orderdetail::PayRequestText("100.00", 90.0), "10.00&90.00&100.00");
    EXPECT_EQ(orderdetail::PayRequestText("5", 5.0), "0.00&5.00&5");
    const struct {
        const char *yuan, *fen;
    } fens[] = {{"12.34", "000000001234"}, {"8", "000000000800"}, {"8.5", "000000000850"},
                {"0.019", "000000000001"}, {"", "000000000000"}};
    // The result is twelve digits of fen, padded with zeros. Digits past the fen are cut, not
    // rounded: 0.019 yuan is 1.9 fen and gives 1.
    for (const auto& f : fens) EXPECT_EQ(AmountToFen12(f.yuan), f.fen) << f.yuan;
}
