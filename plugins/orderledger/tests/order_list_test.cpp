#include <gtest/gtest.h>
#include <json/json.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "all_indent_dlg.h"
#include "auto_combox2.h"
#include "base/plugin_abi.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "local_noon.h"
#include "platform/module.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "plughost/plug_host.h"
#include "refresh_indent_dlg.h"
#include "sim/frontend_server.h"
#include "sim/order_book.h"
#include "sim/portal_server.h"
#include "sim/stub_checkoutslip.h"
#include "sim/stub_txncore.h"
#include "testkit/message_boxes.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

ui::Window* PageOf(PlugHost& host) {
    ui::Window* main = ui::FromHandle(host.hostWindow());
    return main ? main->ChildWindowFromPoint({PlugHost::kLedgerX + 5, PlugHost::kLedgerY + 5}) : nullptr;
}

}  // namespace

// ---- the exports, as the host drives them ----

namespace {
// The recording stand-in of the viewer, kept loaded by the test so that its
// record outlives each opening.
struct StubViewer {
    platform::Module module;
    explicit StubViewer(const std::filesystem::path& path) { (void)module.Load(path); }
    std::string Log() {
        auto log = module.FindAs<int (*)(char*, int)>("StubLog");
        if (!log) return "(no stub)";
        std::string text(std::size_t(log(nullptr, 0)) + 1, '\0');
        log(text.data(), int(text.size()));
        text.resize(text.size() - 1);
        return text;
    }
};
}  // namespace

TEST(OrderLedgerExports, HostSequenceWebOrderShowHideAndBack) {
    testkit::MessageBoxes boxes;
    sim::FrontEndServer fe;
    sim::serveOrderBook(fe, {5, 1, -1});
    PlugHost host(SUITE_BIN_DIR "/orderledger.so", {HOST_STUB_DIR "/full/orderdetail.so"});
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
    ASSERT_TRUE(host.Load("orderledger.so"));
    StubViewer viewer(host.programDir() / "orderdetail.so");
    // Bound only: the settings the host did not pass keep their defaults.
    for (const char* name : {"SetParamdll", "ShowOrHideWindow", "SetParam", "ShowOrderLedgerForm", "DeleteMem"})
        ASSERT_NE(host.module().Bind(name), nullptr) << name;
    auto show = host.module().Get<PfnShowLedger>("ShowOrderLedgerForm");
    auto showOrHide = host.module().Get<PfnShowOrHideWindow>("ShowOrHideWindow");
    auto setParam = host.module().Get<PfnSetParam>("SetParam");
    auto deleteMem = host.module().Get<void (*)()>("DeleteMem");
    showOrHide(5);  // nothing before the first Show
    showOrHide(0);
    EXPECT_EQ(PageOf(host), nullptr);

    host.context().m_strUrl = host.context().m_strDownUrl = fe.url();
    host.context().m_strMerchNo = "898100000000001";
    const auto open = [&] {
        show(host.hostWindow(), &host.context(), &host.payWays(), PlugHost::kLedgerX, PlugHost::kLedgerY,
             PlugHost::kLedgerWidth, PlugHost::kLedgerHeight);
        ui::PumpMessages();
    };
    setParam("WEBNO", "A100003");
    open();
    EXPECT_EQ(boxes.texts.size(), 1u) << "no pay way: the box, no viewer";
    EXPECT_EQ(boxes.texts.at(0).rfind("您没有开通支付方式,请联系客服:", 0), 0u);
    EXPECT_EQ(Occurrences(viewer.Log(), "ShowForm"), 0u);
    ui::Window* page = PageOf(host);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsWindowVisible());
    ui::Rect r = page->GetWindowRect();
    ui::FromHandle(host.hostWindow())->ScreenToClient(r);
    EXPECT_EQ(r, (ui::Rect{2, 159, 2 + 871, 159 + 409}));
    Json::Value sent;
    ASSERT_TRUE(Json::Reader().parse(fe.requests().back().body, sent));
    EXPECT_EQ(sent["OrderId"].asString(), "A100003");

    // The next Show downloads and lists only.
    host.context().m_bPayWay[1] = 1;  // cash
    open();
    ASSERT_TRUE(Json::Reader().parse(fe.requests().back().body, sent));
    EXPECT_EQ(sent["OrderId"].asString(), "");
    EXPECT_EQ(Occurrences(viewer.Log(), "ShowForm"), 0u);

    showOrHide(1);
    EXPECT_TRUE(page->IsWindowVisible()) << "only 0 and 5 count";
    showOrHide(0);
    EXPECT_FALSE(page->IsWindowVisible());
    showOrHide(5);
    EXPECT_TRUE(page->IsWindowVisible());
    deleteMem();
    setParam("WEBNO", "A100004");
    open();
    EXPECT_EQ(PageOf(host), page) << "the same window after DeleteMem";
    std::string log = viewer.Log();
    EXPECT_EQ(Occurrences(log, "SetParamList ORDERNO=A100004"), 1u);
    EXPECT_EQ(Occurrences(log, "SetParamList VIEWCHECK=FALSE"), 1u);
    EXPECT_EQ(Occurrences(log, "SetParamList FLAGS=1"), 1u);
    EXPECT_EQ(Occurrences(log, "SetParamList CHECKPOS=0"), 1u) << "CHECKPOS not set: 0";
    EXPECT_EQ(Occurrences(log, "ShowForm amount=0.00"), 1u);
    setParam("CHECKPOS", "3");
    setParam("WEBNO", "A100005");
    open();
    EXPECT_EQ(Occurrences(viewer.Log(), "SetParamList CHECKPOS=3"), 1u);

    host.AnswerLedgerBack(6);
    ui::testing::Click(page->GetDlgItem(14002)->GetSafeHwnd(), {5, 5});
    ui::PumpMessagesUntil([&] { return !page->IsWindowVisible(); }, 2s);
    EXPECT_FALSE(page->IsWindowVisible()) << "code 6 answered with ShowOrHideWindow 0";
    bool sawSix = false;
    for (const auto& m : host.received()) sawSix |= m.id == WM_HOST_OPENMODULE && m.wParam == 6 && m.lParam == 0;
    EXPECT_TRUE(sawSix);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

// ---- the list window ----

namespace {

clientdb::FullOrder Order(const std::string& no, const std::string& type, const std::string& payState,
                          const std::string& date) {
    clientdb::FullOrder o;
    o.OrderNo = no;
    o.OrderType = type;
    o.PayState = payState;
    o.order_date = date;
    o.amount = "5.00";
    o.CheckState = "1";
    o.OrderSrc = "C";
    o.PayWay = "1";
    return o;
}

struct OrderList : ::testing::Test {
    testkit::TempDir dir{"orderlist"};
    ui::Window host;
    std::unique_ptr<CAllIndentDlg> list;
    std::vector<std::pair<std::string, bool>> opened;
    std::time_t now = LocalNoon(2026, 12, 23);
    testkit::MessageBoxes boxes;

    void SetUp() override {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        ASSERT_TRUE(host.Create("host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 877, 599}, nullptr));
    }
    void Save(const clientdb::FullOrder& o) {
        CClientDb db;
        ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
        ASSERT_EQ(db.SaveFullOrder(false, o), 0);
    }
    void Open() {
        orders::Settings s;
        s.programDir = dir.str() + "/";
        list = std::make_unique<CAllIndentDlg>(&host, host.GetSafeHwnd(), s, [this] { return now; });
        ASSERT_TRUE(list->CreateModeless());
        list->openOrder = [this](const OrderToOpen& o) { opened.emplace_back(o.orderNo, o.pay); };
        list->MoveWindow(2, 159, 871, 409);
        list->ShowWindow(ui::SW_SHOW);
        ui::PumpMessages();
    }
    void Command(int id) { list->SendMessage(ui::WM_COMMAND, ui::MakeWParam(unsigned(id), ui::BN_CLICKED), 0); }
    std::string Cell(int row, const char* header) {
        return list->Grid().GetTextMatrix(row, list->Grid().FindColumn(header));
    }
    void ClickCell(int row, int col) {
        ui::Rect cell;
        ASSERT_TRUE(list->Grid().GetCellRect(row, col, cell));
        ui::testing::Click(list->Grid().GetSafeHwnd(), {cell.left + 8, cell.top + cell.Height() / 2});
        ui::PumpMessages();
    }
};

}  // namespace

TEST_F(OrderList, APageOfFiveWithEveryCode) {
    Save(Order("F1", "F", "1", "2026-12-22 10:00:05"));  // 资金归集: no paying
    Save(Order("R1", "R", "1", "2026-12-22 10:00:04"));  // a void: negative, payable
    clientdb::FullOrder k = Order("K1", "K", "4", "2026-12-22 10:00:03");
    k.PayWay = "9";
    Save(k);
    clientdb::FullOrder c = Order("C1", "C", "1", "2026-12-22 10:00:02");
    c.OrderSrc = "m";
    c.CheckState = "9";
    Save(c);
    Save(Order("B1", "1", "1", "2026-12-22 10:00:01"));  // 备货星 of code 1: payable
    Open();
    const struct {
        const char *no, *amount, *type, *payWay, *source;
        bool payable;
    } rows[] = {{"F1", "5.00", "资金归集", "", "PC客户端", false},
                {"R1", "-5.00", "消费撤销", "", "PC客户端", true},
                {"K1", "5.00", "对外付款", "银行卡", "PC客户端", false},
                {"C1", "5.00", "备货星", "", "苹果客户端", false},
                {"B1", "5.00", "备货星", "", "PC客户端", true}};
    for (int r = 1; r <= 5; ++r) {
        const auto& e = rows[r - 1];
        SCOPED_TRACE(e.no);
        EXPECT_EQ(Cell(r, "订单号"), e.no);
        EXPECT_EQ(Cell(r, "订单金额"), e.amount);
        EXPECT_EQ(Cell(r, "订单类型"), e.type);
        EXPECT_EQ(Cell(r, "付款方式"), e.payWay);
        EXPECT_EQ(Cell(r, "来源方式"), e.source);
        EXPECT_TRUE(list->PayButton(r - 1).IsWindowVisible());
        EXPECT_TRUE(list->ViewButton(r - 1).IsWindowEnabled());
        EXPECT_EQ(list->PayButton(r - 1).IsWindowEnabled(), e.payable);
        EXPECT_TRUE(list->Grid().HasCellCheckBox(r, 0));
    }
    EXPECT_EQ(Cell(4, "审核状态"), "") << "CheckState 9";
    EXPECT_FALSE(list->ColumnShown("审核状态"));
    EXPECT_EQ(list->Grid().FindColumn("备注"), -1) << "shown as 第三方流水";
    for (int r = 6; r <= 11; ++r) {
        EXPECT_FALSE(list->Grid().HasCellCheckBox(r, 0));
        EXPECT_FALSE(list->PayButton(r - 1).IsWindowVisible());
        EXPECT_EQ(Cell(r, "订单号"), "");
    }
    EXPECT_EQ(list->Control(34799)->GetWindowText(), "共1页|共5条");
    EXPECT_EQ(list->Control(34800)->GetWindowText(), "1");

    ClickCell(7, 0);
    EXPECT_FALSE(list->Grid().GetCellChecked(7, 0)) << "an empty row has no mark";
    ClickCell(2, 0);
    EXPECT_TRUE(list->Grid().GetCellChecked(2, 0));
    ClickCell(2, 0);
    EXPECT_FALSE(list->Grid().GetCellChecked(2, 0));

    ui::testing::Click(list->PayButton(1).GetSafeHwnd(), {5, 5});
    ui::testing::Click(list->ViewButton(2).GetSafeHwnd(), {5, 5});
    ui::PumpMessages();
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{"R1", true}, {"K1", false}}));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(OrderList, ChooserEscapeKeepsAndConfirmApplies) {
    Open();
    EXPECT_EQ(list->FieldList().GetCurSel(), -1) << "no search field at start";
    EXPECT_FALSE(list->StartPicker().IsWindowVisible());
    CAllIndentChooseList& chooser = list->Chooser();
    EXPECT_FALSE(chooser.IsWindowVisible());
    const auto listButton = [&] { return list->Control(CAllIndentChooseList::kListButton); };
    EXPECT_EQ(static_cast<CUIButton*>(listButton())->GetCaption(), "列表项>>");
    Command(CAllIndentChooseList::kListButton);
    ui::testing::Click(listButton()->GetSafeHwnd(), {5, 5});
    ui::PumpMessages();
    ASSERT_TRUE(chooser.IsWindowVisible());
    EXPECT_EQ(static_cast<CUIButton*>(listButton())->GetCaption(), "列表项<<");
    chooser.Box(1)->SetCheck(0);  // 订单金额
    ui::testing::PressKey(chooser.GetSafeHwnd(), 0x1B);
    ui::PumpMessages();
    EXPECT_FALSE(chooser.IsWindowVisible());
    EXPECT_EQ(static_cast<CUIButton*>(listButton())->GetCaption(), "列表项>>");
    EXPECT_TRUE(list->ColumnShown("订单金额"));
    ui::testing::Click(listButton()->GetSafeHwnd(), {5, 5});
    ui::PumpMessages();
    EXPECT_EQ(chooser.Box(1)->GetCheck(), 1) << "the change without 确定 is dropped";

    chooser.Box(20)->SetCheck(1);  // 审核状态
    chooser.Box(0)->SetCheck(0);   // 订单号
    ui::testing::Click(chooser.GetDlgItem(ui::IDOK)->GetSafeHwnd(), {5, 5});
    ui::PumpMessages();
    EXPECT_FALSE(chooser.IsWindowVisible());
    EXPECT_EQ(static_cast<CUIButton*>(listButton())->GetCaption(), "列表项>>");
    EXPECT_TRUE(list->ColumnShown("审核状态"));
    EXPECT_FALSE(list->ColumnShown("订单号"));
    EXPECT_TRUE(list->ColumnShown("操作")) << "columns the chooser does not name stay";
}

// The chooser's columns and a saved order's pay request carry pointers of
// this process: from another process they change nothing and pay nothing.
TEST_F(OrderList, ItsPointerMessagesFromAnotherProcessAreIgnored) {
    Open();
    int pays = 0;
    list->payOrder = [&](const std::string&, ui::Hwnd) { ++pays; };
    constexpr std::uint32_t kPaySavedOrder = 0x403;  // the saved order page's request
    constexpr std::uint64_t kForged = 0x4141414141414141;
    EXPECT_EQ(ui::testing::SendAsAnotherProcess(list->GetSafeHwnd(), CAllIndentChooseList::WM_ORDERLIST_COLUMNS, 0,
                                                ui::LParam(kForged)),
              1);
    EXPECT_EQ(ui::testing::SendAsAnotherProcess(list->GetSafeHwnd(), kPaySavedOrder, kForged, 0), 0);
    EXPECT_EQ(pays, 0);
    EXPECT_TRUE(list->ColumnShown("订单金额"));
    EXPECT_TRUE(list->ColumnShown("订单号"));
}

// Tab on the 列表项 button goes into the chooser while it is shown, else
// to the window around the list; other windows' Tab is left alone.
TEST_F(OrderList, TabOnTheListButtonMovesIntoTheChooserOrOut) {
    Open();
    ui::Window* button = list->Control(CAllIndentChooseList::kListButton);
    const auto tabFrom = [&](ui::Window* from) {
        ui::testing::SetFocusTo(from->GetSafeHwnd());
        ui::testing::PressKey(from->GetSafeHwnd(), 9);
        ui::PumpMessages();
        return ui::GetFocus();
    };
    EXPECT_EQ(tabFrom(button), host.GetSafeHwnd()) << "chooser hidden: out to the parent";
    ui::testing::Click(button->GetSafeHwnd(), {5, 5});
    ui::PumpMessages();
    ASSERT_TRUE(list->Chooser().IsWindowVisible());
    EXPECT_EQ(tabFrom(button), list->Chooser().Box(0)->GetSafeHwnd());
    EXPECT_TRUE(list->Chooser().IsWindowVisible()) << "the key is consumed, nothing else happens";
    EXPECT_NE(tabFrom(&list->SearchText()), host.GetSafeHwnd());
}

TEST_F(OrderList, RemindersPagingEnterAndShowing) {
    for (int i = 1; i <= 14; ++i) {
        clientdb::FullOrder o = Order("W" + std::to_string(100 + i), "N", i <= 3 ? "1" : "4", "2026-12-21 09:00:00");
        if (i == 14) o.CheckState = "0";
        Save(o);
    }
    Open();
    const auto count = [&](int id) { return static_cast<CUILabel*>(list->Control(id))->GetCaption(); };
    EXPECT_EQ(count(1248), "3");
    EXPECT_EQ(count(1251), "1");
    // The line runs left to right, the second count 10 pixels into its text.
    int right = -1;
    for (int id : {1247, 1248, 1249, 1250, 1251, 1252}) {
        ui::Rect r = list->Control(id)->GetWindowRect();
        list->ScreenToClient(r);
        if (right >= 0) {
            EXPECT_EQ(r.left, id == 1251 ? right - 10 : right) << id;
        }
        right = r.right;
    }

    list->Control(1248)->SendMessage(ui::WM_LBUTTONDOWN, 0, 0);
    ui::testing::Click(list->Control(1248)->GetSafeHwnd(), {2, 2});
    ui::PumpMessages();
    EXPECT_EQ(list->Views().view().extra, 1);
    EXPECT_EQ(list->Control(34799)->GetWindowText(), "共1页|共3条");

    Command(25484);  // back to all orders through the period list
    list->PeriodList().SetCurSel(0);
    list->SendMessage(ui::WM_COMMAND, ui::MakeWParam(34730, ui::CBN_SELCHANGE), 0);
    EXPECT_EQ(list->Control(34799)->GetWindowText(), "共2页|共14条");
    list->PageEdit().SetWindowText("2");
    ui::testing::SetFocusTo(list->PageEdit().GetSafeHwnd());
    ui::testing::PressKey(list->PageEdit().GetSafeHwnd(), 0x0D);
    ui::PumpMessages();
    EXPECT_EQ(list->Control(34800)->GetWindowText(), "2") << "Enter in the page edit is GO";
    EXPECT_EQ(list->PageEdit().GetWindowText(), "");

    list->ShowWindow(ui::SW_HIDE);
    EXPECT_FALSE(list->StoreOpen()) << "closed while hidden";
    list->ShowWindow(ui::SW_SHOW);
    EXPECT_TRUE(list->StoreOpen());
    EXPECT_EQ(list->Control(34800)->GetWindowText(), "1") << "shown again: page 1";

    list->FieldList().SetCurSel(0);  // 订单号
    list->SendMessage(ui::WM_COMMAND, ui::MakeWParam(34731, ui::CBN_SELCHANGE), 0);
    EXPECT_TRUE(list->SearchText().IsWindowVisible());
    list->SearchText().SetWindowText("W113");
    ui::testing::SetFocusTo(list->SearchText().GetSafeHwnd());
    ui::testing::PressKey(list->SearchText().GetSafeHwnd(), 0x0D);
    ui::PumpMessages();
    EXPECT_EQ(list->Control(34799)->GetWindowText(), "共1页|共1条") << "Enter in the search text searches";
    list->FieldList().SetCurSel(2);  // 付款状态: the value list
    list->SendMessage(ui::WM_COMMAND, ui::MakeWParam(34731, ui::CBN_SELCHANGE), 0);
    EXPECT_TRUE(list->ValueList().IsWindowVisible());
    EXPECT_FALSE(list->SearchText().IsWindowVisible());
    EXPECT_EQ(list->ValueList().GetCount(), 3);
    EXPECT_TRUE(boxes.texts.empty());
    Command(34743);
    list->FieldList().SetCurSel(-1);
    Command(25564);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{orders::kFirstPage, orders::kBadItem}));
}

TEST_F(OrderList, ManualRefreshDownloadsThenShowsItsFilter) {
    Save(Order("OLD1", "N", "4", "2026-12-20 09:00:00"));
    Open();
    sim::FrontEndServer fe;
    sim::serveOrderBook(fe, {4, 1, -1});  // the fourth is unpaid
    orders::Request asked;
    list->runRefreshFilter = [] { return CAllIndentDlg::RefreshAnswer{true, "", "2026-12-21", "2026-12-27", "未付款"}; };
    list->runDownload = [&](const orders::Request& r) {
        asked = r;
        EXPECT_FALSE(list->StoreOpen()) << "the store is closed while the download writes";
        orders::Settings s;
        s.url = s.downUrl = fe.url();
        s.programDir = dir.str() + "/";
        s.knownOrderPauseMs = 0;
        std::atomic<bool> stop{false};
        orders::Download(s).Run(r, stop, {});
    };
    Command(34736);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(asked.mode, 1);
    EXPECT_EQ(asked.startDate, "2026-12-21");
    EXPECT_EQ(asked.state, "未付款");
    EXPECT_EQ(list->Views().view().extra, 1);
    EXPECT_TRUE(list->StoreOpen());
    // A cancelled filter keeps the refresh's pay-state filter.
    list->runRefreshFilter = [] { return CAllIndentDlg::RefreshAnswer{}; };
    asked = {};
    Command(34736);
    EXPECT_EQ(asked.mode, 0) << "no download";
    EXPECT_EQ(list->Views().view().extra, 1);
}

// ---- the refresh filter dialog ----

TEST(RefreshDialog, ChoicesLayoutsAndTexts) {
    const struct {
        int choice;
        int period;  // entry of the period list
        const char *range, *start, *end, *state;
    } cases[] = {
        {0, 3, "", "2015-03-04", "2015-03-10", "所有状态"},
        {0, 0, "", "2015-03-10", "2015-03-10", "所有状态"},
        {2, 0, "所有订单", "", "", ""},
        {1, 0, "", "2015-03-12", "2015-03-01", "所有状态"},  // as entered, out of order
    };
    ui::InitUi();  // the answers below wait in the UI thread's queue
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        CRefreshIndentDlg dlg(nullptr, [] { return LocalNoon(2015, 3, 10); });
        ui::RunOnUiThread([&] {
            EXPECT_EQ(dlg.Choice(), 0);
            EXPECT_TRUE(dlg.PeriodList().IsWindowVisible());
            EXPECT_FALSE(dlg.StartPicker().IsWindowVisible());
            EXPECT_EQ(dlg.StateList().GetLBText(dlg.StateList().GetCurSel()), "所有状态");
            dlg.Choose(c.choice);
            EXPECT_EQ(dlg.PeriodList().IsWindowVisible(), c.choice == 0);
            EXPECT_EQ(dlg.StartPicker().IsWindowVisible(), c.choice == 1);
            EXPECT_EQ(dlg.StateList().IsWindowVisible(), c.choice != 2);
            EXPECT_EQ(dlg.GetDlgItem(25531)->IsWindowVisible(), c.choice == 2);
            dlg.PeriodList().SetCurSel(c.period);
            dlg.StartPicker().SetTime({2015, 3, 12});
            dlg.EndPicker().SetTime({2015, 3, 1});
            dlg.SendMessage(ui::WM_COMMAND, ui::MakeWParam(ui::IDOK, ui::BN_CLICKED), 0);
        });
        EXPECT_EQ(dlg.DoModal(), ui::IDOK);
        EXPECT_EQ(dlg.m_strRange, c.range);
        EXPECT_EQ(dlg.m_strStart, c.start);
        EXPECT_EQ(dlg.m_strEnd, c.end);
        EXPECT_EQ(dlg.m_strState, c.state);
    }
    testkit::MessageBoxes boxes;
    CRefreshIndentDlg dlg(nullptr, [] { return LocalNoon(2016, 3, 1); });
    ui::RunOnUiThread([&] {
        dlg.PeriodList().SetCurSel(5);  // 30天内订单
        dlg.StateList().SetCurSel(2);
        dlg.SendMessage(ui::WM_COMMAND, ui::MakeWParam(ui::IDOK, ui::BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_strStart, "2016-02-01");
    EXPECT_EQ(dlg.m_strState, "已付款");

    CRefreshIndentDlg unchosen(nullptr);
    ui::RunOnUiThread([&] {
        unchosen.Choose(1);
        unchosen.StateList().SetCurSel(-1);
        unchosen.SendMessage(ui::WM_COMMAND, ui::MakeWParam(ui::IDOK, ui::BN_CLICKED), 0);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{orders::kBadChoice}));
        unchosen.SendMessage(ui::WM_COMMAND, ui::MakeWParam(ui::IDCANCEL, ui::BN_CLICKED), 0);
    });
    EXPECT_EQ(unchosen.DoModal(), ui::IDCANCEL);
}

// ---- the type-ahead combo ----

TEST(AutoCombo, TypeAheadOfBothModes) {
    ui::Window host;
    ASSERT_TRUE(host.Create("host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 300, 200}, nullptr));
    const struct {
        int mode;
        std::vector<std::string> items;
        const char* typed;
        std::vector<std::string> listed;  // the list afterwards
        const char* selected;             // null: none
    } cases[] = {
        {0, {"ab", "cab", "b"}, "b", {"ab", "cab", "b"}, "b"},
        {0, {"xa", "ya"}, "a", {"xa", "ya"}, "xa"},
        {0, {"xa", "ya"}, "q", {"xa", "ya"}, nullptr},
        {1, {"ab", "cab", "d"}, "a", {"ab", "cab"}, "ab"},
        {1, {"ab", "cab", "d"}, "z", {"ab", "cab", "d"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + c.typed);
        CAutoCombox2 combo;
        ASSERT_TRUE(combo.Create("", ui::WS_CHILD | ui::WS_VISIBLE | ui::CBS_DROPDOWN, {5, 5, 200, 150}, &host, 77));
        combo.SetFilterMode(c.mode);
        for (const auto& item : c.items) combo.AddItem(item);
        ui::testing::TypeText(combo.GetSafeHwnd(), c.typed);
        ui::PumpMessages();
        std::vector<std::string> listed;
        for (int i = 0; i < combo.GetCount(); ++i) listed.push_back(combo.GetLBText(i));
        EXPECT_EQ(listed, c.listed);
        const int sel = combo.GetCurSel();
        EXPECT_EQ(sel >= 0 ? combo.GetLBText(sel) : std::string("(none)"), c.selected ? c.selected : "(none)");
        EXPECT_EQ(combo.GetWindowText(), c.typed) << "the typed text stays";
        int start = -1, end = -1;
        combo.GetEditSel(start, end);
        EXPECT_EQ(end, int(std::string(c.typed).size())) << "the caret after the text";
        combo.ShowDropDown(false);
    }
}

// ---- opening an order ----

namespace {
// The host window: keeps each WM_HOST_OPENMODULE with its order number.
class HostRecorder : public ui::Window {
public:
    std::vector<std::pair<int, std::string>> opened;
    ui::LResult WindowProc(const ui::Message& msg) override {
        if (msg.id == WM_HOST_OPENMODULE) {
            opened.emplace_back(int(msg.wParam), msg.lParam ? reinterpret_cast<const char*>(msg.lParam) : "");
            return 0;
        }
        return Window::WindowProc(msg);
    }
};
}  // namespace

TEST(OrderOpening, TheVoucherLookupReadsTheAnswerAfterTheEchoedRequest) {
    sim::PortalServer web;
    const struct {
        const char* answer;  // null: no such page (the server's 404 page answers)
        bool voucher;
    } cases[] = {{"1", false}, {"1|none", false}, {"0", true}, {"no=", true}, {nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(404)");
        web.page("ClientViewServlet", c.answer ? c.answer : "", "text/plain");
        if (!c.answer) {
            sim::PortalServer bare;
            EXPECT_EQ(LookUpVoucher(bare.baseUrl(), "A1"), c.voucher);
            continue;
        }
        EXPECT_EQ(LookUpVoucher(web.baseUrl(), "A 1&b"), c.voucher);
    }
    const auto sent = web.requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().method, "POST");
    EXPECT_EQ(sent.back().path, "/ClientViewServlet");
    EXPECT_EQ(sent.back().body, "no=A%201%26b");
    web.page("ClientViewServlet", "", "text/plain");
    EXPECT_FALSE(LookUpVoucher(web.baseUrl(), "A1")) << "an empty answer is no voucher";
    EXPECT_FALSE(LookUpVoucher("http://127.0.0.1:1/", "A1")) << "no server";

    // Viewing an order asks once, on a worker behind the wait window.
    testkit::MessageBoxes boxes;
    testkit::TempDir dir{"lookup"};  // no viewer library in it
    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strStoredvalueUrl = web.baseUrl();
    OrderOpener opener([&] {
        OpenerContext c;
        c.ctx = &ctx;
        return c;
    });
    web.page("ClientViewServlet", "0", "text/plain");
    const std::size_t before = web.countOf("ClientViewServlet");
    opener.Open({"V1", "柜台收银", "银行卡", "", false});
    opener.Open({"V1", "柜台收银", "银行卡", "", false});
    EXPECT_EQ(web.countOf("ClientViewServlet"), before + 1);
    EXPECT_EQ(opener.lookups(), 1);
}

TEST(OrderOpening, PayingASavedOrderHandsThePaymentFormItsRecordsInOrder) {
    testkit::MessageBoxes boxes;
    testkit::TempDir dir{"paying"};  // the stand-in payment form, no viewer
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
        clientdb::FullOrder o;
        o.OrderNo = "A100";
        o.OrderType = "N";
        o.OrderSrc = "1";
        o.GoodsKinds = "2";
        o.amount = "100";
        o.MarketPrice = "120.5";
        o.TotalNum = "2";
        ASSERT_EQ(db.SaveFullOrder(false, o), 0);
        clientdb::OrderGoodsInsert g;
        g.OrderNo = "A100";
        g.ID = 1;
        g.GoodsID = "G1";
        g.GoodsName = "商品";
        g.MarketPrice = "60.25";
        g.num = "2";
        g.Subtotal = "100";
        ASSERT_EQ(db.InsertOrderGoods(g), 0);
    }
    sim::StubCheckoutSlip slip(dir.path());
    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    ctx.m_strUserId = "demo";
    ctx.m_strMerchNo = "898440153990001";
    ctx.m_bPayWay[5] = 1;
    ctx.m_bT0Enabled = 1;
    ctx.m_strT0Info[1] = "150.00";
    ctx.m_strT0Info[3] = "000";
    OrderOpener opener([&] {
        OpenerContext c;
        c.ctx = &ctx;
        c.appendValue = "追加";
        return c;
    });
    opener.Open({"A100", "柜台收银", "银行卡", "", true});
    boxes.texts.clear();  // no viewer here: the payment is asked for directly

    slip.ScriptResult(0);
    opener.Pay("10.00&90.00&100.00", 0);
    EXPECT_EQ(ctx.m_strT0Info[1], "150.00") << "not paid: the T+0 amount stays";
    std::vector<std::string> names;
    for (const auto& call : slip.Calls("SetParam")) names.push_back(call.args.substr(0, call.args.find('=')));
    EXPECT_EQ(names, (std::vector<std::string>{"SAVEINDENT", "FACT", "SUBMONEY", "MONEY", "JSON", "ORDER", "ENTER",
                                               "QFTEXISTS", "CHECKPOS", "LIMITIP", "ORDERINFO", "POSPJSON"}));
    const auto params = slip.Calls("SetParam");
    ASSERT_EQ(params.size(), 12u);
    EXPECT_EQ(params[1].args, "FACT=10.00");
    EXPECT_EQ(params[2].args, "SUBMONEY=90.00");
    EXPECT_EQ(params[3].args, "MONEY=100.00");
    EXPECT_EQ(params[7].args, "QFTEXISTS=TRUE");
    Json::Value info;
    ASSERT_TRUE(Json::Reader().parse(params[11].args.substr(9), info)) << params[11].args;
    EXPECT_EQ(info["TotalPrice"].asString(), "000000010000");
    EXPECT_EQ(info["MarketPrice"].asString(), "000000012050");
    EXPECT_EQ(info["AddonDomain"].asString(), "追加");
    EXPECT_EQ(info["good1"]["Price"].asString(), "000000006025");
    EXPECT_EQ(slip.Calls("SetParamdll").size(), 2u);
    const auto shown = slip.Calls("ShowPayForm");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].args.substr(0, shown[0].args.find('\n')), "block=A100/N/1/2/000000010000/000000012050/2");

    slip.ClearCalls();
    slip.ClearScript();
    slip.ScriptResult(1);
    opener.Pay("10.00&90.00&100.00", 0);
    EXPECT_EQ(slip.Calls("ShowPayForm").size(), 1u);
    EXPECT_EQ(ctx.m_strT0Info[1], "50.00") << "paid: the T+0 amount lowered by MONEY";
    EXPECT_TRUE(boxes.texts.empty());
}

// The same road through the real payment form, paid in cash on its first page.
TEST(OrderOpening, ASavedOrderPaidInCashThroughTheRealPaymentForm) {
    PlugHost host(SUITE_BIN_DIR "/checkoutslip.so");
    // The form writes its hot keys: into the test's registry, not the account's.
    testkit::ScopedEnv registry("SUITE_REGISTRY_ROOT", (host.programDir() / "registry").string());
    sim::StubTxnCore stub(host.programDir());
    stub.Script("do_briskodpos_printticket", 1);
    sim::FrontEndServer fe;
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
    {
        CClientDb db;
        ASSERT_TRUE(db.Open((host.programDir() / "client.db").string()));
        db.SetPayExists("CashPay", "1");
        clientdb::FullOrder o;
        o.OrderNo = "A300";
        o.OrderType = "N";
        o.amount = "12.50";
        o.TotalNum = "1";
        ASSERT_EQ(db.SaveFullOrder(false, o), 0);
    }
    platform::Module core;
    ASSERT_EQ(core.Load(host.programDir() / "txncore.so"), platform::ModuleError::Ok);
    HostContext& ctx = host.context();
    ctx.m_strUrl = fe.url();
    ctx.m_strMerchNo = "898000000000001";
    ctx.m_strUserId = "op";
    ctx.m_bPayWay[1] = 1;
    ctx.m_bT0Enabled = 1;
    ctx.m_strT0Info[1] = "80.00";
    ctx.m_strT0Info[3] = "000";
    testkit::MessageBoxes boxes;
    OrderOpener opener([&] {
        OpenerContext c;
        c.ctx = &ctx;
        c.payWays = &host.payWays();
        c.hostWindow = c.listWindow = host.hostWindow();
        c.txnModule = core.handle();
        c.terminalEvent = &host.terminalEvent();
        return c;
    });
    opener.Open({"A300", "柜台收银", "现金", "", true});  // no viewer in the folder: the order becomes current
    bool shown = false;
    ui::RunOnUiThread([&] {
        ui::Window* form = ui::FromHandle(ui::GetLastActivePopup(host.hostWindow()));
        ASSERT_NE(form, nullptr);
        shown = form->IsWindowVisible();
        ui::Window* tabs = form->GetDlgItem(2003);
        ui::Window* cash = tabs ? tabs->GetDlgItem(2070) : nullptr;
        ASSERT_NE(cash, nullptr);
        cash->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        cash->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        if (ui::IsWindow(form->GetSafeHwnd())) form->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    opener.Pay("0.00&12.50&12.50", host.hostWindow());
    EXPECT_TRUE(shown);
    EXPECT_EQ(stub.Calls("do_briskodpos_printticket").size(), 1u);
    EXPECT_EQ(ctx.m_strT0Info[1], "67.50") << "paid: 80.00 - 12.50";
    // The form's result upload (its worker may outlive the form's library).
    const auto upload = fe.waitForTransType("1004", std::chrono::seconds(5));
    ASSERT_TRUE(upload.has_value());
    const std::string sent = upload->enveloped ? upload->opened : upload->body;
    EXPECT_NE(sent.find("A300"), std::string::npos) << "the saved order's number";
}

TEST(OrderOpening, HostRoadsPayWaysAndOneLookupPerOrder) {
    testkit::MessageBoxes boxes;
    testkit::TempDir dir{"opening"};  // no viewer library in it
    HostContext ctx;
    ctx.m_strAppDir = dir.str() + "/";
    HostRecorder host;
    ASSERT_TRUE(host.Create("host", ui::WS_POPUP, {0, 0, 50, 50}, nullptr));
    OrderOpener opener([&] {
        OpenerContext c;
        c.ctx = &ctx;
        c.hostWindow = c.listWindow = host.GetSafeHwnd();
        return c;
    });
    std::vector<std::string> looked;
    opener.lookupVoucher = [&](const std::string& no) {
        looked.push_back(no);
        return true;
    };
    const auto open = [&](const char* no, const char* type, const char* payWay, bool pay) {
        opener.Open({no, type, payWay, "", pay});
    };
    open("K1", "对外付款", "", true);
    open("K2", "对外付款", "", false);
    open("F1", "资金归集", "", false);
    EXPECT_EQ(host.opened, (std::vector<std::pair<int, std::string>>{{4, "K1"}, {4, "K2"}, {7, "F1"}}));
    open("F2", "资金归集", "", true);  // paid like any order: no pay way here
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "您没有开通支付方式,请联系客服:400-000-0000");
    EXPECT_EQ(host.opened.size(), 3u);

    open("A1", "柜台收银", "银行卡", false);
    open("A1", "柜台收银", "银行卡", false);
    open("A2", "柜台收银", "银行卡", false);
    open("A1", "柜台收银", "银行卡", false);
    open("C1", "柜台收银", "现金", false);
    ctx.m_bPayWay[0] = 1;
    open("A3", "柜台收银", "", true);  // paying looks nothing up
    EXPECT_EQ(looked, (std::vector<std::string>{"A1", "A2", "A1"}));
    ASSERT_EQ(boxes.texts.size(), 2u) << "a missing viewer is named when paying only";
    EXPECT_NE(boxes.texts[1].find("orderdetail.so"), std::string::npos);
}
