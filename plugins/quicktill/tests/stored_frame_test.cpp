// The stored-value frame with the pages kit's pages as the cashier's own: the
// page's place by mode, the card read again with button 1, a failed payment,
// a paid one with its links further left, and the window's rows after it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/background_requests.h"
#include "checkoutslip/host_parameters.h"
#include "commonui/ui_button.h"
#include "platform/event.h"
#include "platform/ui/input_hooks.h"
#include "quicktill/stored_value_frame.h"
#include "quicktill/till_dlg.h"
#include "pay_fixture.h"
#include "plughost/modal_steps.h"
#include "sim/member_services.h"

using namespace platform::ui;

namespace {

constexpr const char* kCard = "860012340000567890";

struct StoredFrame : PayFixture {
    platform::Event event{platform::Event::Reset::Auto, true};
    sim::MemberServices members;
    void SetUp() override {
        PayFixture::SetUp();
        Till().terminalEvent = &event;
        members.addCard({"13900001111", kCard, "张三", "300.00", "120", "0"});
        host->m_strFormsDown = members.baseUrl();
    }
    void TearDown() override {
        WaitForBackgroundRequests();
        PayFixture::TearDown();
    }
    // The frame in `mode`; `drive` runs once its page is shown; the frame then goes.
    bool RunFrame(int mode, const std::function<void(CPayparentdlg&)>& drive) {
        CPayparentdlg frame(nullptr);
        frame.SetAmountText("12.50");
        frame.SetOrderRequest(request);
        frame.SetOrderInsertHead(row);
        frame.m_nPayMode = mode;
        RunOnUiThread([&] {
            PumpMessagesUntil([&] { return frame.page() != nullptr; }, std::chrono::seconds(10));
            drive(frame);
            if (IsWindow(frame.GetSafeHwnd())) frame.EndDialog(IDCANCEL);
        });
        frame.DoModal();
        return frame.PaymentTaken();
    }
    static bool Until(const std::function<bool()>& done) {
        return PumpMessagesUntil(done, std::chrono::seconds(30));
    }
};

}  // namespace

// 201 leaves the footer's 40 pixels below the page, 202 covers them; the
// pages register no hot keys in the frame.
TEST_F(StoredFrame, ThePagesPlaceByMode) {
    for (int mode : {CPayparentdlg::kCardRead, CPayparentdlg::kCardTyped}) {
        SCOPED_TRACE(mode);
        int pageHeight = 0, clientHeight = 0;
        bool enter = true;
        RunFrame(mode, [&](CPayparentdlg& frame) {
            clientHeight = frame.GetClientRect().Height();
            Rect r = frame.page()->GetWindowRect();
            frame.ScreenToClient(r);
            pageHeight = r.bottom;
            enter = platform::ui::testing::PressHotKey(0, 13);
        });
        EXPECT_EQ(pageHeight, mode == CPayparentdlg::kCardRead ? clientHeight - 40 : clientHeight);
        EXPECT_FALSE(enter);
    }
    EXPECT_EQ(Params().pageHost, PageHost::CashierFrame);
}

// A failed read shows "重刷" on button 1 with the exit, the status empty; it
// reads again. A failed payment (a front-end time-out: no box) leaves only
// the exit; a new frame pays a new
// order, its number a link (35342) at x 168.
TEST_F(StoredFrame, ReadAgainFailedThenPaidInANewFrame) {
    core.Script("do_CardIn", 0);
    core.Script("do_CardIn", 1, kCard);
    core.Script("do_storedvalue_sale", 0);
    core.Script("do_storedvalue_sale", 1);
    core.Script("GetPayError", 0, "88880网络超时");  // no time-out box in the frame
    std::string again, status;
    bool againShown = false, confirmAfterFailure = true, exitAfterFailure = false;
    const bool first = RunFrame(CPayparentdlg::kCardRead, [&](CPayparentdlg& frame) {
        CPayshczktypedlg& chooser = frame.chooser();
        chooser.SendMessage(WM_COMMAND, 1100, 0);
        ASSERT_TRUE(Until([&] { return !chooser.workerRunning() && chooser.controlEnabled(1100); }));
        auto* next = static_cast<CUIButton*>(chooser.GetDlgItem(1100));
        again = next->GetCaption();
        againShown = chooser.controlVisible(1100) && !chooser.controlVisible(1174);
        status = chooser.controlText(1355);
        chooser.SendMessage(WM_COMMAND, 1100, 0);
        CStoredValuePayPage& page = chooser.balancePage();
        ASSERT_TRUE(Until([&] { return page.IsWindowVisible(); }));
        page.SendMessage(WM_COMMAND, 15018, 0);
        ASSERT_TRUE(Until([&] { return page.resultState() == 2 && page.controlEnabled(1100); }));
        confirmAfterFailure = page.controlEnabled(15018);
        exitAfterFailure = page.controlEnabled(1100);
    });
    EXPECT_FALSE(first);
    EXPECT_EQ(again, "重刷");
    EXPECT_TRUE(againShown);
    EXPECT_EQ(status, "");
    EXPECT_FALSE(confirmAfterFailure);
    EXPECT_TRUE(exitAfterFailure);
    for (const auto& b : boxes) EXPECT_EQ(b.text.find("通讯超时"), std::string::npos) << b.text;
    EXPECT_EQ(core.Calls("do_CardIn").size(), 2u);

    int linkLeft = -1;
    const bool second = RunFrame(CPayparentdlg::kCardRead, [&](CPayparentdlg& frame) {
        CPayshczktypedlg& chooser = frame.chooser();
        chooser.SendMessage(WM_COMMAND, 1100, 0);
        CStoredValuePayPage& page = chooser.balancePage();
        ASSERT_TRUE(Until([&] { return page.IsWindowVisible(); }));
        page.SendMessage(WM_COMMAND, 15018, 0);
        ASSERT_TRUE(Until([&] { return page.resultState() == 1; }));
        if (Window* link = page.GetDlgItem(35342)) {
            Rect r = link->GetWindowRect();
            page.ScreenToClient(r);
            linkLeft = r.left;
        }
    });
    EXPECT_TRUE(second);
    EXPECT_EQ(linkLeft, 168);
    int orders = 0;
    for (const auto& r : fe.requests()) orders += r.transType == "1001";
    EXPECT_EQ(orders, 2) << "each frame its own order";
}

// The window's stored-value road: a payment taken in the frame clears the rows.
TEST_F(StoredFrame, APaymentInTheFrameClearsTheWindowsRows) {
    core.Script("do_CardIn", 1, kCard);
    core.Script("do_storedvalue_sale", 1);
    std::string firstRow = "?";
    CFastCounterTillUIDlg dlg(nullptr);
    RunOnUiThread([&] {
        dlg.GetDlgItem(1140)->SetWindowText("12.50");
        dlg.OnContinue();
        {
            ModalSteps steps(dlg.GetSafeHwnd(),
                             {{[](Window& w) { return w.GetWindowText() == "会员卡收银" &&
                                                      static_cast<CPayparentdlg&>(w).page() != nullptr; },
                               [&](Window& w) {
                                   CPayshczktypedlg& chooser = static_cast<CPayparentdlg&>(w).chooser();
                                   chooser.SendMessage(WM_COMMAND, 1100, 0);
                                   CStoredValuePayPage& page = chooser.balancePage();
                                   ASSERT_TRUE(Until([&] { return page.IsWindowVisible(); }));
                                   page.SendMessage(WM_COMMAND, 15018, 0);
                                   ASSERT_TRUE(Until([&] { return page.resultState() == 1; }));
                               }}},
                             2);
            dlg.SendMessage(WM_COMMAND, 1352, 0);  // the card read on the terminal
        }
        firstRow = dlg.rows().Cell(1, "序号");
        dlg.SendMessage(WM_COMMAND, 5004, 0);
    });
    dlg.DoModal();
    EXPECT_EQ(firstRow, "");
}

// The lookup in the frame asks the member service while the terminal is
// being updated: the window checked that before it opened the frame.
TEST_F(StoredFrame, TheLookupMakesNoTerminalCheckOfItsOwn) {
    host->m_nTmsIdle = 0;
    RunFrame(CPayparentdlg::kCardTyped, [&](CPayparentdlg& frame) {
        CPayshczkwkymdlg& lookup = frame.lookup();
        lookup.GetDlgItem(1358)->SetWindowText("13900001111");
        lookup.SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(Until([&] { return !lookup.workerRunning() && lookup.list().GetRowCount() > 0; }));
    });
    EXPECT_TRUE(members.waitFor("member/getInfo", 1, std::chrono::seconds(1)));
    for (const auto& b : boxes) EXPECT_NE(b.text, "pos机正在更新程序，请稍后再试!");
}
