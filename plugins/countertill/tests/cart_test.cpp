// The cart's rules without a window: lines, stock, merging, totals, the
// discount edits, the column flags and the row counts.

#include <gtest/gtest.h>

#include "countertill/cart.h"
#include "platform/ui/msgbox.h"

namespace {

// Builds a goods record with a quantity of 1. An empty `pre` means no reduced price, and the line
// is then sold at `market`.
SearchGoodsRecord Record(const std::string& id, const std::string& stock, const std::string& market,
                         const std::string& pre, const std::string& bar = "") {
    SearchGoodsRecord r;
    r.text[kSgId] = "1";
    r.text[kSgGoodsId] = id;
    r.text[kSgGoodsName] = "商品" + id;
    r.text[kSgStoreNum] = stock;
    r.text[kSgQuantity] = "1";
    r.text[kSgMarketPrice] = market;
    r.text[kSgPrePrice] = pre;
    r.text[kSgBarCode] = bar;
    r.text[kSgState] = "待售";
    return r;
}

// Messages are recorded as "caption|text" and answered with OK, so the tests can check wording and
// number without a window.
struct CartTest : ::testing::Test {
    std::vector<std::string> asked;
    CartGrid cart{[this](const std::string& text, const std::string& caption, unsigned) {
        asked.push_back(caption + "|" + text);
        return platform::ui::IDOK;
    }};
    // Needed because several tests change g_strOrderRate, a global that outlives the fixture.
    void SetUp() override { ResetSharedTexts(); }
    std::string Line(int row, const char* header) const { return cart.Cell(row, header); }
};

TEST_F(CartTest, StockRefusesEmptyZeroAndNegativeAndLimitsMerges) {
    for (const char* stock : {"", "0", "-2"}) {
        // Emptied for each stock text, so the comparison below proves exactly one message per
        // refusal.
        asked.clear();
        EXPECT_FALSE(cart.AddGoods(Record("Z", stock, "1.00", ""))) << stock;
        EXPECT_EQ(asked, std::vector<std::string>{"提示框|库存不足, 不能添加商品"});
    }
    EXPECT_EQ(cart.LineCount(), 0);
    // A stock of 3 takes three additions; the fourth is refused by the merge.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(cart.AddGoods(Record("A002", "3", "10.00", "8.00")));
    // The refusal changes nothing: still one line with a quantity of 3, and 3 x 8.00 = 24.00.
    EXPECT_FALSE(cart.AddGoods(Record("A002", "3", "10.00", "8.00")));
    EXPECT_EQ(cart.LineCount(), 1);
    EXPECT_EQ(Line(1, "-数量+"), "3");
    EXPECT_EQ(Line(1, "小计"), "24.00");
    // The byte-wise test: "10" is below "1" as text only when shorter, so a stock of 10 passes.
    EXPECT_TRUE(cart.AddGoods(Record("B", "10", "1.00", "")));
}

TEST_F(CartTest, NewLineFillsColumnsByHeader) {
    // Without a reduced price the market price fills 优惠价格, and the rate is 100.0%.
    ASSERT_TRUE(cart.AddGoods(Record("A003", "10", "5.50", "")));
    ASSERT_TRUE(cart.AddGoods(Record("A002", "3", "10.00", "8.00", "6901")));
    const std::pair<const char*, const char*> first[] = {
        {"序号", "1"},     {"商品编号", "A003"}, {"-数量+", "1"}, {"市场价", "5.50"}, {"优惠价格", "5.50"},
        {"折扣(/)", "100.0%"}, {"小计", "5.50"},  {"状态", "待售"}, {"库存", "10"}};
    for (const auto& [h, v] : first) EXPECT_EQ(Line(1, h), v) << h;
    EXPECT_EQ(Line(2, "折扣(/)"), "80.0%");
    EXPECT_EQ(Line(2, "条形码"), "6901");
    // 5.50 + 8.00 = 13.50 against market prices of 15.50, which leaves savings of 2.00.
    EXPECT_EQ(cart.totalText, "13.50");
    EXPECT_EQ(cart.savingsText, "2.00");
    // A free row always follows the lines.
    EXPECT_FALSE(cart.IsLine(cart.RowCount() - 1));
}

TEST_F(CartTest, MergesOnTheGoodsNumberOnly) {
    // Chosen to collide on purpose: its bar code is the next record's goods number, and its line
    // number 1 is the goods number of the third. A merge that looked at either column would leave
    // fewer than three lines.
    ASSERT_TRUE(cart.AddGoods(Record("B/7", "10", "3.00", "", "A002")));
    ASSERT_TRUE(cart.AddGoods(Record("A002", "3", "10.00", "8.00")));  // equals line 1's bar code
    ASSERT_TRUE(cart.AddGoods(Record("1", "3", "1.00", "")));           // equals line 1's number
    EXPECT_EQ(cart.LineCount(), 3);
    EXPECT_EQ(Line(1, "-数量+"), "1");
    ASSERT_TRUE(cart.AddGoods(Record("B/7", "10", "3.00", "", "A002")));
    EXPECT_EQ(Line(1, "-数量+"), "2");
    EXPECT_EQ(cart.LineCount(), 3);
}

TEST_F(CartTest, QuantityKeys) {
    ASSERT_TRUE(cart.AddGoods(Record("A", "2", "1.00", "")));
    // The quantity keys work on the current row, so one has to be chosen first.
    cart.SetCurrent(1);
    // A quantity of 1 is the lower limit: the key is refused and the line stays. Taking goods out
    // of the cart is left to DeleteRow.
    EXPECT_FALSE(cart.DecreaseQuantity());
    EXPECT_EQ(asked.back(), "提示框|您输入的已经小于1");
    EXPECT_EQ(Line(1, "-数量+"), "1");
    EXPECT_TRUE(cart.IncreaseQuantity());
    // The stock is 2 and the quantity has reached it, so a further step up is refused with the
    // same message as adding goods without stock.
    EXPECT_FALSE(cart.IncreaseQuantity());
    EXPECT_EQ(asked.back(), "提示框|库存不足, 不能添加商品");
    EXPECT_EQ(Line(1, "小计"), "2.00");
    EXPECT_TRUE(cart.DecreaseQuantity());
    EXPECT_EQ(Line(1, "小计"), "1.00");
    cart.SetCurrent(3);  // a free row
    EXPECT_FALSE(cart.IncreaseQuantity());
    EXPECT_FALSE(cart.DecreaseQuantity());
}

TEST_F(CartTest, DeleteRenumbersAndTheLastResetsTheRate) {
    for (const char* id : {"A", "B", "C"}) ASSERT_TRUE(cart.AddGoods(Record(id, "5", "1.00", "")));
    // Not the default of 100, so the test can tell a kept rate from a reset one.
    g_strOrderRate = "90";
    // Removes B; C moves up to row 2 and its 序号 changes from 3 to 2.
    EXPECT_TRUE(cart.DeleteRow(2));
    EXPECT_EQ(cart.LineCount(), 2);
    EXPECT_EQ(Line(2, "商品编号"), "C");
    EXPECT_EQ(Line(2, "序号"), "2");
    EXPECT_EQ(cart.RowCount(), kCartNormalRows);  // one row appended at 10 or fewer
    // Row 5 is a free row and row 0 the header; neither can be deleted, and the user is asked to
    // choose a row.
    EXPECT_FALSE(cart.DeleteRow(5));
    EXPECT_FALSE(cart.DeleteRow(0));
    EXPECT_EQ(asked.back(), "提示|请选择要删除的行");
    // Lines are left, so the order rate stays at 90. It returns to 100 once the cart is emptied by
    // Clear below.
    EXPECT_EQ(g_strOrderRate, "90");
    cart.Clear();
    EXPECT_EQ(cart.LineCount(), 0);
    EXPECT_EQ(g_strOrderRate, "100");
    EXPECT_EQ(cart.rateText, "100%");
    EXPECT_EQ(cart.totalText, "0.00");
}

TEST_F(CartTest, TotalsAtARateAndRoundingOff) {
    ASSERT_TRUE(cart.AddGoods(Record("A", "5", "10.00", "")));
    ASSERT_TRUE(cart.AddGoods(Record("B", "5", "5.50", "")));
    // Written straight to the global, so the total does not follow until RecalcSavings is called.
    g_strOrderRate = "90";
    cart.RecalcSavings();
    // 15.50 x 90% = 13.95, and the savings are the remaining 1.55. g_strGoodsSum keeps the sum
    // before the order rate.
    EXPECT_EQ(cart.totalText, "13.95");
    EXPECT_EQ(g_strGoodsSum, "15.50");
    EXPECT_EQ(cart.savingsText, "1.55");
    // Drops the part below one yuan, 13.95 to 13.00. The 0.95 goes to the savings: 1.55 + 0.95 =
    // 2.50.
    cart.RoundOffTotal();
    EXPECT_EQ(cart.totalText, "13.00");
    EXPECT_EQ(cart.savingsText, "2.50");
    cart.RecalcSavings();  // the next recalculation restores the unrounded total
    EXPECT_EQ(cart.totalText, "13.95");
}

TEST_F(CartTest, AboveTheLimitWarnsAndKeepsTheCart) {
    cart.SetServiceTel("400-1");
    ASSERT_TRUE(cart.AddGoods(Record("A", "5", "500000.00", "")));
    EXPECT_TRUE(asked.empty());  // 500000 itself passes
    // One cent over the limit. The call still returns true: the warning informs, and the line is
    // kept.
    ASSERT_TRUE(cart.AddGoods(Record("B", "5", "0.01", "")));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("已超过50万元"), std::string::npos);
    EXPECT_NE(asked[0].find("400-1"), std::string::npos);
    EXPECT_EQ(cart.LineCount(), 2);
    EXPECT_EQ(cart.totalText, "500000.01");
}

// Each case edits either the rate or the price, and the flag says which of the two cells the other
// must follow.
TEST_F(CartTest, LineEdits) {
    ASSERT_TRUE(cart.AddGoods(Record("A", "5", "10.00", "")));
    struct Case {
        const char* discount;
        const char* price;
        bool discountEdited, priceEdited;
        const char* wantPrice;
        const char* wantDiscount;
        bool warned;
    } cases[] = {
        {"85%", "10.00", true, false, "8.50", "85%", false},
        {"100.0%", "7.50", false, true, "7.50", "75.0%", false},
        {"120%", "10.00", true, false, "10.00", "100%", true},
        {"100.0%", "12.00", false, true, "10.00", "100%", true},
    };
    for (const Case& c : cases) {
        asked.clear();
        // Both cells are set each time, as the case before has left its own values in the line.
        cart.SetCell(1, "折扣(/)", c.discount);
        cart.SetCell(1, "优惠价格", c.price);
        bool d = c.discountEdited, p = c.priceEdited;
        cart.ApplyLineEdit(1, &d, &p);
        // The edit clears both flags through the pointers, so the same change is not applied
        // twice.
        EXPECT_FALSE(d || p);
        EXPECT_EQ(Line(1, "优惠价格"), c.wantPrice) << c.discount << " " << c.price;
        EXPECT_EQ(Line(1, "折扣(/)"), c.wantDiscount) << c.discount << " " << c.price;
        EXPECT_EQ(!asked.empty(), c.warned);
    }
    EXPECT_EQ(asked.back(), "岚帆台温馨提示|该商品，折扣率高于100%，请检查折扣设置是否正确。");
}

TEST_F(CartTest, ColumnFlagsByHeaderAndFlagEightMatchesNothing) {
    // Ten columns show at the start and sixteen at the end: a flag of 1 also opens columns that
    // were hidden, it does not just keep the open ones.
    EXPECT_EQ(cart.ShownColumns(), 10);
    int flags[17] = {};
    for (int& f : flags) f = 1;
    flags[1] = 0;  // 商品编号
    flags[8] = 0;  // the chooser's 折扣: no header of the grid
    flags[0] = 0;  // never consulted
    EXPECT_EQ(cart.OnColumnFlags(flags), 0);
    EXPECT_TRUE(cart.ColumnHidden(cart.Column("商品编号")));
    // The header match is exact: 折扣 is not 折扣(/), so flag 8 leaves this column visible.
    EXPECT_FALSE(cart.ColumnHidden(cart.Column("折扣(/)")));
    EXPECT_FALSE(cart.ColumnHidden(0));
    EXPECT_FALSE(cart.ColumnHidden(cart.Column("库存预警")));
    EXPECT_EQ(cart.ShownColumns(), 16);
}

TEST_F(CartTest, AmountOnlyLine) {
    for (const auto& [typed, shown] : {std::pair<const char*, const char*>{"12.5", "12.50"}, {"0", "0.00"}}) {
        // Both rounds use the number N0, yet the second must show 0.00 in the last row.
        // Amount-only lines are therefore added and not merged.
        NoGoodsLine line{"N0", "无商品", typed};
        EXPECT_EQ(cart.OnAddNoGoodsLine(&line), 0);
        // The amount is also written back into the caller's line in the two-decimal form, "12.5"
        // as "12.50".
        EXPECT_EQ(line.amount, shown);
        const int r = cart.LineCount();
        for (const char* h : {"市场价", "优惠价格", "小计"}) EXPECT_EQ(Line(r, h), shown) << h;
        // A fixed text that stands in the stock column, as such a line has no goods record to take
        // a stock from.
        EXPECT_EQ(Line(r, "库存"), "9999");
        EXPECT_EQ(Line(r, "折扣(/)"), "100.0%");
        EXPECT_EQ(Line(r, "商品编号"), "N0");
        EXPECT_EQ(Line(r, "会员价"), "");
    }
    EXPECT_EQ(cart.totalText, "12.50");
}

TEST_F(CartTest, RowCountsByWindowState) {
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(cart.AddGoods(Record("G" + std::to_string(i), "5", "1.00", "")));
    // The header, 12 lines and one free row make 14.
    EXPECT_EQ(cart.RowCount(), 14);
    cart.OnMaximized();
    EXPECT_EQ(cart.RowCount(), kCartMaximizedRows);
    cart.OnRestored();
    // The header and 12 lines make 13. With the cart empty, the same call goes down to
    // kCartNormalRows instead.
    EXPECT_EQ(cart.RowCount(), 13);  // every line kept, the free rows trimmed
    cart.Clear();
    cart.OnRestored();
    EXPECT_EQ(cart.RowCount(), kCartNormalRows);
    // Maximised, a delete keeps the grid at 16 rows or more.
    cart.OnMaximized();
    ASSERT_TRUE(cart.AddGoods(Record("A", "5", "1.00", "")));
    cart.SetRowCount(15);
    EXPECT_TRUE(cart.DeleteRow(1));
    EXPECT_EQ(cart.RowCount(), 15);
}

}  // namespace
