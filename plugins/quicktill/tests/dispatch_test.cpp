// The window's pay ways: the mouse to the payment form, the keyboard to the
// plug-in's own dialogs after their checks; and the window's hot keys.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/background_requests.h"
#include "base/public_data.h"
#include "base/request_head.h"
#include "hotkeys/hotkey_profile.h"
#include "platform/event.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "plughost/modal_steps.h"
#include "quicktill/bankpay_dlg.h"
#include "quicktill/till_dlg.h"
#include "quicktill/till_hotkeys.h"
#include "quicktill/till_state.h"
#include "sim/booth_catalogue.h"
#include "sim/frontend_server.h"
#include "sim/stub_checkoutslip.h"
#include "sim/stub_txncore.h"
#include "till_folder.h"

using namespace platform::ui;

namespace {

struct Dispatch : ::testing::Test {
    TillFolder folder;
    sim::FrontEndServer fe;
    sim::StubTxnCore core{folder.dir.path()};
    platform::Module module;
    platform::Event event{platform::Event::Reset::Auto, true};
    std::vector<MessageBoxCall> boxes;

    void SetUp() override {
        InitUi();
        ResetTill();
        ASSERT_EQ(module.Load(folder.dir.path() / "txncore.so"), platform::ModuleError::Ok);
        folder.ctx.m_strUrl = fe.url();
        folder.ctx.m_strMerchNo = "898000000000001";
        folder.ctx.m_strMerIsMerchFee = "1";
        folder.ctx.m_bPayWay[2] = 1;  // the quick-pay card too
        Till().hostContext = &folder.ctx;
        Till().merchant = 1;
        Till().paymentLibrary = module.handle();
        Till().terminalEvent = &event;
        g_pubdata = &folder.ctx;
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c);
            return IDOK;
        });
    }
    void TearDown() override {
        FlushBugInfo();
        WaitForBackgroundRequests();
        g_pubdata = nullptr;
        SetMessageBoxHook({});
        ResetTill();
    }
    // One row of `amount`, then `act` with the window; it closes after.
    void WithRow(const std::string& amount, const std::function<void(CFastCounterTillUIDlg&)>& act) {
        CFastCounterTillUIDlg dlg(nullptr);
        RunOnUiThread([&] {
            dlg.GetDlgItem(1140)->SetWindowText(amount);
            dlg.OnContinue();
            act(dlg);
            dlg.SendMessage(WM_COMMAND, 5004, 0);
        });
        dlg.DoModal();
    }
    // Runs `road` on the window; the title of the modal window it opened
    // comes back, after `inside` ran on that window.
    static std::string OpenedBy(CFastCounterTillUIDlg& dlg, const std::function<void()>& road,
                                const std::function<void(Window&)>& inside = {}) {
        std::string title;
        {
            ModalSteps steps(dlg.GetSafeHwnd(),
                             {{[](Window&) { return true; },
                               [&](Window& w) {
                                   title = w.GetWindowText();
                                   if (inside) inside(w);
                               }}},
                             2);
            road();
        }
        return title;
    }
};

}  // namespace

// A press of the mouse on 现金收银 opens the payment form with 9; F10 the cash dialog.
TEST_F(Dispatch, TheMouseGoesToTheFormTheKeyToTheCashDialog) {
    sim::StubCheckoutSlip slip(folder.dir.path());
    slip.ScriptResult(0, 9);
    std::string keyed;
    WithRow("12.50", [&](CFastCounterTillUIDlg& dlg) {
        Window* cash = dlg.GetDlgItem(1100);
        platform::ui::testing::Click(cash->GetSafeHwnd(), {5, 5});
        PumpMessages();
        keyed = OpenedBy(dlg, [&] { dlg.OnHotKey(7); });
    });
    std::string way = "(none)";
    for (const auto& c : slip.Calls("SetParam"))
        if (c.args.rfind("SETSELPAYWAY=", 0) == 0) way = c.args.substr(13);
    EXPECT_EQ(way, "9");
    EXPECT_EQ(keyed, "现金支付");
}

// While the terminal's software is updated (available 0) the terminal roads
// stop at their box; cash and the QR pay ways still open their dialogs.
TEST_F(Dispatch, AnUpdatingTerminalStopsOnlyTheTerminalRoads) {
    folder.ctx.m_nTmsIdle = 0;
    const struct {
        int key;
        const char* opened;  // "" refused
    } cases[] = {{18, ""}, {8, ""}, {6, ""}, {7, "现金支付"}, {20, "微信收银"}, {21, "支付宝收银"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        boxes.clear();
        std::string opened;
        bool feeFlag = true;
        WithRow("12.50", [&](CFastCounterTillUIDlg& dlg) {
            if (*c.opened)
                opened = OpenedBy(dlg, [&] { dlg.OnHotKey(c.key); });
            else
                dlg.OnHotKey(c.key);  // refused before any window
            feeFlag = dlg.m_bCardholderPaysFee;
        });
        EXPECT_EQ(opened, c.opened);
        EXPECT_FALSE(feeFlag);
        if (!*c.opened) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "pos机正在更新程序，请稍后再试!");
        }
    }
}

// 500000.00 with the cardholder's fee of 0.20 is over the limit on the bank
// card (500000.20) but paid in cash as it is; the fee flag is clear after.
TEST_F(Dispatch, TheCardholdersFeeCountsOnlyOnTheBankCard) {
    folder.ctx.m_strMerIsMerchFee = "0";
    sim::serveFeeRule(fe, 0.0, 0.20);
    std::string bank, cash;
    bool feeFlag = true;
    WithRow("500000.00", [&](CFastCounterTillUIDlg& dlg) {
        dlg.PayByBankCard();  // the fee behind its wait window, then the refusal
        bank = dlg.order() ? "built" : "";
        feeFlag = dlg.m_bCardholderPaysFee;
        cash = OpenedBy(dlg, [&] { dlg.PayInCash(); });
    });
    EXPECT_EQ(bank, "");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text.rfind("尊敬的商户，您好！此次交易金额合计已超过50万元人民币", 0), 0u) << boxes[0].text;
    EXPECT_FALSE(feeFlag);
    EXPECT_EQ(cash, "现金支付");
}

// A paid bank-card sale of 100.00 on an available T+0 quota of 50.00 leaves
// "0.00", shown on its label; the rows are cleared.
TEST_F(Dispatch, APaidBankCardSaleSpendsTheT0Quota) {
    folder.ctx.m_strT0Info[1] = "50.00";
    folder.ctx.m_strT0Info[3] = "000";
    core.Script("do_brisko_sale", 1, "6222020000000001");
    std::string label, firstRow = "?";
    bool paid = false, feeFlag = true;
    WithRow("100.00", [&](CFastCounterTillUIDlg& dlg) {
        (void)OpenedBy(dlg, [&] { dlg.PayByBankCard(); },
                       [&](Window& w) {
                           auto& bank = static_cast<CQuickTillBankpayDlg&>(w);
                           bank.m_settleMs = 0;
                           bank.SendMessage(WM_COMMAND, CQuickTillBankpayDlg::kPay, 0);
                           PumpMessagesUntil([&] { return !bank.busy(); }, std::chrono::seconds(30));
                           PumpMessages();
                           paid = bank.m_bPaid;
                       });
        label = dlg.GetDlgItem(5029)->GetWindowText();
        firstRow = dlg.rows().Cell(1, "序号");
        feeFlag = dlg.m_bCardholderPaysFee;
    });
    EXPECT_TRUE(paid) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(folder.ctx.m_strT0Info[1], "0.00");
    EXPECT_EQ(label, "当前可用额度为￥0.00元");
    EXPECT_EQ(firstRow, "");
    EXPECT_FALSE(feeFlag);
}

// With an empty profile the keys take their fallbacks, written back; id 6
// shares Enter with 5 and loses; the limit and the pay ways keep keys off.
TEST_F(Dispatch, HotKeysFromAnEmptyProfile) {
    struct Bare : Dialog {
        Bare() : Dialog(nullptr) { SetTemplate("keys", WS_POPUP, Size{20, 20}); }
    };
    RunOnUiThreadAndWait([&] {
        Bare w;
        ASSERT_TRUE(w.CreateModeless());
        const Hwnd h = w.GetSafeHwnd();
        folder.ctx.m_bPayWay[3] = folder.ctx.m_bPayWay[4] = 0;  // no stored value
        RegisterTillHotKeys(h, &folder.ctx, 0);
        EXPECT_EQ(hotkeys::GetProfileInt(kTillProfileModule, "HotKey", "vk21", 0), 0x74);
        EXPECT_EQ(hotkeys::GetProfileInt(kTillProfileModule, "HotKey", "vk25", 0), 0x0D);
        EXPECT_TRUE(platform::ui::testing::PressHotKey(0, 0x74));    // F5
        EXPECT_TRUE(platform::ui::testing::PressHotKey(0, 0x79));    // F10: cash
        EXPECT_FALSE(platform::ui::testing::PressHotKey(0, 0x7A));   // F11: limit 0
        EXPECT_FALSE(platform::ui::testing::PressHotKey(0, 0x75));   // F6: no stored value
        EXPECT_FALSE(RegisterHotKey(h, 99, 0, 0x0D)) << "Enter is held";
        UnregisterTillHotKeys(h);
        RegisterTillHotKeys(h, &folder.ctx, 1);
        // Enter belongs to id 5: id 6 alone does not get it back after 5 goes.
        EXPECT_TRUE(UnregisterHotKey(h, 5));
        EXPECT_TRUE(RegisterHotKey(h, 98, 0, 0x0D)) << "id 6 never held Enter";
        UnregisterTillHotKeys(h);
        EXPECT_FALSE(platform::ui::testing::PressHotKey(0, 0x74));
        (void)UnregisterHotKey(h, 98);
        w.DestroyWindow();
    });
}

// Each activation takes the keys as the profile has them then; with a limit
// code other than 1 it disables the bank-card and quick-pay buttons again.
TEST_F(Dispatch, AnActivationTakesTheProfileOfThatMoment) {
    Till().limitCode = 0;
    bool f2 = false, f12 = true, f2After = true, f12After = false, bankOn = true, quickOn = true;
    WithRow("12.50", [&](CFastCounterTillUIDlg& dlg) {
        dlg.SendMessage(WM_ACTIVATE, 1, 0);
        f2 = platform::ui::testing::PressHotKey(0, 0x71);
        f12 = platform::ui::testing::PressHotKey(0, 0x7B);
        dlg.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
        (void)hotkeys::WriteProfileInt(kTillProfileModule, "HotKey", "vk24", 0x7B);  // the amount key on F12
        dlg.GetDlgItem(1142)->EnableWindow(true);
        dlg.GetDlgItem(1101)->EnableWindow(true);
        dlg.SendMessage(WM_ACTIVATE, 1, 0);
        f2After = platform::ui::testing::PressHotKey(0, 0x71);
        f12After = platform::ui::testing::PressHotKey(0, 0x7B);
        bankOn = dlg.GetDlgItem(1142)->IsWindowEnabled();
        quickOn = dlg.GetDlgItem(1101)->IsWindowEnabled();
        PumpMessages();  // the posted presses only focus the amount
    });
    EXPECT_TRUE(f2);
    EXPECT_FALSE(f12);
    EXPECT_FALSE(f2After);
    EXPECT_TRUE(f12After);
    EXPECT_FALSE(bankOn);
    EXPECT_FALSE(quickOn);
}
