// The booth lists, the amount dialog's filter and acceptance, and the payment's figures.

#include <gtest/gtest.h>

#include "base/host_context.h"
#include "expodesk/booth_lists.h"
#include "expodesk/expo_payment.h"
#include "expodesk/expo_state.h"

namespace {

std::vector<clientdb::BoothRow> Booths(int n) {
    std::vector<clientdb::BoothRow> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({"id" + std::to_string(i), "A" + std::to_string(i), "展位" + std::to_string(i)});
    return rows;
}

}  // namespace

TEST(ExpoParams, SettersByExactName) {
    ResetExpo();
    StoreExpoParam("APENDVALUE", "abc");
    StoreExpoParam("CHECKPOS", "checkpos");  // no digits: 0
    StoreExpoParam("LIMITIP", "7");
    StoreExpoParam("checkpos", "5");  // names are case-sensitive
    int event = 0;
    StoreExpoHandle("EVENT", &event);
    StoreExpoHandle("dll", &event);
    EXPECT_EQ(Expo().appendValue, "abc");
    EXPECT_EQ(Expo().checkPos, 0);
    EXPECT_EQ(Expo().limitIp, 7);
    EXPECT_EQ(static_cast<void*>(Expo().terminalEvent), &event);
    EXPECT_EQ(Expo().paymentLibrary, nullptr);
    StoreExpoParam("CHECKPOS", "3");
    EXPECT_EQ(Expo().checkPos, 3);
    ResetExpo();
}

TEST(BoothListRules, FillGrowsTheGridAndKeepsItsRows) {
    BoothLists l;
    l.Fill(Booths(12));
    EXPECT_EQ(l.list.Rows(), 13);
    EXPECT_EQ(l.list.Cell(12, 0), "12");
    EXPECT_EQ(l.list.Cell(12, l.list.FindColumn("展位编号")), "A12");
    EXPECT_EQ(l.nextBoothRow, 13);
    l.Fill(Booths(2));  // rows stay, cells below go
    EXPECT_EQ(l.list.Rows(), 13);
    EXPECT_TRUE(l.list.RowEmpty(3));
    EXPECT_EQ(l.list.Cell(2, 2), "展位2");
}

TEST(SelectedBoothRules, AmountsNormalisedAndTotalled) {
    BoothLists l;
    for (const char* a : {"12", "12.5", "12."}) {
        l.EnsureSpareRow();
        l.Add("A", "n", "id", a);
    }
    EXPECT_EQ(l.selected.Cell(1, 3), "12.00");
    EXPECT_EQ(l.selected.Cell(2, 3), "12.50");
    EXPECT_EQ(l.selected.Cell(3, 3), "12.00");
    EXPECT_EQ(FormatYuan(l.Total()), "36.50");
    EXPECT_EQ(l.nextSelectedRow, 4);
}

TEST(SelectedBoothRules, FiftyAtMostThenRoomAfterADelete) {
    BoothLists l;
    while (!l.Full()) {
        l.EnsureSpareRow();
        l.Add("A" + std::to_string(l.nextSelectedRow), "n", "", "1");
    }
    EXPECT_EQ(l.nextSelectedRow, 51);
    EXPECT_EQ(l.selected.Rows(), 51);
    l.Delete(10);
    EXPECT_FALSE(l.Full());
    EXPECT_EQ(l.selected.Cell(49, 0), "49");
    EXPECT_TRUE(l.selected.RowEmpty(50));
}

TEST(SelectedBoothRules, DeleteRenumbersKeepsSpareRowsAndTotal) {
    BoothLists l;
    for (const char* a : {"1.00", "2.00", "3.00", "4.00"}) {
        l.EnsureSpareRow();
        l.Add(a, "n", "", a);
    }
    EXPECT_FALSE(l.Deletable(0));
    EXPECT_FALSE(l.Deletable(5));
    EXPECT_EQ(l.Delete(2), -1);
    EXPECT_EQ(l.selected.Rows(), 10);  // one spare row back: below 13
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(l.selected.Cell(r, 0), std::to_string(r));
    EXPECT_EQ(l.selected.Cell(2, 1), "3.00");
    EXPECT_EQ(FormatYuan(l.Total()), "8.00");
    EXPECT_EQ(l.Delete(3), 2);  // the last filled one: the new last becomes current
}

TEST(SelectedBoothRules, TwoLargeAmountsTotalOverTheWarning) {
    BoothLists l;
    l.Add("A", "n", "", "300000.00");
    l.Add("B", "n", "", "300000.00");
    EXPECT_GT(l.Total(), BoothLists::kWarnTotal);
    EXPECT_EQ(FormatYuan(l.Total()), "600000.00");
}

TEST(SelectedBoothRules, MaximiseAndRestoreRows) {
    BoothLists l;
    l.Maximise();
    EXPECT_EQ(l.selected.Rows(), 20);
    EXPECT_EQ(l.list.Rows(), 20);
    for (int i = 0; i < 12; ++i) l.Add("A", "n", "", "1");
    l.Restore();
    EXPECT_EQ(l.selected.Rows(), 13);
    EXPECT_EQ(l.list.Rows(), 10);
    EXPECT_FALSE(l.maximised);
}

TEST(SelectedBoothRules, SelectedCarryTheirIds) {
    BoothLists l;
    l.Add("A-01", "东区一号", "B77", "1200.5");
    const auto s = l.Selected();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].id, "B77");
    EXPECT_EQ(s[0].amount, "1200.50");
}

TEST(AmountDialogRules, TypingFilter) {
    const struct {
        const char* typed;
        const char* kept;
        AmountWarning warning;
    } cases[] = {
        {"12a", "12", AmountWarning::None},          {"1.2.", "1.2", AmountWarning::None},
        {".5", "", AmountWarning::None},             {"05", "0", AmountWarning::None},
        {"1.234", "1.23", AmountWarning::Decimals},  {"500001", "", AmountWarning::Range},
        {"500000.5", "", AmountWarning::Range},      {"500000", "500000", AmountWarning::None},
        {"500000.00", "500000.00", AmountWarning::None}, {"0.5", "0.5", AmountWarning::None},
        {"a1", "", AmountWarning::None},             {"12.3x", "12.3", AmountWarning::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        AmountWarning w;
        EXPECT_EQ(FilterAmountTyping(c.typed, w), c.kept);
        EXPECT_EQ(w, c.warning);
    }
}

TEST(AmountDialogRules, Acceptance) {
    const struct {
        const char* text;
        AmountCheck check;
    } cases[] = {{"", AmountCheck::Empty},     {"0", AmountCheck::Zero},       {"0.", AmountCheck::Zero},
                 {"0.0", AmountCheck::Zero},   {"0.00", AmountCheck::Zero},    {"0.5", AmountCheck::Accepted},
                 {"10", AmountCheck::Accepted}, {"5.", AmountCheck::Accepted}};
    for (const auto& c : cases) EXPECT_EQ(CheckAmount(c.text), c.check) << c.text;
}

TEST(PaymentRules, PayWaysT0AndDigits) {
    HostContext ctx;
    EXPECT_FALSE(AnyPayWayOpen(ctx));
    ctx.m_bPayWay[6] = ctx.m_bPayWay[7] = 1;  // WeChat and Alipay alone do not count
    EXPECT_FALSE(AnyPayWayOpen(ctx));
    ctx.m_bPayWay[5] = 1;
    EXPECT_TRUE(AnyPayWayOpen(ctx));
    EXPECT_EQ(T0AvailableAfter("80.00", "100.00"), "0.00");
    EXPECT_EQ(T0AvailableAfter("180.00", "100.00"), "80.00");
    EXPECT_EQ(SingleDigit(7), "7");
    EXPECT_EQ(SingleDigit(12), "0");
    EXPECT_EQ(SingleDigit(-1), "0");
}

TEST(BoothSearch, CutBetweenGbkCharacters) {
    EXPECT_EQ(BoothSearchText("A1"), "A1");
    const std::string twenty(20, 'x');
    EXPECT_EQ(BoothSearchText(twenty).size(), 19u);
    // Ten two-byte characters: the tenth would end at byte 20, so nine stay.
    std::string chinese;
    for (int i = 0; i < 10; ++i) chinese += "\xD5\xB9";
    EXPECT_EQ(BoothSearchText(chinese).size(), 18u);
}
