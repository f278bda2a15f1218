// Pictures for people to look at: build/screens/checkoutslip_*.png.

#include "form_fixture.h"

#include <cstring>

#include "base/background_requests.h"
#include "base/module_dir.h"
#include "base/order_row_text.h"
#include "checkoutslip/bank_web_sign_dlg.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/weixin_wsign.h"
#include "sim/member_services.h"
#include "sim/qr_wallet.h"
#include "platform/ui/app.h"
#include "platform/ui/testing.h"
#include "testkit/screen_shots.h"

using namespace platform::ui;
namespace fs = std::filesystem;

// Drives the form's windows against scripted replies and saves each state as a PNG. The assertions
// cover only the number of files written and missing pictures; the look itself is left to the
// viewer.
class PayFormScreens : public FormFixture {};

TEST_F(PayFormScreens, WriteThem) {
    const fs::path out = fs::path(SUITE_BIN_DIR).parent_path() / "screens";
    fs::create_directories(out);
    testkit::ShipPictures(dir.path(), {"checkoutslip"});
    // Set before any form is created, so pictures are looked up in the fixture's directory that
    // was just filled. The override is cleared at the end so that it does not reach later tests.
    SetModuleDirOverride(dir.str());
    // The counts fix the tab order used by index below: bank 0, cash 1, member 2, WeChat 3.
    SetCounts({{"BankPay", "9"}, {"CashPay", "7"}, {"VIPPay", "5"}, {"WeiXinPay", "3"}});
    SetTerminalParam("Z1A00001");
    payWays = {"6", "7", "9", "14", "16", "17"};
    Params().entryCodeText = "1";
    // The same 35.00 is repeated in the totals, the order row, the message and the order info, in
    // the last two as twelve digits of cents. Change them together.
    Params().totalAmount = Params().subtotal = "35.00";
    Params().cardFee = "0.00";
    clientdb::OfflineOrderHead row;
    row.amount = "35.00";
    Params().orderRow = WriteOrderRowText(row);
    Params().orderMessage = R"({"AppHead":{"TransType":"1001"},"GoodsData":{"TotalPrice":"000000003500"}})";
    // Copies exactly the twelve digits, without a terminator.
    std::memcpy(Params().orderInfo.totalPrice, "000000003500", 12);
    stub->Script("OfflineCreateOrder", 0, "P201612270000001");
    // Two replies for one call: the first sale fails with 2 and the next succeeds with 1, which
    // gives the bank page's failed and paid pictures in a single form.
    stub->Script("POSP_Sale", 2);
    stub->Script("POSP_Sale", 1, std::string(223, ' ') + "V000123");
    stub->Script("GetPayError", 0, "T05  余额不足");
    stub->Script("do_briskodpos_sale", 2);
    stub->Script("do_briskodpos_printticket", 1);
    int written = 0;
    // Pumps messages for 30 ms first so that pending painting is done before the window is
    // rendered. Only a successful write raises the count that is checked at the end.
    auto shot = [&](Window& w, const std::string& name) {
        PumpMessagesFor(std::chrono::milliseconds(30));
        written += platform::ui::testing::RenderToPng(w.GetSafeHwnd(), out / ("checkoutslip_" + name + ".png")) ? 1 : 0;
    };
    RunForm([&](CCertainPayDlg& f) {
        f.ShowWindow(SW_SHOW);
        shot(f, "form_bank_ready");
        {
            // The pointer over the help spot.
            CPayPage* bank = f.PageOf(kPageBank);
            // The control's rectangle is in screen coordinates, but WM_MOUSEMOVE expects client
            // coordinates of the page, hence the conversion. Five pixels in from the corner is
            // inside the control.
            Rect r = bank->GetDlgItem(2012)->GetWindowRect();
            bank->ScreenToClient(r);
            bank->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(r.left + 5, r.top + 5));
            shot(f, "bank_help");
            // Moves the pointer off the help spot again, so that the help does not show in later
            // pictures.
            bank->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(0, 0));
        }
        for (int tab = 1; tab < 4; ++tab) {
            f.tabStrip().SetCurSel(tab);
            // Selecting a tab from code sends no notification, as with a Win32 tab control, so the
            // test sends the change itself to make the form switch pages.
            f.SendMessage(WM_NOTIFY, 2003, TCN_SELCHANGE);
            shot(f, "form_tab" + std::to_string(tab + 1));
        }
        f.SendMessage(WM_COMMAND, 2011, 0);
        shot(f.popup(), "popup");
        // The member page after a failed sale.
        f.tabStrip().SetCurSel(2);
        f.SendMessage(WM_NOTIFY, 2003, TCN_SELCHANGE);
        auto* member = static_cast<CMemberCardPayDlg*>(f.PageOf(kPageMember));
        member->SendMessage(WM_COMMAND, IDOK, 0);
        // The sale finishes in the background. Waiting for the button as well as the failed state
        // makes sure the page has settled before the picture.
        WaitFor([&] { return member->resultState() == 2 && member->controlEnabled(IDOK); });
        shot(f, "member_failed");
        // The cash page with change, then paid.
        f.tabStrip().SetCurSel(1);
        f.SendMessage(WM_NOTIFY, 2003, TCN_SELCHANGE);
        CPayPage* cash = f.PageOf(kPageCash);
        // 50 against 35.00 due shows 15.00 change, and covers the amount so that the OK command
        // below can settle.
        cash->GetDlgItem(34510)->SetWindowText("50");
        shot(f, "cash_change");
        cash->SendMessage(WM_COMMAND, IDOK, 0);
        shot(f, "cash_paid");
    });
    // A second form for the bank card's failed and paid states.
    RunForm([&](CCertainPayDlg& f) {
        f.ShowWindow(SW_SHOW);
        auto* bank = static_cast<CBankCardPayDlg*>(f.PageOf(kPageBank));
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        WaitFor([&] { return bank->resultState() == 2 && bank->controlEnabled(IDOK); });
        shot(f, "bank_failed");
        // The second press on the same page uses up the successful reply.
        bank->SendMessage(WM_COMMAND, IDOK, 0);
        WaitFor([&] { return bank->resultState() == 1; });
        shot(f, "bank_paid");
    });
    // The e-contract window before the signature, with the QR code of the phone's page.
    ctx.m_strElecRequestUrl = "https://web.example/";
    // Params() holds only a pointer, so ctx must stay alive while the window uses it.
    Params().hostContext = &ctx;
    fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "resources" / "cashier_web_sign.htm", dir.path() / "cashier_web_sign.htm");
    {
        CBankWebSignDlg sign(nullptr);
        sign.CreateModeless();
        // The page loads asynchronously. The outcome of the wait is not checked, so after ten
        // seconds the picture is taken of whatever is there.
        PumpMessagesUntil([&] { return sign.page().LoadedCount() > 0; }, std::chrono::seconds(10));
        shot(sign, "econtract");
    }
    // Requests still running could reach for the fixture's objects, so they must end before the
    // test does.
    WaitForBackgroundRequests();
    // One bank page, its help, three more tabs, the popup, one member, two cash and two bank
    // states, and the e-contract make 12. A new shot must raise this number.
    EXPECT_EQ(written, 12);
    EXPECT_TRUE(testkit::NoPictureMissing("checkoutslip screens"));
    SetModuleDirOverride("");
}

// The QR, wallet and stored-value pages in their states.
TEST_F(PayFormScreens, WriteTheQrWalletAndStoredValuePages) {
    const fs::path out = fs::path(SUITE_BIN_DIR).parent_path() / "screens";
    fs::create_directories(out);
    testkit::ShipPictures(dir.path(), {"checkoutslip"});
    SetModuleDirOverride(dir.str());
    int written = 0;
    auto shot = [&](Window& w, const std::string& name) {
        PumpMessagesFor(std::chrono::milliseconds(30));
        written += platform::ui::testing::RenderToPng(w.GetSafeHwnd(), out / ("checkoutslip_" + name + ".png")) ? 1 : 0;
    };
    // Finds the tab by page id because its position depends on the counts. If the page has no tab,
    // nothing is selected.
    auto select = [](CCertainPayDlg& f, int pageId) {
        for (std::size_t i = 0; i < f.tabs().size(); ++i)
            if (f.tabs()[i].pageId == pageId) {
                f.tabStrip().SetCurSel(int(i));
                f.SendMessage(WM_NOTIFY, 2003, TCN_SELCHANGE);
            }
    };
    sim::MemberServices members;
    // Both cards are filed under one phone number, so the lookup below must list two rows.
    members.addCard({"13900001111", "860012340000567890", "张三", "300.00", "120", "0"});
    members.addCard({"13900001111", "860012340000999999", "张三", "0.00", "0", "1"});
    ctx.m_strFormsDown = members.baseUrl();
    Params().hostContext = &ctx;
    UseNewOrder("V1");
    SetCounts({{"WeiXinPay", "9"}, {"QSHOUYINPay", "7"}, {"StoredvalueNocardPay", "5"}});
    fe->script("8014", sim::Reply{R"({"RetCode":"00","ContractData":[{"Flag":"4","Status":"1"}]})"});
    // The reply has eleven fields. Only the first two and the last, which holds the text for the
    // QR code, are filled; the others stay empty.
    std::vector<std::string> code(11);
    code[0] = "00", code[1] = "ok", code[10] = "weixin://wxpay/bizpayurl?pr=Sc7eEn1";
    fe->script("wx001", sim::ReplyWith{sim::QrWalletReply(sim::QrWalletScript(code), {})});
    // Here 0 is the failing answer and 2 the paid one, the reverse of what the order might
    // suggest; the wallet page's two presses take them in turn.
    stub->Script("tans_QSY", 0);
    stub->Script("tans_QSY", 2, "6222020000000005678");
    stub->Script("GetPayError", 0, "T05  余额不足");
    stub->Script("do_CardIn", 1);
    stub->Script("do_storedvalue_sale", 1);
    RunForm([&](CCertainPayDlg& f) {
        f.ShowWindow(SW_SHOW);
        select(f, kPageWeChat);
        shot(f, "wechat_ready");
        auto* qr = static_cast<CQrPayPage*>(f.PageOf(kPageWeChat));
        qr->SendMessage(WM_COMMAND, CQrPayPage::kPay, 0);
        // Waits for the image and for the worker to end, so that the page is no longer changing
        // when it is drawn.
        WaitFor([&] { return !qr->qrImage().IsNull() && !qr->workerRunning(); });
        shot(f, "wechat_code");
        // Stopped before the form closes, so the page's timer brings no further ticks.
        qr->StopTimer();
    });
    RunForm([&](CCertainPayDlg& f) {
        f.ShowWindow(SW_SHOW);
        select(f, kPageWallet);
        shot(f, "wallet_ready");
        auto* w = static_cast<CQShouYinPayDlg*>(f.PageOf(kPageWallet));
        w->SendMessage(WM_COMMAND, IDOK, 0);
        WaitFor([&] { return w->resultState() == 2 && w->controlEnabled(IDOK); });
        shot(f, "wallet_failed");
        w->SendMessage(WM_COMMAND, IDOK, 0);
        WaitFor([&] { return w->resultState() == 1; });
        shot(f, "wallet_paid");
    });
    RunForm([&](CCertainPayDlg& f) {
        f.ShowWindow(SW_SHOW);
        select(f, kPagePrepaidLookup);
        auto* lookup = static_cast<CPayshczkwkymdlg*>(f.PageOf(kPagePrepaidLookup));
        shot(f, "storedvalue_lookup");
        lookup->GetDlgItem(1358)->SetWindowText("13900001111");
        lookup->SendMessage(WM_COMMAND, IDOK, 0);
        WaitFor([&] { return lookup->list().GetRowCount() == 2; });
        // Checks the first card, the one with a balance of 300.00, as the card to pay with.
        lookup->list().SetCheck(0, true);
        shot(f, "storedvalue_cards");
        // The same command id serves twice: on the lookup it opens the balance page, and on that
        // page it starts the payment.
        lookup->SendMessage(WM_COMMAND, 15018, 0);
        CStoredValuePayPage& page = lookup->balancePage();
        WaitFor([&] { return page.IsWindowVisible(); });
        shot(f, "storedvalue_balance");
        page.SendMessage(WM_COMMAND, 15018, 0);
        WaitFor([&] { return page.resultState() == 1; });
        shot(f, "storedvalue_balance_paid");
    });
    RunForm([&](CCertainPayDlg& f) {
        f.ShowWindow(SW_SHOW);
        // The lookup's tab is not selected this time; the commands go straight to its window.
        auto* lookup = static_cast<CPayshczkwkymdlg*>(f.PageOf(kPagePrepaidLookup));
        lookup->GetDlgItem(1358)->SetWindowText("13900001111");
        lookup->SendMessage(WM_COMMAND, IDOK, 0);
        WaitFor([&] { return lookup->list().GetRowCount() == 2; });
        lookup->list().SetCheck(0, true);
        // Setting one button from code does not clear the other, so both are set by hand. With
        // 1332 checked, the same command opens the points page instead of the balance page.
        static_cast<Button*>(lookup->GetDlgItem(1333))->SetCheck(BST_UNCHECKED);
        static_cast<Button*>(lookup->GetDlgItem(1332))->SetCheck(BST_CHECKED);
        lookup->SendMessage(WM_COMMAND, 15018, 0);
        CStoredValuePayPage& page = lookup->pointsPage();
        WaitFor([&] { return page.IsWindowVisible(); });
        shot(f, "storedvalue_points");
        // The chooser while it waits for the card.
        auto* chooser = static_cast<CPayshczktypedlg*>(f.PageOf(kPagePrepaidChooser));
        // Set before the window is created, so the amount is already there for the first picture.
        chooser->m_strSubtotal = "20.00";
        chooser->CreateModeless();
        chooser->ShowWindow(SW_SHOW);
        shot(*chooser, "storedvalue_chooser");
        // Switches the chooser to its reading state directly, so no card reply is needed for this
        // picture.
        chooser->ShowPayModeControls(false);
        shot(*chooser, "storedvalue_chooser_reading");
        chooser->ShowWindow(SW_HIDE);
    });
    // The QR agreement window.
    {
        CWeixinWSign sign(nullptr);
        // The kind is chosen before the window is created.
        sign.m_nKind = 1;
        sign.CreateModeless();
        shot(sign, "qr_agreement");
    }
    WaitForBackgroundRequests();
    // Two WeChat, three wallet, four lookup and balance, one points and two chooser pictures plus
    // the agreement make 13.
    EXPECT_EQ(written, 13);
    EXPECT_TRUE(testkit::NoPictureMissing("checkoutslip screens"));
    SetModuleDirOverride("");
}
