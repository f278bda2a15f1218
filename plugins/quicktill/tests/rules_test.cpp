#include <gtest/gtest.h>

#include "quicktill/amount_rows.h"
#include "quicktill/till_state.h"

TEST(AmountFilter, CorrectsTheTypedText) {
    const struct {
        const char* typed;
        const char* text;
        const char* hint;
    } cases[] = {
        {"500000.01", "", "单笔交易金额最大为50万元"},
        {"500000", "500000", ""},
        {"12.345", "12.34", "输入金额格式不正确,请精确到小数点后两位"},
        {"0012", "0", ""},
        {"1.2.3", "1.2", "输入金额格式不正确,请精确到小数点后两位"},  // three after the first dot, then the second cut
        {".5", "", ""},
        {"12a5", "12", ""},
        {"0.5", "0.5", ""},
        {".123", "", "输入金额格式不正确,请精确到小数点后两位"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const AmountFilterResult r = FilterAmount(c.typed);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.hint, c.hint);
    }
}

TEST(AmountFilter, EmptyAndZeroAmountsAreRefused) {
    EXPECT_EQ(CheckNewAmount(""), "输入金额不能为空");
    for (const char* zero : {"0", "000", "0.00", "0."}) EXPECT_EQ(CheckNewAmount(zero), "输入金额不能为0,请输入正确的金额") << zero;
    EXPECT_EQ(CheckNewAmount("0.01"), "");
    EXPECT_EQ(CheckNewAmount("10"), "");
}

TEST(AmountRows, RowsAreFilledByHeaderUpToFifty) {
    AmountRows rows;
    EXPECT_EQ(rows.RowCount(), kNormalGridRows);
    for (int i = 1; i <= kMaxRows; ++i) rows.Add(i);
    EXPECT_TRUE(rows.Full());
    EXPECT_EQ(rows.NextRow(), 51);
    EXPECT_EQ(rows.Cell(50, "序号"), "50");
    EXPECT_EQ(rows.Cell(50, "价格"), "50.00");
    EXPECT_EQ(rows.Cell(50, "-数量+"), "1");
    EXPECT_EQ(rows.Cell(50, "状态"), "待售");
    EXPECT_EQ(rows.Cell(50, "小计"), "50.00");
    EXPECT_EQ(rows.Selected(), 50);
    EXPECT_DOUBLE_EQ(rows.Total(), 1275.0);
    rows.Add(1);  // the 51st is not taken
    EXPECT_EQ(rows.NextRow(), 51);
    EXPECT_DOUBLE_EQ(rows.Total(), 1275.0);
}

TEST(AmountRows, QuantityStaysBetweenOneAndTheLimit) {
    AmountRows rows;
    rows.Add(2.5);
    EXPECT_FALSE(rows.Decrease());
    EXPECT_EQ(rows.Cell(1, "-数量+"), "1");
    EXPECT_TRUE(rows.Increase());
    EXPECT_EQ(rows.Cell(1, "小计"), "5.00");
    for (int i = 2; i < kMaxQuantity; ++i) rows.Increase();
    EXPECT_EQ(rows.Cell(1, "-数量+"), "9999");
    EXPECT_FALSE(rows.Increase());
    EXPECT_EQ(rows.Cell(1, "-数量+"), "9999");
    EXPECT_EQ(rows.Cell(1, "小计"), "24997.50");
    rows.Select(2);  // an empty row: nothing to change
    EXPECT_FALSE(rows.Increase());
}

TEST(AmountRows, DeleteRenumbersAndKeepsTheGridHeight) {
    AmountRows rows;
    for (double a : {1.0, 2.0, 3.0, 4.0}) rows.Add(a);
    rows.Select(2);
    ASSERT_TRUE(rows.DeleteSelected());
    EXPECT_EQ(rows.NextRow(), 4);
    EXPECT_EQ(rows.RowCount(), kNormalGridRows);
    EXPECT_EQ(rows.Cell(2, "序号"), "2");
    EXPECT_EQ(rows.Cell(2, "价格"), "3.00");
    EXPECT_EQ(rows.Cell(3, "序号"), "3");
    EXPECT_EQ(rows.Cell(4, "序号"), "");
    rows.Select(3);  // the last row: the selection moves up
    ASSERT_TRUE(rows.DeleteSelected());
    EXPECT_EQ(rows.Selected(), 2);
    EXPECT_DOUBLE_EQ(rows.Total(), 4.0);
    rows.Select(5);
    EXPECT_FALSE(rows.DeleteSelected());
    rows.Reset();
    EXPECT_EQ(rows.NextRow(), 1);
    EXPECT_DOUBLE_EQ(rows.Total(), 0.0);
    EXPECT_EQ(rows.RowCount(), kNormalGridRows);
}

TEST(AmountRows, MaximisedGridKeepsTwentyRows) {
    AmountRows rows;
    rows.Add(1);
    rows.SetMaximized(true);
    EXPECT_EQ(rows.RowCount(), kMaximizedGridRows);
    rows.SetMaximized(false);
    EXPECT_EQ(rows.RowCount(), kNormalGridRows);
    EXPECT_EQ(rows.Cell(1, "序号"), "1");
}

TEST(TillState, ParametersByExactName) {
    ResetTill();
    const struct {
        const char* name;
        const char* value;
        int network, limit, merchant;
    } cases[] = {
        {"NETWORK", "true", 0, 1, 0},
        {"NETWORK", "TRUE", 1, 1, 0},
        {"LIMITIP", "abc", 1, 0, 0},
        {"LIMITIP", "1", 1, 1, 0},
        {"MERCHAN", "TRUE", 1, 1, 1},
        {"merchan", "FALSE", 1, 1, 1},  // names are case-sensitive: ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        StoreTillParam(c.name, c.value);
        EXPECT_EQ(Till().network, c.network);
        EXPECT_EQ(Till().limitCode, c.limit);
        EXPECT_EQ(Till().merchant, c.merchant);
    }
    StoreTillParam("POS", "FALSE");
    EXPECT_EQ(ReadConnect(1), 1);
    for (int which : {2, 0, -1}) EXPECT_EQ(ReadConnect(which), 0) << which;
    ResetTill();
}
