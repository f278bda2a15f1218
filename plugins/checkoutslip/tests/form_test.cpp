/*
 * Builds the payment form from use counts, pay ways, entry code and limit flag, then checks its
 * tabs, pop-up, hot keys and locks. A test sets these inputs before RunForm, because the tabs are
 * already built when the driver gets the form. The driver sends the messages that a cashier's
 * clicks and keys would cause and reads the form's state back while the form is still up. What
 * outlives the form, such as the message boxes and the pay result, is checked after RunForm
 * returns.
 */
#include "form_fixture.h"

#include "checkoutslip/host_parameters.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/testing.h"

using namespace platform::ui;

namespace {
// Lists the page ids in tab order, so one comparison checks both which pages are offered and their
// order. Positions without a page appear as 0 in the expected lists.
std::vector<int> TabPages(CCertainPayDlg& f) {
    std::vector<int> out;
    for (const auto& t : f.tabs()) out.push_back(t.pageId);
    return out;
}
}  // namespace

TEST_F(FormFixture, TabsFollowTheUseCountsWithTheirKeysInTheLabels) {
    // Bank (9) and Alipay (7) lead. The tie at 5 checks equal counts: WeChat is expected before
    // cash.
    SetCounts({{"CashPay", "5"}, {"BankPay", "9"}, {"WeiXinPay", "5"}, {"AliPay", "7"}});
    // The subtotal differs from the message's total so that the two sources can be told apart
    // below: 8.00 becomes 800 fen, padded to twelve digits, against 1000 fen in the message.
    Params().subtotal = "8.00";
    Params().orderMessage = R"({"GoodsData":{"TotalPrice":"000000001000"}})";
    Params().entryCodeText = "1";
    RunForm([&](CCertainPayDlg& f) {
        EXPECT_EQ(TabPages(f), (std::vector<int>{kPageBank, kPageAlipay, kPageWeChat, kPageCash}));
        EXPECT_EQ(f.labelText(0), "银行卡支付(F2)");
        EXPECT_EQ(f.labelText(3), "现金支付(F1)");
        // Tab 0 is the selected one here, so its label has the selected colour and tab 1 the
        // ordinary one.
        EXPECT_EQ(f.labelColor(0), Rgb(227, 49, 49));
        EXPECT_EQ(f.labelColor(1), Rgb(27, 76, 119));
        EXPECT_EQ(f.currentPageId(), kPageBank);
        EXPECT_FALSE(f.bankgateLoaded());
        // The bank page gets the message as it is, the others the subtotal in fen.
        EXPECT_EQ(f.PageOf(kPageBank)->m_strOrderMessage, R"({"GoodsData":{"TotalPrice":"000000001000"}})");
        EXPECT_EQ(f.PageOf(kPageCash)->m_strOrderMessage, R"({"GoodsData":{"TotalPrice":"000000000800"}})");
    });
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, "加载动态库失败，将影响被扫收银");
    int code = -1;
    EXPECT_FALSE(ReadPayResult(&code));  // closed without a payment
}

TEST_F(FormFixture, LimitFlagZeroLeavesCashAndRefusesTheCardChoices) {
    SetCounts({{"CashPay", "1"}});
    payWays = {"6", "7", "8", "9"};
    // With the flag at 0, codes 6, 7 and 8 are shown but refused, while 9 stays open. A refused
    // entry is recognised by its tool tip.
    Params().limitFlag = 0;
    Params().entryCodeText = "1";
    RunForm([&](CCertainPayDlg& f) {
        EXPECT_EQ(TabPages(f), (std::vector<int>{kPageCash, 0, 0, 0}));
        f.SendMessage(WM_COMMAND, 2011, 0);
        EXPECT_TRUE(f.popup().IsWindowVisible());
        EXPECT_EQ(f.popup().RowCount(), 6);  // two headings and four entries
        // Six rows in 120 pixels make 20 pixels a row.
        EXPECT_EQ(f.popup().GetClientRect().Height(), 120);
        for (int code : {6, 7, 8}) EXPECT_EQ(static_cast<Window*>(f.popup().ButtonOf(code))->GetToolTip(), "不能使用该方式");
        EXPECT_EQ(static_cast<Window*>(f.popup().ButtonOf(9))->GetToolTip(), "");
        // The refusal's tip is written in blue.
        const Image tip = platform::ui::testing::RenderToolTip(f.popup().ButtonOf(6)->GetSafeHwnd());
        bool blue = false;
        for (int y = 0; y < tip.GetHeight() && !blue; ++y)
            for (int x = 0; x < tip.GetWidth() && !blue; ++x) {
                const ColorRef c = tip.GetPixel(x, y);
                // Drawn text can have blended edges, so a range of blue is accepted instead of one
                // exact colour, and a single matching pixel is enough.
                blue = GetBValue(c) > 200 && GetRValue(c) < 80 && GetGValue(c) < 80;
            }
        EXPECT_TRUE(blue);
        f.SendMessage(WM_PAYFORM_CHOOSE, 0, 0);  // no text: code 0, refused
        // Code 7 is among the refused ones: the cash page stays current, and the pop-up closes all
        // the same.
        SendTextMessage(f.GetSafeHwnd(), WM_PAYFORM_CHOOSE, "7");
        EXPECT_EQ(f.currentPageId(), kPageCash);
        EXPECT_FALSE(f.popup().IsWindowVisible());
    });
}

TEST_F(FormFixture, EntryFourNeverOffersThePrepaidLookup) {
    // The lookup's count of 4 beats cash's 1, so by counts alone it would come first. Entry code 4
    // has to keep it out of the tabs, and out of reach of the choice below although 14 is among
    // the pay ways.
    SetCounts({{"CashPay", "1"}, {"StoredvalueNocardPay", "4"}});
    payWays = {"9", "14"};
    Params().entryCodeText = "4";
    RunForm([&](CCertainPayDlg& f) {
        EXPECT_EQ(TabPages(f), (std::vector<int>{kPageCash, 0, 0, 0}));
        SendTextMessage(f.GetSafeHwnd(), WM_PAYFORM_CHOOSE, "14");
        EXPECT_EQ(TabPages(f), (std::vector<int>{kPageCash, 0, 0, 0}));
    });
}

TEST_F(FormFixture, PopUpChoiceReplacesTheFirstTabOnly) {
    // The four counts fill all four tabs, so a choice without a tab of its own has to take the
    // place of another.
    SetCounts({{"CashPay", "4"}, {"BankPay", "3"}, {"VIPPay", "2"}, {"StoredvaluePay", "1"}});
    payWays = {"6", "9", "16"};
    Params().entryCodeText = "2";
    RunForm([&](CCertainPayDlg& f) {
        EXPECT_EQ(TabPages(f), (std::vector<int>{kPageCash, kPageBank, kPageMember, kPagePrepaidLookup}));
        SendTextMessage(f.GetSafeHwnd(), WM_PAYFORM_CHOOSE, "16");
        EXPECT_EQ(TabPages(f), (std::vector<int>{kPageWeChat, kPageBank, kPageMember, kPagePrepaidLookup}));
        EXPECT_EQ(f.labelText(0), "微信支付(F8)");
        EXPECT_EQ(f.currentPageId(), kPageWeChat);
        // Choosing a pay way that has a tab selects it.
        SendTextMessage(f.GetSafeHwnd(), WM_PAYFORM_CHOOSE, "6");
        EXPECT_EQ(f.currentPageId(), kPageBank);
    });
}

TEST_F(FormFixture, SavedOrderWithCardholderFeeStaysOnTheBankCard) {
    // Cash has the higher count and so the first tab, yet the form must open on the bank card.
    SetCounts({{"CashPay", "9"}, {"BankPay", "1"}});
    Params().savedOrderFlag = "Y";
    Params().entryCodeText = "3";
    ctx.m_strMerIsMerchFee = "0";
    RunForm([&](CCertainPayDlg& f) {
        EXPECT_EQ(f.currentPageId(), kPageBank);
        // Drops the boxes shown while the form started, so the count of one below covers the
        // refusal alone.
        boxes.clear();
        f.tabStrip().SetCurSel(0);  // the cash tab, as a click would
        // The selection is changed before the notification goes out, so the form finds the new tab
        // already selected when it reacts.
        f.SendMessage(WM_NOTIFY, 2003, TCN_SELCHANGE);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "该笔交易为已保存订单，只能从用银行卡付款方式，谢谢！");
        EXPECT_TRUE(f.PageOf(kPageBank)->IsWindowVisible());
        EXPECT_FALSE(f.PageOf(kPageCash)->IsWindowVisible());
    });
}

TEST_F(FormFixture, ABusyPageHoldsTheTabsAndEscGoesToThePage) {
    SetCounts({{"CashPay", "2"}, {"BankPay", "1"}});
    payWays = {"6", "9"};
    Params().entryCodeText = "1";
    bool closed = false;
    RunForm([&](CCertainPayDlg& f) {
        CPayPage* cash = f.PageOf(kPageCash);
        // The busy mark is set by hand, which holds the page without a sale being under way.
        cash->m_nBusy = 1;
        f.tabStrip().SetCurSel(1);
        f.SendMessage(WM_NOTIFY, 2003, TCN_SELCHANGE);
        EXPECT_EQ(f.currentPageId(), kPageCash);  // the lock selects the cash tab again
        f.SendMessage(WM_COMMAND, 2011, 0);
        // The pop-up may never have been created at this point, so its window is checked before
        // its visibility.
        EXPECT_FALSE(f.popup().IsWindow() && f.popup().IsWindowVisible());
        cash->m_nBusy = 0;
        // Esc (the form's cancel) reaches the page's exit, which ends the form.
        f.SendMessage(WM_COMMAND, IDCANCEL, 0);
        closed = f.endedByPage();
    });
    EXPECT_TRUE(closed);
}

TEST_F(FormFixture, PayWayHotKeysHoldOnlyWhileTheFormIsActive) {
    SetCounts({{"CashPay", "2"}, {"BankPay", "1"}});
    Params().entryCodeText = "1";
    RunForm([&](CCertainPayDlg& f) {
        f.SetForegroundWindow();
        // Activation takes effect through messages, so the press is repeated until a registered
        // key takes it.
        ASSERT_TRUE(WaitFor([&] { return platform::ui::testing::PressHotKey(0, 0x71); }));  // F2: bank card
        ASSERT_TRUE(WaitFor([&] { return f.currentPageId() == kPageBank; }));
        EXPECT_TRUE(platform::ui::testing::PressHotKey(0, 0x70));
        EXPECT_TRUE(WaitFor([&] { return f.currentPageId() == kPageCash; }));
        Dialog other;
        other.SetTemplate("other", WS_POPUP, Size{50, 50});
        other.CreateModeless();
        other.ShowWindow(SW_SHOW);
        other.SetForegroundWindow();
        // Another window in front must make the form give its keys up; the press is repeated until
        // it is no longer taken.
        EXPECT_TRUE(WaitFor([&] { return !platform::ui::testing::PressHotKey(0, 0x71); }));
        f.SetForegroundWindow();
        EXPECT_TRUE(WaitFor([&] { return platform::ui::testing::PressHotKey(0, 0x71); }));
    });
}

TEST_F(FormFixture, ThePopUpHidesWhenItLosesTheInput) {
    SetCounts({{"CashPay", "1"}});
    payWays = {"9", "16"};
    Params().entryCodeText = "1";
    RunForm([&](CCertainPayDlg& f) {
        f.ShowWindow(SW_SHOW);
        f.SendMessage(WM_COMMAND, 2011, 0);
        ASSERT_TRUE(WaitFor([&] { return f.popup().IsWindowVisible(); }));
        EXPECT_EQ(f.popup().RowCount(), 4);
        // Two pay ways give four rows, and at 20 pixels a row that makes 80.
        EXPECT_EQ(f.popup().GetClientRect().Height(), 80);
        Dialog other;
        other.SetTemplate("other", WS_POPUP, Size{50, 50});
        other.CreateModeless();
        other.ShowWindow(SW_SHOW);
        other.SetForegroundWindow();
        EXPECT_TRUE(WaitFor([&] { return !f.popup().IsWindowVisible(); }));
    });
}
