#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>

#include "bank_dlg.h"
#include "base/background_requests.h"
#include "base/plugin_abi.h"
#include "base/public_data.h"
#include "batch_review_pages.h"
#include "book_page.h"
#include "clientdb/client_db.h"
#include "entry_page.h"
#include "maindlg.h"
#include "payee_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/quit.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "plughost/modal_steps.h"
#include "plughost/payout_panel.h"
#include "query_page.h"
#include "remit_fixture.h"
#include "remit_window_fixture.h"
#include "remitdesk/params.h"
#include "remitdesk_state.h"
#include "showprint_dlg.h"
#include "sim/frontend_defaults.h"
#include "sim/payee_book.h"
#include "sim/stub_txncore.h"
#include "small_dlgs.h"
#include "testkit/message_boxes.h"
#include "voucher_page.h"
#include "widgets/tab_page.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// Whether a line of the plug-in's daily log in the host's program directory holds `text`.
bool LogHas(const PlugHost& host, const std::string& text) {
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(host.programDir() / "log", ec)) {
        std::ifstream in(f.path(), std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (all.find(text) != std::string::npos) return true;
    }
    return false;
}

MSG Key(unsigned vk) {
    return MSG{0, ui::WM_KEYDOWN, 0, vk, 0, 0, 0, 0};
}

// Runs `step` on the UI thread about every 20 ms from a helper thread, so that
// it also runs inside the card dialog's own loop, until it returns true.
class UntilOnUi {
public:
    explicit UntilOnUi(std::function<bool()> step)
        : thread_([this, step] {
              while (!stop_) {
                  ui::RunOnUiThreadAndWait([&] { stop_ = stop_ || step(); });
                  std::this_thread::sleep_for(20ms);
              }
              ended_ = true;
          }) {}
    ~UntilOnUi() {
        stop_ = true;
        while (!ended_) ui::PumpMessagesFor(10ms);
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false}, ended_{false};
    std::thread thread_;
};

// The exit's end of the card dialog (its modal run ended as cancelled) once
// its job runs and, when `waitShown`, shows its wait for the terminal; after
// a press of 立即付款. True once it has ended it.
std::function<bool()> ExitDuringTheCardJob(ui::Hwnd owner, bool waitShown = false) {
    auto pressed = std::make_shared<bool>(false);
    return [owner, waitShown, pressed] {
        const ui::Hwnd card = ui::GetLastActivePopup(owner);
        auto* d = card && card != owner ? dynamic_cast<CShowprintdlg*>(ui::FromHandle(card)) : nullptr;
        if (!d || !d->IsWindowVisible()) return false;
        if (!*pressed) {
            *pressed = true;
            ui::PostMessage(card, ui::WM_COMMAND, CShowprintdlg::kPay);
            return false;
        }
        if (!d->running() || (waitShown && d->StatusText().empty())) return false;
        ui::EndModalRunsAbove(0);  // as the main program's exit does
        return true;
    };
}

}  // namespace

// ---- the library as the host drives it ----

TEST_F(RemitFixture, HostPanelBindsPassesValuesShowsAndClosesOnlyWhenReady) {
    sim::servePayeeBook(fe, {35, 2, false});
    PlugHost host(std::filesystem::path(SUITE_BIN_DIR) / "remitdesk.so");
    ASSERT_TRUE(host.Load("remitdesk.so"));
    HostContext& c = host.context();
    c.m_strUrl = fe.url();
    c.m_strMerchNo = ctx.m_strMerchNo;
    c.m_strUserId = "cashier";
    PayoutPanel panel(host);
    EXPECT_EQ(panel.Bind(), "");
    auto get = host.module().Get<PfnGetParamlist>("GetParamlist");
    auto set = host.module().Get<PfnSetParamList>("SetParamList");
    char value[kParamValueCapacity] = "x";
    EXPECT_EQ(get("READY", value), 0);
    EXPECT_TRUE(panel.Key(116));  // F5 before the window is ready: swallowed, nothing closes
    EXPECT_EQ(panel.closeRequests(), 0);

    set("LIMITIP", "1");
    const std::uint64_t page = panel.Show("1", "0");
    ASSERT_NE(page, 0u);
    EXPECT_EQ(get("LIMITIP", value), 1);
    EXPECT_STREQ(value, "0");
    EXPECT_EQ(get("READY", value), 1);
    EXPECT_STREQ(value, "1");
    EXPECT_EQ(get("ready", value), 0);
    ui::Rect rc;
    ASSERT_TRUE(ui::GetWindowRect(page, rc));
    EXPECT_EQ(rc.Width(), PayoutPanel::kWidth);
    EXPECT_NE(ui::GetDlgItem(page, CUITabpage::kControlId), 0u);

    // A second ShowForm moves the same window; Formsize moves it too.
    auto show = host.module().Get<PfnPayoutShowForm>("ShowForm");
    EXPECT_EQ(show(panel.panel()->GetSafeHwnd(), &c, 10, 20, 500, 400), page);
    ASSERT_TRUE(ui::GetWindowRect(page, rc));
    EXPECT_EQ(rc.Width(), 500);
    panel.Resize(700, 500);
    ASSERT_TRUE(ui::GetWindowRect(page, rc));
    EXPECT_EQ(rc.Width(), 700);

    // Keys: the entry page (tab 1) takes Enter; F5 now closes the panel.
    auto keyDown = reinterpret_cast<int (*)(MSG*)>(host.module().Bound("SetKeyDown"));
    MSG enter = Key(13);
    EXPECT_EQ(keyDown(&enter), 1);
    EXPECT_TRUE(panel.Key(9));
    EXPECT_TRUE(panel.Key(116));
    EXPECT_EQ(panel.closeRequests(), 1);

    // The start-up thread: head banks once the store has none, then payers before payees.
    // (The preload asks 30 a page; the payee book shown by ShowForm asks its own 15.)
    std::vector<std::string> kinds;
    auto preloadKinds = [&] {
        kinds.clear();
        for (const auto& r : fe.requests()) {
            if (r.transType != "7002") continue;
            const Json::Value m = *sim::parseJson(r.message());
            if (m["TransData"]["PageSize"].asString() == "30") kinds.push_back(m["TransData"]["MsgType"].asString());
        }
        return kinds.size() >= 3;
    };
    ASSERT_TRUE(ui::PumpMessagesUntil(preloadKinds, 20s));
    EXPECT_EQ(kinds.front(), "1");
    EXPECT_EQ(kinds.back(), "0");
    // The thread ends with the books stored. A sanitizer build keeps a freed
    // library mapped, so Free cannot end it there: the test waits for it, lest
    // it outlive the host's record, program directory and simulator.
    EXPECT_TRUE(ui::PumpMessagesUntil([&] { return LogHas(host, "完成保存数据信息"); }, 20s));
    // So does the query page's first search, answered before the library goes.
    auto answered = [&] {
        for (const auto& r : fe.requests())
            if (r.transType == "7004" && !r.replyJson.empty()) return true;
        return false;
    };
    EXPECT_TRUE(ui::PumpMessagesUntil(answered, 20s));
    ui::PumpMessagesFor(200ms);
    host.module().Free();  // the window and its start-up thread go with the library
}

// ---- the main window in this process ----

TEST_F(MainFixture, TabsKeysAndTheTabChangeNotice) {
    using K = CRemitdeskPage::Kind;
    Open();
    CUITabpage& tabs = main->Tabs();
    EXPECT_EQ(tabs.GetTabCount(), 4);
    EXPECT_EQ(tabs.GetCurrentTab(), 1);
    // ShowForm selected 0, 2 and 1: the query page and the payee book ran their first query.
    EXPECT_EQ(P(K::Query)->firstQueries(), 1);
    EXPECT_EQ(P(K::PayeeBook)->firstQueries(), 1);
    EXPECT_GE(P(K::Entry)->clears(), 2);
    EXPECT_EQ(P(K::Entry)->pickerFills(), 1);
    for (auto k : {K::BatchMaking, K::BatchReview, K::BatchConfirm}) EXPECT_FALSE(P(k)->IsWindowVisible());

    const struct {
        int tab, page;
        K receiver;
        bool any;
    } routes[] = {{0, 0, K::Query, true},     {1, 0, K::Entry, true},    {2, 0, K::PayeeBook, true},
                  {3, 0, K::PayerBook, true}, {0, 1, K::Voucher, false}, {1, 1, K::Confirm, false}};
    for (const auto& r : routes) {
        SCOPED_TRACE(std::to_string(r.tab) + "/" + std::to_string(r.page));
        tabs.SelectTab(r.tab, r.page, 0);
        const int before = P(r.receiver)->keys();
        EXPECT_EQ(main->RouteKey(Key(13)), r.any ? 1 : 0);
        EXPECT_EQ(P(r.receiver)->keys(), before + (r.any ? 1 : 0));
    }
    // 0x60C to the payer book runs its first query; to the entry page clears the form.
    const int clears = P(K::Entry)->clears();
    main->SendMessage(WM_TAB_CHANGED, 1, 3);
    main->SendMessage(WM_TAB_CHANGED, 3, 1);
    EXPECT_EQ(P(K::PayerBook)->firstQueries(), 1);
    EXPECT_EQ(P(K::Entry)->clears(), clears + 1);

    // SetAction: 0 searches an order on the query page, 1 repaints, 7 nothing.
    tabs.SelectTab(2, 0, 0);
    main->Action(7, "X");
    EXPECT_EQ(tabs.GetCurrentTab(), 2);
    main->Action(1, "");
    EXPECT_EQ(tabs.GetCurrentTab(), 2);
    main->Action(0, "K2026122700000000001");
    EXPECT_EQ(tabs.GetCurrentTab(), 0);
    EXPECT_EQ(P(K::Query)->lastOrderSearch(), "K2026122700000000001");
}

TEST_F(MainFixture, StartUpFetchesHeadBanksQuietlyAndPreloadsTheBooks) {
    sim::servePayeeBook(fe, {40, 3, true});
    sim::serveHeadBanks(fe, {3, true});
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(this->db()));
        db.ClearTable(4);
    }
    Open();
    EXPECT_EQ(Count(fe, "7011"), 1u);
    EXPECT_EQ(remit::HeadBanks().size(), 2u);
    const auto records = main->PayeeRecords();
    ASSERT_EQ(records.size(), 43u);
    EXPECT_EQ(records.front().Type, "1");
    EXPECT_EQ(records.back().Type, "0");
    EXPECT_EQ(remit::ParamText("READY"), "1");
}

// The host destroys its panel before it frees the library (whose objects the
// thread uses): the thread has ended when the panel is gone. It is held at the
// store's lock until 300 ms after the destruction began.
TEST_F(MainFixture, TheStartUpThreadEndsWhenTheHostDestroysItsPanel) {
    sim::servePayeeBook(fe, {40, 3, true});
    std::promise<void> held, destroying;
    bool locked = false;
    std::thread holder([&, go = destroying.get_future()]() mutable {
        CClientDb store;
        locked = store.Lock();
        held.set_value();
        if (!locked) return;
        go.wait();
        std::this_thread::sleep_for(300ms);
        store.Unlock();
    });
    held.get_future().wait();
    EXPECT_TRUE(locked);
    main = std::make_unique<CRemitdeskmaindlg>(parent.get());
    EXPECT_TRUE(main->CreateModeless());
    main->ShowWindow(ui::SW_SHOW);
    destroying.set_value();
    parent->DestroyWindow();
    EXPECT_TRUE(main->preloadDone());
    holder.join();
}

TEST_F(MainFixture, BusyOverlayBackButtonAndOneAddressReportPerOrder) {
    Open();
    main->SetBusy(false);
    EXPECT_FALSE(main->IsWindowEnabled());
    EXPECT_TRUE(main->Overlay().IsWindowVisible());
    EXPECT_EQ(main->Overlay().GetWindowRect().Width(), 274);
    main->SetBusy(true);
    EXPECT_TRUE(main->IsWindowEnabled());
    EXPECT_FALSE(main->Overlay().IsWindowVisible());

    for (int i = 0; i < 2; ++i) ui::SendTextMessage(main->GetSafeHwnd(), WM_REMIT_ADDRESSREPORT, "K1", 1002);
    ui::SendTextMessage(main->GetSafeHwnd(), WM_REMIT_ADDRESSREPORT, "K2", 7);
    WaitForBackgroundRequests();
    EXPECT_EQ(Count(fe, "7018"), 1u);
    EXPECT_EQ(main->ReportedOrders(), 1u);

    main->SendMessage(ui::WM_COMMAND, CRemitdeskmaindlg::kBack, 0);
    EXPECT_TRUE(ui::PumpMessagesUntil([&] { return parent->closes == 1; }, 2s));
}

// ---- the card payment dialog ----


TEST_F(CardDialogFixture, LimitZeroHidesPayAndRefusesWithoutTouchingTheCore) {
    Open();
    remit::SetParam("LIMITIP", "0");
    auto d = Dialog(1, true);
    EXPECT_FALSE(d->PayButton().IsWindowVisible());
    for (int id : {8134, 8135, 8136}) EXPECT_FALSE(d->GetDlgItem(id)->IsWindowVisible());
    d->SendMessage(ui::WM_COMMAND, CShowprintdlg::kPay, 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("交易地址受限，不能付款", 0), 0u);
    EXPECT_TRUE(stub.Calls().empty());
    EXPECT_EQ(d->jobs(), 0);
}

TEST_F(CardDialogFixture, PaidWithAutoCloseOffStaysAndItsButtonReprints) {
    Open();
    remit::SetParam("LIMITIP", "1");
    stub.Script("POSP_Sale", 1);
    stub.Script("POSP_RePrint", 1);
    auto d = Dialog(1, false);
    d->SendMessage(ui::WM_COMMAND, CShowprintdlg::kPay, 0);
    ASSERT_TRUE(Idle(*d));
    EXPECT_EQ(d->lastResult(), 0);
    EXPECT_TRUE(d->m_bPaid);
    EXPECT_EQ(d->mode(), 2);
    EXPECT_EQ(d->PayButton().GetCaption(), "重打印");
    EXPECT_EQ(d->ResultText(), "交易成功！");
    EXPECT_TRUE(d->IsWindowVisible());
    d->SendMessage(ui::WM_COMMAND, CShowprintdlg::kPay, 0);
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return d->jobs() == 2 && !d->running(); }, 10s));
    EXPECT_EQ(stub.Calls("POSP_RePrint").size(), 1u);
    WaitForBackgroundRequests();
    EXPECT_EQ(Count(fe, "7018"), 1u);

    // The same order paid again from another dialog sends no second report.
    auto again = Dialog(1, true);
    again->SendMessage(ui::WM_COMMAND, CShowprintdlg::kPay, 0);
    ASSERT_TRUE(Idle(*again));
    ui::PumpMessages();
    WaitForBackgroundRequests();
    EXPECT_EQ(Count(fe, "7018"), 1u);
}

TEST_F(CardDialogFixture, AutoStartPaysAtOnceAndAutoCloseEndsWithTheTerminalNotices) {
    Open();
    Remit().hostMain = parent->GetSafeHwnd();
    remit::SetParam("LIMITIP", "1");
    stub.Script("POSP_Sale", 1);
    std::filesystem::create_directories(dir.path() / "log");
    auto d = std::make_unique<CShowprintdlg>(parent.get());
    d->SetData("K2026122700000000009", "", "1.00", 1);
    d->m_bAutoStart = true;
    d->CreateModeless();
    d->ShowWindow(ui::SW_SHOW);
    ASSERT_TRUE(Idle(*d));
    EXPECT_TRUE(d->m_bPaid);
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !d->IsWindowVisible(); }, 5s));
    ui::PumpMessages();
    // The close gives the terminal back once: the hiding that ends the dialog says nothing more.
    EXPECT_EQ(parent->notices, (std::vector<std::string>{"564343,1", "564343,0"}));
    const std::string log = LogText();
    auto lines = [&](const std::string& text) {
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(lines("检测  要求停止检测外设"), 1u);
    EXPECT_EQ(lines("检测  要求启动检测外设"), 1u);

    // After a close, the dialog shown again and hidden without one still gives
    // the terminal back; its next close tells of it once.
    parent->notices.clear();
    auto again = Dialog(1, false);
    again->SendMessage(ui::WM_CLOSE);
    again->ShowWindow(ui::SW_SHOW);
    again->ShowWindow(ui::SW_HIDE);
    again->ShowWindow(ui::SW_SHOW);
    again->SendMessage(ui::WM_CLOSE);
    ui::PumpMessages();
    EXPECT_FALSE(again->IsWindowVisible());
    EXPECT_EQ(parent->notices, (std::vector<std::string>{"564343,1", "564343,0", "564343,1", "564343,0",
                                                         "564343,1", "564343,0"}));
    EXPECT_EQ(stub.Calls("POSP_Sale").size(), 1u);
}

TEST_F(CardDialogFixture, CloseIsLockedWhileTheJobWaitsAndCancelGivesUpTheWait) {
    Open();
    remit::SetParam("LIMITIP", "1");
    terminal.Clear();  // another terminal job holds it
    auto d = Dialog(1, true);
    d->SendMessage(ui::WM_COMMAND, CShowprintdlg::kPay, 0);
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !d->StatusText().empty(); }, 10s));
    d->SendMessage(ui::WM_CLOSE);
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_TRUE(d->running());
    EXPECT_TRUE(d->CancelButton().IsWindowEnabled());
    d->SendMessage(ui::WM_COMMAND, CShowprintdlg::kCancel, 0);
    ASSERT_TRUE(Idle(*d));
    EXPECT_EQ(d->lastResult(), -1);
    EXPECT_TRUE(stub.Calls("POSP_Sale").empty());
    EXPECT_EQ(d->ResultText(), "付款失败，请重试！");
}

// An exit ends the card dialog while its job runs: after DoModal the job is
// finished. A sale under way (held a second before the core) is waited for
// with the events running and taken as paid; a wait for the terminal, which
// another job holds, is given up with nothing charged (the terminal comes free
// after 3 s, so a wait that is not given up charges the card then).
TEST_F(CardDialogFixture, AJobAnExitLeftRunningIsFinishedAfterTheDialog) {
    dir.write("config.xml",
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>1000</PayoutSettleMs>"
              "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs></Info>");
    Open();
    remit::SetParam("LIMITIP", "1");
    stub.Script("POSP_Sale", 1);
    const struct {
        const char* name;
        bool terminalFree, paid;
    } cases[] = {{"a sale under way", true, true}, {"a wait for the terminal", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.terminalFree ? terminal.Set() : terminal.Clear();
        stub.ClearCalls();
        CShowprintdlg d(parent.get());
        d.SetData("K2026122700000000001", "", "12.50", 1);
        d.SetAutoClose(false);
        std::atomic<bool> finished{false};
        std::thread freed([&] {
            for (int i = 0; i < 300 && !finished; ++i) std::this_thread::sleep_for(10ms);
            terminal.Set();
        });
        // A task the UI thread runs once the modal run has ended: while the
        // dialog's end still waits for the sale, or only after it.
        bool seenTheRun = false, served = false, servedWhileTheJobRan = false;
        std::function<void()> afterTheRun = [&] {
            if (d.IsModal()) seenTheRun = true;
            if (!seenTheRun || d.IsModal()) return ui::RunOnUiThread(afterTheRun);
            servedWhileTheJobRan = d.running();
            served = true;
        };
        ui::RunOnUiThread(afterTheRun);
        {
            UntilOnUi exit(ExitDuringTheCardJob(parent->GetSafeHwnd(), !c.terminalFree));
            d.DoModal();
        }
        ui::PumpMessagesUntil([&] { return served; }, 10s);
        d.FinishJob();
        finished = true;
        freed.join();
        if (c.paid) {
            EXPECT_TRUE(servedWhileTheJobRan) << "the dialog's end ran no events while the sale went on";
        }
        EXPECT_FALSE(d.running());
        EXPECT_EQ(d.m_bPaid, c.paid);
        EXPECT_EQ(stub.Calls("POSP_Sale").size(), c.paid ? 1u : 0u);
    }
}

// ---- the small dialogs and the bank lookup ----

TEST_F(MainFixture, CountdownChooserAndSyncHint) {
    CShowmessage box(parent.get());
    box.CreateModeless();
    box.ShowWindow(ui::SW_SHOW);
    for (int i = 0; i < 29; ++i) box.SendMessage(ui::WM_TIMER, CShowmessage::kTimer);
    EXPECT_EQ(box.CountdownText(), "对话框将在1秒后自动关闭");
    box.SendMessage(ui::WM_TIMER, CShowmessage::kTimer);
    EXPECT_EQ(box.CountdownText(), "对话框将在0秒后自动关闭");
    EXPECT_EQ(box.SecondsLeft(), 0);

    CSelectcolumn chooser(parent.get());
    chooser.CreateModeless();
    const std::vector<ListColumnRecord> columns = {{"ORDERXH", "序号", 0, true, 40},
                                                   {"A", "甲", 0, true, 0},
                                                   {"B", "乙", 0, false, 80},
                                                   {"C", "丙", 2, true, 80}};
    EXPECT_EQ(chooser.BuildColumns(columns), 40);
    chooser.Place({0, 0, 120, 40});
    EXPECT_EQ(chooser.BuildColumns({{"D", "丁", 0, true, 80}}), 40);
    ASSERT_EQ(chooser.Offered().size(), 1u);
    EXPECT_EQ(chooser.Offered()[0].key, "B");
    std::vector<std::string> keys;
    EXPECT_EQ(chooser.GetCheckedKeys(keys), 0);

    // The progress dialog follows a press anywhere in it, as if by its caption.
    CProgressdlg progress(parent.get());
    progress.CreateModeless();
    progress.ShowWindow(ui::SW_SHOW);
    const ui::Rect before = progress.GetWindowRect();
    ui::testing::MouseDown(progress.GetSafeHwnd(), {100, 5});
    ui::PumpMessages();
    EXPECT_TRUE(ui::IsCaptionDragActive());
    ui::testing::MouseDrag(progress.GetSafeHwnd(), {130, 25});
    ui::PumpMessages();
    EXPECT_EQ(progress.GetWindowRect().left, before.left + 30);
    EXPECT_EQ(progress.GetWindowRect().top, before.top + 20);
    ui::testing::MouseUp(progress.GetSafeHwnd(), {130, 25});
    ui::PumpMessages();
    EXPECT_FALSE(ui::IsCaptionDragActive());
    progress.SetText("正在下载 1/3");
    progress.SetPos(1);
    ui::PumpMessages();
    EXPECT_EQ(progress.Text(), "正在下载 1/3");
    EXPECT_EQ(progress.Bar().GetPosition(), 1);

    CMessagedlg hint("收款行别", parent.get());
    EXPECT_EQ(hint.HintText(), "如果收款行别列表无法找到您所需的收款行别，请同步最新的收款行别信息");
}

TEST_F(MainFixture, BankLookupListsTheCityAndKeywordRows) {
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(this->db()));
        for (int t : {1, 2, 3, 4}) db.ClearTable(t);
        db.InsertProvince("11", "北京");
        db.InsertHeadBank("102", "工商银行");
        db.InsertCity({"11", "1100", "北京市"});
        for (int i = 0; i < 6; ++i)
            db.InsertBankInfo({"11", "1100", "102", "30110" + std::to_string(i),
                               (i == 1 || i == 4 ? "朝阳" : "海淀") + std::to_string(i)});
        remit::FillRegionLists(db);
    }
    CRemitdeskbankdlg d(parent.get());
    d.CreateModeless();
    d.ShowWindow(ui::SW_SHOW);
    d.Search();  // no city chosen yet
    EXPECT_EQ(d.List().GetRowCount(), 0);
    EXPECT_EQ(d.List().GetItemValue(0, "Bankid"), "");
    d.City().SetCurSel(0);
    d.Bank().SetCurSel(0);
    d.Search();
    EXPECT_EQ(d.List().GetRowCount(), 6);
    d.Keyword().SetWindowText("朝阳");
    d.Search();
    ASSERT_EQ(d.List().GetRowCount(), 2);
    EXPECT_EQ(d.List().GetItemValue(0, "ORDERXH"), "2");
    EXPECT_EQ(d.List().GetItemValue(1, "ORDERXH"), "5");
    EXPECT_EQ(d.List().GetItemValue(1, "Cityname"), "北京市");
}

// ---- the add / edit and choose dialogs ----

namespace {

// One province, city and head bank with two branches, in the store and the lists.
void SeedZhuhai(const std::string& path) {
    CClientDb store;
    EXPECT_TRUE(store.Open(path));
    store.InsertProvince("44", "广东省");
    store.InsertCity({"44", "5820", "珠海市"});
    store.InsertHeadBank("102", "中国工商银行");
    store.InsertBankInfo({"44", "5820", "102", "102585000011", "工商银行珠海分行"});
    store.InsertBankInfo({"44", "5820", "102", "102585000022", "工商银行香洲支行"});
    remit::FillRegionLists(store);
}

struct PayeeDialogFixture : MainFixture {
    testkit::MessageBoxes boxes;
    PayeeDialogFixture() {
        dir.write("config.xml",
                  "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutListPauseMs>0</PayoutListPauseMs></Info>");
        SeedZhuhai(db());
        for (const char* t : {"7000", "7001"})
            fe.script(t, sim::ReplyWith{[t = std::string(t)](const sim::RecordedRequest&, const Json::Value& m) {
                          Json::Value v = sim::echoReply(m, t + "_00", "交易成功");
                          if (t == "7001") v["ID"] = "7301";
                          return v;
                      }});
    }
};

}  // namespace

TEST_F(PayeeDialogFixture, AddDialogMovesOnWithEnterIgnoresEscAndSavesTheRecord) {
    CRemitdesksfkrgldlg d(parent.get());
    d.Init(1, 0);
    ASSERT_TRUE(d.CreateModeless());
    d.ShowWindow(ui::SW_SHOW);
    EXPECT_EQ(d.GetWindowText(), "新增付款人");
    d.Edit(CRemitdesksfkrgldlg::kName).SetWindowText("李四");
    ui::testing::SetFocusTo(d.Edit(CRemitdesksfkrgldlg::kName).GetSafeHwnd());
    d.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    EXPECT_TRUE(boxes.texts.empty());  // Enter in the name saves nothing
    d.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_EQ(fe.requestCount(), 0u);

    d.SendMessage(ui::WM_COMMAND, CRemitdesksfkrgldlg::kSave, 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "请输入付款人卡（账）号");

    // The account takes digits only: no sign, no point.
    ui::testing::SetFocusTo(d.Edit(CRemitdesksfkrgldlg::kAccount).GetSafeHwnd());
    ui::testing::TypeText(d.Edit(CRemitdesksfkrgldlg::kAccount).GetSafeHwnd(), "-62.2");
    EXPECT_EQ(d.Edit(CRemitdesksfkrgldlg::kAccount).GetWindowText(), "622");
    d.Edit(CRemitdesksfkrgldlg::kAccount).SetWindowText("6222020200112233445");
    d.Bank().SelectByKey("102");
    d.Province().SelectByKey("44");
    d.SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | CRemitdesksfkrgldlg::kProvince, 0);
    d.City().SelectByKey("5820");
    d.SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | CRemitdesksfkrgldlg::kCity, 0);
    ASSERT_EQ(d.Branch().GetCount(), 2);
    EXPECT_EQ(d.Branch().GetCurSel(), 0);
    d.SendMessage(ui::WM_COMMAND, CRemitdesksfkrgldlg::kSave, 0);
    ASSERT_TRUE(d.saved()) << (boxes.texts.empty() ? "" : boxes.texts.back());
    EXPECT_EQ(d.record().id, "7301");
    EXPECT_EQ(d.record().branchName, "工商银行珠海分行");
    EXPECT_EQ(Count(fe, "7000"), 1u);
    EXPECT_EQ(Count(fe, "7001"), 1u);
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    std::vector<clientdb::PayeeRecord> payers;
    store.GetPayees("1", payers);
    ASSERT_EQ(payers.size(), 1u);
    EXPECT_EQ(payers[0].ID, "7301");
}

TEST_F(PayeeDialogFixture, NumberSearchInAnotherProvinceSetsProvinceAndCity) {
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    store.InsertProvince("11", "北京市");
    store.InsertCity({"11", "1000", "北京市"});
    store.InsertBankInfo({"11", "1000", "102", "102100099996", "工商银行北京分行"});
    remit::FillRegionLists(store);
    CRemitdesksfkrgldlg d(parent.get());
    d.Init(0, 1);
    d.SetField("PROVID", "44");
    d.SetField("CityId", "5820");
    d.SetField("nombankid", "102");
    d.SetField("BankId", "102585000022");
    d.SetField("Name", "王五");
    d.SetField("other", "x");
    ASSERT_TRUE(d.CreateModeless());
    EXPECT_EQ(d.GetWindowText(), "修改收款人");
    EXPECT_EQ(d.Edit(CRemitdesksfkrgldlg::kName).GetWindowText(), "王五");
    EXPECT_EQ(d.Branch().GetSelectedKey(), "102585000022");  // edit mode keeps the record's branch
    d.SendMessage(ui::WM_COMMAND, CRemitdesksfkrgldlg::kNumberMode, 0);
    d.Edit(CRemitdesksfkrgldlg::kKeyword).SetWindowText("100099");
    d.SendMessage(ui::WM_COMMAND, CRemitdesksfkrgldlg::kSearch, 0);
    ASSERT_EQ(d.Branch().GetCount(), 1);
    EXPECT_EQ(d.Province().GetSelectedKey(), "11");
    EXPECT_EQ(d.City().GetSelectedKey(), "1000");
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PayeeDialogFixture, ChooseListsFilteredRowsWithTheirPlacesAndReturnsSevenFields) {
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        for (int i = 1; i <= 4; ++i)
            store.InsertPayee({"1", std::to_string(i), "付款人" + std::to_string(i) + (i == 3 ? "珠海" : ""),
                               "62220000" + std::to_string(i), "",
                               {"44", "5820", "102", "10258500001" + std::to_string(i), "工商银行"}},
                              1);
    }
    CRemitdeskselectsfkrdlg d(parent.get());
    ASSERT_TRUE(d.CreateModeless());
    d.ShowWindow(ui::SW_SHOW);
    EXPECT_EQ(d.GetWindowText(), "选择付款人");
    EXPECT_EQ(d.List().GetRowCount(), 4);
    d.FillList("1", "珠海");
    ASSERT_EQ(d.List().GetRowCount(), 1);
    EXPECT_EQ(d.List().GetItemValue(0, "ORDERXH"), "3");
    d.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    EXPECT_FALSE(d.chosen());
    d.ChooseRow(-1);
    EXPECT_FALSE(d.chosen());
    d.ChooseRow(0);
    ASSERT_TRUE(d.chosen());
    const auto& r = d.result();
    EXPECT_EQ(r.Name, "付款人3珠海");
    EXPECT_EQ(r.Account, "622200003");
    EXPECT_EQ(r.Bank.BankId, "102585000013");
    EXPECT_EQ(r.Bank.BankName, "工商银行");
    EXPECT_EQ(r.Bank.ProvId, "44");
    EXPECT_EQ(r.Bank.CityID, "5820");
    EXPECT_EQ(r.Bank.FBankId, "102");
}

TEST_F(PayeeDialogFixture, ChooseFilterMatchesNamesOrBranchesNotAccountsAndKeepsTheRowsPlaces) {
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        for (int i = 1; i <= 10; ++i) {
            const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
            const bool inName = i == 2 || i == 9, inBranch = i == 5, inAccount = i == 7;
            store.InsertPayee({"1", n, "付款人" + n + (inName ? "-77" : ""), inAccount ? "622277007" : "6222000" + n, "",
                               {"44", "5820", "102", "1025850000" + n, inBranch ? "测试77支行" : "工商银行"}},
                              1);
        }
    }
    CRemitdeskselectsfkrdlg d(parent.get());
    ASSERT_TRUE(d.CreateModeless());
    d.ShowWindow(ui::SW_SHOW);
    ASSERT_EQ(d.List().GetRowCount(), 10);
    d.Filter().SetWindowText("77");
    d.SendMessage(ui::WM_COMMAND, CRemitdeskselectsfkrdlg::kSearch, 0);
    std::vector<std::string> numbers;
    for (int row = 0; row < d.List().GetRowCount(); ++row) numbers.push_back(d.List().GetItemValue(row, "ORDERXH"));
    EXPECT_EQ(numbers, (std::vector<std::string>{"2", "5", "9"}));
}

// ---- the payee and payer books ----

namespace {

struct BookFixture : PayeeDialogFixture {
    sim::PayeeBook book{20, 4, true};
    int answer = ui::IDYES;  // what the delete question is answered
    std::vector<ui::MessageBoxCall> asked;
    ui::MessageBoxHook previous;
    BookFixture() {
        previous = ui::SetMessageBoxHook([this](const ui::MessageBoxCall& c) {
            asked.push_back(c);
            return (c.flags & ui::MB_YESNO) ? answer : ui::IDOK;
        });
        {
            CClientDb store;
            EXPECT_TRUE(store.Open(db()));
            store.InsertProvince("11", "北京市");
            store.InsertCity({"11", "1100", "北京"});
        }
        std::filesystem::create_directories(dir.path() / "log");
        ServeBook();
    }
    // The book by 7002, and 7001 / 7000 answered with `code` (refusals "_01").
    void ServeBook(const std::string& code = "00", const std::string& text = "交易成功") {
        fe.clearScripts();
        fe.script("7002", sim::ReplyWith{[this](const sim::RecordedRequest&, const Json::Value& m) {
                      return sim::payeePageReply(m, book);
                  }});
        for (const char* t : {"7000", "7001"})
            fe.script(t, sim::ReplyWith{[t = std::string(t), code, text](const sim::RecordedRequest&,
                                                                         const Json::Value& m) {
                          return sim::echoReply(m, t + "_" + code, text);
                      }});
    }
    ~BookFixture() override { ui::SetMessageBoxHook(previous); }
    CRemitdeskBookPage& Book(int kind) {
        return *static_cast<CRemitdeskBookPage*>(P(kind == 1 ? CRemitdeskPage::PayerBook : CRemitdeskPage::PayeeBook));
    }
    bool Idle(CRemitdeskBookPage& b) {
        return ui::PumpMessagesUntil([&] { return !b.busy(); }, 10s) && main->IsWindowEnabled();
    }
    void Press(CRemitdeskBookPage& b, int id) {
        b.SendMessage(ui::WM_COMMAND, id, 0);
        ASSERT_TRUE(Idle(b));
    }
    // The last request of a type from the pages (the start-up preload asks 30 a page).
    Json::Value Last(const std::string& type) {
        Json::Value last;
        for (const auto& r : fe.requests()) {
            if (r.transType != type) continue;
            Json::Value m = *sim::parseJson(r.message());
            if (m["TransData"]["PageSize"].asString() != "30") last = m;
        }
        return last;
    }
};

}  // namespace

TEST_F(BookFixture, ActivationQueriesQuietlyAndRowsSkipRecordsWithoutId) {
    Open();
    CRemitdeskBookPage& payees = Book(0);
    ASSERT_TRUE(Idle(payees));
    // Record 2 has no ID: 15 records give 14 rows, numbered without a gap.
    ASSERT_EQ(payees.List().GetRowCount(), 14);
    EXPECT_EQ(payees.List().GetItemValue(1, "ORDERXH"), "2");
    EXPECT_EQ(payees.List().GetItemValue(1, "ID"), "100003");
    EXPECT_EQ(payees.List().GetItemValue(0, "areaname"), "北京市北京");
    EXPECT_EQ(payees.List().GetItemValue(0, "OPBUTTON"), "编辑/汇款/删除");
    EXPECT_EQ(payees.PageLabel().GetWindowText(), "第 1 页 共 2 页 |每页 15 条 共 20 条");
    const Json::Value q = Last("7002");
    EXPECT_EQ(q["TransData"]["MsgType"].asString(), "0");
    EXPECT_EQ(q["TransData"]["PageSize"].asString(), "15");
    EXPECT_EQ(q["userData"]["Name"].asString(), "");

    // The payer book: its own texts; a refused query on activation says nothing.
    fe.clearScripts();
    fe.script("7002", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, "7002_01", "查询失败");
              }});
    CRemitdeskBookPage& payers = Book(1);
    main->SendMessage(WM_TAB_CHANGED, 1, 3);
    ASSERT_TRUE(Idle(payers));
    EXPECT_EQ(payers.List().GetRowCount(), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(payers.m_nPageCount, 0);
    // Enter from the host searches and shows the refusal.
    EXPECT_EQ(payers.OnKey(Key(13)), 1);
    ASSERT_TRUE(Idle(payers));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "错误");
    EXPECT_NE(asked[0].text.find("查询失败"), std::string::npos);
    // No pages: 下一页 stays on page 1 and 尾页 asks nothing.
    const std::size_t sent = Count(fe, "7002");
    payers.SendMessage(ui::WM_COMMAND, CRemitdeskbaseDlg::kNext, 0);
    payers.SendMessage(ui::WM_COMMAND, CRemitdeskbaseDlg::kLast, 0);
    EXPECT_EQ(payers.m_nCurrentPage, 1);
    EXPECT_EQ(Count(fe, "7002"), sent);
}

// The host destroys its panel before it frees the library (whose objects the
// pages' workers use): a book's query in flight has ended when the panel is
// gone. Its answer comes a second after the ask, so a loaded machine still
// finds the worker running when the panel goes.
TEST_F(BookFixture, AQueryInFlightEndsWhenTheHostDestroysItsPanel) {
    Open();
    CRemitdeskBookPage& payees = Book(0);
    ASSERT_TRUE(Idle(payees));
    fe.clearScripts();
    fe.script("7002", sim::Delay{1s});
    const std::size_t before = Count(fe, "7002");
    payees.SendMessage(ui::WM_COMMAND, CRemitdeskbaseDlg::kNext, 0);
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count(fe, "7002") > before; }, 10s));
    ASSERT_TRUE(payees.WorkRunning());
    parent->DestroyWindow();
    EXPECT_FALSE(payees.WorkRunning());
}

TEST_F(BookFixture, SearchTextStaysForPagingAcrossTabSwitchesAndGoTakesOnlyOtherPages) {
    book.payees = 40;
    Open();
    CRemitdeskBookPage& payees = Book(0);
    ASSERT_TRUE(Idle(payees));
    payees.SearchEdit().SetWindowText("收款人");
    Press(payees, CRemitdeskBookPage::kSearch);
    EXPECT_EQ(payees.searchText(), "收款人");
    EXPECT_EQ(payees.m_nPageCount, 3);
    // Back to the tab: the edit is cleared, rows and stored text stay, no query.
    const std::size_t sent = Count(fe, "7002");
    main->SendMessage(WM_TAB_CHANGED, 1, 2);
    EXPECT_EQ(payees.SearchEdit().GetWindowText(), "");
    EXPECT_EQ(Count(fe, "7002"), sent);
    Press(payees, CRemitdeskbaseDlg::kNext);
    EXPECT_EQ(Last("7002")["userData"]["Name"].asString(), "收款人");
    EXPECT_EQ(Last("7002")["TransData"]["CurPage"].asString(), "2");
    EXPECT_EQ(payees.List().GetRowCount(), 15);

    const struct {
        const char* box;
        bool asks;
    } goes[] = {{"", false}, {"2", false}, {"4", false}, {"0", false}, {"3", true}};
    for (const auto& g : goes) {
        SCOPED_TRACE(g.box);
        const std::size_t before = Count(fe, "7002");
        payees.PageBox().SetWindowText(g.box);
        Press(payees, CRemitdeskbaseDlg::kGo);
        EXPECT_EQ(Count(fe, "7002"), before + (g.asks ? 1 : 0));
    }
    EXPECT_EQ(payees.m_nCurrentPage, 3);
    EXPECT_EQ(payees.List().GetRowCount(), 10);
    // 尾页 in the payee book leaves 首页 and 上一页 on, 下一页 and 尾页 off.
    Press(payees, CRemitdeskbaseDlg::kLast);
    EXPECT_TRUE(payees.Button(CRemitdeskbaseDlg::kFirst).IsWindowEnabled());
    EXPECT_TRUE(payees.Button(CRemitdeskbaseDlg::kPrev).IsWindowEnabled());
    EXPECT_FALSE(payees.Button(CRemitdeskbaseDlg::kNext).IsWindowEnabled());
    EXPECT_FALSE(payees.Button(CRemitdeskbaseDlg::kLast).IsWindowEnabled());
    EXPECT_TRUE(asked.empty());
}

TEST_F(BookFixture, DeleteAsksThenRemovesTheRowAndItsLocalCopyAndARefusalKeepsIt) {
    book.payers = 1;
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        store.InsertPayee({"1", "500001", "付款人1", "6200", "", {"11", "1100", "100", "3011", "x"}}, 1);
    }
    Open();
    CRemitdeskBookPage& payers = Book(1);
    main->SendMessage(WM_TAB_CHANGED, 1, 3);
    ASSERT_TRUE(Idle(payers));
    ASSERT_EQ(payers.List().GetRowCount(), 1);
    EXPECT_EQ(payers.List().GetItemValue(0, "OPBUTTON"), "编辑/删除");
    const std::string label = payers.PageLabel().GetWindowText();

    answer = ui::IDNO;
    payers.RowButton(0, 2);
    EXPECT_EQ(Count(fe, "7001"), 0u);
    payers.RowButton(0, 3);  // the payer book has two buttons
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "确定要删除选中的记录吗？");

    ServeBook("01", "记录不存在");
    answer = ui::IDYES;
    payers.RowButton(0, 2);
    ASSERT_TRUE(Idle(payers));
    EXPECT_EQ(payers.List().GetRowCount(), 1);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].caption, "错误");

    ServeBook();
    payers.RowButton(0, 2);
    ASSERT_TRUE(Idle(payers));
    EXPECT_EQ(payers.List().GetRowCount(), 0);
    EXPECT_EQ(payers.PageLabel().GetWindowText(), label);
    const Json::Value d = Last("7001");
    EXPECT_EQ(d["TransData"]["MsgType"].asString(), "1");
    EXPECT_EQ(d["TransData"]["oprType"].asString(), "3");
    EXPECT_EQ(d["userData"]["ID"].asString(), "500001");
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    std::vector<clientdb::PayeeRecord> left;
    store.GetPayees("1", left);
    EXPECT_TRUE(left.empty());
}

TEST_F(BookFixture, RemitHandsThePayeeToTheEntryPageWithoutTheTabNotice) {
    Open();
    CRemitdeskBookPage& payees = Book(0);
    ASSERT_TRUE(Idle(payees));
    main->Tabs().SelectTab(2, 0, 0);
    const int clears = P(CRemitdeskPage::Entry)->clears();
    payees.RowButton(0, 2);
    EXPECT_EQ(main->Tabs().GetCurrentTab(), 1);
    EXPECT_EQ(P(CRemitdeskPage::Entry)->clears(), clears);
    const auto& f = P(CRemitdeskPage::Entry)->payeeFields();
    const std::vector<std::string> keys{"Name", "Account", "ProvId", "CityId", "NomBankId", "BankId", "Phone"};
    ASSERT_EQ(f.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(f[i].first, keys[i]);
        EXPECT_EQ(f[i].second, payees.List().GetItemValue(0, keys[i]));
    }
}

TEST_F(BookFixture, AnEditUpdatesItsRowKeepsTheRegionAndLogsBothAccountsMasked) {
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        store.InsertHeadBank("101", "测试行");
        store.InsertBankInfo({"11", "1100", "101", "301100010001", "测试银行第1支行"});
    }
    Open();
    CRemitdeskBookPage& payees = Book(0);
    ASSERT_TRUE(Idle(payees));
    const std::string oldAccount = payees.List().GetItemValue(0, "Account");
    const std::string area = payees.List().GetItemValue(0, "areaname");
    const std::string newAccount = "6228480011223344556";
    ui::RunOnUiThread([&] {
        CRemitdesksfkrgldlg* d = payees.editing();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Edit(CRemitdesksfkrgldlg::kName).GetWindowText(), "收款人1");
        d->Edit(CRemitdesksfkrgldlg::kAccount).SetWindowText(newAccount);
        d->Edit(CRemitdesksfkrgldlg::kPhone).SetWindowText("13900000000");
        d->SendMessage(ui::WM_COMMAND, CRemitdesksfkrgldlg::kSave, 0);
    });
    payees.RowButton(0, 1);
    EXPECT_EQ(payees.List().GetItemValue(0, "Account"), newAccount);
    EXPECT_EQ(payees.List().GetItemValue(0, "Phone"), "13900000000");
    EXPECT_EQ(payees.List().GetItemValue(0, "areaname"), area);
    EXPECT_EQ(Last("7001")["TransData"]["oprType"].asString(), "1");
    EXPECT_EQ(Last("7001")["userData"]["ID"].asString(), "100001");
    const std::string log = LogText();
    EXPECT_NE(log.find("收款人修改成功,修改账号 " + remit::MaskAccount(oldAccount) + "-->" +
                       remit::MaskAccount(newAccount)),
              std::string::npos);
    EXPECT_EQ(log.find(newAccount), std::string::npos);
    EXPECT_EQ(log.find(oldAccount), std::string::npos);
}

TEST_F(BookFixture, TheColumnChooserSetsTheVisibleColumns) {
    Open();
    CRemitdeskBookPage& payees = Book(0);
    ASSERT_TRUE(Idle(payees));
    main->Tabs().SelectTab(2, 0, 0);
    payees.SendMessage(ui::WM_COMMAND, CRemitdeskbaseDlg::kColumns, 0);
    CSelectcolumn* chooser = payees.Chooser();
    ASSERT_TRUE(chooser->IsWindowVisible());
    EXPECT_TRUE(payees.List().IsWindowVisible());
    ASSERT_NE(chooser->Box(0), nullptr);
    EXPECT_EQ(chooser->Offered()[1].key, "Name");
    chooser->Box(1)->SetCheck(false);
    payees.SendMessage(WM_REMIT_COLUMNS);
    bool nameShown = true, numberShown = false;
    for (const auto& c : payees.List().Columns()) {
        if (c.key == "Name") nameShown = c.visible;
        if (c.key == "ORDERXH") numberShown = c.visible;
    }
    EXPECT_FALSE(nameShown);
    EXPECT_TRUE(numberShown);
}

// ---- downloads of bank data from the add / edit dialog ----

namespace {

// The hint dialog answered by the test.
struct SyncingDialog : CRemitdesksfkrgldlg {
    using CRemitdesksfkrgldlg::CRemitdesksfkrgldlg;
    std::vector<std::string> asked;
    bool answer = true;
    bool AskSync(const std::string& word) override {
        asked.push_back(word);
        return answer;
    }
};

}  // namespace

TEST_F(PayeeDialogFixture, LinksCheckFirstAskThenDownloadIntoTheCombos) {
    dir.write("config.xml",
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutListPauseMs>0</PayoutListPauseMs>"
              "<PayoutSyncPausePercent>0</PayoutSyncPausePercent></Info>");
    SyncingDialog d(parent.get());
    d.Init(0, 0);
    ASSERT_TRUE(d.CreateModeless());
    d.ShowWindow(ui::SW_SHOW);
    d.SendMessage(ui::WM_COMMAND, CRemitdesksfkrgldlg::kCityLink, 0);
    d.SendMessage(ui::WM_COMMAND, CRemitdesksfkrgldlg::kBranchLink, 0);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"省份不能为空", "请确定收款行别和省份地区不能为空"}));
    d.answer = false;
    d.SendMessage(ui::WM_COMMAND, CRemitdesksfkrgldlg::kBankLink, 0);
    EXPECT_EQ(d.asked, std::vector<std::string>{"收款行别"});
    EXPECT_EQ(Count(fe, "7011"), 0u);

    // Head banks: three, one without a code; the progress closes by itself.
    d.answer = true;
    sim::serveHeadBanks(fe, {3, true});
    d.StartSync(0);
    EXPECT_FALSE(d.syncing());
    EXPECT_FALSE(d.Progress().IsWindowVisible());
    ASSERT_EQ(d.Bank().GetCount(), 2);
    EXPECT_EQ(d.Bank().GetSelectedKey(), "102");

    // Cities: none on the server empties the city and branch combos.
    d.Province().SelectByKey("44");
    d.SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | CRemitdesksfkrgldlg::kProvince, 0);
    ASSERT_GT(d.City().GetCount(), 0);
    sim::serveBankCatalogue(fe, {0, 2, false});
    d.StartSync(1);
    EXPECT_EQ(d.City().GetCount(), 0);
    EXPECT_EQ(d.Branch().GetCount(), 0);
    EXPECT_EQ(d.asked.back(), "城市");

    // A refused city download says why and changes nothing.
    fe.clearScripts();
    fe.script("7012", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  return sim::echoReply(m, "7012_01", "省份不存在");
              }});
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        store.InsertCity({"44", "5820", "珠海市"});
    }
    d.SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | CRemitdesksfkrgldlg::kProvince, 0);
    ASSERT_EQ(d.City().GetCount(), 1);
    const std::size_t shown = boxes.texts.size();
    d.StartSync(1);
    EXPECT_EQ(d.City().GetCount(), 1);
    ASSERT_EQ(boxes.texts.size(), shown + 1);
    EXPECT_NE(boxes.texts.back().find("省份不存在"), std::string::npos);

    // Branches: two come down and are chosen from; none keeps them.
    fe.clearScripts();
    sim::serveBankCatalogue(fe, {0, 2, false});
    d.City().SelectByKey("5820");
    d.StartSync(2);
    ASSERT_EQ(d.Branch().GetCount(), 2);
    EXPECT_EQ(d.Branch().GetCurSel(), 0);
    fe.clearScripts();
    sim::serveBankCatalogue(fe, {0, 0, false});
    d.StartSync(2);
    EXPECT_EQ(d.Branch().GetCount(), 2);
    EXPECT_EQ(d.asked.size(), 6u);
}

// ---- a single payout: entry, confirm, pay ----

namespace {

// Branch answers (two a city) held back until the test opens the gate.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    explicit Gate(sim::FrontEndServer& fe) {
        fe.script("7012", sim::ReplyWith{[this](const sim::RecordedRequest&, const Json::Value& msg) {
                      std::unique_lock<std::mutex> hold(m);
                      cv.wait_for(hold, 10s, [this] { return open; });  // bounded: a failed test still ends
                      return sim::bankCatalogueReply(msg, {0, 2, false});
                  }});
    }
    void Open() {
        std::lock_guard<std::mutex> hold(m);
        open = true;
        cv.notify_all();
    }
    void Close() {
        std::lock_guard<std::mutex> hold(m);
        open = false;
    }
};

struct PayoutFixture : CardDialogFixture {
    std::string trade = "100.50";
    int confirmRefusals = 0;  // 7009 refused this many times first
    std::atomic<int> orders{0};
    PayoutFixture() {
        dir.write("config.xml",
                  "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>0</PayoutSettleMs>"
                  "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs>"
                  "<PayoutListPauseMs>0</PayoutListPauseMs><PayoutSyncPausePercent>0</PayoutSyncPausePercent></Info>");
        SeedZhuhai(db());
        fe.script("7006", sim::ReplyWith{[this](const sim::RecordedRequest&, const Json::Value& m) {
                      Json::Value v = sim::echoReply(m, "7006_00", "交易成功");
                      v["Rate"] = "2.00";
                      v["TradeAmount"] = trade;
                      return v;
                  }});
        fe.script("7003", sim::ReplyWith{[this](const sim::RecordedRequest&, const Json::Value& m) {
                      Json::Value v = sim::echoReply(m, "7003_00", "交易成功");
                      v["OrderNo"] = "K2026122700000000" + std::to_string(101 + orders++);
                      return v;
                  }});
        fe.script("7009", sim::ReplyWith{[this](const sim::RecordedRequest&, const Json::Value& m) {
                      if (confirmRefusals > 0) {
                          --confirmRefusals;
                          return sim::echoReply(m, "7009_01", "订单状态异常");
                      }
                      Json::Value v = sim::echoReply(m, "7009_00", "交易成功");
                      v["PrintData"] = "898440153990001|K1|10070|";
                      return v;
                  }});
    }
    CRemitdeskfkzddlg& Entry() { return *static_cast<CRemitdeskfkzddlg*>(P(CRemitdeskPage::Entry)); }
    CRemitdeskfkzddlg1& Bill() { return *static_cast<CRemitdeskfkzddlg1*>(P(CRemitdeskPage::Confirm)); }
    void Submit() { Entry().SendMessage(ui::WM_COMMAND, CRemitdeskfkzddlg::kSubmit, 0); }
    void Choose(int id, const std::string& key) {
        Entry().Combo(id).SelectByKey(key);
        Entry().SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | id, 0);
    }
    // A form that passes every check.
    void Fill() {
        using E = CRemitdeskfkzddlg;
        Entry().Edit(E::kName).SetWindowText("张三");
        Entry().Edit(E::kAccount).SetWindowText("6222020200112233445");
        Choose(E::kBank, "102");
        Choose(E::kProvince, "44");
        Choose(E::kCity, "5820");
        Entry().Edit(E::kAmount).SetWindowText("100");
        Entry().Combo(E::kPurpose).SetWindowText("货款");
        Entry().SetPayer({"李四", "6217000000000000001", "301100010001", "测试银行第1支行"});
    }
    Json::Value Last(const std::string& type) {
        Json::Value last;
        for (const auto& r : fe.requests())
            if (r.transType == type) last = *sim::parseJson(r.message());
        return last;
    }
    bool Settled() {
        return ui::PumpMessagesUntil([&] { return !Bill().busy(); }, 10s);
    }
    // The query page's and the payee book's first queries lift the window's
    // cover when they end, also while a branch fetch holds it: a case that
    // checks the fetch's cover waits for them first.
    void OpenSettled() {
        Open();
        auto& query = *static_cast<CRemitdeskfkcxdlg*>(P(CRemitdeskPage::Query));
        auto& payees = *static_cast<CRemitdeskBookPage*>(P(CRemitdeskPage::PayeeBook));
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !query.busy() && !payees.busy(); }, 10s));
    }
    // Each page's payment from a fresh window; `before` runs just before the press.
    void PayBill(const std::function<void()>& before) {
        Fill();
        Submit();
        before();
        Bill().OnConfirm();
    }
    CRemitdeskpzdlg& Voucher() { return *static_cast<CRemitdeskpzdlg*>(P(CRemitdeskPage::Voucher)); }
    void PayVoucher(const std::function<void()>& before) {
        for (const auto& [key, value] :
             {std::pair<const char*, const char*>{"OrderNo", "K2026122700000000101"},
              {"Amount", "100.50"},
              {"Rate", "2.00"},
              {"Status", "0"},
              {"PayName", "李四"},
              {"PayAcc", "6217000000000000001"}})
            Voucher().SetField(key, value);
        before();
        Voucher().OnPay();
    }
    CRemitdeskplzddlg1& Review() { return *static_cast<CRemitdeskplzddlg1*>(P(CRemitdeskPage::BatchReview)); }
    void PayBatchReview(const std::function<void()>& before) {
        CRemitdeskplzddlg1& r = Review();
        r.Reset();
        for (const auto& [key, value] :
             {std::pair<const char*, const char*>{"OrderNo", "K2026122700000000102"},
              {"Amount", "98.30"},
              {"Rate", "2.00"},
              {"SmsRate", "0.20"},
              {"xiaoji", "100.50"}})
            r.AddCell(value, key);
        r.CommitRow();
        r.SetBatchTotals(CRemitdeskplzddlg1::kFromMaking, 9830, 200, 20, 10050);
        r.SetPayer({"李四", "6217000000000000001", "301100010001", "测试银行第1支行"});
        r.Label(CRemitdeskplzddlg1::kAgree).SetCheck(true);
        before();
        r.Pay();
    }
    // A fresh host panel, as when the plug-in is opened again.
    void Reopen() {
        main.reset();
        parent = std::make_unique<CountingPanel>();
        parent->SetTemplate("panel", ui::WS_POPUP, ui::Size{795, 600});
        parent->CreateModeless();
        parent->ShowWindow(ui::SW_SHOW);
        Open();
    }
};

}  // namespace

TEST_F(PayoutFixture, SubmitChecksTheFormThenHandsTheBillToTheConfirmPage) {
    using E = CRemitdeskfkzddlg;
    Open();
    EXPECT_GT(Entry().Combo(E::kProvince).GetCount(), 0);
    Submit();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "请输入收款人姓名");
    Fill();
    ASSERT_EQ(Entry().Combo(E::kBranch).GetCount(), 2);
    EXPECT_EQ(Entry().Combo(E::kBranch).GetCurSel(), 0);
    Entry().SetPayer({});
    Submit();
    EXPECT_EQ(boxes.texts.back(), "请选择付款人");
    EXPECT_TRUE(Entry().Combo(E::kPurpose).HasText("货款"));  // a new purpose joins the list
    Fill();
    Entry().Edit(E::kAmount).SetWindowText("0.99");
    Submit();
    EXPECT_EQ(boxes.texts.back(), "您好,单笔交易金额不得小于1元");
    EXPECT_EQ(Count(fe, "7006"), 0u);

    Entry().Edit(E::kAmount).SetWindowText("100");
    Entry().Label(E::kSms).SetCheck(true);
    Entry().SendMessage(ui::WM_COMMAND, E::kSms, 0);
    Entry().Edit(E::kMobile).SetWindowText("13800000000");
    const std::size_t shown = boxes.texts.size();
    Submit();
    ASSERT_EQ(boxes.texts.size(), shown) << boxes.texts.back();
    EXPECT_EQ(Last("7000")["userData"]["ReceiveBank"].asString(), "中国工商银行");
    EXPECT_EQ(Last("7006")["TransData"]["Amount"].asString(), "100.00");
    EXPECT_EQ(main->Tabs().GetActivePage(1), 1);
    EXPECT_EQ(Bill().Label(CRemitdeskfkzddlg1::kTotal).GetWindowText(), "￥100.70");
    EXPECT_EQ(Bill().Label(CRemitdeskfkzddlg1::kPayeeName).GetWindowText(), "张三");
    // The order's date and the booking date, set once for the whole bill.
    const std::string date = Bill().Label(CRemitdeskfkzddlg1::kDate).GetWindowText();
    EXPECT_EQ(date.size(), 10u) << date;
    EXPECT_EQ(Bill().Label(CRemitdeskfkzddlg1::kBookDate).GetWindowText(), "记账日期：" + date);
    EXPECT_EQ(Entry().billQuote().total, "100.70");
    EXPECT_FALSE(Bill().Label(CRemitdeskfkzddlg1::kOrderNo).IsWindowVisible());
}

TEST_F(PayoutFixture, ConfirmCreatesOneOrderRetriesOnlyTheConfirmationThenPaysAndReprints) {
    using B = CRemitdeskfkzddlg1;
    Open();
    Fill();
    Entry().Label(CRemitdeskfkzddlg::kAddToBook).SetCheck(true);
    Submit();
    ASSERT_EQ(main->Tabs().GetActivePage(1), 1) << (boxes.texts.empty() ? "" : boxes.texts.back());
    remit::SetParam("YHKFK", "0");
    Bill().OnConfirm();
    EXPECT_EQ(boxes.texts.back(), "对不起，您无权限进行付款交易。");
    EXPECT_EQ(Count(fe, "7003"), 0u);

    remit::SetParam("YHKFK", "1");
    remit::SetParam("LIMITIP", "1");
    stub.Script("POSP_Sale", 1);
    confirmRefusals = 1;
    Bill().OnConfirm();
    Bill().OnConfirm();  // a second press while the first runs does nothing
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Count(fe, "7003"), 1u);
    EXPECT_EQ(Count(fe, "7009"), 1u);
    EXPECT_EQ(boxes.texts.back(), "订单状态异常");
    const std::string orderNo = Bill().orderNo();
    ASSERT_FALSE(orderNo.empty());
    EXPECT_TRUE(Bill().ConfirmButton().IsWindowEnabled());
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    namespace sql = clientdb::sql;
    const auto where = sql::Condition::Eq("OrderNo", orderNo);
    EXPECT_EQ(store.SelectRowColumns("orders", where)["PayState"], "1");

    int cards = 0;
    Bill().runCard = [&](CShowprintdlg& d) {
        ++cards;
        d.m_bAutoStart = true;
        d.SetAutoClose(true);
        d.DoModal();
        return d.m_bPaid;
    };
    Bill().OnConfirm();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Count(fe, "7003"), 1u);  // the retry confirms the same order
    EXPECT_EQ(Count(fe, "7009"), 2u);
    EXPECT_EQ(Last("7009")["OrderData"]["OrderNo"].asString(), orderNo);
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(Bill().state(), 2);
    EXPECT_EQ(Bill().Label(B::kStatus).GetWindowText(), "已受理");
    EXPECT_EQ(Bill().ConfirmButton().GetWindowText(), "重打印");
    EXPECT_EQ(Bill().BackButton().GetWindowText(), "返回");
    // Marked paid by the worker after the card, before the next job can start.
    EXPECT_TRUE(ui::PumpMessagesUntil([&] { return store.SelectRowColumns("orders", where)["PayState"] == "4"; }, 10s));
    EXPECT_EQ(store.SelectRowColumns("orders", where)["CheckState"], "1");
    EXPECT_EQ(store.CountRows("orders", where), 1);
    EXPECT_EQ(Entry().Edit(CRemitdeskfkzddlg::kName).GetWindowText(), "");
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count(fe, "7001") == 1; }, 10s));
    EXPECT_EQ(Last("7001")["userData"]["Name"].asString(), "张三");

    // Reprint: the card dialog in mode 2 with the total, nothing sent.
    int mode = 0;
    std::string amount;
    Bill().runCard = [&](CShowprintdlg& d) {
        mode = d.mode();
        amount = d.amount();
        return true;
    };
    Bill().OnConfirm();
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(amount, "100.50");
    EXPECT_EQ(Count(fe, "7009"), 2u);
    Bill().OnBack();
    EXPECT_EQ(main->Tabs().GetActivePage(1), 0);
}

// The unpaid row is written beside the confirmation, but is stored before the
// card dialog opens, for a new order and for one whose confirmation failed.
TEST_F(PayoutFixture, ANewOrdersUnpaidRowIsStoredBeforeTheCardDialogOpens) {
    Open();
    remit::SetParam("YHKFK", "1");
    remit::SetParam("LIMITIP", "1");
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    std::vector<std::string> seen;
    Bill().runCard = [&](CShowprintdlg&) {
        seen.push_back(store.SelectRowColumns(
            "orders", clientdb::sql::Condition::Eq("OrderNo", Bill().orderNo()))["PayState"]);
        return false;
    };
    for (int refusals : {0, 1}) {
        confirmRefusals = refusals;
        Fill();
        Submit();
        Bill().OnConfirm();
        ASSERT_TRUE(Settled());
        EXPECT_EQ(store.CountRows("orders", clientdb::sql::Condition::Eq("OrderNo", Bill().orderNo())), 1);
        Bill().OnBack();
    }
    EXPECT_EQ(seen, std::vector<std::string>{"1"});
}

// A new order's card dialog is made while its confirmation is out; it opens
// with that order's number, total and pay button all the same.
TEST_F(PayoutFixture, ANewOrdersCardDialogMadeAheadCarriesTheOrder) {
    Open();
    remit::SetParam("YHKFK", "1");
    remit::SetParam("LIMITIP", "1");
    bool made = false;
    std::string jobOrder, amount, pay;
    Bill().runCard = [&](CShowprintdlg& d) {
        made = d.IsWindow();
        jobOrder = d.Job().orderNo();
        amount = d.amount();
        pay = d.PayButton().GetWindowText();
        return false;
    };
    Fill();
    Submit();
    Bill().OnConfirm();
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(made);
    EXPECT_FALSE(Bill().orderNo().empty());
    EXPECT_EQ(jobOrder, Bill().orderNo());
    EXPECT_EQ(amount, "100.50");
    EXPECT_EQ(pay, "立即付款");
}

// An exit ends the card dialog while the card is being charged (the sale held
// a second before the core): the order is still marked paid, as the sale's
// end says, not left unpaid for a second charge.
TEST_F(PayoutFixture, ACardChargedWhileAnExitEndsTheCardDialogMarksTheOrderPaid) {
    dir.write("config.xml",
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>1000</PayoutSettleMs>"
              "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs>"
              "<PayoutListPauseMs>0</PayoutListPauseMs><PayoutSyncPausePercent>0</PayoutSyncPausePercent></Info>");
    Open();
    remit::SetParam("YHKFK", "1");
    remit::SetParam("LIMITIP", "1");
    stub.Script("POSP_Sale", 1);
    Fill();
    Submit();
    ASSERT_EQ(main->Tabs().GetActivePage(1), 1) << (boxes.texts.empty() ? "" : boxes.texts.back());
    {
        UntilOnUi exit(ExitDuringTheCardJob(parent->GetSafeHwnd()));
        Bill().OnConfirm();
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !Bill().busy(); }, 20s));
    }
    EXPECT_EQ(stub.Calls("POSP_Sale").size(), 1u);
    EXPECT_EQ(Bill().state(), 2);
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    const auto where = clientdb::sql::Condition::Eq("OrderNo", Bill().orderNo());
    EXPECT_TRUE(ui::PumpMessagesUntil([&] { return store.SelectRowColumns("orders", where)["PayState"] == "4"; }, 10s));
}

TEST_F(PayoutFixture, PickersSearchByNumberAtFirstThenByRegionAndFetchAnUnknownCitysBranches) {
    using E = CRemitdeskfkzddlg;
    OpenSettled();
    CRemitdeskfkzddlg& e = Entry();
    EXPECT_TRUE(e.Pickers().numberMode());  // the caption still reads 分行行号
    EXPECT_TRUE(e.Combo(E::kProvince).IsWindowVisible());
    Choose(E::kBank, "102");
    e.Edit(E::kKeyword).SetWindowText("585000022");
    e.SendMessage(ui::WM_COMMAND, E::kSearch, 0);
    ASSERT_EQ(e.Combo(E::kBranch).GetCount(), 1);
    EXPECT_EQ(e.Combo(E::kProvince).GetSelectedKey(), "44");
    EXPECT_EQ(e.Combo(E::kCity).GetSelectedKey(), "5820");

    e.SendMessage(ui::WM_COMMAND, E::kRegionMode, 0);
    EXPECT_EQ(e.Label(E::kCaption).GetWindowText(), "*分行关键字");
    e.SendMessage(ui::WM_COMMAND, E::kSearch, 0);
    EXPECT_EQ(e.Combo(E::kBranch).GetCount(), 2);
    EXPECT_EQ(e.Combo(E::kBranch).GetCurSel(), -1);

    // A city with no stored branches: fetched on a worker while the window is
    // covered, kept, none chosen; the next time they come from the store with
    // the first chosen.
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        store.InsertCity({"44", "5840", "中山市"});
        store.InsertCity({"44", "5850", "江门市"});
        store.InsertCity({"44", "5860", "佛山市"});
    }
    Gate gate(fe);
    Choose(E::kProvince, "44");
    Choose(E::kCity, "5840");
    EXPECT_TRUE(e.Pickers().fetching());
    EXPECT_FALSE(main->IsWindowEnabled());
    EXPECT_EQ(e.Combo(E::kBranch).GetCount(), 0);
    gate.Open();
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !e.Pickers().fetching(); }, 10s));
    EXPECT_TRUE(main->IsWindowEnabled());
    ASSERT_EQ(e.Combo(E::kBranch).GetCount(), 2);
    EXPECT_EQ(e.Combo(E::kBranch).GetCurSel(), -1);
    EXPECT_EQ(Count(fe, "7012"), 1u);
    Choose(E::kCity, "5840");
    EXPECT_EQ(e.Combo(E::kBranch).GetCurSel(), 0);
    EXPECT_EQ(Count(fe, "7012"), 1u);

    // A fetch that comes back after the pickers moved on is stored, not shown.
    gate.Close();
    Choose(E::kCity, "5850");
    Choose(E::kCity, "5820");
    gate.Open();
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !e.Pickers().fetching(); }, 10s));
    ASSERT_EQ(e.Combo(E::kBranch).GetCount(), 2);
    EXPECT_EQ(e.Combo(E::kBranch).GetSelectedKey(), "102585000011");
    EXPECT_TRUE(main->IsWindowEnabled());
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    std::vector<BankBranchRecord> kept;
    store.GetBankBranches(kept, {"44", "5850", "102", "", ""});
    EXPECT_EQ(kept.size(), 2u);

    // One city asked for twice before its branches are in: the second ask
    // waits its turn without holding the window, and they are kept once.
    gate.Close();
    Choose(E::kCity, "5860");
    Choose(E::kCity, "5860");
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count(fe, "7012") == 3; }, 10s));  // the first in flight
    EXPECT_TRUE(e.Pickers().fetching());
    gate.Open();
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !e.Pickers().fetching(); }, 10s));
    EXPECT_EQ(Count(fe, "7012"), 4u);
    EXPECT_EQ(e.Combo(E::kBranch).GetCount(), 2);
    kept.clear();
    store.GetBankBranches(kept, {"44", "5860", "102", "", ""});
    EXPECT_EQ(kept.size(), 2u);
}

// The window's end drops the branch fetches not begun and lets the one
// running end: an exit does not wait out every queued 7012. Each answer comes
// a second after its ask.
TEST_F(PayoutFixture, TheEntryPagesEndDropsTheQueuedBranchFetches) {
    using E = CRemitdeskfkzddlg;
    Open();
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        for (const char* city : {"5840", "5850", "5860"}) store.InsertCity({"44", city, "城市"});
    }
    Choose(E::kBank, "102");
    Entry().SendMessage(ui::WM_COMMAND, E::kRegionMode, 0);
    Choose(E::kProvince, "44");
    fe.script("7012", sim::Delay{1s});
    const std::size_t before = Count(fe, "7012");
    for (const char* city : {"5840", "5850", "5860"}) Choose(E::kCity, city);
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count(fe, "7012") > before; }, 10s));
    ASSERT_TRUE(Entry().Pickers().fetching());
    parent->DestroyWindow();
    std::vector<std::string> answered;  // by the time the window has gone
    for (const auto& r : fe.requests())
        if (r.transType == "7012") answered.push_back(r.replyStatus ? "answered" : "held");
    EXPECT_EQ(answered.size(), before + 1);
    EXPECT_EQ(answered.back(), "answered");  // the running fetch ended before the window went
}

// Each page's worker ends when the host destroys its panel, before the unload
// takes the objects it uses. Each answer comes a second after its ask, so a
// loaded machine still finds the worker running when the panel goes.
TEST_F(PayoutFixture, EachPagesWorkInFlightEndsWhenTheHostDestroysItsPanel) {
    using K = CRemitdeskPage;
    remit::SetParam("YHKFK", "1");  // the right to pay
    // Every other request is answered at once by the server's default.
    const auto hold = [this](const char* type) {
        fe.clearScripts();
        fe.script(type, sim::Delay{1s});
    };
    const struct {
        K::Kind page;
        const char* held;
        std::function<void()> start;
    } cases[] = {
        // First: the bill comes from the fixture's quote.
        {K::Confirm, "7003", [&] { PayBill([&] { hold("7003"); }); }},
        {K::Query, "7004",
         [&] {
             auto& q = *static_cast<CRemitdeskfkcxdlg*>(P(K::Query));
             // A query of the page's own may still run from the start: one at a time.
             EXPECT_TRUE(ui::PumpMessagesUntil([&] { return !q.busy(); }, 10s));
             hold("7004");
             q.Query();
         }},
        {K::Voucher, "7009", [&] { PayVoucher([&] { hold("7009"); }); }},
        {K::BatchReview, "7009", [&] { PayBatchReview([&] { hold("7009"); }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        Reopen();
        const std::size_t before = Count(fe, c.held);
        c.start();
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count(fe, c.held) > before; }, 10s));
        CRemitdeskPage& page = *P(c.page);
        ASSERT_TRUE(page.WorkRunning());
        parent->DestroyWindow();
        EXPECT_FALSE(page.WorkRunning());
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    }
}

// The same exit on each page that runs the card dialog, up to the window's
// end: the payout is marked paid once, as a normal paid sale marks it, and
// the page's work has ended by the time the panel has gone.
TEST_F(PayoutFixture, ASaleStillRunningWhenAnExitEndsTheCardDialogIsMarkedPaidOnEachPage) {
    using K = CRemitdeskPage;
    namespace sql = clientdb::sql;
    dir.write("config.xml",
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><Info><PayoutSettleMs>1000</PayoutSettleMs>"
              "<PayoutShownMs>0</PayoutShownMs><PayoutCloseMs>0</PayoutCloseMs>"
              "<PayoutListPauseMs>0</PayoutListPauseMs><PayoutSyncPausePercent>0</PayoutSyncPausePercent></Info>");
    remit::SetParam("YHKFK", "1");
    remit::SetParam("LIMITIP", "1");
    stub.Script("POSP_Sale", 1);
    orders = 10;  // the bill's order number apart from the voucher's
    CClientDb store;
    ASSERT_TRUE(store.Open(db()));
    const auto nothing = [] {};
    const struct {
        K::Kind page;
        std::function<void()> pay;
        std::function<bool()> busy;
        std::function<void()> shown;  // the page as a paid sale leaves it
        std::string row;              // the order's local row, if the page keeps one
    } cases[] = {
        {K::Confirm, [&] { PayBill(nothing); }, [&] { return Bill().busy(); },
         [&] {
             EXPECT_EQ(Bill().state(), 2);
             EXPECT_EQ(Bill().Label(CRemitdeskfkzddlg1::kStatus).GetWindowText(), "已受理");
         },
         "K2026122700000000111"},
        {K::Voucher, [&] { PayVoucher(nothing); }, [&] { return Voucher().paying(); },
         [&] { EXPECT_EQ(Voucher().status(), 1); }, "K2026122700000000101"},
        {K::BatchReview, [&] { PayBatchReview(nothing); }, [&] { return Review().busy(); },
         [&] {
             auto& confirm = *static_cast<CRemitdeskplzddlg2*>(P(K::BatchConfirm));
             EXPECT_TRUE(confirm.IsWindowVisible());
             EXPECT_EQ(confirm.List().GetRowCount(), 1);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Reopen();
        stub.ClearCalls();
        {
            UntilOnUi exit(ExitDuringTheCardJob(parent->GetSafeHwnd()));
            c.pay();
            ASSERT_TRUE(ui::PumpMessagesUntil([&] { return stub.Calls("POSP_Sale").size() == 1 && !c.busy(); }, 20s));
        }
        c.shown();
        CRemitdeskPage& page = *P(c.page);
        parent->DestroyWindow();
        EXPECT_FALSE(page.WorkRunning());
        EXPECT_EQ(stub.Calls("POSP_Sale").size(), 1u);
        if (!c.row.empty()) {  // marked by the time the window has gone
            const auto where = sql::Condition::Eq("OrderNo", c.row);
            EXPECT_EQ(store.CountRows("orders", where), 1);
            EXPECT_EQ(store.SelectRowColumns("orders", where)["PayState"], "4");
        }
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    }
}

// ---- the choose dialog's round trips from the entry page ----

namespace {

template <class D>
D* Top(ui::Window& w) {
    return dynamic_cast<D*>(&w);
}

bool ChooserShowing(ui::Window& w, int rows) {
    auto* c = Top<CRemitdeskselectsfkrdlg>(w);
    return c && c->IsWindowVisible() && c->List().GetRowCount() == rows;
}

}  // namespace

TEST_F(PayoutFixture, ChoosingAPayerCanAddOneOnTheWayAndHandsTheChosenOneToTheForm) {
    using E = CRemitdeskfkzddlg;
    using A = CRemitdesksfkrgldlg;
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        store.InsertPayee({"1", "41", "付款人甲", "6217000000000000411", "",
                           {"44", "5820", "102", "102585000011", "工商银行珠海分行"}},
                          1);
        store.InsertCity({"44", "5840", "中山市"});
    }
    sim::serveBankCatalogue(fe, {0, 2, false});
    Open();
    bool coveredWhileFetching = false;
    int fetched = -1;
    {
        ModalSteps steps(parent->GetSafeHwnd(),
                         {{[](ui::Window& w) { return ChooserShowing(w, 1); },
                           [](ui::Window& w) { w.PostMessage(ui::WM_COMMAND, CRemitdeskselectsfkrdlg::kAdd, 0); }},
                          // The add dialog over the hidden chooser; its city has no stored branches.
                          {[](ui::Window& w) { return Top<A>(w) != nullptr; },
                           [&](ui::Window& w) {
                               A& d = *Top<A>(w);
                               d.Edit(A::kName).SetWindowText("付款人乙");
                               d.Edit(A::kAccount).SetWindowText("6217000000000000422");
                               for (auto [id, key] : {std::pair{A::kBank, "102"}, {A::kProvince, "44"}, {A::kCity, "5840"}}) {
                                   (id == A::kBank ? d.Bank() : id == A::kProvince ? d.Province() : d.City()).SelectByKey(key);
                                   d.SendMessage(ui::WM_COMMAND, (ui::CBN_SELCHANGE << 16) | unsigned(id), 0);
                               }
                               coveredWhileFetching = d.fetching() && !d.IsWindowEnabled();
                           }},
                          {[](ui::Window& w) { return Top<A>(w) && !Top<A>(w)->fetching(); },
                           [&](ui::Window& w) {
                               A& d = *Top<A>(w);
                               fetched = d.IsWindowEnabled() && d.Branch().GetCurSel() == 0 ? d.Branch().GetCount() : -1;
                               d.SendMessage(ui::WM_COMMAND, A::kSave, 0);
                           }},
                          // Back in the chooser, the whole list again with the new payer.
                          {[](ui::Window& w) { return ChooserShowing(w, 2); },
                           [](ui::Window& w) {
                               auto& c = *Top<CRemitdeskselectsfkrdlg>(w);
                               for (int row = 0; row < 2; ++row)
                                   if (c.List().GetItemValue(row, "Name") == "付款人乙") return c.ChooseRow(row);
                           }}});
        Entry().PostMessage(ui::WM_COMMAND, E::kChoosePayer, 0);
    }
    ui::PumpMessages();
    EXPECT_TRUE(coveredWhileFetching);
    EXPECT_EQ(fetched, 2);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{});
    EXPECT_EQ(Entry().Label(E::kPayerName).GetWindowText(), "开户姓名：付款人乙");
    EXPECT_EQ(Entry().Label(E::kPayerAccount).GetWindowText(), "开户账号：6217000000000000422");
    EXPECT_EQ(Entry().Label(E::kPayerBank).GetWindowText(), "开户地址：测试银行5840第1支行");
    EXPECT_EQ(Count(fe, "7012"), 1u);
}

TEST_F(PayoutFixture, ChoosingAPayeeFillsThePayeeAndItsPickersFetchingBranchesItsCityLacks) {
    using E = CRemitdeskfkzddlg;
    {
        CClientDb store;
        ASSERT_TRUE(store.Open(db()));
        store.InsertCity({"44", "5840", "中山市"});
        store.InsertPayee({"0", "51", "收款人丙", "6222020200155667788", "",
                           {"44", "5840", "102", "1025840100001", "测试银行5840第2支行"}},
                          1);
    }
    Gate gate(fe);
    OpenSettled();
    CRemitdeskfkzddlg& e = Entry();
    {
        ModalSteps steps(parent->GetSafeHwnd(), {{[](ui::Window& w) { return ChooserShowing(w, 1); },
                                                  [](ui::Window& w) { Top<CRemitdeskselectsfkrdlg>(w)->ChooseRow(0); }}});
        e.PostMessage(ui::WM_COMMAND, E::kChoosePayee, 0);
    }
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return e.Pickers().fetching(); }, 10s));
    EXPECT_EQ(e.Edit(E::kName).GetWindowText(), "收款人丙");
    EXPECT_EQ(e.Edit(E::kAccount).GetWindowText(), "6222020200155667788");
    EXPECT_EQ(e.Combo(E::kProvince).GetSelectedKey(), "44");
    EXPECT_EQ(e.Combo(E::kCity).GetSelectedKey(), "5840");
    EXPECT_EQ(e.Combo(E::kBank).GetSelectedKey(), "102");
    EXPECT_FALSE(main->IsWindowEnabled());
    gate.Open();
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return !e.Pickers().fetching(); }, 10s));
    ASSERT_EQ(e.Combo(E::kBranch).GetCount(), 2);
    EXPECT_EQ(e.Combo(E::kBranch).GetSelectedKey(), "1025840100001");  // found by its name
    EXPECT_TRUE(main->IsWindowEnabled());
}

// ---- drawing ----

namespace {

// Whether a pixel of `colour` lies inside control `id` of `page` as rendered.
bool Painted(ui::Window& page, const ui::Image& image, int id, ui::ColorRef colour) {
    ui::Rect r = page.GetDlgItem(id)->GetWindowRect();
    page.ScreenToClient(r);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (image.GetPixel(x, y) == colour) return true;
    return false;
}

}  // namespace

TEST_F(PayoutFixture, TheEntryPageColoursItsNotesFramesItsPanelsAndKeepsTheAgreementHidden) {
    using E = CRemitdeskfkzddlg;
    Open();
    CRemitdeskfkzddlg& e = Entry();
    main->Tabs().SelectTab(1, 0, 0);
    e.ClearForm();
    e.FillPickers();
    for (int id : {E::kAgree, E::kAgreement, E::kAgreeEnd, E::kBalance}) {
        ASSERT_NE(e.GetDlgItem(id), nullptr) << id;
        EXPECT_FALSE(e.GetDlgItem(id)->IsWindowVisible()) << id;
    }
    const ui::Image image = ui::testing::Render(e.GetSafeHwnd());
    const ui::ColorRef red = ui::Rgb(255, 0, 0), green = ui::Rgb(0, 128, 0), frame = ui::Rgb(198, 208, 218);
    for (const auto& [id, colour] : std::initializer_list<std::pair<int, ui::ColorRef>>{
             {8089, red}, {8090, red}, {13143, red}, {13144, red}, {8125, green}, {8142, green}, {8143, green},
             {8145, green}, {E::kCapitals, ui::Rgb(0, 0, 0)}})
        EXPECT_TRUE(Painted(e, image, id, colour)) << id;
    // The second panel: its frame, the first row of its fade, and the arrow
    // above it pointing down from the first.
    EXPECT_EQ(image.GetPixel(10, 300), frame);
    EXPECT_EQ(image.GetPixel(100, 265), ui::Rgb(198, 208, 218));
    EXPECT_EQ(image.GetPixel(100, 265 + 60), ui::Rgb(255, 255, 255));
    EXPECT_EQ(image.GetPixel(60, 261), frame);
    EXPECT_EQ(image.GetPixel(60, 254), ui::Rgb(255, 255, 255));
}

TEST_F(PayeeDialogFixture, TheSearchPanelHangsUnderTheRegionButtonFramedAndFading) {
    CRemitdesksfkrgldlg d(parent.get());
    d.Init(0, 0);
    ASSERT_TRUE(d.CreateModeless());
    d.ShowWindow(ui::SW_SHOW);
    ui::Rect button = d.GetDlgItem(CRemitdesksfkrgldlg::kRegionMode)->GetWindowRect();
    d.ScreenToClient(button);
    const ui::Rect panel = d.SearchPanel();
    EXPECT_EQ(panel.left, button.left);
    EXPECT_EQ(panel.top, button.bottom);
    EXPECT_EQ(panel.Width(), 420);
    EXPECT_EQ(panel.Height(), 80);
    const ui::Image image = ui::testing::Render(d.GetSafeHwnd());
    const ui::ColorRef frame = ui::Rgb(198, 208, 218);
    EXPECT_EQ(image.GetPixel(panel.left, panel.top + 60), frame);
    EXPECT_EQ(image.GetPixel(panel.right - 1, panel.top + 60), frame);
    EXPECT_EQ(image.GetPixel(panel.left + 5, panel.top + 1), ui::Rgb(199, 209, 219));
    EXPECT_EQ(image.GetPixel(panel.left + 5, panel.top + 60), ui::Rgb(255, 255, 255));
    EXPECT_EQ(image.GetPixel(5, image.GetHeight() - 5), ui::Rgb(171, 239, 241));  // the band
}
