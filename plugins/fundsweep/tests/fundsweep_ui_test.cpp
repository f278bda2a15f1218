#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

#include "base/background_requests.h"
#include "base/plugin_abi.h"
#include "date_dlg.h"
#include "fund_fixture.h"
#include "fund_ui_fixture.h"
#include "fundsweep/transport.h"
#include "maindlg.h"
#include "platform/ui/app.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/quit.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "platform/ui/window.h"
#include "plughost/payout_panel.h"
#include "receipt_dlg.h"
#include "remitdesk/params.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"
#include "sim/stub_txncore.h"
#include "testkit/message_boxes.h"
#include "widgets/tab_page.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

using namespace fundui;

TEST_F(FundUi, StartUpLooksTheAccountUpAndShowsIt) {
    Open();
    EXPECT_EQ(Count("7014"), 1u);
    EXPECT_EQ(Entry().AccountText(), "测试归集银行");
    EXPECT_EQ(Entry().PhoneEdit().GetWindowText(), "13900000001");
    EXPECT_FALSE(Entry().PhoneEdit().IsWindowEnabled());
    EXPECT_EQ(Entry().UseageEdit().GetWindowText(), "资金归集");
    char ready[kParamValueCapacity] = {};
    EXPECT_EQ(remit::CopyParam("READY", ready, sizeof ready), 1);
    EXPECT_STREQ(ready, "1");
}

// The host destroys its panel before it frees the library (whose objects the
// threads use): today's totals and the account's lookup have ended when the
// panel is gone. Each answer comes some time after the ask (the totals' 300 ms,
// the account's a second), so a loaded machine still finds the thread running.
TEST_F(FundUi, TheFrontEndThreadsEndWhenTheHostDestroysItsPanel) {
    struct Case {
        const char* code;
        std::function<void()> slow;
        std::function<bool(CFundsweepmaindlg&)> running;
    };
    const Case cases[] = {
        {"5001", [&] { lists.knobs().slowBegin = fund::TodayDate().Text(); },
         [](CFundsweepmaindlg& m) { return m.Entry()->SummaryRunning(); }},
        // Last: the account's answer is then the server's default one.
        {"7014",
         [&] {
             fe.clearScripts();
             fe.script("7014", sim::Delay{1000ms});
         },
         [](CFundsweepmaindlg& m) { return m.initState() != 2; }},
        // A lookup that fails hands its text to the page: that must not wait
        // for the UI thread, which is waiting for the lookup.
        {"7014",
         [&] {
             fe.clearScripts();
             fe.script("7014", sim::Delay{1000ms}, sim::Drop{});
         },
         [](CFundsweepmaindlg& m) { return m.initState() != 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        c.slow();
        HostPanel host;
        host.CreateModeless();
        const std::size_t before = Count(c.code);
        auto window = std::make_unique<CFundsweepmaindlg>(&host);
        ASSERT_TRUE(window->CreateModeless());
        window->ShowWindow(ui::SW_SHOW);
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count(c.code) > before; }, 10s));
        ASSERT_TRUE(c.running(*window));
        host.DestroyWindow();
        EXPECT_FALSE(c.running(*window));
        window->JoinStartUp();
        window->Entry()->JoinSummaries();
    }
}

// A collection asks the UI thread at each step, so the window's end cannot
// simply wait for it: its next step is refused and it ends with the window.
// The fee's answer comes a second after the ask, so a loaded machine still
// finds the collection running when the panel goes.
TEST_F(FundUi, ACollectionInFlightEndsWhenTheHostDestroysItsPanel) {
    Open();
    Fill("10.00");
    fe.clearScripts();
    fe.script("7015", sim::Delay{1000ms});
    const std::size_t before = Count("7015");
    Entry().OnNext();
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count("7015") > before; }, 10s));
    ASSERT_TRUE(Entry().collecting());
    panel.DestroyWindow();
    EXPECT_FALSE(Entry().collecting());
    EXPECT_EQ(Count("7017"), 0u);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// An exit ends the card dialog as cancelled while its sale still runs (held
// here a second before the core is called): the card charged meanwhile is
// the order's, recorded as paid, not taken for an unpaid dialog.
TEST_F(FundUi, ASaleStillRunningWhenAnExitEndsTheCardDialogIsRecordedPaid) {
    dir.write("config.xml",
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>1000</PayoutSettleMs>"
              "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs></Info>");
    Open();
    Fill("10.00");
    Entry().OnNext();
    bool confirmed = false, pressed = false, ended = false;
    {
        OnUiEvery answer([&] {
            if (!confirmed && main->Popup()->GetSafeHwnd() && main->Popup()->IsWindowVisible()) {
                confirmed = true;
                main->Popup()->PostMessage(ui::WM_COMMAND, CFundsweepskfkdlg1::kOk);
            }
            const ui::Hwnd card = CardDialog();
            auto* dlg = card ? dynamic_cast<CShowprintdlg*>(ui::FromHandle(card)) : nullptr;
            if (!dlg) return;
            if (!pressed) {
                pressed = true;
                ui::PostMessage(card, ui::WM_COMMAND, CShowprintdlg::kPay);
            } else if (!ended && dlg->running()) {
                ended = true;
                ui::EndModalRunsAbove(0);  // as the main program's exit does
            }
        });
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !Entry().collecting(); }, 20s));
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(stub.Calls("do_brisko_sale").size(), 1u);
    const auto orders = ledger.orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(OrderRow(orders.begin()->first), "F|4|1|12.00|898440153990001|00000000|1|C|156");
}

TEST_F(FundUi, CollectionPaysTradAmountRecordsItAndShowsTheResult) {
    Open();
    Fill("10.00");
    Collect(true);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    const auto orders = ledger.orders();
    ASSERT_EQ(orders.size(), 1u);
    const std::string no = orders.begin()->first;
    EXPECT_EQ(orders.begin()->second, "12.00");  // TradAmount: 10.00 and the fee 2.00
    EXPECT_EQ(LastRequest("7017")["OrderData"]["Phone"], "");
    EXPECT_EQ(OrderRow(no), "F|4|1|12.00|898440153990001|00000000|1|C|156");
    // The card was charged through the core with the order's print data.
    const auto sales = stub.Calls("do_brisko_sale");
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_NE(sales[0].args.find("|" + no + "|1200|0|"), std::string::npos);
    // The result page: link, amount, and the card and payer of the order.
    CFundsweepskfkdlg2& result = *main->Result();
    EXPECT_EQ(main->Tabs().GetActivePage(0), 1);
    EXPECT_TRUE(result.Link().IsWindowVisible());
    EXPECT_EQ(result.orderNo(), no);
    EXPECT_EQ(result.AmountText(), " ￥12.00");
    EXPECT_EQ(result.cardNo(), sim::FundLedger::kCardNo);
    EXPECT_EQ(result.payer(), sim::FundLedger::kPayer);
    EXPECT_EQ(LastRequest("7013")["userData"]["OrderNo"], no);
    // One address report for this workstation.
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count("7018") == 1; }, 10s));
    EXPECT_EQ(LastRequest("7018")["UserData"]["OrderNo"], no);

    // The link asks the host to show the order; reprint goes to the core in mode 2.
    result.OnOrderLink();
    ui::PumpMessages();
    ASSERT_EQ(panel.shownOrders.size(), 1u);
    EXPECT_EQ(panel.shownOrders[0], no + ",0");
    {
        bool pressed = false;
        OnUiEvery answer([&] {
            const ui::Hwnd d = CardDialog();
            if (!d) return;
            if (!pressed) {
                pressed = true;
                ui::PostMessage(d, ui::WM_COMMAND, 8116);
            } else if (stub.Calls("do_brisko_reprint").size() == 1) {
                ui::PostMessage(d, ui::WM_CLOSE);
            }
        });
        ui::RunOnUiThread([&] { result.OnReprint(); });
        ASSERT_TRUE(ui::PumpMessagesUntil(
            [&] { return stub.Calls("do_brisko_reprint").size() == 1 && !CardDialog(); },
            10s));
    }

    // The receipt: the collection's values; saved as a page.
    {
        CFundsweephdfddlg receipt(main.get(), &result);
        receipt.m_input = {result.amount(), "2.00", "资金归集", "", no, "", result.cardNo(), result.payer()};
        ASSERT_TRUE(receipt.CreateModeless());
        EXPECT_EQ(receipt.FieldText(13006), no);
        EXPECT_EQ(receipt.FieldText(13086), "621700*********3445");
        EXPECT_EQ(receipt.FieldText(13092), "测试归集银行");
        EXPECT_EQ(receipt.FieldText(13088).substr(receipt.FieldText(13088).size() - 8), " ￥10.00");
        EXPECT_EQ(receipt.FieldText(13096), "cashier");
        const std::string saved = dir.str() + "/回单";
        ui::SetSaveFileHook([&](const ui::SaveFileRequest& r) {
            EXPECT_EQ(r.filter, "Html文件(*.html)|*.html|");
            return saved;
        });
        receipt.SendMessage(ui::WM_COMMAND, CFundsweephdfddlg::kSave, 0);
        ui::SetSaveFileHook({});
        std::ifstream page(saved + ".html", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("订单号：" + no), std::string::npos) << text.size();
        EXPECT_EQ(text.find(sim::FundLedger::kCardNo), std::string::npos);
    }

    // A second payment: still one address report.
    result.OnBack();
    EXPECT_EQ(main->Tabs().GetActivePage(0), 0);
    EXPECT_EQ(Entry().AmountEdit().GetWindowText(), "");
    Fill("20");
    Collect(true);
    EXPECT_EQ(ledger.orders().size(), 2u);
    WaitForBackgroundRequests();
    EXPECT_EQ(Count("7018"), 1u);
    EXPECT_EQ(main->ReportedAddresses(), 1u);
}

TEST_F(FundUi, BackInThePopupOrAnUnpaidCardLeaveNoOrderRow) {
    Open();
    Fill("100", true, "13900000009");
    Collect(false);
    EXPECT_EQ(Count("7017"), 0u);
    EXPECT_EQ(Entry().AmountEdit().GetWindowText(), "100");
    // The pop-up showed the SMS text and the fee; FeePayFlag "2" shows 0.00.
    EXPECT_EQ(main->Popup()->Value("message"), "您有一笔100.00元的资金归集");
    EXPECT_EQ(main->Popup()->Value("rate"), "2.00");
    EXPECT_FALSE(main->Popup()->confirmed());

    Collect(true, false);  // the card dialog is cancelled
    EXPECT_EQ(Count("7017"), 1u);
    EXPECT_EQ(LastRequest("7017")["OrderData"]["Phone"], "13900000009");
    EXPECT_EQ(OrderRow(ledger.orders().begin()->first), "");
    EXPECT_EQ(Entry().AmountEdit().GetWindowText(), "");
    EXPECT_EQ(main->Tabs().GetActivePage(0), 0);
    EXPECT_TRUE(Entry().NextButton().IsWindowEnabled());
}

// The pop-up is made while the fee is asked, before its values are known,
// and its labels are kept from one window to the next: each showing carries
// its own answer and form, also the one after a refused fee, and a row only
// the form changed paints its new text too.
TEST_F(FundUi, EachPopUpShowsItsOwnAnswer) {
    Open();
    Fill("100", false);
    ledger.knobs().refuseFee = true;
    Collect(false);
    ledger.knobs().refuseFee = false;
    EXPECT_TRUE(shownRows.empty());
    const struct {
        const char* amount;
        bool sms;
        const char* note;
        const char* amountRow;
        const char* remarkRow;
        const char* smsRow;
    } cases[] = {{"100", true, "十二月货款", "付款金额：102.00", "备注：十二月货款",
                  "短信内容：您有一笔100.00元的资金归集"},
                 {"1000", false, "一月货款", "付款金额：1003.00", "备注：一月货款", "短信内容："},
                 {"1000", false, "", "付款金额：1003.00", "备注：", "短信内容："}};
    for (const auto& c : cases) {
        Fill(c.amount, c.sms, "13900000009");
        Entry().NoteEdit().SetWindowText(c.note);
        Collect(false);
        EXPECT_EQ(shownRows[13014], c.amountRow);
        EXPECT_EQ(shownRows[13016], c.remarkRow);
        EXPECT_EQ(shownRows[13023], c.smsRow);
        for (int id : {13014, 13016, 13023}) EXPECT_EQ(rowTexts[id], shownRows[id]) << id;
    }
}

TEST_F(FundUi, RefusalsAreShownAndNothingIsCharged) {
    Open();
    struct Case {
        const char* amount;
        bool sms;
        const char* phone;
        const char* box;
    } cases[] = {
        {"", false, "", "付款金额最小是10.00元"},
        {"9.99", false, "", "付款金额必须在10.00-50000.00元之间"},
        {"10", true, "", "输入手机号码错误，请输入正确的号码！"},
    };
    for (const Case& c : cases) {
        boxes.texts.clear();
        Fill(c.amount, c.sms, c.phone);
        Collect(true);
        ASSERT_EQ(boxes.texts.size(), 1u) << c.amount;
        EXPECT_EQ(boxes.texts[0], c.box);
    }
    EXPECT_EQ(Count("7015"), 0u);

    auto refused = [&](const char* want) {
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_NE(boxes.texts.back().find(want), std::string::npos) << boxes.texts.back();
        EXPECT_TRUE(stub.Calls("do_brisko_sale").empty());
        EXPECT_TRUE(Entry().NextButton().IsWindowEnabled());
        boxes.texts.clear();
    };
    Fill("49990", false);
    ledger.knobs().tradAmount = "50000.00";
    Collect(true);
    refused("不能完成交易，若有疑问，请致客服电话：400-800-1234");
    ledger.knobs().tradAmount.clear();

    Fill("100", false);
    ledger.knobs().refuseFee = true;
    Collect(true);
    refused("手续费查询失败");
    ledger.knobs().refuseFee = false;

    ledger.knobs().refuseOrder = true;
    Collect(true);
    refused("订单生成失败");
    ledger.knobs().refuseOrder = false;
    ledger.knobs().nullPrintData = true;
    Collect(true);
    refused("订单数据不完整");
    ledger.knobs().nullPrintData = false;
    ledger.knobs().longOrderNo = true;
    Collect(true);
    refused("订单数据过长");
    EXPECT_EQ(Entry().AmountEdit().GetWindowText(), "100");
    // Each answered fee, refused over the limit or shown, logged once; the refused fee not.
    const std::string log = Log(), answered = "发7015获取手续费的请求成功";
    std::size_t lines = 0;
    for (auto at = log.find(answered); at != std::string::npos; at = log.find(answered, at + 1)) ++lines;
    EXPECT_EQ(lines, 4u);

    // No right: nothing asked.
    remit::SetParam("YHKFK", "0");
    const std::size_t before = fe.requestCount();
    Entry().OnNext();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "对不起，您无权限进行付款交易。");
    EXPECT_EQ(fe.requestCount(), before);
}

TEST_F(FundUi, AccountMissingIsLookedUpAgainThenRefused) {
    ledger.knobs().refuseAccount = true;
    Open();
    Fill("10");
    Collect(true);
    EXPECT_EQ(Count("7014"), 2u);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "商户账号不存在");
    EXPECT_EQ(Count("7015"), 0u);
}

TEST_F(FundUi, DetailPageShowsAnOrderAndAFailedQueryKeepsItsValues) {
    Open();
    fund::CollectionOrder order;
    std::string error;
    ASSERT_EQ(fund::CreateOrder7017("102.00", "2.00", "", order, error), 0);
    // SetAction with the number: the detail page of tab 1.
    main->Action(0, order.orderNo);
    ui::PumpMessages();
    EXPECT_EQ(main->Tabs().GetCurrentTab(), 1);
    EXPECT_EQ(main->Tabs().GetActivePage(1), 1);
    CFundsweepskfkmxdlg& d = *main->Detail();
    EXPECT_EQ(d.ValueText(13007), order.orderNo);
    EXPECT_EQ(d.ValueText(13052), "102.00");
    EXPECT_EQ(d.ValueText(13050), "资金归集");
    EXPECT_EQ(d.ValueText(13061), "621700*********3445");
    EXPECT_EQ(d.ValueText(13065), "银行卡");
    EXPECT_EQ(d.ValueText(13053), "未处理");
    EXPECT_TRUE(main->IsWindowEnabled());  // the overlay has gone
    // A failed query after it: told only when asked, values kept, bank name cleared.
    ledger.knobs().refuseDetail = true;
    EXPECT_EQ(d.ShowDetail(order.orderNo, false), 1);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(d.ShowDetail(order.orderNo, true), 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "订单查询失败");
    EXPECT_EQ(d.ValueText(13007), order.orderNo);
    EXPECT_EQ(d.bankName(), "");
    // An unknown number through SetAction leaves the query page.
    ledger.knobs().refuseDetail = false;
    ledger.knobs().noUserData = true;
    main->Tabs().SelectTab(0, 0, 1);
    ui::PumpMessages();
    main->Action(0, "F000");
    ui::PumpMessages();
    EXPECT_EQ(main->Tabs().GetCurrentTab(), 1);
    EXPECT_EQ(main->Tabs().GetActivePage(1), 0);
}

TEST_F(FundUi, KeysTabsActionsAndTheBackButton) {
    Open();
    // Enter and Tab move along the form; Enter in the number starts the next step.
    ui::testing::SetFocusTo(Entry().AmountEdit().GetSafeHwnd());
    ui::PumpMessages();
    ASSERT_TRUE(Entry().AmountEdit().IsWindowVisible());
    ASSERT_EQ(ui::GetFocus(), Entry().AmountEdit().GetSafeHwnd());
    MSG tab = Key(9), enter = Key(13);
    EXPECT_EQ(main->RouteKey(tab), 1);
    EXPECT_EQ(ui::GetFocus(), Entry().UseageEdit().GetSafeHwnd());
    EXPECT_EQ(main->RouteKey(enter), 1);
    EXPECT_EQ(ui::GetFocus(), Entry().NoteEdit().GetSafeHwnd());
    EXPECT_EQ(main->RouteKey(tab), 1);  // the note goes nowhere
    EXPECT_EQ(ui::GetFocus(), Entry().NoteEdit().GetSafeHwnd());

    // The result page visible: the key comes back as its index.
    main->Tabs().SelectTab(0, 1, 0);
    EXPECT_EQ(main->RouteKey(enter), 1);
    main->Tabs().SelectTab(0, 0, 0);

    // SetAction (0, n) goes to the query tab with the number; (1, ...) does nothing.
    main->Action(1, "X");
    EXPECT_EQ(main->Tabs().GetCurrentTab(), 0);
    main->Action(0, "F20261227000001");
    ui::PumpMessages();
    EXPECT_EQ(main->Tabs().GetCurrentTab(), 1);
    EXPECT_EQ(main->RouteKey(enter), 1);
    // Back on tab 0 the form is reset; ShowForm's reset clears the filter.
    Entry().AmountEdit().SetWindowText("33");
    main->Tabs().SelectTab(0, 0, 1);
    ui::PumpMessages();
    EXPECT_EQ(Entry().AmountEdit().GetWindowText(), "");
    main->ResetPages();
    EXPECT_EQ(main->Query()->OrderNoText(), "");

    main->BackButton().SendMessage(ui::WM_COMMAND, 0, 0);
    main->SendMessage(ui::WM_COMMAND, CFundsweepmaindlg::kBack, 0);
    ui::PumpMessages();
    EXPECT_EQ(panel.closes, 1);
}

// ---- the library as the host drives it ----

TEST_F(FundFixture, HostPanelReadyOnlyAfterShowFormAndTheFirstContextKept) {
    PlugHost host(std::filesystem::path(SUITE_BIN_DIR) / "fundsweep.so");
    ASSERT_TRUE(host.Load("fundsweep.so"));
    HostContext& c = host.context();
    c.m_strUrl = fe.url();
    c.m_strMerchNo = "898440153990009";
    c.m_strUserId = "cashier";
    PayoutPanel panel(host);
    EXPECT_EQ(panel.Bind(), "SetParamHandle");
    auto get = host.module().Get<PfnGetParamlist>("GetParamlist");
    auto set = host.module().Get<PfnSetParamList>("SetParamList");
    char value[kParamValueCapacity] = "x";
    EXPECT_EQ(get("READY", value), 0);
    EXPECT_STREQ(value, "x");
    panel.Resize(600, 500);  // Formsize before ShowForm: nothing to move
    EXPECT_TRUE(panel.Key(116));
    EXPECT_EQ(panel.closeRequests(), 0);

    set("URL", fe.url().c_str());
    set("CYINSTID", "00000000");
    const std::uint64_t page = panel.Show("1", "1");
    ASSERT_NE(page, 0u);
    EXPECT_EQ(get("READY", value), 1);
    EXPECT_STREQ(value, "1");
    ui::Rect rc;
    ASSERT_TRUE(ui::GetWindowRect(page, rc));
    EXPECT_EQ(rc.Width(), 600);  // the panel's client size, as the host passes it
    EXPECT_NE(ui::GetDlgItem(page, CUITabpage::kControlId), 0u);

    // A second ShowForm with another record: the same window, the first record.
    HostContext other = c;
    other.m_strMerchNo = "898440153990002";
    auto show = host.module().Get<PfnPayoutShowForm>("ShowForm");
    EXPECT_EQ(show(panel.panel()->GetSafeHwnd(), &other, 10, 20, 510, 420), page);
    ASSERT_TRUE(ui::GetWindowRect(page, rc));
    EXPECT_EQ(rc.Width(), 500);
    panel.Resize(700, 500);
    ASSERT_TRUE(ui::GetWindowRect(page, rc));
    EXPECT_EQ(rc.Width(), 700);

    // Keys go to the entry page; F5 closes once ready.
    auto keyDown = reinterpret_cast<int (*)(MSG*)>(host.module().Bound("SetKeyDown"));
    MSG enter = Key(13);
    EXPECT_EQ(keyDown(&enter), 1);
    panel.Action(1, "x");
    panel.Action(0, "F20261227000001");
    EXPECT_EQ(keyDown(&enter), 1);
    EXPECT_TRUE(panel.Key(116));
    EXPECT_EQ(panel.closeRequests(), 1);

    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count("7014") >= 1; }, 10s));
    EXPECT_EQ(LastRequest("7014")["TransData"]["CYMerchNo"], "898440153990009");
    // The start-up thread and today's report end before the library goes (a
    // sanitizer build keeps it mapped).
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count("5001") >= 1; }, 10s));
    for (std::size_t i = 0; i < fe.requestCount(); ++i)
        ui::PumpMessagesUntil([&] { return fe.waitForReply(i, 0ms).has_value(); }, 10s);
    ui::PumpMessagesFor(200ms);
    host.module().Free();
}

// A query slower than a frame keeps the loop running behind the overlay: the
// window is disabled meanwhile and other work for the UI thread is done.
TEST_F(FundUi, ASlowQueryRunsTheLoopBehindTheOverlay) {
    Open();
    main->Tabs().SelectTab(1, 0, 1);
    ui::PumpMessages();
    sim::Script slow;
    slow.builder = [this](const sim::RecordedRequest&, const Json::Value& m) { return lists.reply7016(m); };
    slow.delay = 150ms;
    fe.clearScripts();
    fe.script("7016", slow);
    std::atomic<int> ranDisabled{0};
    std::atomic<bool> querying{false};
    {
        OnUiEvery watch([&] {
            if (querying && !main->IsWindowEnabled()) ++ranDisabled;
        });
        querying = true;
        main->Query()->OnQuery();
        querying = false;
    }
    EXPECT_GE(ranDisabled.load(), 2) << "the UI thread ran while the query was on its way";
    EXPECT_TRUE(main->IsWindowEnabled());
    EXPECT_EQ(Count("7016"), 1u);
}

// The loop behind the overlay is counted as a modal run: an exit that comes
// in it (the tray's 退出) ends it, and the library goes only once the job has
// ended and the loop has returned.
TEST_F(FundUi, AnExitInTheLoopBehindTheOverlayEndsItOnceItsJobHasEnded) {
    Open();
    std::atomic<bool> ended{false};
    int counted = -1, result = 0;
    {
        OnUiEvery exit([&] {
            if (ended || ui::ModalRunsAbove(0) == 0) return;
            counted = ui::ModalRunsAbove(0);
            ui::EndModalRunsAbove(0);  // as the main program's exit does
            ended = true;
        });
        result = main->RunBehindOverlay([&] {
            const auto limit = std::chrono::steady_clock::now() + 5s;  // bounded: a failed test still ends
            while (!ended && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
            return 7;
        });
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(ui::ModalRunsAbove(0), 0);
    EXPECT_TRUE(main->IsWindowEnabled());
}

// The jobs behind the overlay share one kept thread; a job asked for while one
// runs (a wait inside a wait) is refused there and runs elsewhere, with its own
// result; a job's exception reaches its caller.
TEST(OverlayWorker, JobsShareOneKeptThreadOneAtATime) {
    COverlayWorker worker;
    std::thread::id first, second;
    std::future<int> a, b, c;
    ASSERT_TRUE(worker.Start([&] { first = std::this_thread::get_id(); return 1; }, a));
    EXPECT_EQ(a.get(), 1);
    ASSERT_TRUE(worker.Start([&] { second = std::this_thread::get_id(); return 2; }, b));  // free at once
    EXPECT_EQ(b.get(), 2);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, std::this_thread::get_id());

    std::atomic<bool> release{false};
    ASSERT_TRUE(worker.Start([&] {
        while (!release) std::this_thread::sleep_for(1ms);
        return 3;
    }, a));
    EXPECT_FALSE(worker.Start([] { return 4; }, c));
    release = true;
    EXPECT_EQ(a.get(), 3);
    ASSERT_TRUE(worker.Start([]() -> int { throw std::runtime_error("gone"); }, c));
    EXPECT_THROW(c.get(), std::runtime_error);
    ASSERT_TRUE(worker.Start([] { return 5; }, c));
    EXPECT_EQ(c.get(), 5);
}

// A press wakes the worker and starts nothing: the job handed later runs on
// the same kept thread, a press while a job runs leaves it be, and a worker
// that goes while it watches ends without waiting its watch out.
TEST(OverlayWorker, APressWakesItAndStartsNothing) {
    std::thread::id ran;
    {
        COverlayWorker worker;
        worker.Prime();
        std::this_thread::sleep_for(5ms);
        std::future<int> a, b;
        ASSERT_TRUE(worker.Start([&] { ran = std::this_thread::get_id(); return 1; }, a));
        EXPECT_EQ(a.get(), 1);
        std::atomic<bool> release{false};
        ASSERT_TRUE(worker.Start([&] {
            while (!release) std::this_thread::sleep_for(1ms);
            return std::this_thread::get_id() == ran ? 2 : -2;
        }, b));
        worker.Prime();
        release = true;
        EXPECT_EQ(b.get(), 2);
        worker.Prime();
    }
    EXPECT_NE(ran, std::thread::id());
    EXPECT_NE(ran, std::this_thread::get_id());
    const auto start = std::chrono::steady_clock::now();
    {
        COverlayWorker worker;
        worker.Prime();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, COverlayWorker::kPrimed - 100ms);
}

TEST_F(FundUi, AWaitInsideAWaitBehindTheOverlayGetsItsOwnResult) {
    Open();
    std::atomic<int> inner{0};
    int outer = 0;
    std::thread asker([&] { ui::RunOnUiThreadAndWait([&] { inner = main->RunBehindOverlay([] { return 7; }); }); });
    outer = main->RunBehindOverlay([&] {
        // Slower than a frame: the loop runs behind the overlay and takes the
        // ask, whose job must not wait for this one to end.
        for (int i = 0; i < 3000 && inner == 0; ++i) std::this_thread::sleep_for(1ms);
        return inner == 0 ? -1 : 5;
    });
    asker.join();
    EXPECT_EQ(outer, 5);
    EXPECT_EQ(inner.load(), 7);
    EXPECT_TRUE(main->IsWindowEnabled());
}

// The UI thread's own work runs while the job is out; when that work throws,
// the throw waits for the job, which may still hold the caller's locals.
TEST_F(FundUi, TheUiThreadsWorkRunsWhileTheJobIsOut) {
    Open();
    std::atomic<bool> meanwhileRan{false}, jobEnded{false};
    const int rc = main->RunBehindOverlay(
        [&] {
            for (int i = 0; i < 3000 && !meanwhileRan; ++i) std::this_thread::sleep_for(1ms);
            return meanwhileRan ? 1 : -1;
        },
        [&] { meanwhileRan = true; });
    EXPECT_EQ(rc, 1) << "the job saw the UI thread's work before it ended";

    EXPECT_THROW(main->RunBehindOverlay(
                     [&] {
                         std::this_thread::sleep_for(50ms);
                         jobEnded = true;
                         return 0;
                     },
                     [] { throw std::runtime_error("meanwhile"); }),
                 std::runtime_error);
    EXPECT_TRUE(jobEnded);
    EXPECT_TRUE(main->IsWindowEnabled());
}

TEST_F(FundUi, ASlowFeeKeepsTheWindowBehindTheOverlayUntilThePopup) {
    Open();
    Fill("100", false);
    sim::Script slow;
    slow.builder = [this](const sim::RecordedRequest&, const Json::Value& m) { return ledger.reply7015(m); };
    slow.delay = 150ms;
    fe.clearScripts();
    fe.script("7015", slow);
    std::atomic<int> ranDisabled{0};
    bool popupOverEnabled = false, popupSeen = false;
    Entry().OnNext();
    {
        OnUiEvery watch([&] {
            if (!Entry().collecting()) return;
            if (!popupSeen && main->Popup()->GetSafeHwnd() && main->Popup()->IsWindowVisible()) {
                popupSeen = true;
                popupOverEnabled = main->IsWindowEnabled();
                main->Popup()->PostMessage(ui::WM_COMMAND, CFundsweepskfkdlg1::kBack);
            } else if (!popupSeen && !main->IsWindowEnabled()) {
                ++ranDisabled;
            }
        });
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !Entry().collecting(); }, 20s));
    }
    EXPECT_GE(ranDisabled.load(), 2) << "the UI thread ran while the fee was on its way";
    EXPECT_TRUE(popupSeen);
    EXPECT_TRUE(popupOverEnabled) << "the overlay is off before the pop-up";
    EXPECT_TRUE(main->IsWindowEnabled());
    EXPECT_TRUE(Entry().NextButton().IsWindowEnabled());
    EXPECT_EQ(Count("7015"), 1u);
    EXPECT_EQ(Count("7017"), 0u);
}
