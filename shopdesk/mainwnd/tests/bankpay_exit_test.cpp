#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "bind/bind_entry.h"
#include "clientdb/client_db.h"
#include "commonui/ui_messages.h"
#include "delivered_db.h"
#include "frame_fixture.h"
#include "mainwnd/main_menus.h"
#include "mainwnd/snap_capture.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "sim/frontend_server.h"

using namespace platform::ui;
using namespace std::chrono_literals;

class BankpayExitTest : public FrameFixture {
protected:
    // The stand-in core holds each pass-through sale this long: the name is
    // there before any thread (see FrameFixture), its value set by a test.
    void SetUp() override {
        setenv("SIM_STUB_TXNCORE_HOLD_MS", "", 0);
        FrameFixture::SetUp();
    }
    // A pass-through sale's program folder: the delivered store, a Z1
    // terminal and the core's answers.
    void ReadyPassThroughSale() {
        ASSERT_EQ(clientdb::fixture::MakeDeliveredDb(dir / "client.db"), "");
        ASSERT_EQ(clientdb::fixture::MakeParamStore(dir / "brisko.sqlite", {{"ApFte_2_8", "Z1"}}), "");
        Install({"txncore"});
        core->Script("OfflineCreateOrder", 0, "OFF20261229000001");
        core->Script("POSP_Sale", 1, std::string(223, 'x') + "000123");
    }
    // Starts a 1.00 sale in the bank-card dialog that the core holds 500 ms;
    // returns once it holds the terminal (from just before the core's call).
    void StartHeldSale() {
        frame->SendMessage(WM_HOTKEY, WParam(kSnapHotKeyId), 0);
        ASSERT_TRUE(frame->snapCapture() && frame->snapCapture()->dialog());
        CPsBankpayDlg& dlg = *frame->snapCapture()->dialog();
        dlg.GetDlgItem(1092)->SetWindowText("1.00");
        setenv("SIM_STUB_TXNCORE_HOLD_MS", "500", 1);
        dlg.SendMessage(WM_COMMAND, 1, 0);
        ASSERT_TRUE(PumpMessagesUntil([&] { return !event.IsSet(); }, 20s));
    }
};

// The exit while the bank-card dialog's sale waits for a terminal another job
// holds: the sale gives up before the core is freed and the event closed, so
// none starts in a freed core or waits on a closed event.
TEST_F(BankpayExitTest, TheExitEndsTheSaleBeforeTheCoreAndTheTerminalEventGo) {
    sim::FrontEndServer fe;
    ctx.m_strUrl = fe.url();
    Install({"txncore"});
    core->Script("do_brisko_sale", 1, "6222021234567890123");
    Open();
    frame->SendMessage(WM_HOTKEY, WParam(kSnapHotKeyId), 0);
    ASSERT_TRUE(frame->snapCapture() && frame->snapCapture()->dialog());
    CPsBankpayDlg& dlg = *frame->snapCapture()->dialog();
    ASSERT_TRUE(dlg.IsWindowVisible());
    dlg.GetDlgItem(1092)->SetWindowText("1.00");
    event.Clear();  // another terminal job runs
    dlg.SendMessage(WM_COMMAND, 1, 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return event.Waiting() == 1; }, 20s));
    frame->OnExit();
    EXPECT_FALSE(txn.loaded());
    EXPECT_EQ(order, std::vector<std::string>{"close event"});
    EXPECT_EQ(event.Waiting(), 0u) << "the sale still waits on the event the exit closed";
    event.Set();  // the other job ends
    PumpMessagesFor(200ms);
    EXPECT_TRUE(core->Calls("do_brisko_sale").empty());
}

// The exit while a pass-through sale is in the core (held there 500 ms): the
// exit waits for it with the events running, its paid row is stored, and only
// then is the core freed (before, the library went from under the sale).
TEST_F(BankpayExitTest, TheExitLetsASaleUnderWayStoreItsPaidRowBeforeTheCoreGoes) {
    sim::FrontEndServer fe;
    ctx.m_strUrl = fe.url();
    ASSERT_NO_FATAL_FAILURE(ReadyPassThroughSale());
    // The exit's wait for the sale runs the events: the web-link listener is
    // stopped before it, so no link opens the order ledger mid-exit.
    FrameSteps steps = DefaultFrameSteps();
    steps.stopUrlListener = [this](CMainFrame& f) {
        order.push_back(f.snapCapture() ? "listener stopped, sale's dialog still up" : "listener stopped after the sale");
    };
    Open(std::move(steps));
    ASSERT_NO_FATAL_FAILURE(StartHeldSale());
    frame->OnExit();
    setenv("SIM_STUB_TXNCORE_HOLD_MS", "", 1);
    EXPECT_FALSE(txn.loaded());
    EXPECT_TRUE(event.IsSet());
    EXPECT_EQ(core->Calls("POSP_Sale").size(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"listener stopped, sale's dialog still up", "close event"}));
    CClientDb db;
    ASSERT_TRUE(db.Open(ctx.m_strAppDir + "client.db"));
    std::string row;
    db.SelectRow("orders", row, 0);
    EXPECT_NE(row.find("OrderNo=OFF20261229000001"), std::string::npos) << row;
    EXPECT_NE(row.find("PayState=4"), std::string::npos) << row;
    EXPECT_NE(row.find("VoidNO=000123"), std::string::npos) << row;
}

// What a click or a plug-in asks while the exit waits for a sale under way
// (with the events running) opens nothing: the plug-ins and the core are about
// to go. A cashier's state report still gets through.
TEST_F(BankpayExitTest, NothingOpensWhileTheExitWaitsForASale) {
    sim::FrontEndServer fe;
    ctx.m_strUrl = fe.url();
    ASSERT_NO_FATAL_FAILURE(ReadyPassThroughSale());
    const std::vector<std::string> plugins = {"quicktill", "orderledger", "orderdetail", "homepanel"};
    Install(plugins);
    int rebinds = 0;
    FrameSteps steps = DefaultFrameSteps();
    steps.runRebindDialog = [&rebinds](CMainFrame&) {
        ++rebinds;
        return BindOutcome{};
    };
    Open(std::move(steps));
    for (const auto& n : plugins) Probe(n);  // their records outlive the exit's unload
    ASSERT_NO_FATAL_FAILURE(StartHeldSale());
    for (const auto& n : plugins) Reset(n);
    const Hwnd main = frame->GetSafeHwnd();
    PostMessage(main, WM_HOST_OPENMODULE, 1, 0);  // quick cashier
    PostMessage(main, WM_HOST_OPENMODULE, 5, 0);  // order ledger
    PostTextMessage(main, WM_HOST_OPENFUNCTION, "8");
    PostTextMessage(main, WM_HOST_SHOWORDER, "W20261229000001");
    PostMessage(main, WM_COMMAND, mainmenu::kCmdRebind, 0);
    PostMessage(main, WM_HOST_OPENMODULE, 200, 1);  // the network is down
    frame->OnExit();
    setenv("SIM_STUB_TXNCORE_HOLD_MS", "", 1);
    EXPECT_EQ(frame->m_networkState, 0) << "a cashier's state report during the exit";
    for (const auto& n : plugins) EXPECT_EQ(Log(n), "") << n;
    EXPECT_EQ(rebinds, 0);
    EXPECT_FALSE(txn.loaded());
}
