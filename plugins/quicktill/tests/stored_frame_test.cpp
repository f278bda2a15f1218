// The stored-value frame with the pages kit's pages as the cashier's own: the
// page's place by mode, the card read again with button 1, a failed payment,
// a paid one with its links further left, and the window's rows after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/background_requests.h"
#include "checkoutslip/host_parameters.h"
#include "clientdb/client_db.h"
#include "commonui/ui_button.h"
#include "platform/event.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing.h"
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
    // Today's daily log of the program folder.
    std::string Log() const {
        std::string all;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(folder.dir.path() / "log", ec)) {
            std::ifstream in(f.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }
    // A payment on the chooser's road with the balance or the points; a paid
    // one is printed again through button 1. The page's last result state.
    int PayThenReprint(bool balance, const std::function<void(CStoredValuePayPage&)>& beforePay = {}) {
        int last = -1;
        RunFrame(CPayparentdlg::kCardRead, [&](CPayparentdlg& frame) {
            CPayshczktypedlg& chooser = frame.chooser();
            static_cast<Button*>(chooser.GetDlgItem(1333))->SetCheck(balance ? BST_CHECKED : BST_UNCHECKED);
            static_cast<Button*>(chooser.GetDlgItem(1332))->SetCheck(balance ? BST_UNCHECKED : BST_CHECKED);
            chooser.SendMessage(WM_COMMAND, IDOK, 0);
            CStoredValuePayPage& page = balance ? static_cast<CStoredValuePayPage&>(chooser.balancePage())
                                                : static_cast<CStoredValuePayPage&>(chooser.pointsPage());
            ASSERT_TRUE(Until([&] { return page.IsWindowVisible(); }));
            if (beforePay) beforePay(page);
            page.SendMessage(WM_COMMAND, IDOK, 0);
            ASSERT_TRUE(Until([&] { return page.resultState() == 1 || (page.resultState() == 2 && page.controlEnabled(IDCANCEL)); }));
            if (page.resultState() == 1) {
                page.SendMessage(WM_COMMAND, IDOK, 0);
                ASSERT_TRUE(Until([&] { return page.resultState() == 3; }));
            }
            last = page.resultState();
        });
        return last;
    }
};

bool Logged(const std::string& log, const std::string& tag, const std::string& text) {
    return log.find(" " + tag + "  " + text) != std::string::npos;
}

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
        chooser.SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(Until([&] { return !chooser.workerRunning() && chooser.controlEnabled(IDOK); }));
        auto* next = static_cast<CUIButton*>(chooser.GetDlgItem(IDOK));
        again = next->GetCaption();
        againShown = chooser.controlVisible(IDOK) && !chooser.controlVisible(1174);
        status = chooser.controlText(1355);
        chooser.SendMessage(WM_COMMAND, IDOK, 0);
        CStoredValuePayPage& page = chooser.balancePage();
        ASSERT_TRUE(Until([&] { return page.IsWindowVisible(); }));
        page.SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(Until([&] { return page.resultState() == 2 && page.controlEnabled(IDCANCEL); }));
        confirmAfterFailure = page.controlEnabled(IDOK);
        exitAfterFailure = page.controlEnabled(IDCANCEL);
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
        chooser.SendMessage(WM_COMMAND, IDOK, 0);
        CStoredValuePayPage& page = chooser.balancePage();
        ASSERT_TRUE(Until([&] { return page.IsWindowVisible(); }));
        page.SendMessage(WM_COMMAND, IDOK, 0);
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
                                   chooser.SendMessage(WM_COMMAND, IDOK, 0);
                                   CStoredValuePayPage& page = chooser.balancePage();
                                   ASSERT_TRUE(Until([&] { return page.IsWindowVisible(); }));
                                   page.SendMessage(WM_COMMAND, IDOK, 0);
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

// The frame's own log lines and boxes for a paid and reprinted payment, a
// failed sale and a failed reprint, on both payment pages; the form's lines
// stay out and no line carries the card number.
TEST_F(StoredFrame, ThePagesLogAndTellInTheFramesOwnWords) {
    std::filesystem::create_directories(folder.dir.path() / "log");
    struct Line {
        const char* tag;
        const char* text;
    };
    struct Case {
        const char* name;
        bool balance;
        int sale, reprint;
        int state;
        std::vector<Line> present, absent;
        std::vector<std::pair<const char*, unsigned>> shown;  // box texts and flags
    };
    const std::vector<Case> cases = {
        {"balance paid, reprinted",
         true, 1, 1, 3,
         {{"快速收银", "储值卡有卡付款获取卡号等待hEevent有信号"},
          {"快速收银", "储值卡有卡付款获取卡号hEevent有信号并设置为无信号状态"},
          {"快速收银界面储值卡有卡付款订单生成成功,订单号为:", ""},
          {"快速收银界面储值卡有卡付款订单生成成功", "获取打印数据"},
          {"快速收银界面商户储值卡付款", "刷卡付款交易成功"},
          {"快速收银", "储值卡有卡付款获取输入密码付款完成设置hEevent有信号"},
          {"柜台收银", "商户储值卡交易重打印开始"},
          {"柜台收银", "商户储值卡交易重打印成功"}},
         {{"快速收银", "储值卡有卡付款获取卡号完成设置hEevent有信号"},
          {"快速收银", "储值卡有卡付款输入密码付款hEevent有信号并设置为无信号状态"},
          {"快速收银", "商户储值卡交易付款重打印"}},
         {{"重打印成功", MB_ICONWARNING}}},
        {"balance reprint failed",
         true, 1, 0, 3,
         {{"柜台收银商户储值卡交易", "重打印失败,原因为:卡片不存在"}},
         {{"柜台收银", "商户储值卡交易重打印成功"}},
         {{"重打印失败", MB_ICONWARNING}}},
        {"points paid, reprinted",
         false, 1, 1, 3,
         {{"快速收银界面积分消费付款订单生成成功,订单号为:", ""},
          {"快速收银界面积分消费付款订单生成成功", "获取打印数据"},
          {"快速收银", "积分消费等待hEevent有信号"},
          {"快速收银界面积分消费", "刷卡付款交易成功"},
          {"快速收银", "积分消费完成设置hEevent有信号"},
          {"柜台收银", "积分消费交易重打印开始"},
          {"柜台收银", "积分消费交易重打印成功"}},
         {{"快速收银", "e积分消费获等待hEevent有信号并设置为无信号状态"}, {"快速收银", "积分消费交易付款重打印"}},
         {{"重打印成功", MB_ICONWARNING}}},
        {"points reprint failed: no box",
         false, 1, 0, 3,
         {{"柜台收银商户储值卡交易", "重打印失败,原因为:"}},
         {{"柜台收银", "积分消费交易重打印成功"}},
         {}},
        {"points sale failed",
         false, 0, 0, 2,
         {{"快速收银银行卡交易", "付款失败,原因"}},
         {{"快速收银积分付款交易", "付款失败,原因"}, {"快速收银界面积分消费", "刷卡付款交易成功"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.dir.path() / "log");
        std::filesystem::create_directories(folder.dir.path() / "log");
        boxes.clear();
        core.ClearScript();
        core.Script("do_CardIn", 1, kCard);
        core.Script("do_storedvalue_sale", c.sale);
        if (!c.sale) core.Script("GetPayError", 0, "00051余额不足");
        core.Script("do_brisko_reprint", c.reprint);
        if (!c.reprint) core.Script("GetPayError", 0, "00141卡片不存在");
        EXPECT_EQ(PayThenReprint(c.balance), c.state);
        const std::string log = Log();
        for (const Line& l : c.present) EXPECT_TRUE(Logged(log, l.tag, l.text)) << l.tag << "  " << l.text;
        for (const Line& l : c.absent) EXPECT_FALSE(Logged(log, l.tag, l.text)) << l.tag << "  " << l.text;
        EXPECT_EQ(log.find(kCard), std::string::npos);
        ASSERT_EQ(boxes.size(), c.shown.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, c.shown[i].first);
            EXPECT_EQ(boxes[i].caption, "岚帆台温馨提示");
            EXPECT_EQ(boxes[i].flags & 0xF0u, c.shown[i].second);
        }
    }
}

// The points page: an empty points edit asks for them in its own words, no icon.
TEST_F(StoredFrame, ThePointsPageAsksForItsPoints) {
    core.Script("do_CardIn", 1, kCard);
    core.Script("do_storedvalue_sale", 1);
    core.Script("do_brisko_reprint", 1);
    std::vector<MessageBoxCall> asked;
    EXPECT_EQ(PayThenReprint(false, [&](CStoredValuePayPage& page) {
                  page.GetDlgItem(1463)->SetWindowText("");
                  page.SendMessage(WM_COMMAND, IDOK, 0);
                  asked = boxes;
                  page.GetDlgItem(1463)->SetWindowText("12");
              }),
              3);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "请输入本次消费积分数");
    EXPECT_EQ(asked[0].caption, "岚帆台温馨提醒您");
    EXPECT_EQ(asked[0].flags & 0xF0u, 0u);
}

// The lookup's query text is what the read left in the card-number buffer,
// on the swipe and on the confirmation; the payment takes the ticked card.
// Confirming with nothing ticked asks for a card.
TEST_F(StoredFrame, TheLookupQueriesWhatTheReadLeft) {
    core.Script("do_CardIn", 1, "13900001111");  // swipe
    core.Script("do_CardIn", 1, "13900001111");  // the no-card mode on confirming
    std::string afterSwipe, afterConfirm;
    std::vector<MessageBoxCall> unticked;
    RunFrame(CPayparentdlg::kCardTyped, [&](CPayparentdlg& frame) {
        CPayshczkwkymdlg& lookup = frame.lookup();
        lookup.SendMessage(WM_COMMAND, 3, 0);
        ASSERT_TRUE(Until([&] { return !lookup.workerRunning() && core.Calls("do_CardIn").size() == 1; }));
        ASSERT_TRUE(Until([&] { return lookup.controlEnabled(IDOK); }));
        afterSwipe = lookup.controlText(1358);
        lookup.SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(Until([&] { return !lookup.workerRunning() && lookup.list().GetRowCount() > 0; }));
        lookup.SendMessage(WM_COMMAND, 15018, 0);
        unticked = boxes;
        lookup.list().SetCheck(0, true);
        lookup.GetDlgItem(1358)->SetWindowText("");
        lookup.SendMessage(WM_COMMAND, 15018, 0);
        ASSERT_TRUE(Until([&] { return lookup.balancePage().IsWindowVisible(); }));
        afterConfirm = lookup.controlText(1358);
        EXPECT_EQ(lookup.balancePage().controlText(15015), clientdb::MaskCardNo(kCard));
    });
    EXPECT_EQ(afterSwipe, "13900001111");
    EXPECT_EQ(afterConfirm, "13900001111");
    ASSERT_EQ(unticked.size(), 1u);
    EXPECT_EQ(unticked[0].text, "请选择用于支付的储值卡卡号");
    EXPECT_EQ(unticked[0].caption, "岚帆台温馨提示");
    EXPECT_EQ(unticked[0].flags & 0xF0u, unsigned(MB_ICONWARNING));
}

// The frame's pages come from templates of their own: ids, sizes and the
// controls that differ (the chooser's card label 1080, no re-swipe button or
// footer; a read-only receivable; no points label).
TEST_F(StoredFrame, ThePagesComeFromTheFramesTemplates) {
    struct Page {
        const char* name;
        int id;
        Size size;  // pixels, two per dialog unit; 0 where the frame sizes the page
        std::vector<int> present, absent;
    };
    for (int mode : {CPayparentdlg::kCardRead, CPayparentdlg::kCardTyped}) {
        SCOPED_TRACE(mode);
        std::vector<Page> seen;
        RunFrame(mode, [&](CPayparentdlg& frame) {
            CStoredValueOwner& owner = mode == CPayparentdlg::kCardRead ? static_cast<CStoredValueOwner&>(frame.chooser())
                                                                        : static_cast<CStoredValueOwner&>(frame.lookup());
            auto look = [](const char* name, Window& w, bool sized, std::vector<int> ids) {
                Page p{name, w.GetDlgCtrlID(), sized ? Size{w.GetClientRect().Width(), w.GetClientRect().Height()} : Size{0, 0}, {}, {}};
                for (int id : ids) (w.GetDlgItem(id) ? p.present : p.absent).push_back(id);
                return p;
            };
            seen.push_back(look("owner", owner, false, {1080, 1354, 1174, 1371}));
            seen.push_back(look("balance", owner.balancePage(), true, {15010}));
            seen.push_back(look("points", owner.pointsPage(), true, {1342, 1463}));
            Window* receivable = owner.balancePage().GetDlgItem(15010);
            ASSERT_NE(receivable, nullptr);
            EXPECT_TRUE(receivable->GetStyle() & ES_READONLY);
            EXPECT_FALSE(receivable->IsWindowVisible());
        });
        ASSERT_EQ(seen.size(), 3u);
        const bool chooser = mode == CPayparentdlg::kCardRead;
        EXPECT_EQ(seen[0].id, chooser ? 5037 : 5039);
        if (chooser) {
            EXPECT_EQ(seen[0].present, std::vector<int>{1080});
        }
        EXPECT_EQ(seen[1].id, 5038);
        EXPECT_EQ(seen[1].size.cx, 598);
        EXPECT_EQ(seen[1].size.cy, 470);
        EXPECT_EQ(seen[2].id, 5040);
        EXPECT_EQ(seen[2].size.cx, 494);
        EXPECT_EQ(seen[2].size.cy, 400);
        EXPECT_EQ(seen[2].absent, std::vector<int>{1342});
    }
}

// In the frame the buttons that confirm and leave carry the dialog's own
// ids 1 and 2, so Enter and Esc reach them; showing the chooser names the
// pay way on it and on its balance page.
TEST_F(StoredFrame, ThePagesConfirmAndLeaveWithTheDialogsKeys) {
    core.Script("do_CardIn", 1, kCard);
    core.Script("do_storedvalue_sale", 1);
    struct Caption {
        int id;
        const char* text;
    };
    const std::vector<Caption> chooserButtons = {{IDOK, "下一步"}, {IDCANCEL, "取消"}},
                               lookupButtons = {{IDOK, "查询"}, {3, "刷卡输入"}, {15018, "确定"}, {IDCANCEL, "取消"}},
                               balanceButtons = {{IDOK, "确认"}, {IDCANCEL, "取消"}, {2013, "打印购物小票"}},
                               pointsButtons = {{IDOK, "确定"}, {IDCANCEL, "取消"}};
    auto captions = [](Window& page, const std::vector<Caption>& want) {
        for (const Caption& c : want) {
            auto* b = dynamic_cast<CUIButton*>(page.GetDlgItem(c.id));
            ASSERT_NE(b, nullptr) << c.id;
            EXPECT_EQ(b->GetCaption(), c.text) << c.id;
        }
    };
    for (int mode : {CPayparentdlg::kCardRead, CPayparentdlg::kCardTyped}) {
        SCOPED_TRACE(mode);
        RunFrame(mode, [&](CPayparentdlg& frame) {
            CStoredValueOwner& owner = *frame.page();
            captions(owner, mode == CPayparentdlg::kCardRead ? chooserButtons : lookupButtons);
            captions(owner.balancePage(), balanceButtons);
            captions(owner.pointsPage(), pointsButtons);
        });
    }

    std::string chooserCaption, balanceCaption;
    int state = -1;
    bool closed = false;
    RunFrame(CPayparentdlg::kCardRead, [&](CPayparentdlg& frame) {
        CPayshczktypedlg& chooser = frame.chooser();
        chooserCaption = chooser.controlText(1344);
        CStoredValuePayPage& page = chooser.balancePage();
        balanceCaption = page.controlText(1439);
        platform::ui::testing::PressKey(chooser.GetSafeHwnd(), 0x0D);
        ASSERT_TRUE(Until([&] { return page.IsWindowVisible(); }));
        platform::ui::testing::PressKey(page.GetSafeHwnd(), 0x0D);
        ASSERT_TRUE(Until([&] { return page.resultState() == 1; }));
        state = page.resultState();
        platform::ui::testing::PressKey(page.GetSafeHwnd(), 0x1B);
        closed = Until([&] { return !frame.IsWindowVisible(); });
    });
    EXPECT_EQ(chooserCaption, "支付方式:   商户储值卡有卡支付");
    EXPECT_EQ(balanceCaption, "支付方式:   商户储值卡有卡支付");
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(closed);
}

// The frame's look on rendered pixels: white pages, the pay-way picture at
// its place, the points page's frame and fill, the frame's button faces (the
// lookup's query and swipe from their own set), the list's tick pictures and
// the chooser's label colours.
TEST_F(StoredFrame, ThePagesDrawTheFramesLook) {
    const ColorRef kPicture = Rgb(10, 200, 30), kFace = Rgb(0, 90, 160), kLookupFace = Rgb(120, 40, 150),
                   kUnticked = Rgb(200, 10, 10), kTicked = Rgb(10, 10, 200);
    const std::vector<std::pair<int, ColorRef>> pictures = {
        {5026, kPicture}, {5027, kFace}, {5028, kFace}, {5029, kFace}, {5030, kFace}, {5035, kLookupFace},
        {5036, kLookupFace}, {5037, kLookupFace}, {5038, kLookupFace}, {5039, kUnticked}, {5040, kTicked}};
    for (const auto& [id, colour] : pictures) {
        const std::string file = "look" + std::to_string(id) + ".png";
        const std::vector<std::uint32_t> argb(12 * 12, 0xFF000000u | (GetRValue(colour) << 16) |
                                                           (GetGValue(colour) << 8) | GetBValue(colour));
        ASSERT_TRUE(Image::FromArgb(12, 12, argb.data()).SavePng(folder.dir.path() / file));
        RegisterResource(ResourceKind::Bitmap, id, file);
    }
    SetResourceBase(folder.dir.path());
    struct Pixel {
        const char* page;
        int control;  // 0: the page itself; else at the control's own top left
        Point at;
        ColorRef colour;
    };
    const std::vector<Pixel> pixels = {
        {"chooser", 0, {5, 5}, Rgb(255, 255, 255)},       {"chooser", 0, {282, 237}, kPicture},
        {"lookup", 0, {5, 5}, Rgb(255, 255, 255)},        {"lookup", 0, {346, 237}, kPicture},
        {"balance", 0, {5, 5}, Rgb(255, 255, 255)},       {"balance", 0, {346, 237}, kPicture},
        {"points", 0, {5, 5}, Rgb(255, 255, 255)},        {"points", 0, {346, 237}, kPicture},
        {"points", 0, {67, 85}, Rgb(198, 208, 218)},      {"points", 0, {400, 73}, Rgb(198, 208, 218)},
        {"points", 0, {416, 90}, Rgb(198, 208, 218)},     {"points", 0, {70, 108}, Rgb(238, 238, 238)},
        {"points", 0, {250, 90}, Rgb(255, 255, 255)},     {"balance", IDOK, {2, 2}, kFace},
        {"balance", IDCANCEL, {2, 2}, kFace},             {"balance", 2013, {2, 2}, kFace},
        {"points", IDOK, {2, 2}, kFace},                  {"points", IDCANCEL, {2, 2}, kFace},
        {"lookup", IDOK, {2, 2}, kLookupFace},            {"lookup", 3, {2, 2}, kLookupFace},
        {"lookup", 15018, {2, 2}, kFace},                 {"lookup", IDCANCEL, {2, 2}, kFace},
    };
    // Whether some pixel of a control's rectangle has the colour.
    auto anyIn = [](const Image& img, const Rect& r, ColorRef colour) {
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, img.GetHeight()); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, img.GetWidth()); ++x)
                if (img.GetPixel(x, y) == colour) return true;
        return false;
    };
    auto rectOf = [](Window& page, int id) {
        Rect r = page.GetDlgItem(id)->GetWindowRect();
        page.ScreenToClient(r);
        return r;
    };
    for (int mode : {CPayparentdlg::kCardRead, CPayparentdlg::kCardTyped}) {
        SCOPED_TRACE(mode);
        RunFrame(mode, [&](CPayparentdlg& frame) {
            CStoredValueOwner& owner = *frame.page();
            const Rect whole = frame.GetClientRect();
            for (CStoredValuePayPage* p : {static_cast<CStoredValuePayPage*>(&owner.balancePage()),
                                           static_cast<CStoredValuePayPage*>(&owner.pointsPage())}) {
                p->MoveWindow(Rect{0, 0, whole.Width(), whole.Height()});
                p->ShowWindow(SW_SHOW);
            }
            std::vector<std::pair<std::string, Window*>> pages = {{"balance", &owner.balancePage()},
                                                                  {"points", &owner.pointsPage()}};
            pages.emplace_back(mode == CPayparentdlg::kCardRead ? "chooser" : "lookup", &owner);
            for (const auto& [name, page] : pages) {
                owner.balancePage().ShowWindow(name == "balance" ? SW_SHOW : SW_HIDE);
                owner.pointsPage().ShowWindow(name == "points" ? SW_SHOW : SW_HIDE);
                owner.balancePage().GetDlgItem(2013)->ShowWindow(SW_SHOW);  // offered once paid
                const Image img = platform::ui::testing::Render(page->GetSafeHwnd());
                for (const Pixel& p : pixels) {
                    if (name != p.page) continue;
                    Point at = p.at;
                    if (p.control) {
                        const Rect r = rectOf(*page, p.control);
                        at = {r.left + p.at.x, r.top + p.at.y};
                    }
                    EXPECT_EQ(img.GetPixel(at.x, at.y), p.colour) << name << " " << p.control << " " << at.x << "," << at.y;
                }
            }
            owner.balancePage().ShowWindow(SW_HIDE);
            owner.pointsPage().ShowWindow(SW_HIDE);
            if (mode == CPayparentdlg::kCardRead) {
                auto& chooser = static_cast<CPayshczktypedlg&>(owner);
                Image img = platform::ui::testing::Render(chooser.GetSafeHwnd());
                EXPECT_TRUE(anyIn(img, rectOf(chooser, 1333), Rgb(255, 102, 0)));
                EXPECT_TRUE(anyIn(img, rectOf(chooser, 1332), Rgb(255, 102, 0)));
                chooser.ShowPayModeControls(false);
                chooser.GetDlgItem(1080)->SetWindowText("8600****7890");
                chooser.GetDlgItem(1355)->SetWindowText("正在查找机具,请稍候......");
                img = platform::ui::testing::Render(chooser.GetSafeHwnd());
                for (int id : {1080, 1355, 1347}) {
                    SCOPED_TRACE(id);
                    const Rect r = rectOf(chooser, id);
                    EXPECT_EQ(img.GetPixel(r.right - 2, r.bottom - 2), Rgb(255, 255, 255));
                    EXPECT_EQ(anyIn(img, r, Rgb(0, 0, 0)), id != 1355);
                    EXPECT_EQ(anyIn(img, r, Rgb(255, 120, 0)), id == 1355);
                    EXPECT_FALSE(anyIn(img, r, Rgb(255, 102, 0)));
                }
            } else {
                CPayshczkwkymdlg& lookup = frame.lookup();
                lookup.GetDlgItem(1358)->SetWindowText("13900001111");
                lookup.SendMessage(WM_COMMAND, IDOK, 0);
                ASSERT_TRUE(Until([&] { return !lookup.workerRunning() && lookup.list().GetRowCount() > 0; }));
                Window& list = lookup.list();
                const Rect cells{0, 0, 30, list.GetClientRect().bottom};
                Image img = platform::ui::testing::Render(list.GetSafeHwnd());
                EXPECT_TRUE(anyIn(img, cells, kUnticked));
                EXPECT_FALSE(anyIn(img, cells, kTicked));
                lookup.list().SetCheck(0, true);
                img = platform::ui::testing::Render(list.GetSafeHwnd());
                EXPECT_TRUE(anyIn(img, cells, kTicked));
            }
        });
    }
    SetResourceBase({});
}
