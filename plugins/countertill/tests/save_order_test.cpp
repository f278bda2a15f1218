// The saved-order dialog over the test host: the order's head and lines as
// stored, its keys, and the payment through the stand-in viewer and the
// stand-in payment form.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/host_context.h"
#include "clientdb/client_db.h"
#include "countertill/save_indent_dlg.h"
#include "countertill/till_state.h"
#include "counter_goods.h"
#include "platform/ui/app.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "plughost/modal_steps.h"
#include "plughost/plug_host.h"
#include "platform/module.h"
#include "sim/frontend_server.h"
#include "sim/stub_checkoutslip.h"
#include "sim/stub_txncore.h"
#include "testkit/message_boxes.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr const char* kOrderNo = "20261227155000123";

bool IsSaveDialog(Window& w) { return dynamic_cast<CSaveIndentUIDlg*>(&w) != nullptr; }
CSaveIndentUIDlg& Save(Window& w) { return dynamic_cast<CSaveIndentUIDlg&>(w); }

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct SaveOrderFixture : ::testing::Test {
    PlugHost host{SUITE_BIN_DIR "/countertill.so", {VIEWER_STANDIN_PATH}};
    sim::StubCheckoutSlip slip{host.programDir()};
    std::vector<std::string> boxes;

    void SetUp() override {
        setenv("SUITE_REGISTRY_ROOT", (host.programDir() / "registry").c_str(), 1);
        ASSERT_EQ(MakeCounterGoodsDb(host.programDir() / "client.db"), "");
        ResetCounter();
        HostContext& ctx = host.context();
        ctx.m_strMerchNo = "898100000000001";
        ctx.m_strMerchName = "测试商户";
        ctx.m_strUserId = "op";
        ctx.m_strInstNo = "0001";
        ctx.m_strUrl = "http://127.0.0.1:1/";
        ctx.m_bPayWay[0] = 1;
        Counter().hostContext = &ctx;
        g_pubdata = &ctx;
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            boxes.push_back(c.caption + "|" + c.text);
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    // `count` lines of the order; line k's Discount `discount` ("" leaves it unset).
    void StoreLines(int count, const std::string& discount = "95") {
        CClientDb db;
        ASSERT_TRUE(db.Open((host.programDir() / "client.db").string()));
        for (int k = 1; k <= count; ++k) {
            clientdb::OrderGoodsInsert g;
            g.OrderNo = kOrderNo;
            g.ID = k;
            g.GoodsID = "G" + std::to_string(k);
            g.GoodsName = "绿茶";
            g.MarketPrice = "10.00";
            g.MemberPrice = "9.00";
            g.PrePrice = "9.50";
            g.num = "2";
            g.Subtotal = "19.00";
            ASSERT_EQ(db.InsertOrderGoods(g), 0);
        }
        if (!discount.empty()) {
            ASSERT_EQ(sqlite3_exec(db.handle(), ("update ordergoods set Discount='" + discount + "'").c_str(), nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
        }
    }
    void ScriptViewer(const std::vector<std::string>& sends) {
        std::ofstream out(host.programDir() / "viewer_script.txt", std::ios::trunc);
        for (const std::string& s : sends) out << s << "\n";
    }
    std::vector<std::string> ViewerCalls() { return Lines(host.programDir() / "viewer_calls.txt"); }

    // Runs the dialog over the host; `steps` run inside it, then 确定并返回.
    int Run(CSaveIndentUIDlg& dlg, std::vector<ModalStep> steps) {
        dlg.m_strOrderNo = kOrderNo;
        dlg.m_strOrderTime = "2026-12-27 15:50:00";
        dlg.m_strTotal = "38.00";
        dlg.m_strAmountDue = "38.50";
        dlg.m_strFee = "0.50";
        dlg.m_strSaving = "2.00";
        dlg.m_strDiscountRate = "100%";
        dlg.m_strPospJson = R"({"OrderNo":"20261227155000123"})";
        std::snprintf(dlg.m_orderInfo.orderNo, sizeof dlg.m_orderInfo.orderNo, "%s", kOrderNo);
        ModalSteps script(host.hostWindow(), std::move(steps), CSaveIndentUIDlg::kReturnButton);
        return dlg.DoModal();
    }
};

}  // namespace

TEST_F(SaveOrderFixture, TheOrderFillsItsTablesByHeaderAndAppendsRowsFromTheNinthLine) {
    struct Case {
        int lines;
        int rows;  // title and header included
    };
    for (const Case c : {Case{0, 10}, Case{8, 10}, Case{9, 11}, Case{10, 12}}) {
        SCOPED_TRACE(c.lines);
        {
            CClientDb db;
            ASSERT_TRUE(db.Open((host.programDir() / "client.db").string()));
            ASSERT_EQ(db.DeleteOrderGoods(kOrderNo), 0);
        }
        StoreLines(c.lines, c.lines == 9 ? "" : "95");
        CSaveIndentUIDlg dlg(FromHandle(host.hostWindow()));
        bool seen = false;
        EXPECT_EQ(Run(dlg, {{IsSaveDialog, [&](Window& w) {
                                 Grid& goods = Save(w).goodsGrid();
                                 EXPECT_EQ(goods.GetRows(), c.rows);
                                 EXPECT_EQ(goods.GetTextMatrix(1, 6), "折扣");
                                 int first = 0, last = 0;
                                 goods.GetMergedRange(0, 4, first, last);
                                 EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 8)) << "the title";
                                 for (int k = 1; k <= c.lines; ++k) {
                                     EXPECT_EQ(goods.GetTextMatrix(k + 1, 0), std::to_string(k));
                                     EXPECT_EQ(goods.GetTextMatrix(k + 1, 1), "G" + std::to_string(k));
                                     EXPECT_EQ(goods.GetTextMatrix(k + 1, 2), "绿茶");
                                     EXPECT_EQ(goods.GetTextMatrix(k + 1, 5), "9.50");
                                     EXPECT_EQ(goods.GetTextMatrix(k + 1, 6), c.lines == 9 ? "0.0%" : "95.0%");
                                     EXPECT_EQ(goods.GetTextMatrix(k + 1, 7), "9.00");
                                     EXPECT_EQ(goods.GetTextMatrix(k + 1, 8), "19.00");
                                 }
                                 EXPECT_EQ(goods.GetTextMatrix(c.lines + 2, 0), "") << "the rows after stay free";
                                 seen = true;
                             }}}),
                  IDOK);
        EXPECT_TRUE(seen);
    }
}

TEST_F(SaveOrderFixture, TheHeadTotalsAndKeys) {
    StoreLines(1);
    CSaveIndentUIDlg dlg(FromHandle(host.hostWindow()));
    bool seen = false;
    EXPECT_EQ(Run(dlg, {{IsSaveDialog,
                         [&](Window& w) {
                             CSaveIndentUIDlg& d = Save(w);
                             Grid& head = d.headGrid();
                             const std::vector<std::vector<std::string>> want = {
                                 {"订单号:", kOrderNo, "商户名称:", "测试商户", "商户编号:", "898100000000001"},
                                 {"业务类别:", "购物", "应付金额:", "38.50", "下单时间:", "2026-12-27 15:50:00"},
                                 {"收银员:", "op", " ", " ", " ", " "}};
                             for (int r = 0; r < 3; ++r)
                                 for (int c = 0; c < 6; ++c) EXPECT_EQ(head.GetTextMatrix(r, c), want[r][c]) << r << c;
                             int first = 0, last = 0;
                             head.GetMergedRange(2, 3, first, last);
                             EXPECT_EQ(std::make_pair(first, last), std::make_pair(2, 5));
                             head.GetMergedRange(0, 3, first, last);
                             EXPECT_EQ(std::make_pair(first, last), std::make_pair(3, 3));
                             EXPECT_EQ(d.GetDlgItem(25609)->GetWindowText(), "合计:38.50元");
                             EXPECT_EQ(d.GetDlgItem(34556)->GetWindowText(), "节省:2.00元");
                             EXPECT_EQ(d.GetDlgItem(25583)->GetWindowText(), "整单折扣率:100%");
                             EXPECT_EQ(d.GetWindowText(), "岚帆台客户端 [订单保存]");
                             // Esc and F1 leave it open.
                             platform::ui::testing::PressKey(d.GetSafeHwnd(), 0x1B);
                             platform::ui::testing::PressKey(d.GetDlgItem(CSaveIndentUIDlg::kPayButton)->GetSafeHwnd(), 0x1B);
                             EXPECT_EQ(d.SendMessage(WM_HELP), 1);
                             PumpMessages();
                             EXPECT_TRUE(d.IsWindowVisible());
                             // The close box ends it as 确定并返回 does.
                             d.PostMessage(WM_CLOSE);
                             seen = true;
                         }}}),
              IDOK);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(boxes.empty());
}

// A double click opens the viewer once; its request reaches the form with
// the saved order's pairs, the viewer closes, and the button stays off.
TEST_F(SaveOrderFixture, TheViewersRequestPaysTheOrderOnceAndClosesTheViewer) {
    StoreLines(2);
    slip.ScriptResult(1, 1);
    ScriptViewer({"98.00&2.00&100.00"});
    Counter().checkPos = 1;
    Counter().limitIp = 3;
    CSaveIndentUIDlg dlg(FromHandle(host.hostWindow()));
    bool after = false;
    EXPECT_EQ(Run(dlg, {{IsSaveDialog,
                         [&](Window& w) {
                             w.PostMessage(WM_COMMAND, CSaveIndentUIDlg::kPayButton);
                             w.PostMessage(WM_COMMAND, CSaveIndentUIDlg::kPayButton);
                         }},
                        {[](Window& w) { return IsSaveDialog(w) && Save(w).m_bPaid; },
                         [&](Window& w) {
                             PumpMessages();
                             EXPECT_FALSE(Save(w).paying());
                             EXPECT_FALSE(w.GetDlgItem(CSaveIndentUIDlg::kPayButton)->IsWindowEnabled());
                             w.SendMessage(WM_COMMAND, CSaveIndentUIDlg::kPayButton);  // paid: nothing
                             after = true;
                         }}}),
              IDOK);
    EXPECT_TRUE(after);
    EXPECT_EQ(dlg.m_bPaid, 1);
    EXPECT_EQ(dlg.m_nPayWay, 1);
    const std::vector<std::string> viewer = ViewerCalls();
    const std::vector<std::string> want = {
        "SetParamList USERID=op", "SetParamList URL=http://127.0.0.1:1/", "SetParamList CYINSTID=0001",
        "SetParamList CYMERCHID=898100000000001", std::string("SetParamList ORDERNO=") + kOrderNo,
        "SetParamList VIEWCHECK=FALSE", "SetParamList FLAGS=1", "SetHwnd", "ShowForm 0.50",
        "Send 98.00&2.00&100.00", "Close 1", "ShowForm returned"};
    EXPECT_EQ(viewer, want) << "one viewer; closed after the first request";

    std::vector<std::string> names;
    std::map<std::string, std::string> values;
    for (const auto& c : slip.Calls("SetParam")) {
        const std::string name = c.args.substr(0, c.args.find('='));
        names.push_back(name);
        values[name] = c.args.substr(c.args.find('=') + 1);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"SAVEINDENT", "FACT", "SUBMONEY", "MONEY", "JSON", "ORDER", "ENTER",
                                               "QFTEXISTS", "CHECKPOS", "LIMITIP", "ORDERINFO", "POSPJSON"}));
    EXPECT_EQ(values["SAVEINDENT"], "Y");
    EXPECT_EQ(values["FACT"], "0.50");
    EXPECT_EQ(values["SUBMONEY"], "38.00");
    EXPECT_EQ(values["MONEY"], "100.00");
    EXPECT_EQ(values["ORDER"], kOrderNo);
    EXPECT_EQ(values["ENTER"], "3");
    EXPECT_EQ(values["QFTEXISTS"], "FALSE");
    EXPECT_EQ(values["CHECKPOS"], "1");
    EXPECT_EQ(values["LIMITIP"], "3");
    EXPECT_EQ(values["ORDERINFO"].rfind(kOrderNo, 0), 0u);
    EXPECT_EQ(values["POSPJSON"], R"({"OrderNo":"20261227155000123"})");
    Json::Value request;
    std::istringstream json(values["JSON"]);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), json, &request, nullptr)) << values["JSON"];
    EXPECT_EQ(request["AppHead"]["TransType"].asString(), "1002");
    EXPECT_EQ(request["CYInstNo"].asString(), "00000000");
    EXPECT_EQ(request["CYMerchNo"].asString(), "898100000000001");
    EXPECT_EQ(request["CYOrderNo"].asString(), kOrderNo);
    EXPECT_EQ(request["OutOrderNo"].asString(), "");
    EXPECT_EQ(request["Type"].asString(), "1");
    EXPECT_EQ(request["trans_type"].asString(), "N");
    EXPECT_EQ(request["UserName"].asString(), "op");
    EXPECT_FALSE(request.isMember("TransData"));
    EXPECT_EQ(slip.Calls("SetParamdll").size(), 2u);
    EXPECT_EQ(slip.Calls("ShowPayForm").size(), 1u);
}

// Unpaid, the button comes back for another try; a text without "&" is the amount.
TEST_F(SaveOrderFixture, AnUnpaidResultLeavesTheButtonForAnotherTry) {
    StoreLines(1);
    ScriptViewer({"100.00"});
    CSaveIndentUIDlg dlg(FromHandle(host.hostWindow()));
    int tries = 0;
    const auto unpaidBack = [&](Window& w) {
        return IsSaveDialog(w) && !Save(w).paying() && slip.Calls("ShowPayForm").size() == std::size_t(tries);
    };
    EXPECT_EQ(Run(dlg, {{IsSaveDialog, [&](Window& w) {
                             ++tries;
                             w.PostMessage(WM_COMMAND, CSaveIndentUIDlg::kPayButton);
                         }},
                        {unpaidBack,
                         [&](Window& w) {
                             EXPECT_TRUE(w.GetDlgItem(CSaveIndentUIDlg::kPayButton)->IsWindowEnabled());
                             EXPECT_EQ(Save(w).m_bPaid, 0);
                             slip.ClearScript();
                             slip.ScriptResult(1, 5);
                             ++tries;
                             w.PostMessage(WM_COMMAND, CSaveIndentUIDlg::kPayButton);
                         }},
                        {[](Window& w) { return IsSaveDialog(w) && Save(w).m_bPaid; }, [](Window&) {}}}),
              IDOK);
    EXPECT_EQ(dlg.m_nPayWay, 5);
    const auto sets = slip.Calls("SetParam");
    ASSERT_GE(sets.size(), 4u);
    EXPECT_EQ(sets[3].args, "MONEY=100.00");
    EXPECT_EQ(slip.Calls("ShowPayForm").size(), 2u);
}

TEST_F(SaveOrderFixture, WithoutAPayWayThePressShowsTheMessageAndLoadsNothing) {
    host.context().m_bPayWay[0] = 0;
    host.context().m_bPayWay[6] = 1;  // not one of the six
    CSaveIndentUIDlg dlg(FromHandle(host.hostWindow()));
    EXPECT_EQ(Run(dlg, {{IsSaveDialog, [](Window& w) { w.SendMessage(WM_COMMAND, CSaveIndentUIDlg::kPayButton); }}}),
              IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("岚帆台温馨提示|您没有开通支付方式,请联系客服:", 0), 0u) << boxes[0];
    EXPECT_TRUE(ViewerCalls().empty());
}

// The request's text comes as a pointer only from this process: another
// process's pointer is not read and pays nothing.
TEST_F(SaveOrderFixture, APayRequestWithAPointerFromAnotherProcessIsIgnored) {
    StoreLines(1);
    CSaveIndentUIDlg dlg(FromHandle(host.hostWindow()));
    EXPECT_EQ(Run(dlg, {{IsSaveDialog,
                         [](Window& w) {
                             EXPECT_EQ(platform::ui::testing::SendAsAnotherProcess(
                                           w.GetSafeHwnd(), WM_PAY_SAVED_ORDER, WParam(0x4141414141414141), 0),
                                       0);
                         }}}),
              IDOK);
    EXPECT_EQ(dlg.m_bPaid, 0);
    EXPECT_TRUE(slip.Calls("ShowPayForm").empty());
}

TEST_F(SaveOrderFixture, TheWindowsStepFillsTheDialogFromItsView) {
    StoreLines(1);
    SavedOrderView view;
    view.texts = {kOrderNo, "2026-12-27 15:50:00", "38.00", "38.50", "0.50", "2.00", "90%", "", "", ""};
    view.pospJson = "{}";
    bool seen = false;
    ModalSteps script(host.hostWindow(),
                      {{IsSaveDialog,
                        [&](Window& w) {
                            EXPECT_EQ(Save(w).headGrid().GetTextMatrix(0, 1), kOrderNo);
                            EXPECT_EQ(Save(w).headGrid().GetTextMatrix(1, 3), "38.50");
                            EXPECT_EQ(w.GetDlgItem(25583)->GetWindowText(), "整单折扣率:90%");
                            EXPECT_EQ(Save(w).goodsGrid().GetTextMatrix(2, 1), "G1");
                            seen = true;
                        }}},
                      CSaveIndentUIDlg::kReturnButton);
    const SavedOrderOutcome out = RunSaveIndentDialog(FromHandle(host.hostWindow()), view);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(out.ok);
    EXPECT_FALSE(out.paid);
    EXPECT_EQ(out.payWay, -1);
}

// Once through the real viewer and the real payment form: the viewer's
// 确认付款 (its Enter) asks for the payment, the form is paid in cash over
// the viewer's page, the viewer closes and the button stays off.
TEST(SaveOrderRealLibraries, PaidInCashThroughTheRealViewerAndForm) {
    PlugHost host(SUITE_BIN_DIR "/checkoutslip.so", {SUITE_BIN_DIR "/orderdetail.so"});
    setenv("SUITE_REGISTRY_ROOT", (host.programDir() / "registry").c_str(), 1);
    sim::StubTxnCore stub(host.programDir());
    stub.Script("do_briskodpos_printticket", 1);
    sim::FrontEndServer fe;
    ASSERT_EQ(MakeCounterGoodsDb(host.programDir() / "client.db"), "");
    {
        CClientDb db;
        ASSERT_TRUE(db.Open((host.programDir() / "client.db").string()));
        db.SetPayExists("CashPay", "1");
        clientdb::FullOrder o;
        o.OrderNo = kOrderNo;
        o.OrderType = "N";
        o.amount = "12.50";
        o.MarketPrice = "12.50";
        o.TotalNum = "1";
        o.GoodsKinds = "1";
        ASSERT_EQ(db.SaveFullOrder(false, o), 0);
        clientdb::OrderGoodsInsert g;
        g.OrderNo = kOrderNo;
        g.ID = 1;
        g.GoodsID = "A003";
        g.GoodsName = "绿茶饮料";
        g.MarketPrice = g.PrePrice = g.Subtotal = "12.50";
        g.num = "1";
        ASSERT_EQ(db.InsertOrderGoods(g), 0);
    }
    platform::Module core;
    ASSERT_EQ(core.Load(host.programDir() / "txncore.so"), platform::ModuleError::Ok);
    ResetCounter();
    HostContext& ctx = host.context();
    ctx.m_strUrl = fe.url();
    ctx.m_strMerchNo = "898000000000001";
    ctx.m_strUserId = "op";
    ctx.m_bPayWay[1] = 1;
    Counter().hostContext = &ctx;
    Counter().txnCore = core.handle();
    Counter().terminalEvent = &host.terminalEvent();
    Counter().payWays = host.payWays();
    g_pubdata = &ctx;
    testkit::MessageBoxes boxes;
    CSaveIndentUIDlg dlg(FromHandle(host.hostWindow()));
    dlg.m_strOrderNo = kOrderNo;
    dlg.m_strTotal = dlg.m_strAmountDue = "12.50";
    bool formShown = false;
    {
        ModalSteps script(
            host.hostWindow(),
            {{IsSaveDialog, [](Window& w) { w.PostMessage(WM_COMMAND, CSaveIndentUIDlg::kPayButton); }},
             // The viewer's goods page up: its Enter is 确认付款.
             {[](Window& w) { return !IsSaveDialog(w) && platform::ui::testing::PressHotKey(0, 0x0D); }, [](Window&) {}},
             {[](Window& w) { return w.GetDlgItem(2003) != nullptr; },
              [&](Window& form) {
                  formShown = form.IsWindowVisible();
                  Window* cash = form.GetDlgItem(2003)->GetDlgItem(2070);
                  ASSERT_NE(cash, nullptr);
                  cash->SendMessage(WM_COMMAND, IDOK, 0);
                  cash->SendMessage(WM_COMMAND, IDCANCEL, 0);
                  if (platform::ui::IsWindow(form.GetSafeHwnd())) form.SendMessage(WM_COMMAND, IDCANCEL, 0);
              }},
             {[](Window& w) { return IsSaveDialog(w) && Save(w).m_bPaid && !Save(w).paying(); },
              [](Window& w) { EXPECT_FALSE(w.GetDlgItem(CSaveIndentUIDlg::kPayButton)->IsWindowEnabled()); }}},
            CSaveIndentUIDlg::kReturnButton);
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_TRUE(formShown);
    EXPECT_EQ(dlg.m_bPaid, 1);
    EXPECT_EQ(dlg.m_nPayWay, 1) << "cash";
    EXPECT_EQ(stub.Calls("do_briskodpos_printticket").size(), 1u);
    // The form's result upload (its worker may outlive the form's library).
    const auto upload = fe.waitForTransType("1004", std::chrono::seconds(5));
    ASSERT_TRUE(upload.has_value());
    const std::string sent = upload->enveloped ? upload->opened : upload->body;
    EXPECT_NE(sent.find(kOrderNo), std::string::npos);
}
