// Editing a cart line in place: which cells open, which keys pass, and what
// each kind of new value does to the line, the total and the savings.

#include <gtest/gtest.h>

#include "countertill/cart_edit.h"
#include "counter_goods.h"
#include "platform/ui/msgbox.h"

namespace {

// One cart with one line, whose values the tests below rely on: price 8.00 at a rate of 80.0%, so
// a market price of 10.00, and a stock of 3.
struct CartEditTest : ::testing::Test {
    std::vector<std::string> asked;
    CartAsk ask = [this](const std::string& text, const std::string& caption, unsigned) {
        asked.push_back(caption + "|" + text);
        return platform::ui::IDOK;
    };
    // Built from ask, so ask has to be declared above it; members are initialised in the order of
    // their declaration.
    CartGrid cart{ask};
    CartEditState state;

    void SetUp() override {
        // The order rate and the sums are globals and would carry over from the test before.
        ResetSharedTexts();
        const SearchGoodsRecord r = GreenTeaRecord();
        ASSERT_TRUE(cart.AddGoods(r));
    }
    // The editor opened on (1, col), `typed` keyed into it, `text` left in the cell.
    void Edit(int col, const std::string& typed, const std::string& text) {
        // Follows one edit through its three calls: open the cell, pass the keys, take over the
        // text. The keys only set the edited flags; the new value comes from `text`. A failed
        // assertion leaves this helper, not the test that called it.
        ASSERT_TRUE(CartCellEditable(cart, 1, col, state));
        for (char ch : typed) {
            unsigned key = static_cast<unsigned char>(ch);
            CartEditKey(cart, 1, col, key, state);
        }
        CartAfterEdit(cart, 1, col, text, state, ask);
    }
    std::string Line(const char* header) const { return cart.Cell(1, header); }
};

}  // namespace

TEST_F(CartEditTest, OnlyQuantityPriceAndRateOfAGoodsRowOpen) {
    for (int col = 0; col < kCartColumns; ++col)
        EXPECT_EQ(CartCellEditable(cart, 1, col, state), col == 4 || col == 7 || col == 8) << col;
    EXPECT_FALSE(CartCellEditable(cart, 2, 4, state)) << "a row without goods";
    EXPECT_FALSE(CartCellEditable(cart, 0, 4, state)) << "the header";
}

TEST_F(CartEditTest, DigitsBackspaceAndEnterPassOtherKeysDrop) {
    struct Case {
        unsigned key;
        bool passes;
    };
    for (int col : {4, 7, 8}) {
        for (const Case c : {Case{'0', true}, Case{'9', true}, Case{8, true}, Case{13, true}, Case{'.', false},
                             Case{'-', false}, Case{'+', false}, Case{'a', false}, Case{' ', false}}) {
            // A fresh state for each key, so that a flag set by an earlier key cannot pass for
            // this one.
            state = {};
            unsigned key = c.key;
            CartEditKey(cart, 1, col, key, state);
            // A dropped key comes back as 0, and a passed one unchanged.
            EXPECT_EQ(key, c.passes ? c.key : 0u) << col << " " << c.key;
            const bool flagged = col == 4 ? state.quantityEdited : col == 7 ? state.priceEdited : state.discountEdited;
            EXPECT_EQ(flagged, c.passes) << col << " " << c.key;
        }
    }
    unsigned key = '.';
    CartEditKey(cart, 1, 2, key, state);
    EXPECT_EQ(key, unsigned('.')) << "other columns are left alone";
}

TEST_F(CartEditTest, EmptyOrZeroIsRefusedWithTheOldValueBack) {
    struct Case {
        int col;
        const char* typed;
        const char* text;
        const char* header;
        const char* before;
    };
    // Covers an empty text and a zero, the zero also as "00". A refused edit puts the line back,
    // so the cases can share one cart.
    for (const Case c : {Case{4, "0\r", "0", "-数量+", "1"}, Case{4, "\b\r", "", "-数量+", "1"},
                         Case{7, "\b\b\b\b", "", "优惠价格", "8.00"}, Case{8, "\b", "", "折扣(/)", "80.0%"},
                         Case{7, "00", "00", "优惠价格", "8.00"}}) {
        SCOPED_TRACE(std::string(c.header) + " '" + c.text + "'");
        asked.clear();
        Edit(c.col, c.typed, c.text);
        EXPECT_EQ(Line(c.header), c.before);
        EXPECT_EQ(asked, std::vector<std::string>{"岚帆台温馨提示|表格不能为空或0"});
        // The flags are cleared on a refusal too, or the next edit would start as already edited.
        EXPECT_FALSE(state.quantityEdited || state.priceEdited || state.discountEdited);
        EXPECT_EQ(Line("小计"), "8.00");
    }
}

TEST_F(CartEditTest, AQuantityAboveTheStockIsCutToIt) {
    // 5 is cut to the stock of 3: 3 x 8.00 = 24.00, and the savings are 3 x (10.00 - 8.00) = 6.00.
    Edit(4, "5\r", "5");
    EXPECT_EQ(asked, std::vector<std::string>{"提示框|库存不足, 将修改商品为库存数量"});
    EXPECT_EQ(Line("-数量+"), "3");
    EXPECT_EQ(Line("小计"), "24.00");
    EXPECT_EQ(cart.totalText, "24.00");
    EXPECT_EQ(cart.savingsText, "6.00");
    asked.clear();
    Edit(4, "2\r", "2");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Line("小计"), "16.00");
}

TEST_F(CartEditTest, ARateIsShownAsAPercentAndThePriceFollowsAndBack) {
    // 85% of the market price 10.00 is 8.50.
    Edit(8, "85\r", "85");
    EXPECT_EQ(Line("折扣(/)"), "85.0%");
    EXPECT_EQ(Line("优惠价格"), "8.50");
    EXPECT_EQ(Line("小计"), "8.50");
    EXPECT_EQ(cart.totalText, "8.50");
    // The other way round: 6 of 10.00 gives 60.0%. The price cell keeps the text as typed, while
    // the total is formatted to 6.00.
    Edit(7, "6\r", "6");
    EXPECT_EQ(Line("优惠价格"), "6");
    EXPECT_EQ(Line("折扣(/)"), "60.0%");
    EXPECT_EQ(cart.totalText, "6.00");
    EXPECT_TRUE(asked.empty());
    // A rate above 100 falls back to the market price with a warning, and the cell then reads
    // "100%" without a decimal.
    Edit(8, "120\r", "120");
    EXPECT_EQ(Line("优惠价格"), "10.00");
    EXPECT_EQ(Line("折扣(/)"), "100%");
    EXPECT_EQ(asked, std::vector<std::string>{"岚帆台温馨提示|该商品，折扣率高于100%，请检查折扣设置是否正确。"});
}
