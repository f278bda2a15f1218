#include <gtest/gtest.h>

#include <chrono>

#include "frame_fixture.h"
#include "mainwnd/snap_capture.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "sim/frontend_server.h"

using namespace platform::ui;
using namespace std::chrono_literals;

class BankpayExitTest : public FrameFixture {};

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
