// The bank-card dialog against the simulated front end and the stand-in core:
// the road by the payment store, both sales and their rows, the reversal, the
// boxes, the reprint on both roads, the terminal event and keep-alive on every
// path, the T+0 notice, the credit line and the provider's two links.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "checkoutslip/card_page_steps.h"
#include "delivered_db.h"
#include "pay_fixture.h"
#include "platform/event.h"
#include "platform/ui/quit.h"
#include "quicktill/bankpay_dlg.h"

using namespace platform::ui;

namespace {

using WatchFn = void (*)(platform::Event*);
using Dlg = CQuickTillBankpayDlg;

struct BankPay : PayFixture {
    platform::Event event{platform::Event::Reset::Auto, true};
    void SetUp() override {
        PayFixture::SetUp();
        Till().terminalEvent = &event;
        host->m_bPayWay[5] = 1;  // QSHOUYINPay: the keep-alive gives the port up
        module.FindAs<WatchFn>("StubWatchTerminal")(&event);
    }
    void TearDown() override {
        module.FindAs<WatchFn>("StubWatchTerminal")(nullptr);
        CServiceCentreLink::Opener() = {};
        PayFixture::TearDown();
    }
    // The terminal's flag row of the payment store; nullptr: no store.
    void Road(const char* flag) {
        const auto path = folder.dir.path() / "brisko.sqlite";
        std::filesystem::remove(path);
        if (flag) {
            ASSERT_EQ(clientdb::fixture::MakeParamStore(path, {{"ApFte_2_8", flag}}), "");
        }
    }
    bool Run(const std::string& amount, const std::vector<std::function<void(Dlg&)>>& steps,
             std::function<void(const char*)> seam = {}, std::function<void(Dlg&)> more = {}) {
        return PayFixture::Run<Dlg>(amount, steps, [&](Dlg& dlg) {
            dlg.SetOrderInfo(block);
            dlg.SetPospJson(posp);
            dlg.m_settleMs = 0;
            dlg.m_seam = seam;
            if (more) more(dlg);
        });
    }
    static void Press(Dlg& dlg) { PayFixture::Press(dlg); }
    static std::string Label(Dlg& dlg, int id) { return static_cast<CUILabel*>(dlg.GetDlgItem(id))->GetCaption(); }
    int KeepAliveBalance() const {
        return int(core.Calls("StopLitAliv").size()) - int(core.Calls("StartLitAliv").size());
    }
    void ClearRows() { StoreRows(folder.ctx.m_strAppDir + "client.db", "delete from orders"); }
};

}  // namespace

TEST_F(BankPay, AmountBounds) {
    const struct {
        const char* amount;
        const char* box;  // nullptr: the sale runs
    } cases[] = {
        {"1.00", nullptr},
        {"500000", nullptr},
        {"0.99", "您好,单笔交易金额不能低于￥1.00,\n建议使用现金交易。"},
        {"500000.01", "合计金额已超过50万,不能完成交易，请咨询客服。\n客服电话:400-000-0000"},
    };
    core.Script("do_brisko_sale", 1, "6222020000000001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        boxes.clear();
        const auto sales = core.Calls("do_brisko_sale").size();
        EXPECT_EQ(Run(c.amount, {[](Dlg& dlg) { Press(dlg); }}), c.box == nullptr);
        EXPECT_EQ(core.Calls("do_brisko_sale").size(), sales + (c.box ? 0 : 1));
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
        }
    }
}

// The road of each press by the payment store's flag; no value or no store
// keeps the last press's road (the PIN pad at first).
TEST_F(BankPay, TheRoadFollowsThePaymentStorePerPress) {
    const struct {
        const char* flag;  // nullptr: no store
        int before, after;
    } cases[] = {
        {"Z1", 0, 1}, {"Z1xx", 0, 1}, {"Z0", 1, 0}, {"A1", 1, 0}, {"", 1, 1}, {"", 0, 0}, {nullptr, 1, 1},
        {nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flag ? c.flag : "(no store)") + " after " + std::to_string(c.before));
        Road(c.flag);
        int mode = -1;
        // Below the limit: the press reads the road and stops at the amount's box.
        Run("0.50", {[&](Dlg& dlg) {
                Press(dlg);
                mode = dlg.m_nSaleMode;
            }},
            {}, [&](Dlg& dlg) { dlg.m_nSaleMode = c.before; });
        EXPECT_EQ(mode, c.after);
    }
}

// The PIN-pad road: the 1001 order, its order string to the sale, the row
// paid with the card masked; the voucher reprinted by the order number.
TEST_F(BankPay, PinPadSaleThenItsReprint) {
    Road("Z0");
    core.Script("do_brisko_sale", 1, "6222020000000001");
    core.Script("do_brisko_reprint", 1);
    std::string caption, status, reprinted;
    bool ticket = false, link = false;
    const bool paid = Run("12.50", {[](Dlg& dlg) { Press(dlg); },
                                    [&](Dlg& dlg) {
                                        caption = PayFixture::Text(dlg, Dlg::kPay);
                                        status = Label(dlg, Dlg::kStatus);
                                        ticket = dlg.GetDlgItem(Dlg::kTicket)->IsWindowVisible();
                                        link = dlg.GetDlgItem(Dlg::kOrderLink) != nullptr;
                                        Press(dlg);
                                    },
                                    [&](Dlg& dlg) { reprinted = Label(dlg, Dlg::kStatus); }});
    EXPECT_TRUE(paid);
    EXPECT_EQ(caption, "重打印签购单");
    EXPECT_EQ(status, "请妥善保管好签购单，谢谢!");
    EXPECT_TRUE(ticket);
    EXPECT_TRUE(link);
    EXPECT_EQ(reprinted, "打印成功");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"1001"}));
    const auto sale = core.Calls("do_brisko_sale");
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_NE(sale[0].args.find("|00000000|" + fe.url() + "|"), std::string::npos);
    EXPECT_EQ(sale[0].args.substr(sale[0].args.size() - 12), "|0|held|ka=1");  // no large amount
    EXPECT_TRUE(core.Calls("POSP_Sale").empty());
    const std::string orderNo = OrderRow("OrderNo");
    ASSERT_EQ(core.Calls("do_brisko_reprint").size(), 1u);
    EXPECT_NE(core.Calls("do_brisko_reprint")[0].args.find(orderNo.substr(0, orderNo.size() - 1) + "|"),
              std::string::npos);
    EXPECT_EQ(OrderRow("PayState, PayWay, Flag, cardno, VoidNO, CardType"), "4|2|1|622202******0001|(null)|0;");
    EXPECT_TRUE(event.IsSet());
    EXPECT_EQ(KeepAliveBalance(), 0);
}

// The pass-through road: the offline order, the block with its number and
// total, the order text with OrderNo first (or as it came), the void number
// of the result block; the reprint through POSP_RePrint.
TEST_F(BankPay, PassThroughSaleWithTheOrderTextAndItsReprint) {
    Road("Z1");
    for (const bool hasOrderNo : {false, true}) {
        SCOPED_TRACE(hasOrderNo);
        core.ClearCalls();
        core.Script("OfflineCreateOrder", 0, hasOrderNo ? "Z2026122700002" : "Z2026122700001");
        std::string result(223, ' ');
        result += "V0001";
        core.Script("POSP_Sale", 1, result);
        core.Script("POSP_RePrint", 1);
        const std::string given = hasOrderNo ? R"({"OrderNo":"KEEP","a":1})" : posp;
        std::string sent;
        const bool paid = Run("12.50", {[](Dlg& dlg) { Press(dlg); }, [](Dlg& dlg) { Press(dlg); },
                                        [&](Dlg& dlg) { sent = dlg.job()->pospJson(); }},
                              {}, [&](Dlg& dlg) { dlg.SetPospJson(given); });
        EXPECT_TRUE(paid);
        EXPECT_TRUE(fe.requests().empty() || Codes().empty()) << "no 1001 offline";
        const std::string no = hasOrderNo ? "Z2026122700002" : "Z2026122700001";
        const auto sale = core.Calls("POSP_Sale");
        ASSERT_EQ(sale.size(), 1u);
        EXPECT_NE(sale[0].args.find("|B2&2|000000001250|156|" + no + "/000000001250|"), std::string::npos);
        if (hasOrderNo) {
            EXPECT_EQ(sent, given);
        } else {
            EXPECT_EQ(sent.rfind("{\"OrderNo\":\"" + no + "\",", 0), 0u) << sent;
        }
        EXPECT_NE(sale[0].args.find("|held|ka=1"), std::string::npos);
        ASSERT_EQ(core.Calls("POSP_RePrint").size(), 1u);
        EXPECT_NE(core.Calls("POSP_RePrint")[0].args.find("|000000|" + no + "/"), std::string::npos);
        EXPECT_TRUE(core.Calls("do_brisko_sale").empty());
        EXPECT_EQ(OrderRow("OrderNo, PayState, Flag, cardno, VoidNO"), no + "|4|1|(null)|V0001;");
        ClearRows();
    }
    EXPECT_EQ(KeepAliveBalance(), 0);
}

// Result 9 reverses once and marks the row "4"; a reversal that fails is told
// with the order number. Other failures mark "1"; the time-out boxes by code;
// the retry pays the same order.
TEST_F(BankPay, FailuresReversalAndTheRetry) {
    Road("Z1");
    const struct {
        int result, reverse;
        const char* error;
        const char* flag;
        const char* box;  // the box's start, nullptr none
    } cases[] = {
        {9, 1, "00096冲正", "4", nullptr},
        {9, 0, "00096冲正", "4", "交易冲正失败（订单号:"},
        {0, 1, "88880网络超时", "1", "前置通讯超时："},
        {0, 1, "99990机具无响应", "1", "机具通讯超时："},
        {0, 1, "00051余额不足", "1", nullptr},
    };
    for (const auto& c : cases) {
        core.Script("POSP_Sale", c.result);
        core.Script("POSP_Sale", 1, "");
        core.Script("POSP_reverse", c.reverse);
        core.Script("GetPayError", 0, c.error);
    }
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error + std::to_string(c.reverse));
        core.ClearCalls();
        boxes.clear();
        core.Script("OfflineCreateOrder", 0, "Z20261227000" + std::to_string(10 + n++));
        std::string line, row;
        const bool paid = Run("12.50", {[](Dlg& dlg) { Press(dlg); },
                                        [&](Dlg& dlg) {
                                            line = Label(dlg, Dlg::kError);
                                            row = OrderRow("PayState, Flag");
                                            Press(dlg);
                                        }});
        EXPECT_TRUE(paid);
        EXPECT_EQ(core.Calls("OfflineCreateOrder").size(), 1u) << "one order per dialog";
        EXPECT_EQ(core.Calls("POSP_Sale").size(), 2u);
        EXPECT_EQ(core.Calls("POSP_reverse").size(), c.result == 9 ? 1u : 0u);
        EXPECT_EQ(line, "[" + std::string(c.error).substr(0, 5) + "] " + std::string(c.error).substr(5));
        EXPECT_EQ(row, std::string("1|") + c.flag + ";");
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.rfind(c.box, 0), 0u) << boxes[0].text;
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        }
        ClearRows();
    }
}

// Every path gives the terminal event and the keep-alive back: a missing
// export (named), no event, an exception at each step, each result.
TEST_F(BankPay, TheEventAndTheKeepAliveOnEveryPath) {
    Road("Z0");
    const struct {
        const char* what;
        const char* throwAt;
        int result;
        bool noCore, noEvent, saleCalled;
    } cases[] = {
        {"paid", nullptr, 1, false, false, true},
        {"refused", nullptr, 0, false, false, true},
        {"no core", nullptr, 1, true, false, false},
        {"no event", nullptr, 1, false, true, false},
        {"throw before the order", "order", 1, false, false, false},
        {"throw holding the event", "event", 1, false, false, false},
        {"throw holding the keep-alive", "keepalive", 1, false, false, false},
        {"throw before the sale", "sale", 1, false, false, false},
        {"throw after the sale", "result", 1, false, false, true},
    };
    for (const auto& c : cases)
        if (c.saleCalled) core.Script("do_brisko_sale", c.result, "6222");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core.ClearCalls();
        Till().paymentLibrary = c.noCore ? nullptr : module.handle();
        Till().terminalEvent = c.noEvent ? nullptr : &event;
        boxes.clear();
        std::string line;
        const std::string step = c.throwAt ? c.throwAt : "";
        const bool paid = Run("12.50",
                              {[](Dlg& dlg) { Press(dlg); }, [&](Dlg& dlg) { line = Label(dlg, Dlg::kError); }},
                              [step](const char* at) {
                                  if (step == at) throw std::runtime_error("seam");
                              });
        EXPECT_EQ(paid, c.result == 1 && !c.throwAt && !c.noCore && !c.noEvent);
        EXPECT_EQ(core.Calls("do_brisko_sale").size(), c.saleCalled ? 1u : 0u);
        if (c.saleCalled) {
            EXPECT_NE(core.Calls("do_brisko_sale")[0].args.find("|held|ka=1"), std::string::npos);
        }
        EXPECT_TRUE(event.IsSet());
        EXPECT_EQ(KeepAliveBalance(), 0);
        if (c.noCore) {
            EXPECT_EQ(line, "支付模块缺少函数do_brisko_sale");
        }
        if (c.throwAt) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "操作失败,请重试");
        }
        ClearRows();
    }
}

// An exit ends the dialog (as Cancel) while its job is out: a sale under way
// is waited for with the events running (the card is read only once a task the
// UI thread runs after the modal run has run) and the dialog says paid when its
// modal run returns; a wait for a terminal another job holds is given up, so
// no sale starts after the exit (here the other job ends after 3 s).
TEST_F(BankPay, AnExitDuringTheJobTakesTheSaleUnderWayAndGivesUpTheTerminalWait) {
    Road("Z0");
    core.Script("do_brisko_sale", 1, "6222");
    const struct {
        const char* what;
        bool terminalHeld;
        bool paid;
    } cases[] = {{"a sale under way", false, true}, {"a wait for the terminal", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core.ClearCalls();
        if (c.terminalHeld) event.Clear();  // another terminal job holds it
        std::atomic<bool> atSale{false}, waiting{false};
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::thread otherJob([&] {
            std::unique_lock<std::mutex> lock(m);
            (void)cv.wait_for(lock, std::chrono::seconds(3), [&] { return done; });
            event.Set();
        });
        bool paid = false, readBeforeTheReturn = false;
        {
            Dlg dlg(nullptr);
            GateAfterTheRun read(dlg);
            dlg.SetAmountText("12.50");
            dlg.SetOrderInsertHead(row);
            dlg.SetOrderRequest(request);
            dlg.SetOrderInfo(block);
            dlg.SetPospJson(posp);
            dlg.m_settleMs = 0;
            dlg.m_seam = [&, card = read.gate()](const char* step) {
                if (std::string(step) != "sale") return;
                atSale = true;
                (void)card.wait_for(std::chrono::seconds(10));  // the card is being read
            };
            RunOnUiThread([&] {
                Press(dlg);
                ASSERT_TRUE(PumpMessagesUntil(
                    [&] {
                        return c.terminalHeld ? Label(dlg, Dlg::kStatus) == "正在查找机具,请稍候....."
                                              : atSale.load();
                    },
                    std::chrono::seconds(10)));
                read.Arm();
                EndModalRunsAbove(0);  // what the main window's exit does
            });
            dlg.DoModal();
            readBeforeTheReturn = read.OpenedBeforeTheReturn();
            paid = dlg.m_bPaid;
        }
        if (!c.terminalHeld) {
            EXPECT_TRUE(readBeforeTheReturn) << "the dialog's end ran no events while it waited";
        }
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_one();
        otherJob.join();
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(core.Calls("do_brisko_sale").size(), c.paid ? 1u : 0u);
        EXPECT_EQ(OrderRow("PayState"), c.paid ? "4;" : "1;");
        EXPECT_TRUE(event.IsSet());
        ClearRows();
    }
}

TEST_F(BankPay, TheLargeAmountFlagByTheThreshold) {
    const struct {
        double limit;
        const char* amount;
        int flag;
    } cases[] = {{0.0, "400000.00", 0}, {1000.0, "1000.00", 1}, {1000.0, "999.99", 0}};
    for (const auto& c : cases) EXPECT_EQ(LargeAmountFlagOf(std::atof(c.amount), c.limit), c.flag) << c.amount;
}

// The T+0 notice of a sale the day's quota does not cover: Cancel closes the
// dialog unpaid before any order.
TEST_F(BankPay, TheT0NoticeCancelled) {
    host->m_bT0Enabled = 1;
    host->m_strTerminal = "T1";
    // T+0 on, state "01", a text of 12 bytes: the notice shows it.
    core.Script("do_T0Query", 0,
                std::string("1") + "000005000000" + "000003125000" + "012" + "超出额度提示" + "01" + "000" + "17");
    SetMessageBoxHook([this](const MessageBoxCall& c) {
        boxes.push_back(c);
        return (c.flags & MB_OKCANCEL) ? IDCANCEL : IDOK;
    });
    bool closed = false;
    Run("12.50", {[&](Dlg& dlg) {
        Press(dlg);
        closed = !IsWindow(dlg.GetSafeHwnd()) || !dlg.IsWindowVisible();
    }});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "超出额度提示");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Codes().empty());
    EXPECT_TRUE(core.Calls("do_brisko_sale").empty());
}

// Paid with the credit line shown: rate 0.5 on 1000.00 gives "5元"; the
// lending link asks 0002 and opens the https jump page with the ticket
// encoded; the service-centre page is private, escaped and gone with the dialog.
TEST_F(BankPay, CreditLineLendingLinkAndTheServiceCentrePage) {
    Road("Z0");
    host->m_strFinIsView = "1";
    host->m_strFinDayPercent = "0.5";
    host->m_strUserId = "op<\"&";
    host->m_strPassword = "pw-Of-Its-Own";
    std::ofstream(folder.dir.path() / "loginftk.html")
        << R"(<input name="u" value=""><input name="p" value=""><input name="t" value="">)";
    fe.script("0002", sim::Reply{R"({"RetCode":"0002_00","Resons":"a b&c"})"});
    core.Script("do_brisko_sale", 1, "6222020000000001");
    std::vector<std::string> opened;
    CServiceCentreLink::Opener() = [&](const std::string& t) {
        opened.push_back(t);
        return true;
    };
    std::string credit, file, page;
    mode_t mode = 0;
    bool creditShown = false;
    Run("1000.00", {[](Dlg& dlg) { Press(dlg); },
                    [&](Dlg& dlg) {
                        credit = Label(dlg, Dlg::kCredit);
                        creditShown = dlg.GetDlgItem(Dlg::kCredit)->IsWindowVisible();
                        dlg.SendMessage(WM_COMMAND, MakeWParam(Dlg::kLoan, STN_CLICKED), 0);
                        dlg.SendMessage(WM_COMMAND, Dlg::kService, 0);
                        file = dlg.serviceCentreFile();
                        struct stat st {};
                        if (::stat(file.c_str(), &st) == 0) mode = st.st_mode & 0777;
                        std::ifstream in(file);
                        page.assign(std::istreambuf_iterator<char>(in), {});
                    }});
    EXPECT_EQ(credit, "5元");
    EXPECT_TRUE(creditShown);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://jr.example.com/merchLogin!jump?loginTicket=a%20b%26c");
    EXPECT_EQ(opened[1], file);
    EXPECT_EQ(mode, 0600u);
    EXPECT_NE(page.find("op&lt;&quot;&amp;"), std::string::npos) << page;
    EXPECT_FALSE(std::filesystem::exists(file)) << "removed with the dialog";
}

// The merchant pays the fee: the fee and total lines go, the card lines move up 45.
TEST_F(BankPay, TheMerchantsFeeHidesTheFeeLines) {
    for (const char* payer : {"0", "1"}) {
        SCOPED_TRACE(payer);
        host->m_strMerIsMerchFee = payer;
        bool feeShown = false, totalShown = false;
        int cardTop = 0;
        Run("12.50", {[&](Dlg& dlg) {
            feeShown = dlg.GetDlgItem(Dlg::kFee)->IsWindowVisible();
            totalShown = dlg.GetDlgItem(Dlg::kAmount)->IsWindowVisible();
            Rect r = dlg.GetDlgItem(Dlg::kCard)->GetWindowRect();
            dlg.ScreenToClient(r);
            cardTop = r.top;
        }});
        const int expected = Dlg(nullptr).MapDialogRect({70, 60, 0, 0}).top - (*payer == '1' ? 45 : 0);
        EXPECT_EQ(feeShown, *payer == '0');
        EXPECT_EQ(totalShown, *payer == '0');
        EXPECT_EQ(cardTop, expected);
    }
}
