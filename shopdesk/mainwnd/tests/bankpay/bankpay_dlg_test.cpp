#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <condition_variable>
#include <mutex>
#include <random>
#include <regex>
#include <thread>

#include "base/background_requests.h"
#include "base/host_context.h"
#include "base/json_text.h"
#include "base/module_dir.h"
#include "base/public_data.h"
#include "clientdb/client_db.h"
#include "delivered_db.h"
#include "mainwnd/bankpay_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/testing.h"
#include "sim/frontend_server.h"
#include "sim/stub_txncore.h"
#include "xml/xml_config.h"

namespace fs = std::filesystem;
using namespace platform::ui;
using namespace std::chrono_literals;

namespace {
// Records the messages a window gets.
class SinkWindow : public Window {
public:
    LResult WindowProc(const Message& msg) override {
        if (msg.id == WM_HOST_SNAPSETTINGS) got.push_back(std::to_string(msg.wParam) + "," + std::to_string(msg.lParam));
        return Window::WindowProc(msg);
    }
    std::vector<std::string> got;
};
}  // namespace

// A program directory with client.db, the payment store, the stand-in core and
// a front end; the dialog made the way the main window makes it.
class BankpayDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitUi();
        std::random_device rd;
        dir = fs::temp_directory_path() / ("bankpay-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir / "log");
        ctx.m_strAppDir = dir.string() + "/";
        ctx.m_strMerchNo = "898440358120001";
        ctx.m_strTermNo = "03055800";
        ctx.m_strUserId = "cashier01";
        ctx.m_strMerchName = "岚帆台测试商户";
        ctx.m_strUrl = fe.url();
        g_pubdata = &ctx;
        SetModuleDirOverride(dir.string());
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir / "client.db"), "");
        CClientDb db;
        ASSERT_TRUE(db.Open(ctx.m_strAppDir + "client.db"));
        clientdb::GoodsRecord goods;
        goods.GoodsID = "G0001";
        goods.GoodsName = "测试商品";
        ASSERT_EQ(db.InsertGoods(goods), 0);
        db.Close();
        core = std::make_unique<sim::StubTxnCore>(dir);
        ASSERT_EQ(txn.Load(dir / "txncore.so"), platform::ModuleError::Ok);
        SetMessageBoxHook([this](const MessageBoxCall& c) {
            std::lock_guard<std::mutex> lock(boxMutex);
            boxes.push_back(c.text);
            return IDOK;
        });
        sink.Create("", WS_POPUP, {0, 0, 10, 10}, nullptr);
    }

    void TearDown() override {
        dlg.reset();
        WaitForBackgroundRequests();
        txn.Free();
        SetMessageBoxHook(nullptr);
        SetModuleDirOverride("");
        g_pubdata = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Road(const std::string& value) {
        fs::remove(dir / "brisko.sqlite");
        ASSERT_EQ(clientdb::fixture::MakeParamStore(dir / "brisko.sqlite", {{"ApFte_2_8", value}}), "");
    }

    CPsBankpayDlg& Open(const std::string& amount) {
        if (!dlg) dlg = std::make_unique<CPsBankpayDlg>(nullptr, BankpayEnv{&ctx, &txn, &event, sink.GetSafeHwnd()});
        dlg->SetSale("S20261227-01", amount);
        dlg->ShowAt(200, 130);
        PumpMessages();
        return *dlg;
    }

    void Press(int id) {
        dlg->SendMessage(WM_COMMAND, WParam(id), 0);
        EXPECT_TRUE(PumpMessagesUntil([&] { return !dlg->busy(); }, 20s));
        PumpMessages();
    }

    std::string OrderRow() {
        CClientDb db;
        EXPECT_TRUE(db.Open(ctx.m_strAppDir + "client.db"));
        std::string row;
        db.SelectRow("orders", row, 0);
        return row;
    }

    // A sale pressed while another terminal job holds the terminal: true once
    // it waits for it (its order made, nothing charged yet).
    bool StartASaleThatWaitsForTheTerminal() {
        Road("Z0");
        core->Script("do_brisko_sale", 1, "6222021234567890123");
        Open("1.00");
        event.Clear();  // another terminal job runs
        dlg->SendMessage(WM_COMMAND, 1, 0);
        return PumpMessagesUntil([&] { return event.Waiting() == 1; }, 20s);
    }

    // Runs `end` while the dialog's sale waits for the terminal another job
    // holds; true when `end` returned by itself. Otherwise a watchdog frees
    // the terminal after 10 s, so a hanging end fails instead of holding the run.
    bool EndsWhileTheTerminalIsHeld(const std::function<void()>& end) {
        std::mutex m;
        std::condition_variable cv;
        bool ended = false, watchdogFreed = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(m);
            if (cv.wait_for(lock, 10s, [&] { return ended; })) return;
            watchdogFreed = true;
            event.Set();
        });
        end();
        {
            std::lock_guard<std::mutex> lock(m);
            ended = true;
        }
        cv.notify_one();
        watchdog.join();
        return !watchdogFreed;
    }

    std::vector<std::string> Boxes() {
        std::lock_guard<std::mutex> lock(boxMutex);
        return boxes;
    }

    sim::FrontEndServer fe;
    fs::path dir;
    HostContext ctx;
    platform::Module txn;
    std::unique_ptr<sim::StubTxnCore> core;
    platform::Event event{platform::Event::Reset::Manual, true};
    SinkWindow sink;
    std::unique_ptr<CPsBankpayDlg> dlg;
    std::mutex boxMutex;
    std::vector<std::string> boxes;
};

TEST_F(BankpayDlgTest, TraditionalRoadPaysRecordsMaskedCardReprintsAndPrintsTheReceipt) {
    Road("Z0");
    core->Script("do_brisko_sale", 1, "6222021234567890123");
    core->Script("do_brisko_reprint", 1);
    Open("12.5");
    EXPECT_TRUE(dlg->IsTopMost());
    EXPECT_EQ(dlg->controlText(1092), "12.5");
    Press(1);

    auto order = fe.waitForTransType("1001", 1s);
    ASSERT_TRUE(order);
    Json::Value m;
    ASSERT_TRUE(ParseJsonText(order->message(), m));
    EXPECT_EQ(m["TransData"]["OutOrderNo"].asString(), "S20261227-01");
    EXPECT_EQ(m["GoodsData"]["TotalPrice"].asString(), "000000001250");
    EXPECT_EQ(m["GoodsData"]["Goods1"]["GoodsName"].asString(), "测试商品");
    ASSERT_TRUE(dlg->paid());
    const std::string orderNo = dlg->orderNo();
    ASSERT_FALSE(orderNo.empty());
    const auto sales = core->Calls("do_brisko_sale");
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_NE(sales[0].args.find("|" + orderNo + "|"), std::string::npos) << "the 1001 print data goes to the sale";
    EXPECT_TRUE(core->Calls("POSP_Sale").empty());
    EXPECT_TRUE(fe.waitForTransType("7018", 5s));

    const std::string row = OrderRow();
    EXPECT_NE(row.find("OrderNo=" + orderNo), std::string::npos) << row;
    EXPECT_NE(row.find("OutOrderNo=S20261227-01"), std::string::npos) << row;
    EXPECT_NE(row.find("PayState=4"), std::string::npos) << row;
    EXPECT_NE(row.find("cardno=622202*********0123"), std::string::npos) << row;
    EXPECT_EQ(row.find("6222021234567890123"), std::string::npos) << "no card number in the clear";
    EXPECT_EQ(dlg->controlText(1080), "622202*********0123");
    EXPECT_EQ(dlg->controlText(1103), "请妥善保管好签购单，谢谢!");
    EXPECT_TRUE(event.IsSet());

    // Hidden and shown again, the after-sale form stays.
    dlg->ShowWindow(SW_HIDE);
    dlg->ShowWindow(SW_SHOW);
    PumpMessages();
    ASSERT_NE(dlg->GetDlgItem(35342), nullptr);
    EXPECT_EQ(dlg->GetDlgItem(35342)->GetWindowText(), orderNo);

    Press(1);  // now the reprint, through the road that paid
    EXPECT_EQ(core->Calls("do_brisko_reprint").size(), 1u);
    EXPECT_TRUE(core->Calls("POSP_RePrint").empty());
    EXPECT_EQ(dlg->controlText(1103), "打印成功!");
    EXPECT_TRUE(event.IsSet());

    Press(3);
    const auto tickets = core->Calls("do_briskodpos_printticket");
    ASSERT_EQ(tickets.size(), 1u);
    std::ifstream in(std::string(TEST_DATA_DIR) + "/receipt_golden.txt", std::ios::binary);
    std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    golden.replace(golden.find("OFF0001"), 7, orderNo);
    const std::string printed = std::regex_replace(tickets[0].args, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"),
                                                   "2026-12-27 10:00:00");
    EXPECT_EQ(printed, golden);

    dlg->SendMessage(WM_COMMAND, 2, 0);
    EXPECT_FALSE(dlg->paid());
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->GetDlgItem(35342), nullptr);
}

TEST_F(BankpayDlgTest, PassThroughNineReversesFlagsFourAndARetryPaysTheSameOrder) {
    Road("Z1");
    core->Script("OfflineCreateOrder", 0, "OFF20261227000001");
    core->Script("POSP_Sale", 9);
    core->Script("POSP_Sale", 1, std::string(223, 'x') + "000123");
    core->Script("GetPayError", 0, "9999 机具超时");
    Open("12.5");
    Press(1);

    EXPECT_FALSE(dlg->paid());
    EXPECT_EQ(dlg->lastResult(), 9);
    ASSERT_EQ(core->Calls("POSP_Sale").size(), 1u);
    EXPECT_NE(core->Calls("POSP_Sale")[0].args.find("|OFF20261227000001/000000001250|"), std::string::npos);
    EXPECT_NE(core->Calls("POSP_Sale")[0].args.find("|000000001250|156|"), std::string::npos);
    Json::Value text;
    ASSERT_TRUE(ParseJsonText(dlg->orderText(), text));
    EXPECT_EQ(text["OrderNo"].asString(), "OFF20261227000001");
    ASSERT_EQ(core->Calls("POSP_reverse").size(), 1u);
    EXPECT_NE(OrderRow().find("Flag=4"), std::string::npos) << OrderRow();
    EXPECT_NE(OrderRow().find("PayState=1"), std::string::npos) << OrderRow();
    EXPECT_EQ(dlg->controlText(1079), "错误码：[ 9999 ] [ 9999 ]");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().rfind("机具通讯超时：", 0), 0u);
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(dlg->GetDlgItem(1)->IsWindowEnabled());

    // A different amount is refused while the order stands; the same one retries it.
    dlg->GetDlgItem(1092)->SetWindowText("20.00");
    Press(1);
    EXPECT_EQ(core->Calls("POSP_Sale").size(), 1u);
    EXPECT_EQ(dlg->controlText(1092), "12.50");
    Press(1);
    EXPECT_TRUE(dlg->paid());
    EXPECT_EQ(core->Calls("OfflineCreateOrder").size(), 1u) << "the retry keeps the order";
    ASSERT_EQ(core->Calls("POSP_Sale").size(), 2u);
    EXPECT_NE(core->Calls("POSP_Sale")[1].args.find("|OFF20261227000001/000000001250|"), std::string::npos);
    EXPECT_NE(OrderRow().find("VoidNO=000123"), std::string::npos) << OrderRow();
    EXPECT_NE(OrderRow().find("cardno=(null)"), std::string::npos) << OrderRow();

    core->Script("POSP_RePrint", 1);
    Press(1);
    EXPECT_EQ(core->Calls("POSP_RePrint").size(), 1u);
    EXPECT_TRUE(core->Calls("do_brisko_reprint").empty());
    EXPECT_TRUE(event.IsSet());

    // After Cancel a new payment makes a new order.
    dlg->SendMessage(WM_COMMAND, 2, 0);
    EXPECT_FALSE(dlg->orderCreated());
}

TEST_F(BankpayDlgTest, TheSaleWaitsForTheTerminalAndFailuresGiveItBack) {
    Road("Z0");
    core->Script("do_brisko_sale", 2);
    core->Script("GetPayError", 0, "88880前置超时");
    Open("1.00");
    event.Clear();  // another terminal job runs
    dlg->SendMessage(WM_COMMAND, 1, 0);
    PumpMessagesFor(300ms);
    EXPECT_TRUE(core->Calls("do_brisko_sale").empty());
    event.Set();
    EXPECT_TRUE(PumpMessagesUntil([&] { return !dlg->busy(); }, 20s));
    PumpMessages();
    EXPECT_EQ(core->Calls("do_brisko_sale").size(), 1u);
    EXPECT_TRUE(core->Calls("POSP_reverse").empty());
    EXPECT_NE(OrderRow().find("Flag=1"), std::string::npos) << OrderRow();
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().rfind("前置通讯超时：", 0), 0u);
    EXPECT_TRUE(event.IsSet());

    // The front end refuses the next order: no sale, its message shown.
    dlg->SendMessage(WM_COMMAND, 2, 0);
    fe.script("1001", sim::Reply{R"({"RetCode":"1001_99","RetMessage":"商户状态异常"})"});
    Open("3.00");
    Press(1);
    EXPECT_EQ(core->Calls("do_brisko_sale").size(), 1u);
    EXPECT_EQ(dlg->controlText(1103), "交易失败");
    EXPECT_EQ(dlg->controlText(35242), "商户状态异常");
    EXPECT_FALSE(dlg->orderCreated());
    EXPECT_TRUE(event.IsSet());
}

// The program's exit destroys the dialog while its sale waits for a terminal
// another job holds: the wait gives up, so the end returns and no sale starts
// once the terminal turns free. A watchdog frees the terminal if the end hangs.
TEST_F(BankpayDlgTest, AnExitWhileTheSaleWaitsForTheTerminalTakesNoTerminal) {
    ASSERT_TRUE(StartASaleThatWaitsForTheTerminal());
    EXPECT_TRUE(EndsWhileTheTerminalIsHeld([&] { dlg.reset(); })) << "the end waited for the terminal";
    event.Set();  // the other job ends
    EXPECT_TRUE(core->Calls("do_brisko_sale").empty());
    EXPECT_TRUE(event.IsSet());
    EXPECT_EQ(event.Waiting(), 0u);
}

// The dialog outlives its window (the screen-read payment keeps it and makes
// the window again at its next hot key): a window ended while its sale waited
// for the terminal gives that wait up, and the window made again pays.
TEST_F(BankpayDlgTest, AWindowMadeAgainAfterAnEndThatGaveUpTheTerminalPays) {
    ASSERT_TRUE(StartASaleThatWaitsForTheTerminal());
    EXPECT_TRUE(EndsWhileTheTerminalIsHeld([&] { dlg->DestroyWindow(); })) << "the end waited for the terminal";
    event.Set();  // the other job ends
    EXPECT_TRUE(core->Calls("do_brisko_sale").empty());

    Open("1.00");
    Press(1);
    EXPECT_TRUE(dlg->paid());
    EXPECT_EQ(core->Calls("do_brisko_sale").size(), 1u);
    const auto orders = fe.requests();
    EXPECT_EQ(std::count_if(orders.begin(), orders.end(), [](const auto& r) { return r.transType == "1001"; }), 1)
        << "the order made before the end is the one paid";
    EXPECT_TRUE(event.IsSet());
}

TEST_F(BankpayDlgTest, LimitsAreRefusedAndAMoveIsSavedWhenPaying) {
    Road("Z0");
    Open("0.99");
    Press(1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "您好,单笔交易金额不能低于￥:1.00,\n建议使用现金交易");
    EXPECT_TRUE(fe.requests().empty());
    EXPECT_TRUE(sink.got.empty()) << "not moved: nothing written";

    // snapreader wrote the file when it marked the regions.
    std::ofstream(dir / "snapreader.xml") << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n<left>10</left>\n</Info>\n";
    dlg->MoveWindow(321, 123, CPsBankpayDlg::kWidth, CPsBankpayDlg::kHeight);
    dlg->SendMessage(WM_MOVE, 0, 0);
    dlg->GetDlgItem(1092)->SetWindowText("500000.01");
    Press(1);
    EXPECT_EQ(Boxes().back().rfind("合计金额已超过50万", 0), 0u);
    PumpMessages();
    EXPECT_EQ(sink.got, std::vector<std::string>{"0,0"});
    CXmlConfig config;
    char left[16] = {}, topPos[16] = {};
    const std::string path = ctx.m_strAppDir + "snapreader.xml";
    EXPECT_TRUE(config.GetValue(path.c_str(), "Info", "leftpos", left));
    EXPECT_TRUE(config.GetValue(path.c_str(), "Info", "toppos", topPos));
    EXPECT_EQ(std::to_string(dlg->GetWindowRect().left), left);
    EXPECT_EQ(std::to_string(dlg->GetWindowRect().top), topPos);
}

// Pictures for people to look at: build/screens/bankpay_*.png.
TEST_F(BankpayDlgTest, Screens) {
    const fs::path out = fs::path(SUITE_BIN_DIR).parent_path() / "screens";
    fs::create_directories(out);
    Road("Z0");
    core->Script("do_brisko_sale", 2, "");
    core->Script("do_brisko_sale", 1, "6222021234567890123");
    core->Script("GetPayError", 0, "05   卡余额不足");
    Open("1234.50");
    EXPECT_TRUE(platform::ui::testing::RenderToPng(dlg->GetSafeHwnd(), out / "bankpay_ready.png"));
    Press(1);
    EXPECT_TRUE(platform::ui::testing::RenderToPng(dlg->GetSafeHwnd(), out / "bankpay_failed.png"));
    Press(1);
    EXPECT_TRUE(platform::ui::testing::RenderToPng(dlg->GetSafeHwnd(), out / "bankpay_paid.png"));
}
