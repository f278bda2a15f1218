/*
 * Drives the detail window over a small database and checks what its pages show, what they send to
 * the caller's window and how they close. The Viewer tests build the dialog directly: they put
 * parameters into the shared module state, then queue their checks to run inside the modal loop.
 * The last two tests load orderdetail.so instead and go through its exports, as a host program
 * does. Since the module state is global, each fixture test starts from a fresh one, and the
 * parameters have to be set before the dialog is built.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "addmain_dlg.h"
#include "base/plugin_abi.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "detail_module.h"
#include "platform/ui/app.h"
#include "platform/ui/image.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_printer.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
#include "platform/module.h"
#include "plughost/plug_host.h"
#include "sim/portal_server.h"
#include "sim/stub_txncore.h"
#include "testkit/message_boxes.h"
#include "testkit/temp_dir.h"

namespace ui = platform::ui;

namespace {

// The caller's window: keeps each payment request's text.
class PayWindow : public ui::Window {
public:
    std::vector<std::string> requests;
    ui::LResult WindowProc(const ui::Message& msg) override {
        if (msg.id == WM_PAY_SAVED_ORDER) {
            // wParam carries the address of the text, so the text is copied while the message is
            // being handled and not kept as a pointer.
            requests.emplace_back(reinterpret_cast<const char*>(msg.wParam));
            return 0;
        }
        return Window::WindowProc(msg);
    }
};

// Gives each test its own database, registry folder, caller window and order A100. Member order
// matters: registry comes before registryEnv, which takes its path, and the environment is
// restored before the folder is removed.
struct Viewer : ::testing::Test {
    testkit::TempDir dir{"orderdetail"};
    testkit::TempDir registry{"orderdetail-registry"};  // the pages write their hot keys
    testkit::ScopedEnv registryEnv{"SUITE_REGISTRY_ROOT", registry.str()};
    HostContext ctx;
    PayWindow caller;
    testkit::MessageBoxes boxes;

    void SetUp() override {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir.path() / "client.db"), "");
        ctx.m_strAppDir = dir.str() + "/";
        ctx.m_strUserId = "demo";
        ASSERT_TRUE(caller.Create("caller", ui::WS_POPUP, {0, 0, 50, 50}, nullptr));
        // This drops the parameters, handles and voucher kind of the test before, so it has to
        // come ahead of the assignments below.
        Module() = DetailModule{};
        Module().ctx = &ctx;
        // The handle exists only once the caller's window has been created above.
        Module().payWindow = caller.GetSafeHwnd();
        CClientDb db;
        ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
        clientdb::FullOrder o;
        o.OrderNo = "A100";
        o.OrderType = "R";
        o.amount = "100.00";
        // TotalNum is larger than the two lines stored, to show that the grid takes its row count
        // from the order and not from the lines.
        o.TotalNum = "4";
        o.PayState = "1";
        // This is the literal text "(null)" as a stored value, not a missing one; the page has to
        // show it as empty.
        o.BuyerName = "(null)";
        o.OrderCal = "A099";
        o.TransAdd = "某地";
        o.PayWay = "2";
        ASSERT_EQ(db.SaveFullOrder(false, o), 0);
        for (int i = 1; i <= 2; ++i) {
            clientdb::OrderGoodsInsert g;
            g.OrderNo = "A100";
            g.ID = i;
            g.GoodsID = "G" + std::to_string(i);
            g.GoodsName = "商品" + std::to_string(i);
            g.MarketPrice = "50.00";
            // The first line has no PrePrice and the second has one, so a single order covers both
            // the fallback to the market price and the price itself.
            g.PrePrice = i == 1 ? "" : "40.00";
            g.num = "1";
            g.Subtotal = "45.00";
            ASSERT_EQ(db.InsertOrderGoods(g), 0);
        }
    }
    // Runs the window modally; `check` sees it built, then it closes.
    void Run(const std::function<void(CAddmaindlg&)>& check) {
        CAddmaindlg dlg(nullptr);
        Module().window = &dlg;
        // Queued before DoModal, this runs once the modal loop turns. A failed ASSERT inside check
        // returns from check alone, so EndDialog is still reached and the test cannot hang.
        ui::RunOnUiThread([&] {
            check(dlg);
            dlg.EndDialog(ui::IDOK);
        });
        dlg.DoModal();
        // The dialog is about to go out of scope, and the module must not keep a pointer to it.
        Module().window = nullptr;
    }
};

}  // namespace

TEST_F(Viewer, FlagsChooseTheFirstTab) {
    const struct {
        const char* flags;  // null: not passed
        // "2" and a missing flag choose no tab, so the window stays on its first one.
        int tab;
    } cases[] = {{"0", 0}, {"1", 1}, {"2", 0}, {nullptr, 0}, {"3", 3}};
    ui::InitUi();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags ? c.flags : "(none)");
        // Clearing the list matters for the null case, which would otherwise still see the FLAGS
        // of the round before.
        Module().params = {};
        Module().params.Set("ORDERNO", "A100");
        if (c.flags) Module().params.Set("FLAGS", c.flags);
        Run([&](CAddmaindlg& dlg) { EXPECT_EQ(dlg.Tabs().GetCurrentTab(), c.tab); });
    }
}

// Each page's 确定 ends the viewer opened over the caller's window, and only
// the viewer: the caller gets no close.
TEST_F(Viewer, APagesOkClosesTheViewerNotItsCaller) {
    ui::InitUi();
    Module().params.Set("ORDERNO", "A100");
    Module().params.Set("VIEWCHECK", "TRUE");
    caller.ShowWindow(ui::SW_SHOW);
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        // Unlike in Run, the dialog gets the caller as its parent, so a close sent to the wrong
        // window would show up on the caller.
        CAddmaindlg dlg(&caller);
        Module().window = &dlg;
        bool ended = false;
        ui::RunOnUiThread([&] {
            CDetailPage* pages[] = {&dlg.BasePage(), &dlg.GoodsPage(), &dlg.LogisticsPage(), &dlg.TrackingPage()};
            // On the goods page 确定 has the id 11030, on the other three pages 11000.
            pages[page]->SendMessage(ui::WM_COMMAND, page == 1 ? 11030 : 11000, 0);
            ended = ui::PumpMessagesUntil([&] { return !dlg.IsWindowVisible(); }, std::chrono::seconds(5));
            // If the button did not close the window, the test ends it here, so that it reports a
            // failure instead of staying in DoModal.
            if (!ended) dlg.EndDialog(ui::IDCANCEL);
        });
        dlg.DoModal();
        Module().window = nullptr;
        EXPECT_TRUE(ended);
        EXPECT_TRUE(caller.IsWindow() && caller.IsWindowVisible());
    }
}

TEST_F(Viewer, TheWindowKeepsItsFirstPlace) {
    ui::InitUi();
    Module().params.Set("ORDERNO", "A100");
    Run([&](CAddmaindlg& dlg) {
        const ui::Rect placed = dlg.GetWindowRect();
        // The move changes only the position, by 60 and 40 pixels; the size stays, so the
        // comparison below is about the place alone.
        dlg.MoveWindow(placed.left + 60, placed.top + 40, placed.Width(), placed.Height());  // a caption drag
        ui::PumpMessages();
        EXPECT_EQ(dlg.GetWindowRect(), placed);
    });
}

TEST_F(Viewer, BaseAndLogisticsPagesLieOnTheTableBitmap) {
    ui::InitUi();
    const std::uint32_t teal = 0xFF008080;
    // One opaque colour fills the whole table picture, so a single pixel tells whether the bitmap
    // was drawn there: 0xFF008080 is the same teal as Rgb(0, 128, 128).
    std::vector<std::uint32_t> px(720 * 272, teal);
    ASSERT_TRUE(ui::Image::FromArgb(720, 272, px.data()).SavePng(dir.path() / "table.png"));
    ui::SetResourceBase(dir.path());
    // The picture is registered under 11011, the table's id, before the window is built, so the
    // pages find it when they draw.
    ui::RegisterResource(ui::ResourceKind::Bitmap, 11011, "table.png");
    Module().params.Set("ORDERNO", "A100");
    Run([&](CAddmaindlg& dlg) {
        for (ui::Dialog* page : {static_cast<ui::Dialog*>(&dlg.BasePage()), static_cast<ui::Dialog*>(&dlg.LogisticsPage())}) {
            const ui::Image shot = ui::testing::Render(page->GetSafeHwnd());
            // The two points lie on either side of the table's corner at (10, 35): (9, 34) is just
            // outside and still white, (11, 36) just inside.
            EXPECT_EQ(shot.GetPixel(9, 34), ui::Rgb(255, 255, 255));
            EXPECT_EQ(shot.GetPixel(11, 36), ui::Rgb(0, 128, 128)) << "the table from (10, 35)";
        }
        const ui::Image goods = ui::testing::Render(dlg.GoodsPage().GetSafeHwnd());
        EXPECT_NE(goods.GetPixel(11, 36), ui::Rgb(0, 128, 128)) << "the goods page has no table";
    });
    // The resource base pointed into this test's temporary folder, which is removed with the
    // fixture, so it is cleared for the tests that follow.
    ui::SetResourceBase({});
}

TEST_F(Viewer, PagesShowTheOrderAndPayModeAsksTheCaller) {
    ui::InitUi();
    Module().params.Set("ORDERNO", "B1");
    Module().params.Set("ORDERNO", "A100");  // the second holds
    Module().params.Set("VIEWCHECK", "FALSE");
    Module().params.Set("FLAGS", "1");
    Run([&](CAddmaindlg& dlg) {
        const orderdetail::BaseInfo& b = dlg.BasePage().Info();
        EXPECT_EQ(b.orderNo, "A100");
        EXPECT_EQ(b.type, "消费撤销");
        EXPECT_EQ(b.buyer, "") << "(null) shows empty";
        // The store holds pay way "2" for this order, yet its PayState "1" keeps the page from
        // showing it.
        EXPECT_EQ(b.payWay, "") << "unpaid: no pay way";
        EXPECT_EQ(b.transAdd, "");
        EXPECT_EQ(dlg.BasePage().GetDlgItem(11028)->GetWindowText(), "A099");

        CGoodinfodlg& goods = dlg.GoodsPage();
        ui::Grid& grid = goods.Grid();
        // Five rows are the header and the four that TotalNum asks for; rows 3 and 4 have no goods
        // line and stay empty.
        EXPECT_EQ(grid.GetRows(), 5) << "TotalNum 4: blank rows below the two lines";
        EXPECT_EQ(grid.GetTextMatrix(1, grid.FindColumn("优惠价格")), "50.00") << "no PrePrice";
        EXPECT_EQ(grid.GetTextMatrix(2, grid.FindColumn("优惠价格")), "40.00");
        EXPECT_EQ(grid.GetTextMatrix(3, 1), "");
        EXPECT_EQ(goods.GetDlgItem(11028)->GetWindowText(), "合计:100.00元");
        // Pay mode shows 确认付款 (11033) and hides the 确定 button of view mode (11030).
        EXPECT_TRUE(goods.GetDlgItem(11033)->IsWindowVisible());
        EXPECT_FALSE(goods.GetDlgItem(11030)->IsWindowVisible());
        goods.SendMessage(ui::WM_COMMAND, ui::MakeWParam(11033, ui::BN_CLICKED), 0);
    });
    // The subtotals are 45.00 twice, so the sum is 90.00 and the discount 100.00 - 90.00 = 10.00.
    // A single entry also shows that one click asks once.
    EXPECT_EQ(caller.requests, (std::vector<std::string>{"10.00&90.00&100.00"}));
}

TEST_F(Viewer, LogisticsTrackingAndTheVoucherTab) {
    ui::InitUi();
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
        // The fixture's order is changed in the store before a window is opened, since the pages
        // read it while they are being built.
        ASSERT_EQ(db.UpdateField("orders", "DeliverWay", "(null)", clientdb::sql::Condition::Eq("OrderNo", "A100")), 0);
        ASSERT_EQ(db.UpdateField("orders", "RecvMan", "王五", clientdb::sql::Condition::Eq("OrderNo", "A100")), 0);
    }
    // No web host is needed in this part: only the address that the voucher page builds is
    // compared, not what loads from it.
    ctx.m_strStoredvalueUrl = "http://127.0.0.1:1/web/";
    const struct {
        int kind;
        int tabs;
        const char* title;
    } kinds[] = {{0, 4, ""}, {1, 5, "电子签购单"}, {2, 5, "消费撤销签购单"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        Module().params = {};
        Module().params.Set("ORDERNO", "A 100");  // a number that needs encoding
        Module().params.Set("ORDERNO", "A100");
        Module().voucherKind = k.kind;
        Run([&](CAddmaindlg& dlg) {
            // Four tabs are fixed and a voucher kind other than 0 adds the fifth.
            EXPECT_EQ(dlg.Tabs().GetTabCount(), k.tabs);
            EXPECT_EQ(dlg.LogisticsPage().GetDlgItem(11018)->GetWindowText(), "王五");
            EXPECT_EQ(dlg.LogisticsPage().GetDlgItem(11021)->GetWindowText(), "") << "(null) delivery way";
            EXPECT_EQ(dlg.LogisticsPage().GetDlgItem(11026)->GetWindowText(), "");
            EXPECT_EQ(dlg.TrackingPage().Grid().GetRows(), 1) << "the header only";
            EXPECT_EQ(dlg.TrackingPage().Grid().GetTextMatrix(0, 1), "处理信息");
            // This check is fatal, but it only leaves the lambda; Run still ends the dialog.
            ASSERT_EQ(dlg.VoucherPage() != nullptr, k.kind != 0);
            if (dlg.VoucherPage()) {
                EXPECT_EQ(dlg.VoucherPage()->Address(), "http://127.0.0.1:1/web/PCqgdview.jsp?no=A100");
            }
        });
    }
    // The voucher page as the web host serves it.
    sim::PortalServer web;
    web.page("web/PCqgdview.jsp", "<html><head><title>签购单</title></head><body>电子签购单 A100 金额 100.00</body></html>");
    // The base address changes to the running server before the next window is built, because the
    // voucher page forms its address from it.
    ctx.m_strStoredvalueUrl = web.baseUrl() + "web/";
    Module().params = {};
    Module().params.Set("ORDERNO", "A100");
    Module().voucherKind = 1;
    Run([&](CAddmaindlg& dlg) {
        ui::WebView& view = dlg.VoucherPage()->Browser();
        ASSERT_TRUE(ui::PumpMessagesUntil([&] { return view.LoadedCount() > 0; }, std::chrono::seconds(20)));
        EXPECT_FALSE(view.LastLoadFailed());
        EXPECT_NE(view.DocumentText().find("电子签购单 A100"), std::string::npos);
        // SUITE_PRINTER gives the path that printed output starts with; the first job then appears
        // as lp.1.pdf, which is looked for below.
        testkit::ScopedEnv printer("SUITE_PRINTER", dir.str() + "/lp");
        // The hook accepts the print dialog at once, so nobody has to answer it. It is taken out
        // again right after the command, as it is global.
        ui::SetPrintDialogHook([] { return true; });
        dlg.VoucherPage()->SendMessage(ui::WM_COMMAND, ui::MakeWParam(11032, ui::BN_CLICKED), 0);  // 打印签购单
        ui::SetPrintDialogHook(nullptr);
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "lp.1.pdf"));
    });
    // Exactly one request shows that the window loads the page once and that printing does not
    // fetch it again.
    ASSERT_EQ(web.countOf("web/PCqgdview.jsp"), 1u);
    EXPECT_EQ(web.requests().back().query, "no=A100");

    EXPECT_EQ(orderdetail::VoucherPageAddress("https://h/", "12345"), "https://h/PCqgdview.jsp?no=12345");
    // The order number is escaped, a space to %20 and & to %26, so that it stays one value and
    // cannot start another query argument.
    EXPECT_EQ(orderdetail::VoucherPageAddress("https://h/", "A 1&b"), "https://h/PCqgdview.jsp?no=A%201%26b");
    EXPECT_EQ(orderdetail::VoucherPageAddress("file:///etc/", "1"), "") << "web addresses only";
}

TEST_F(Viewer, WithoutViewCheckNoButtonShowsYetEnterAsksThePayment) {
    ui::InitUi();
    Module().params.Set("ORDERNO", "A100");
    Module().params.Set("FLAGS", "1");
    Run([&](CAddmaindlg& dlg) {
        // With VIEWCHECK absent the window is in neither view nor pay mode, so all four buttons
        // stay hidden while the hot keys still work.
        for (int id : {11030, 11031, 11032, 11033})
            EXPECT_FALSE(dlg.GoodsPage().GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_TRUE(ui::testing::PressHotKey(0, 0x0D)) << "hot key 3 of the goods page";
        ui::PumpMessages();
        // The request reaches the caller while messages are pumped, so the count is taken after
        // that and not straight after the key press.
        EXPECT_EQ(caller.requests.size(), 1u);
        // Asking for a payment switches the page's keys off, so a second Enter cannot ask again
        // before the caller has answered.
        EXPECT_FALSE(ui::testing::PressHotKey(0, 0x0D)) << "off while the caller pays";
        dlg.GoodsPage().RegisterKeys();  // what Close(0) does
        EXPECT_TRUE(ui::testing::PressHotKey(0, 0x0D));
        ui::PumpMessages();
    });
    EXPECT_EQ(caller.requests.size(), 2u);
    // The page unregisters its keys when it is destroyed, so Esc finds no key once DoModal has
    // returned.
    EXPECT_FALSE(ui::testing::PressHotKey(0, 0x1B)) << "no key outlives the window";
}

TEST_F(Viewer, ReprintRunsOnAWorkerAndReportsBackOnTheWindow) {
    ui::InitUi();
    {
        CClientDb db;
        ASSERT_TRUE(db.Open(dir.str() + "/client.db"));
        clientdb::FullOrder o;
        o.OrderNo = "A200";
        o.amount = "12.34";
        ASSERT_EQ(db.SaveFullOrder(false, o), 0);
        // The reprint button appears only for an order paid by card, so A200 is marked as paid in
        // the store first.
        ASSERT_EQ(db.SetOrderPaid("", "A200", "2", "4", "", "0"), 0);
    }
    // The stub goes into the folder before the load below, which takes txncore.so from there.
    sim::StubTxnCore stub(dir.path());
    stub.Script("do_brisko_reprint", 1);
    platform::Module core;
    ASSERT_EQ(core.Load(dir.path() / "txncore.so"), platform::ModuleError::Ok) << core.lastError();
    Module().params.Set("ORDERNO", "A200");
    Module().params.Set("VIEWCHECK", "TRUE");
    Module().params.Set("QFTPAY", "true");
    Module().params.Set("FLAGS", "1");
    Run([&](CAddmaindlg& dlg) {
        CGoodinfodlg& goods = dlg.GoodsPage();
        ASSERT_TRUE(goods.GetDlgItem(11031)->IsWindowVisible()) << "paid by card";
        // No core handed over: the missing export is named, nothing runs.
        goods.SendMessage(ui::WM_COMMAND, ui::MakeWParam(11031, ui::BN_CLICKED), 0);
        // Reprinting turns false when the page joins its worker, which happens only when the
        // worker's message is handled, so the test has to pump messages here.
        EXPECT_TRUE(ui::PumpMessagesUntil([&] { return !goods.Reprinting(); }, std::chrono::seconds(10)));
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{"重打印失败,支付模块缺少函数do_brisko_reprint"}));

        boxes.texts.clear();
        // The handle arrives while the window is open, and the next click uses it: the page looks
        // the module up at each reprint and not once when it is built.
        Module().txnModule = core.handle();
        goods.SendMessage(ui::WM_COMMAND, ui::MakeWParam(11031, ui::BN_CLICKED), 0);
        // The worker counts as running until its message is pumped, so the checks down to the next
        // pump hold even if the stub has returned already.
        EXPECT_TRUE(goods.Reprinting());
        EXPECT_FALSE(goods.GetDlgItem(11030)->IsWindowEnabled()) << "buttons off while it runs";
        ASSERT_NE(goods.WaitWindow(), nullptr);
        EXPECT_TRUE(goods.WaitWindow()->IsWindowVisible());
        dlg.Tabs().SelectTab(0, 0, 0);  // another tab and back: the keys stay off
        dlg.Tabs().SelectTab(1, 0, 0);
        // Unregistering fails when nothing is registered under that id. Coming back to the tab
        // would normally register the keys again, but KeysHeld keeps them off during a reprint.
        EXPECT_FALSE(ui::UnregisterHotKey(goods.GetSafeHwnd(), 5)) << "not registered while it runs";
        EXPECT_TRUE(ui::PumpMessagesUntil([&] { return !goods.Reprinting(); }, std::chrono::seconds(10)));
        // The wait window is gone and the buttons are back by the time the worker has been joined.
        EXPECT_EQ(goods.WaitWindow(), nullptr);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{"重打印成功!"}));
        EXPECT_TRUE(goods.GetDlgItem(11030)->IsWindowEnabled());
    });
    // One call for two clicks: the first click had no core and did not reach the stub. The check
    // is fatal because element 0 is read next.
    ASSERT_EQ(stub.Calls("do_brisko_reprint").size(), 1u);
    const std::string args = stub.Calls("do_brisko_reprint")[0].args;
    EXPECT_EQ(args.substr(0, 5), "demo|") << "the start-up's user, the last pair";
    EXPECT_NE(args.find("|00000000||A200|"), std::string::npos) << args;
    EXPECT_GT(args.find("|00000000"), 3u) << "a serial number from the store";
    // One stop and one start match the single reprint that ran, so the keep-alive is not left
    // stopped.
    EXPECT_EQ(stub.Calls("StopLitAliv").size(), 1u);
    EXPECT_EQ(stub.Calls("StartLitAliv").size(), 1u);
}

TEST(ViewerExports, ShowFormEndsOnCloseAndCloseWithoutWindowIsHarmless) {
    PlugHost host(SUITE_BIN_DIR "/orderdetail.so");
    // The pages write their hot keys: into the test's registry, not the account's.
    testkit::ScopedEnv registry("SUITE_REGISTRY_ROOT", (host.programDir() / "registry").string());
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
    ASSERT_TRUE(host.Load("orderdetail.so"));
    for (const char* name : {"SetParamList", "SetIsPay", "SetHinstance", "SetHandle", "SetHwnd", "ShowForm", "Close"})
        ASSERT_NE(host.module().Bind(name), nullptr) << name;
    auto close = host.module().Get<void (*)(int)>("Close");
    auto show = host.module().Get<PfnDetailShowForm>("ShowForm");
    // Both flags are tried while no window exists; Close returns early because the module holds no
    // window pointer.
    close(0);
    close(1);  // no window: nothing
    host.values().orderNo = "A1";
    host.Configure(kOrderDetailCode);
    bool inside = false;
    // This is queued before ShowForm and runs within its modal loop, the only time when Close has
    // a window to act on.
    ui::RunOnUiThread([&] {
        inside = true;
        close(0);  // the keys back, the window stays
        // Only a flag other than 0 sends the close message; without it ShowForm below would not
        // return.
        close(1);
    });
    show(host.hostWindow(), &host.context(), "0.00", 0, 0, 0, 0);
    EXPECT_TRUE(inside) << "ShowForm ran until Close(1)";
}

// The counter cashier's save-order dialog as the caller: pay mode without
// QFTPAY or SetIsPay; it answers the payment request with Close(1), which ends
// ShowForm from within the viewer's own loop.
TEST(ViewerExports, ACounterCashierStandInClosesTheViewerFromItsPaymentAnswer) {
    PlugHost host(SUITE_BIN_DIR "/orderdetail.so");
    // The pages write their hot keys: into the test's registry, not the account's.
    testkit::ScopedEnv registry("SUITE_REGISTRY_ROOT", (host.programDir() / "registry").string());
    ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(host.programDir() / "client.db"), "");
    ASSERT_TRUE(host.Load("orderdetail.so"));
    for (const char* name : {"SetParamList", "SetHwnd", "ShowForm", "Close"}) host.module().Bind(name);
    auto set = host.module().Get<void (*)(const char*, const char*)>("SetParamList");
    auto setHwnd = host.module().Get<void (*)(std::uint64_t)>("SetHwnd");
    auto show = host.module().Get<PfnDetailShowForm>("ShowForm");
    // The pointer is static because a local class such as SaveOrderDialog cannot use the automatic
    // variables of the function around it.
    static void (*close)(int) = nullptr;
    close = host.module().Get<void (*)(int)>("Close");
    ASSERT_TRUE(set && setHwnd && show && close);
    struct SaveOrderDialog : ui::Window {
        std::vector<std::string> requests;
        ui::LResult WindowProc(const ui::Message& msg) override {
            if (msg.id == WM_PAY_SAVED_ORDER) {
                // The text is copied before Close(1) ends the window that sent it.
                requests.emplace_back(reinterpret_cast<const char*>(msg.wParam));
                close(1);  // the counter cashier closes the viewer whatever the result
                return 0;
            }
            return Window::WindowProc(msg);
        }
    } saveOrder;
    ASSERT_TRUE(saveOrder.Create("save", ui::WS_POPUP, {0, 0, 50, 50}, nullptr));
    // The explicit std::pair in the first entry fixes the element type of the list, so the others
    // can be plain braces.
    for (const auto& [name, value] : {std::pair{"USERID", "demo"}, {"URL", "http://127.0.0.1:1/"}, {"CYINSTID", "1"},
                                      {"CYMERCHID", "898440153990001"}, {"ORDERNO", "S1"}, {"VIEWCHECK", "FALSE"},
                                      {"FLAGS", "1"}})
        set(name, value);
    setHwnd(saveOrder.GetSafeHwnd());
    ui::RunOnUiThread([&] {
        // The key press is its own test for readiness: it fails until the goods page has
        // registered its keys. The first success both ends the wait and triggers the payment, so
        // just one request is made.
        EXPECT_TRUE(ui::PumpMessagesUntil([] { return ui::testing::PressHotKey(0, 0x0D); }, std::chrono::seconds(10)))
            << "确认付款's hot key once the goods page shows";
    });
    show(host.hostWindow(), &host.context(), "1.50", 0, 0, 0, 0);
    // S1 is not in the store, so both sums are zero and the amount is empty; the "1.50" given to
    // ShowForm does not appear in the request.
    EXPECT_EQ(saveOrder.requests, (std::vector<std::string>{"0.00&0.00&"})) << "no stored order: empty amounts";
    saveOrder.DestroyWindow();
}

