/*
 * Drives the ledger from outside inwards: first the exports of the loaded library, then the
 * download dialog, the list page and the voucher dialog as objects. A scripted local server
 * answers the requests, and outside the export test a temporary folder holds the client.db that
 * the windows read. The helpers fill that database before a page reads it and look into it again
 * through connections of their own. The list tests share a fixture that sends commands or clicks,
 * lets the worker finish, and then compares the list, the table and the recorded message boxes.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>

#include "base/plugin_abi.h"
#include "beihx_datadown_dlg.h"
#include "beihx_show_dlg.h"
#include "clientdb/client_db.h"
#include "platform/ui/app.h"
#include "platform/ui/dc.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "plughost/plug_host.h"
#include "procureledger/procure_download.h"
#include "show_pingzheng_dlg.h"
#include "sim/frontend_server.h"
#include "sim/procurement_book.h"
#include "testkit/message_boxes.h"
#include "testkit/temp_dir.h"
#include "widgets/widget_messages.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

std::size_t Count(const sim::FrontEndServer& fe, const std::string& type) {
    std::size_t n = 0;
    for (const auto& r : fe.requests()) n += r.transType == type;
    return n;
}

// Creates the table even for a count of 0, so a page can open on an empty one. Orders 1 to
// handledUpTo get state "1": a count of 10 with 2 handled marks BHX100001 and BHX100002. A failed
// ASSERT leaves only this helper, and the calling test runs on.
void SaveOrders(const std::string& dir, long count, long handledUpTo = 0) {
    CClientDb db;
    ASSERT_TRUE(db.Open(dir + "client.db"));
    db.CreateTablesIfMissing("bhxorderinfo");
    // Groups the inserts into one batch, which is committed after the last order.
    StoreBatch batch(db);
    for (long i = 1; i <= count; ++i) {
        clientdb::ProcureOrderRecord o = procure::MapOrderEntry(sim::procurementOrder(i));
        if (i <= handledUpTo) o.orderstatues = "1";
        ASSERT_EQ(db.SaveProcureOrder(o), 0);
    }
    ASSERT_EQ(batch.Commit(), 0);
}

// Reads through a fresh connection, so the answer is what the table holds and not what the page
// remembers. An unopened database and a missing order both give "?", which no expected state
// equals.
std::string StoredState(const std::string& dir, const std::string& no) {
    CClientDb db;
    if (!db.Open(dir + "client.db")) return "?";
    auto row = db.SelectRowColumns("bhxorderinfo", clientdb::sql::Condition::Eq("orderno", no));
    // The count is asked first because operator[] on a missing column would add it with an empty
    // text.
    return row.count("orderstatues") ? row["orderstatues"] : "?";
}

}  // namespace

// ---- the exports, as the host drives them ----

namespace {
// Finds the page by its place, as the child window five pixels inside the ledger's corner. The
// result is null while the host has no window or no child lies there.
ui::Window* PageOf(PlugHost& host) {
    ui::Window* main = ui::FromHandle(host.hostWindow());
    return main ? main->ChildWindowFromPoint({PlugHost::kLedgerX + 5, PlugHost::kLedgerY + 5}) : nullptr;
}
}  // namespace

// Walks one loaded library through its life in the host: calls before the first show, two shows
// with downloads, the back button, showing again, and a download that fails. The steps share one
// page and one request count, so their order matters.
TEST(ProcureExports, HostOpensDownloadsShowsAndTakesThePageBack) {
    testkit::MessageBoxes boxes;
    sim::FrontEndServer fe;
    sim::serveProcurementBook(fe, {12, false});
    PlugHost host(SUITE_BIN_DIR "/procureledger.so");
    ASSERT_TRUE(host.Load("procureledger.so"));
    host.Configure(8);
    host.AnswerLedgerBack(9);
    auto show = host.module().Get<PfnShowLedger>("ShowDialog");
    auto showOrHide = host.module().Get<PfnShowOrHideWindow>("ShowOrHideWindow");
    ASSERT_TRUE(show && showOrHide);
    showOrHide(5);  // before any ShowDialog: nothing, and nothing made
    showOrHide(0);
    EXPECT_EQ(PageOf(host), nullptr);

    host.context().m_strUrl = fe.url();
    host.context().m_strMerchNo = "898100000000001";
    show(host.hostWindow(), &host.context(), &host.payWays(), PlugHost::kLedgerX, PlugHost::kLedgerY,
         PlugHost::kLedgerWidth, PlugHost::kLedgerHeight);
    // One full download of the 12 orders takes three requests. The later count of 6 therefore
    // means that the second show ran a whole download again.
    EXPECT_EQ(Count(fe, "C0004"), 3u) << "the download runs before the list";
    ui::Window* page = PageOf(host);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsWindowVisible());
    ui::Rect r = page->GetWindowRect();
    // GetWindowRect answers in screen coordinates, so they are converted before the comparison
    // with the place the host asked for.
    ui::FromHandle(host.hostWindow())->ScreenToClient(r);
    EXPECT_EQ(r, (ui::Rect{2, 159, 2 + 871, 159 + 409}));

    showOrHide(1);
    EXPECT_TRUE(page->IsWindowVisible()) << "only 0 and 5 count";
    // The first host record stays: a later one pointing elsewhere is ignored.
    HostContext other = host.context();
    // Nothing is expected to answer at this address. If the second record were used, the count
    // would stay at 3 and a connection box would appear; both are checked below.
    other.m_strUrl = "http://127.0.0.1:1/none";
    show(host.hostWindow(), &other, &host.payWays(), 2, 159, 871, 409);
    EXPECT_EQ(Count(fe, "C0004"), 6u);
    EXPECT_TRUE(boxes.texts.empty());

    ui::Window* back = page->GetDlgItem(14002);
    ASSERT_NE(back, nullptr);
    ui::testing::Click(back->GetSafeHwnd(), {5, 5});
    // The click travels to the host as a message and comes back as a call to hide the page, so
    // messages are pumped until that has happened, for two seconds at most.
    ui::PumpMessagesUntil([&] { return !page->IsWindowVisible(); }, 2s);
    EXPECT_FALSE(page->IsWindowVisible()) << "code 9 answered with ShowOrHideWindow 0";
    bool sawNine = false;
    for (const auto& m : host.received()) sawNine |= m.id == WM_HOST_OPENMODULE && m.wParam == 9 && m.lParam == 0;
    EXPECT_TRUE(sawNine);
    // Code 5 shows the hidden page again, as 0 hides it.
    showOrHide(5);
    EXPECT_TRUE(page->IsWindowVisible());

    // A failing download still shows the page with what the table holds.
    showOrHide(0);
    // The book's replies are removed first, so that the dropped connection is what the download
    // meets.
    fe.clearScripts();
    fe.script("C0004", sim::Drop{});
    show(host.hostWindow(), &host.context(), &host.payWays(), 2, 159, 871, 409);
    EXPECT_TRUE(page->IsWindowVisible());
    // The recorder has run since the start of the test, so this also says that the earlier steps
    // showed no box.
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"连接失败,请检查本地网络或者稍候再试！"}));
}

// ---- the download dialog ----

TEST(ProcureDownloadDialog, ShowsProgressAndEndsAfterItsWorker) {
    testkit::TempDir dir{"procure"};
    sim::FrontEndServer fe;
    sim::serveProcurementBook(fe, {12, false});
    procure::Settings s{fe.url(), dir.str() + "/", "898100000000001", "demo", 5};
    CBeihxDataDownDlg dlg(nullptr, s);
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.ProgressPos(), 100);
    EXPECT_EQ(dlg.PercentText(), "100%");
    EXPECT_EQ(dlg.Result().stored, 12);

    // Esc while a page is on its way: that page is kept, then the dialog ends.
    fe.clearScripts();
    std::atomic<bool> escaped{false};
    CBeihxDataDownDlg second(nullptr, s);
    // The key is pressed while the server still holds its reply, so the request is certainly under
    // way. Waiting for the UI thread makes sure the dialog has handled Esc before the page
    // arrives.
    fe.script("C0004", sim::ReplyWith{[&](const sim::RecordedRequest&, const Json::Value& m) {
                  ui::RunOnUiThreadAndWait([&] {
                      ui::testing::PressKey(second.GetSafeHwnd(), 0x1B);
                      escaped = true;
                  });
                  return sim::procurementPageReply(m, {12, false});
              }});
    // A stopped download also ends with IDOK. The difference shows only in the result, whose end
    // is Stopped after a single request.
    EXPECT_EQ(second.DoModal(), ui::IDOK);
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(second.StopRequested());
    EXPECT_EQ(second.Result().end, procure::End::Stopped);
    EXPECT_EQ(second.Result().requests, 1);
}

// ---- the list page ----

namespace {

// Members are destroyed in reverse order: the page goes before its parent window, and both go
// before the server and the folder they use. Keep that order when adding members.
struct ListPage : ::testing::Test {
    testkit::TempDir dir{"procure"};
    sim::FrontEndServer fe;
    ui::Window host;
    std::unique_ptr<CBeihxShowDlg> page;
    std::vector<std::pair<int, std::string>> opened;
    testkit::MessageBoxes boxes;

    void SetUp() override {
        ASSERT_TRUE(host.Create("host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 877, 599}, nullptr));
    }
    // Fills the table before the page is made, because showing the page makes it read. A test that
    // needs scripted replies sets them up before it clicks.
    void Open(long orders, long handled = 0) {
        SaveOrders(Dir(), orders, handled);
        page = std::make_unique<CBeihxShowDlg>(&host, procure::Settings{fe.url(), Dir(), "898100000000001", "demo", 5});
        ASSERT_TRUE(page->CreateModeless());
        // Records the mode and order number instead of opening the modal dialog, which would block
        // the test.
        page->openVoucher = [this](int mode, const std::string& no) { opened.emplace_back(mode, no); };
        page->MoveWindow(2, 159, 871, 409);
        page->ShowWindow(ui::SW_SHOW);
        ui::PumpMessages();
    }
    std::string Dir() const { return dir.str() + "/"; }
    bool Enabled(int id) { return page->Control(id)->IsWindowEnabled(); }
    // Sends the command straight to the page and returns after it was handled. It does not go
    // through the button, so it also works where the button is disabled.
    void Command(int id) { page->SendMessage(ui::WM_COMMAND, ui::MakeWParam(unsigned(id), ui::BN_CLICKED), 0); }
    // The point of button n (1, 2) of a row's 操作 cell, or of the gap between them (0).
    ui::Point ButtonPoint(int row, int n) {
        CUICListCtrl& list = page->List();
        ui::Rect cell;
        EXPECT_TRUE(list.GetCellRect(row, 1, LVIR_BOUNDS, cell));
        const int y = cell.top + cell.Height() / 2;
        int last = 0;
        // Scans the middle line of the cell from left to right and asks the list's own hit test,
        // so no button position is written down here. For hits 0 0 1 1 0 0 2 2, n = 2 stops at the
        // first 2, and n = 0 stops at the first 0 after the 1s. The few pixels added move the
        // point off the edge.
        for (int x = cell.left; x < cell.right; ++x) {
            const int hit = list.HitTestButton(row, 1, x, y);
            if (n == 0 && last == 1 && hit == 0) return {x + 2, y};
            if (n != 0 && hit == n) return {x + 3, y};
            // Keeps the last button met while crossing a gap, which tells the gap after button 1
            // from the margin before it.
            last = hit ? hit : last;
        }
        // Marks the test as failed but does not stop it; the caller goes on with the point 0, 0.
        ADD_FAILURE() << "no such button";
        return {};
    }
    void ClickList(ui::Point pt) {
        ui::testing::Click(page->List().GetSafeHwnd(), pt);
        // The first pump delivers the click, which may start the worker. Without it Busy could
        // still be false and the wait would end at once. The last pump handles messages left after
        // the worker is done.
        ui::PumpMessages();
        ui::PumpMessagesUntil([&] { return !page->Busy(); }, 10s);
        ui::PumpMessages();
    }
};

}  // namespace

// The host makes the page before the first download has made the table: made
// hidden, it reads nothing until it is shown, and then lists what was stored.
TEST_F(ListPage, MadeHiddenItReadsTheTableOnlyWhenShown) {
    // Built by hand and not through Open, which would create the table before the page.
    page = std::make_unique<CBeihxShowDlg>(&host, procure::Settings{fe.url(), Dir(), "898100000000001", "demo", 5});
    ASSERT_TRUE(page->CreateHidden());
    EXPECT_FALSE(page->IsWindowVisible());
    SaveOrders(Dir(), 12);
    page->ShowWindow(ui::SW_SHOW);
    ui::PumpMessages();
    EXPECT_EQ(page->PageLabel(), "第 1 页 共 2 页 | 共 12 条");
    EXPECT_EQ(page->List().GetRowCount(), 10);
    EXPECT_TRUE(page->List().IsWindowVisible());
}

TEST_F(ListPage, EmptyTableDisablesPaging) {
    Open(0);
    EXPECT_EQ(page->PageLabel(), "第 1 页 共 0 页 | 共 0 条");
    // Besides the four moving buttons this covers go, as there is no page to go to.
    for (int id : {1102, 1103, 1104, 1105, 1106}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(page->List().GetRowCount(), 0);
}

// Laid out in its template's 宋体 10, the page's buttons hold their captions.
TEST_F(ListPage, ButtonsHoldTheirCaptions) {
    Open(0);
    // One pixel is enough, since the context only measures text and nothing is drawn.
    ui::MemoryDc dc(1, 1);
    dc.SelectObject(ui::Font(ui::DefaultLogFont()));  // the buttons' 12-pixel captions
    for (int id : {14002, 34736, 25564}) {
        ui::Window* b = page->Control(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_GE(b->GetClientRect().Width(), dc.GetTextExtent(b->GetWindowText()).cx) << b->GetWindowText();
    }
}

TEST_F(ListPage, PagesAndGo) {
    Open(25);
    EXPECT_EQ(page->PageLabel(), "第 1 页 共 3 页 | 共 25 条");
    EXPECT_EQ(page->List().GetRowCount(), 10);
    EXPECT_EQ(page->List().GetItemValue(0, "OrderNo"), "BHX100025") << "newest first";
    // Leads to the last page, where 25 orders leave 5 rows after two full pages.
    Command(1105);
    EXPECT_EQ(page->CurrentPage(), 3);
    EXPECT_EQ(page->List().GetRowCount(), 5);
    EXPECT_FALSE(Enabled(1104));
    EXPECT_FALSE(Enabled(1105));
    EXPECT_TRUE(Enabled(1103));
    const struct {
        const char* text;
        int page;
        const char* label;
    } gos[] = {
        {"4", 3, "第 3 页 共 3 页 | 共 25 条"},  // above the count: nothing
        {"3", 3, "第 3 页 共 3 页 | 共 25 条"},  // the current page: nothing
        {"2", 2, "第 2 页 共 3 页 | 共 25 条"},
        {"", 2, "第 2 页 共 3 页 | 共 25 条"},
    };
    // The steps run on one page object, and each starts where the one before ended: "2" moves from
    // page 3 to 2, and the empty text then stays on 2.
    for (const auto& g : gos) {
        SCOPED_TRACE(g.text);
        page->PageEdit().SetWindowText(g.text);
        Command(1106);
        EXPECT_EQ(page->CurrentPage(), g.page);
        EXPECT_EQ(page->PageLabel(), g.label);
    }
    Command(1102);
    EXPECT_EQ(page->CurrentPage(), 1);
    EXPECT_FALSE(Enabled(1103));
}

// Newest first, row 0 is BHX100012 and handled, while row 1 is BHX100011 and open. The test tries
// both buttons on row 1, then puts its state back to "0" and repeats the request with a bad
// answer.
TEST_F(ListPage, RowButtonsHandleOrOpen) {
    sim::serveProcurementHandling(fe, {});
    Open(12, 12);  // orders 1-12 handled...
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(Dir() + "client.db"));
        ASSERT_EQ(db.UpdateField("bhxorderinfo", "orderstatues", "0",
                                 clientdb::sql::Condition::Eq("orderno", "BHX100011")), 0);  // ...but 11
    }
    // The state was changed behind the page's back, so the first-page command is used to make it
    // read the table again.
    Command(1102);
    ASSERT_EQ(page->List().GetItemValue(1, "OrderNo"), "BHX100011");
    EXPECT_TRUE(page->List().IsRowButtonDisabled(0));
    ClickList(ButtonPoint(0, 1));  // a handled row sends nothing
    ClickList(ButtonPoint(1, 0));  // nor a click between the buttons
    EXPECT_EQ(Count(fe, "C0010"), 0u);
    // The second button opens the voucher, recorded as mode 1, and sends no request.
    ClickList(ButtonPoint(1, 2));
    EXPECT_EQ(opened, (std::vector<std::pair<int, std::string>>{{1, "BHX100011"}}));

    ClickList(ButtonPoint(1, 1));
    ASSERT_EQ(Count(fe, "C0010"), 1u);
    // A successful change must show in three places: the row's value, its disabled button and the
    // stored record.
    EXPECT_EQ(page->List().GetItemValue(1, "OrderStatus"), "1");
    EXPECT_TRUE(page->List().IsRowButtonDisabled(1));
    EXPECT_EQ(StoredState(Dir(), "BHX100011"), "1");

    // A refused request: both boxes, nothing changes.
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(Dir() + "client.db"));
        ASSERT_EQ(db.UpdateField("bhxorderinfo", "orderstatues", "0",
                                 clientdb::sql::Condition::Eq("orderno", "BHX100011")), 0);
    }
    Command(1102);
    fe.clearScripts();
    // Valid JSON, but not the answer to a state change. The page reports it with two boxes, in
    // this order.
    fe.script("C0010", sim::Reply{"{\"status\":\"busy\"}"});
    ClickList(ButtonPoint(1, 1));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"服务器故障，请稍后再试", "服务器返回数据有误"}));
    // Neither the list nor the table may run ahead of the server, so both still hold "0".
    EXPECT_EQ(page->List().GetItemValue(1, "OrderStatus"), "0");
    EXPECT_EQ(StoredState(Dir(), "BHX100011"), "0");
}

// The host destroys its windows before it frees the library (whose objects
// the worker uses): a state change in flight has ended when the page is gone.
// The answer comes a second after the ask, so a loaded machine still finds
// the worker running when the page goes.
TEST_F(ListPage, AStateChangeInFlightEndsWhenTheHostDestroysThePage) {
    fe.script("C0010", sim::Delay{1s});
    Open(3);
    // ClickList is not used here, because it would wait until the worker had finished.
    ui::testing::Click(page->List().GetSafeHwnd(), ButtonPoint(0, 1));
    // Once the server has recorded the request, the worker is known to be waiting for its delayed
    // answer.
    ASSERT_TRUE(ui::PumpMessagesUntil([&] { return Count(fe, "C0010") > 0; }, 10s));
    ASSERT_TRUE(page->StateChangeRunning());
    host.DestroyWindow();
    // Checked without pumping in between, so the worker must have ended within DestroyWindow
    // itself. The page object still exists at this point and can be asked.
    EXPECT_FALSE(page->StateChangeRunning());
}

TEST_F(ListPage, BatchSendsCheckedRowsAndKeepsOmittedOnes) {
    // The scripted answer leaves out BHX100008, which stands in for an order the server did not
    // accept.
    sim::serveProcurementHandling(fe, {"success", {"BHX100008"}});
    Open(10, 2);  // orders 1 and 2 handled: the last two rows
    Command(34736);
    EXPECT_EQ(Count(fe, "C0010"), 0u) << "nothing checked, nothing sent";

    page->SendMessage(WM_LIST_CHECKALL, 1000, 1);
    // Check-all passes over the two handled rows, 8 and 9, and leaves rows 0 to 7 checked.
    for (int row = 0; row < 10; ++row) EXPECT_EQ(page->List().GetCheck(row), row < 8) << row;
    page->List().SetCheck(9, true);  // a handled row, checked by hand
    Command(34736);
    ui::PumpMessagesUntil([&] { return !page->Busy(); }, 10s);
    ASSERT_EQ(Count(fe, "C0010"), 1u);
    Json::Value sent;
    ASSERT_TRUE(Json::Reader().parse(fe.requests().back().body, sent));
    // Eight rows from check-all and one checked by hand make nine. The entries follow the rows, so
    // index 8 is row 9, the order BHX100001.
    ASSERT_EQ(sent["list"].size(), 9u);
    EXPECT_EQ(sent["list"][8]["no"].asString(), "BHX100001");
    EXPECT_EQ(sent["list"][8]["manageStatus"].asString(), "0");
    EXPECT_EQ(StoredState(Dir(), "BHX100010"), "1");
    EXPECT_EQ(StoredState(Dir(), "BHX100008"), "0") << "left out of batchCode";
    EXPECT_EQ(page->List().GetItemValue(0, "OrderStatus"), "1") << "the page reloaded";
    // The reload also drops the checks, so a second press would not send the same rows again.
    EXPECT_EQ(page->List().GetCheck(0), false);
}

TEST_F(ListPage, SearchInputsFiltersAndReset) {
    Open(25, 3);
    CComboBoxXP& field = page->FieldCombo();
    // Combos of the page's template: 100 high with their lists, the field as laid out.
    for (CComboBoxXP* c : {&field, &page->StateCombo()}) {
        // The dropped rectangle includes the list, while the window rectangle holds only the
        // closed field.
        EXPECT_EQ(c->GetDroppedControlRect().Height(), 100);
        EXPECT_LT(c->GetWindowRect().Height(), 40);
    }
    // Selecting by key in code does not stand for a user's choice, so the notification that makes
    // the page switch its inputs is sent as well. The ASSERT leaves only the lambda.
    const auto choose = [&](const char* key) {
        ASSERT_GE(field.SelectByKey(key), 0);
        page->SendMessage(ui::WM_COMMAND, ui::MakeWParam(34731, ui::CBN_SELCHANGE), 0);
    };
    choose("OrderStatus");
    EXPECT_TRUE(page->StateCombo().IsWindowVisible());
    EXPECT_FALSE(page->SearchEdit().IsWindowVisible());
    // The state input starts on "0", so the key for handled orders has to be chosen before
    // searching.
    EXPECT_EQ(page->StateCombo().GetSelectedKey(), "0");
    page->StateCombo().SelectByKey("1");
    Command(25564);
    EXPECT_EQ(page->Total(), 3);

    choose("OrderNo");
    EXPECT_TRUE(page->SearchEdit().IsWindowVisible());
    Command(25564);  // empty text: the filter and page stay
    // The 3 comes from the state search before and shows that its filter is still in force.
    EXPECT_EQ(page->Total(), 3);
    page->SearchEdit().SetWindowText("BHX10001");
    Command(25564);
    EXPECT_EQ(page->Total(), 10);

    choose("OrderTime");
    EXPECT_TRUE(page->StartPicker().IsWindowVisible());
    page->StartPicker().SetTime({2026, 1, 8});
    page->EndPicker().SetTime({2026, 1, 5});
    Command(25564);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"日期选择有误，请重新选择"}));
    EXPECT_EQ(page->Total(), 10) << "a refused range keeps the filter";
    page->EndPicker().SetTime({2026, 1, 10});
    Command(25564);
    // Order 1 falls on January 2, so January 8 to 10 are orders 7 to 9, with both end days
    // included.
    EXPECT_EQ(page->Total(), 3);  // orders 7, 8, 9

    choose("CaigsName");
    page->SearchEdit().SetWindowText("采购商'");
    Command(25564);
    // The quote is searched for as text. No purchaser's name contains it, so the result is empty
    // and not a failed query.
    EXPECT_EQ(page->Total(), 0) << "a quote is a value";

    // Hiding puts the search inputs back and empties the filter, and the next show reads the whole
    // table from page 1.
    page->ShowWindow(ui::SW_HIDE);
    page->ShowWindow(ui::SW_SHOW);
    ui::PumpMessages();
    EXPECT_EQ(page->Total(), 25) << "hiding empties the filter";
    EXPECT_EQ(page->CurrentPage(), 1);
    EXPECT_EQ(field.GetCurSel(), -1);
    EXPECT_TRUE(page->SearchEdit().IsWindowVisible());
    EXPECT_FALSE(page->StartPicker().IsWindowVisible());

    // Shown again while visible: no reload.
    SaveOrders(Dir(), 26);
    // The table now holds 26 orders, so a total of 25 proves that the page did not read it again.
    page->ShowWindow(ui::SW_SHOW);
    ui::PumpMessages();
    EXPECT_EQ(page->Total(), 25);
}

// Column 4 opens the card as mode 0 for the row that was hit. Row 0 is the newest of three orders,
// BHX100003.
TEST_F(ListPage, DoubleClickOnThePurchaserOpensTheCard) {
    Open(3);
    CUICListCtrl& list = page->List();
    ui::Rect cell;
    ASSERT_TRUE(list.GetCellRect(0, 4, LVIR_BOUNDS, cell));
    ui::testing::DoubleClick(list.GetSafeHwnd(), {cell.left + 5, cell.top + 5});
    ui::PumpMessages();
    ASSERT_TRUE(list.GetCellRect(0, 2, LVIR_BOUNDS, cell));
    ui::testing::DoubleClick(list.GetSafeHwnd(), {cell.left + 5, cell.top + 5});  // another column: nothing
    ui::PumpMessages();
    EXPECT_EQ(opened, (std::vector<std::pair<int, std::string>>{{0, "BHX100003"}}));
}

// ---- voucher and card ----

TEST(ProcureVoucherDialog, SavesPrintsAndCloses) {
    testkit::TempDir dir{"voucher"};
    const std::string progDir = dir.str() + "/";
    SaveOrders(progDir, 2);
    testkit::MessageBoxes boxes;
    ui::Window host;
    ASSERT_TRUE(host.Create("host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 877, 599}, nullptr));

    CShowPingZhengDlg voucher(&host, progDir);
    voucher.SetOrderNo("BHX100001");
    std::vector<ui::SaveFileRequest> asked;
    // The first request gets a name without extension and the second an empty name, which means
    // cancelled. The file is later found as saved.bmp, so the default extension was added.
    ui::SetSaveFileHook([&](const ui::SaveFileRequest& r) {
        asked.push_back(r);
        return asked.size() == 1 ? dir.str() + "/saved" : std::string();
    });
    // Points the printer into a folder that does not exist, so printing ends in the message box
    // checked below.
    testkit::ScopedEnv noPrinter("SUITE_PRINTER", dir.str() + "/missing/lp");
    // DoModal blocks, so the commands are queued first and run inside its loop. The close message
    // comes last, because the commands need the dialog open.
    ui::RunOnUiThread([&] {
        voucher.SendMessage(ui::WM_COMMAND, ui::MakeWParam(1, ui::BN_CLICKED), 0);    // 保存
        voucher.SendMessage(ui::WM_COMMAND, ui::MakeWParam(1, ui::BN_CLICKED), 0);    // cancelled
        voucher.SendMessage(ui::WM_COMMAND, ui::MakeWParam(100, ui::BN_CLICKED), 0);  // 打印
        voucher.SendMessage(ui::WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(voucher.DoModal(), ui::IDOK);
    // The hook refers to local variables of this test and has to be taken out before they go.
    ui::SetSaveFileHook({});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].defaultExtension, "bmp");
    EXPECT_EQ(asked[0].fileName, "BHX100001");
    EXPECT_EQ(voucher.Voucher().payman, "付款人1");
    ui::Image saved;
    ASSERT_TRUE(saved.Load(dir.str() + "/saved.bmp"));
    EXPECT_EQ(saved.GetWidth(), procure::kVoucherWidth);
    // Samples a point inside the area where the pay state is drawn and compares the saved file
    // with the picture in memory.
    EXPECT_EQ(saved.GetPixel(85, 265), voucher.VoucherImage().GetPixel(85, 265));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"请设置默认打印机"}));

    // Key 0 stands for pressing the button and 0x1B for Esc. Both close the card, with IDOK and
    // IDCANCEL.
    for (const int key : {0, 0x1B}) {
        SCOPED_TRACE(key);
        CShowPingZhengDlg card(&host, progDir);
        card.SetMode(0);
        card.SetOrderNo("BHX100002");
        ui::RunOnUiThread([&] {
            if (key) ui::testing::PressKey(card.GetSafeHwnd(), unsigned(key));
            else card.SendMessage(ui::WM_COMMAND, ui::MakeWParam(1, ui::BN_CLICKED), 0);  // 确定
        });
        const int result = card.DoModal();
        EXPECT_EQ(result, key ? ui::IDCANCEL : ui::IDOK);
        EXPECT_FALSE(card.GetStyle() & ui::WS_CAPTION) << "no caption";
        EXPECT_EQ(card.Purchaser().cgsname, "采购商2");
    }
}
