// The WeChat and Alipay pages: their exchanges, the polling and both pay roads.

#include "form_fixture.h"
#include "qr_decode.h"

#include <qrencode.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "base/json_text.h"
#include "base/order_row_text.h"
#include "checkoutslip/host_parameters.h"
#include "checkoutslip/qr_pay_dlg.h"
#include "checkoutslip/qr_trade.h"
#include "clientdb/client_db.h"
#include "clientdb/wallet_marks.h"
#include "platform/registry.h"
#include "platform/ui/app.h"
#include "platform/ui/input_hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/quit.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "sim/qr_wallet.h"

using namespace platform::ui;

namespace {

constexpr const char* kCodeUrl = "weixin://wxpay/bizpayurl?pr=Ab3dE6g";

std::vector<std::string> QrFields(const std::string& result, const std::string& url) {
    std::vector<std::string> f(11);
    f[0] = result, f[1] = "msg", f[10] = url;
    return f;
}
std::vector<std::string> StateFields(const std::string& biz, const std::string& state, const std::string& text) {
    std::vector<std::string> f(16);
    f[0] = "00", f[1] = "msg", f[4] = biz, f[6] = "err", f[7] = state, f[8] = text;
    return f;
}

TEST(QrRules, TheClientAddressStandInIsASetting) {
    testkit::TempDir registry("registry");
    testkit::ScopedEnv root("SUITE_REGISTRY_ROOT", registry.str());
    EXPECT_EQ(ClientIpFallback(), "192.168.1.100");
    platform::reg::Key key;
    ASSERT_EQ(key.Create(platform::reg::Root::ClassesRoot, "briskoclient"), platform::reg::kSuccess);
    ASSERT_EQ(key.SetString("QrClientIp", "10.1.2.3"), platform::reg::kSuccess);
    EXPECT_EQ(ClientIpFallback(), "10.1.2.3");
}

// Only an answer that says the payment was not made lets a marked payment go.
TEST(QrRules, WhatAQueryTellsOfAMarkedPayment) {
    const struct {
        int rc;
        const char* state;    // WeChat's trade state
        const char* message;  // Alipay's
        TradeOutcome outcome;
    } cases[] = {{0, "", "", TradeOutcome::Paid},
                 {-9, "", "", TradeOutcome::NotPaid},
                 {-11, "CLOSED", "", TradeOutcome::NotPaid},
                 {-10, "NOTPAY", "", TradeOutcome::NotPaid},
                 {-10, "PAYERROR", "", TradeOutcome::NotPaid},
                 {-10, "USERPAYING", "", TradeOutcome::Unknown},
                 {-10, "REVOKED", "", TradeOutcome::Unknown},
                 {-10, "", "WAIT_BUYER_PAY", TradeOutcome::NotPaid},
                 {-10, "", "TRADE_CLOSED", TradeOutcome::NotPaid},
                 {-1, "", "", TradeOutcome::Unknown},
                 {-3, "", "", TradeOutcome::Unknown},
                 {-4, "", "", TradeOutcome::Unknown},
                 {-7, "", "", TradeOutcome::Unknown},
                 {-8, "NOTPAY", "", TradeOutcome::Unknown}};
    for (const auto& c : cases) {
        TradeStateReply reply;
        reply.state = c.state;
        reply.message = c.message;
        EXPECT_EQ(OutcomeOf(c.rc, reply), c.outcome) << c.rc << " " << c.state << c.message;
    }
}

TEST(QrRules, AmountsCodesRepliesAndCycles) {
    const std::pair<const char*, const char*> fen[] = {
        {"12.30", "1230"}, {"0.05", "5"}, {"1.00", "100"}, {"0.00", ""}, {"12", ""}};
    for (const auto& [in, out] : fen) EXPECT_EQ(AmountToFenText(in), out) << in;
    EXPECT_EQ(GoodsIdOf(R"({"OutGoodsID":"G-77","x":1})"), "G-77");
    EXPECT_EQ(GoodsIdOf("{}"), "AF001123");
    const std::string code(18, '7');
    EXPECT_EQ(CustomerCodeRequest(QrWallet::WeChat, "898000000000001", "1.00", code),
              "01898000000000001000000000100" + code);
    EXPECT_EQ(CustomerCodeRequest(QrWallet::Alipay, "1234", "12.30", "x").substr(0, 30),
              "11000000000001234000000001230x");
    EXPECT_EQ(MaskPayCode("134567890123456789"), "1345**********6789");
    EXPECT_EQ(MaskPayCode("12345678"), "********");

    const struct {
        const char* reply;
        int rc;
        const char* result;
        const char* message;
    } replies[] = {{"", -1, "", ""},
                   {"00", -2, "", ""},
                   {"000200", -3, "00", ""},
                   {"0002000000", -4, "00", ""},
                   {"0002010002000003abc", 0, "01", "abc"},
                   {"000201000000", -4, "01", ""}};
    for (const auto& c : replies) {
        std::string result, detail, message;
        EXPECT_EQ(ParseCustomerCodeReply(c.reply, result, detail, message), c.rc) << c.reply;
        EXPECT_EQ(result, c.result) << c.reply;
        EXPECT_EQ(message, c.message) << c.reply;
    }
    std::string a, b, c;
    EXPECT_EQ(ParseCustomerCodeReply(nullptr, a, b, c), -1);

    // The schedule: seconds per cycle, and which cycles end with the question.
    QueryCycle q;
    std::vector<int> seconds, asks;
    for (int round = 0; round < 9; ++round) {
        int n = 1;
        while (!q.Tick()) ++n;
        seconds.push_back(n);
        asks.push_back(q.AsksFirst());
        if (round == 6) {
            EXPECT_EQ(q.Shown(), 0);  // the 60 seconds ran out with the seventh
        }
        q.NextRound();
    }
    EXPECT_EQ(seconds, (std::vector<int>{12, 6, 6, 6, 10, 10, 10, 10, 10}));
    EXPECT_EQ(asks, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1}));
}

class QrFixture : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        clientdb::OfflineOrderHead h;
        h.OutOrderNo = "O1";
        h.mid = "898000000000001";
        h.amount = "1.00";
        h.OrderSrc = "C";
        h.PayState = "1";
        Params().entryCodeText = "1";
        Params().totalAmount = Params().subtotal = "1.00";
        Params().cardFee = "0.00";
        Params().orderRow = WriteOrderRowText(h);
        Params().orderMessage =
            R"({"AppHead":{"TransType":"1001"},"GoodsData":{"TotalPrice":"000000000100","OutGoodsID":"G1"}})";
        SetCounts({{"WeiXinPay", "3"}, {"AliPay", "2"}, {"CashPay", "1"}});
        fe->script("8014", sim::Reply{R"({"RetCode":"00","ContractData":[{"Status":"1"}]})"});
    }
    void ScriptWallet(const char* trans, std::vector<std::string> fields, int times = 1,
                      std::chrono::milliseconds delay = {}) {
        fe->script(trans,
                   sim::ReplyWith{sim::QrWalletReply(sim::QrWalletScript(std::move(fields)),
                                                     [this](const sim::QrRequest& r) { seen.push_back(r); })},
                   sim::Delay{delay}, sim::Times{times});
    }
    int WalletRequests() {
        int n = 0;
        for (const auto& r : fe->requests()) n += r.transType == "wx001";
        return n;
    }
    static CQrPayPage* Page(CCertainPayDlg& f, int id) { return static_cast<CQrPayPage*>(f.PageOf(id)); }
    std::string OrderNoOfFirstOrder() {
        for (const auto& r : fe->requests())
            if (r.transType == "1001") {
                Json::Value v;
                if (ParseJsonText(r.replyJson, v)) return v["CYOrderNo"].asString();
            }
        return {};
    }
    // What the form did with input posted inside a page's end, once the form's
    // run is over: the wallet's agreement query keeps the page's worker out
    // until then.
    struct LateInput {
        bool posted = false, popupMade = true;
        int pageShown = 0;
        std::vector<ColorRef> labelsBefore, labelsAfter;
    };
    LateInput PostInTheFormsEnd(const std::function<bool(CCertainPayDlg&)>& post) {
        std::mutex m;
        std::condition_variable cv;
        bool asked = false, release = false;
        fe->clearScripts();
        fe->script("8014", sim::ReplyWith{[&](const sim::RecordedRequest&, const Json::Value&) {
                       std::unique_lock<std::mutex> lock(m);
                       asked = true;
                       cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
                       Json::Value reply;
                       reply["RetCode"] = "00";
                       return reply;
                   }});
        auto releaseQuery = [&] {
            std::lock_guard<std::mutex> lock(m);
            release = true;
            cv.notify_all();
        };
        LateInput late;
        auto labels = [](CCertainPayDlg& f) {
            std::vector<ColorRef> colors;
            for (int i = 0; i < f.tabStrip().GetItemCount(); ++i) colors.push_back(f.labelColor(i));
            return colors;
        };
        RunForm([&](CCertainPayDlg& f) {
            ASSERT_EQ(f.currentPageId(), kPageWeChat);
            Page(f, kPageWeChat)->SendMessage(WM_COMMAND, CQrPayPage::kPay, 0);
            ASSERT_TRUE(WaitFor([&] {
                std::lock_guard<std::mutex> lock(m);
                return asked;
            }));
            // Runs inside the page's end, once the form's run is over.
            const Hwnd form = f.GetSafeHwnd();
            std::function<void()> duringTheEnd = [&, form] {
                if (!IsWindow(form)) return releaseQuery();
                if (f.IsModal()) return RunOnUiThread(duringTheEnd);
                late.labelsBefore = labels(f);
                late.posted = post(f);
                PumpMessages();
                late.popupMade = f.popup().IsWindow();
                late.pageShown = f.currentPageId();
                late.labelsAfter = labels(f);
                releaseQuery();
            };
            RunOnUiThread(duringTheEnd);
            EndModalRunsAbove(0);  // what the main window's exit does
        });
        releaseQuery();
        return late;
    }
    std::vector<sim::QrRequest> seen;
};

TEST(QrExchange, RepliesAndTradeStates) {
    // The client address stand-in is read from the registry: the test's own, empty.
    testkit::TempDir registry("registry");
    testkit::ScopedEnv root("SUITE_REGISTRY_ROOT", registry.str());
    sim::FrontEndServer fe;
    std::vector<sim::QrRequest> seen;
    const QrTradeInput in{fe.url(), "898000000000001", "ORD1", "1.00", R"({"OutGoodsID":"G1"})"};
    auto script = [&](const char* trans, sim::QrWalletScript s) {
        fe.clearScripts();
        fe.script(trans, sim::ReplyWith{sim::QrWalletReply(std::move(s), [&](const sim::QrRequest& r) {
                                  seen.push_back(r);
                              })});
    };
    using Spoil = sim::QrWalletScript::Spoil;
    const struct {
        sim::QrWalletScript s;
        int rc;
    } qr[] = {{{QrFields("00", kCodeUrl)}, 0},
              {{QrFields("A00", kCodeUrl)}, 0},  // contains "00"
              {{QrFields("01", kCodeUrl)}, -9},
              {{QrFields("00", kCodeUrl), Spoil::Signature}, -8},
              {{QrFields("00", kCodeUrl), Spoil::PayType}, -8},
              {{QrFields("00", kCodeUrl), Spoil::None, std::string("96")}, -4},
              {{QrFields("00", kCodeUrl), Spoil::None, std::nullopt}, 0}};
    for (const auto& c : qr) {
        script("wx001", c.s);
        QrCodeReply out;
        EXPECT_EQ(RequestQrCode(QrWallet::WeChat, in, out), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(out.codeUrl, kCodeUrl);
        }
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].payType, "1000");
    EXPECT_EQ(seen[0].kind, "000100");
    ASSERT_EQ(seen[0].fields.size(), 10u);
    EXPECT_EQ(seen[0].fields[1], "ORD1");
    EXPECT_EQ(seen[0].fields[2], "100");
    EXPECT_EQ(seen[0].fields[4], "NATIVE");
    EXPECT_EQ(seen[0].fields[6], "订单号-ORD1");
    EXPECT_EQ(seen[0].fields[7], "G1");
    EXPECT_EQ(seen[0].fields[8], "wp50-2");

    const struct {
        std::vector<std::string> fields;
        int rc;
        bool paid;
    } states[] = {{StateFields("00", "SUCCESS", "支付成功"), 0, true},
                  {StateFields("00", "NOTPAY", "未支付"), -10, false},
                  {StateFields("00", "USERPAYING", "支付中"), -10, false},
                  {StateFields("01", "CLOSED", "已关闭"), -11, false},
                  {StateFields("00", "REVOKED", "已撤销"), -10, false}};  // an unknown word is not paid
    for (const auto& c : states) {
        script("wx001", sim::QrWalletScript(c.fields));
        TradeStateReply out;
        out.paid = true;
        EXPECT_EQ(QueryTradeState(QrWallet::WeChat, in, out), c.rc) << c.fields[7];
        EXPECT_EQ(out.paid, c.paid) << c.fields[7];
    }
    // Alipay: paid unless the wallet names the trade open or closed.
    const struct {
        const char* state;
        int rc;
    } alipay[] = {{"ok", 0}, {"TRADE_SUCCESS", 0}, {"WAIT_BUYER_PAY", -10}, {"TRADE_CLOSED", -10},
                  {"TRADE_NOT_EXIST", -10}};
    for (const auto& c : alipay) {
        script("AL001", sim::QrWalletScript(std::vector<std::string>{"00", c.state, "", "", "", "", "", ""}));
        TradeStateReply ali;
        EXPECT_EQ(QueryTradeState(QrWallet::Alipay, in, ali), c.rc) << c.state;
        EXPECT_EQ(ali.paid, c.rc == 0) << c.state;
    }
    EXPECT_EQ(seen.back().kind, "000300");
    EXPECT_EQ(seen.back().fields, (std::vector<std::string>{"898000000000001", "", "ORD1"}));
}

TEST_F(QrFixture, WeChatQrIsDrawnPolledAndCompleted) {
    ScriptWallet("wx001", QrFields("00", kCodeUrl));
    ScriptWallet("wx001", StateFields("00", "NOTPAY", "未支付"));
    ScriptWallet("wx001", StateFields("00", "SUCCESS", "支付成功"));
    RunForm([&](CCertainPayDlg& f) {
        CQrPayPage* page = Page(f, kPageWeChat);
        ASSERT_EQ(f.currentPageId(), kPageWeChat);
        page->SendMessage(WM_COMMAND, CQrPayPage::kPay, 0);
        ASSERT_TRUE(WaitFor([&] { return !page->qrImage().IsNull() && !page->workerRunning(); }));
        EXPECT_TRUE(page->timerRunning());
        EXPECT_FALSE(page->HoldsForm());
        // The picture is the simulator's code address at level H, 4 pixels a module.
        QRcode* code = QRcode_encodeString(kCodeUrl, 0, QR_ECLEVEL_H, QR_MODE_8, 1);
        ASSERT_NE(code, nullptr);
        const Image& qr = page->qrImage();
        ASSERT_EQ(qr.GetWidth(), 4 * code->width);
        int wrong = 0;
        for (int y = 0; y < qr.GetWidth(); ++y)
            for (int x = 0; x < qr.GetWidth(); ++x)
                wrong += ((code->data[(y / 4) * code->width + x / 4] & 1) != 0) != (qr.GetPixel(x, y) == Rgb(0, 0, 0));
        QRcode_free(code);
        EXPECT_EQ(wrong, 0);
        // As drawn on the page, zbar reads the simulator's code address back.
        EXPECT_EQ(DecodeQr(platform::ui::testing::Render(page->GetSafeHwnd())), kCodeUrl);
        // The first cycle of 12 s: no query before its end.
        for (int i = 0; i < 11; ++i) page->CountdownTick();
        EXPECT_EQ(seen.size(), 1u);
        page->CountdownTick();
        ASSERT_TRUE(WaitFor([&] { return seen.size() == 2 && !page->workerRunning() && page->timerRunning(); }));
        EXPECT_FALSE(page->m_bPaid);
        EXPECT_EQ(page->cycle().cycle, 2);
        EXPECT_EQ(page->cycle().countdown, 6);
        for (int i = 0; i < 6; ++i) page->CountdownTick();
        ASSERT_TRUE(WaitFor([&] { return page->m_bPaid && !page->workerRunning(); }));
        EXPECT_EQ(page->controlText(CQrPayPage::kResult), "交易成功！");
        EXPECT_FALSE(page->controlVisible(CQrPayPage::kPay));
        EXPECT_TRUE(page->controlEnabled(CQrPayPage::kExit));
        page->SendMessage(WM_COMMAND, CQrPayPage::kExit, 0);
        EXPECT_TRUE(f.endedByPage());
    });
    const std::string orderNo = OrderNoOfFirstOrder();
    ASSERT_FALSE(orderNo.empty());
    EXPECT_EQ(OrderValue(orderNo, "PayState"), "4");
    EXPECT_EQ(OrderValue(orderNo, "PayWay"), "4");
    int payWay = 99;
    EXPECT_TRUE(ReadPayResult(&payWay));
    EXPECT_EQ(payWay, -1);
}

TEST_F(QrFixture, BelowOneYuanGetsNoCode) {
    Params().subtotal = "0.99";
    RunForm([&](CCertainPayDlg& f) {
        CQrPayPage* page = Page(f, kPageWeChat);
        page->SendMessage(WM_COMMAND, CQrPayPage::kPay, 0);
        ASSERT_TRUE(WaitFor([&] { return page->m_bStarted && !page->workerRunning(); }));
        EXPECT_TRUE(page->qrImage().IsNull());
        EXPECT_FALSE(page->controlEnabled(CQrPayPage::kPay));
        EXPECT_TRUE(page->controlEnabled(CQrPayPage::kExit));
    });
    EXPECT_TRUE(seen.empty());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "您好,单笔交易金额不能低于￥:1.00,\n建议使用现金交易");
}

TEST_F(QrFixture, AlipayCustomerCodeIsPaidAtEighteenCharacters) {
    platform::Module gate;
    ASSERT_EQ(gate.Load(FAKE_BANKGATE), platform::ModuleError::Ok);
    auto setReply = gate.FindAs<void (*)(const char*)>("FakeSetReply");
    auto calls = gate.FindAs<int (*)(char*, char*)>("FakeCalls");
    setReply("0002000002000002ok");
    SetCounts({{"AliPay", "3"}, {"CashPay", "1"}});
    char request[1024] = {}, order[128] = {};
    RunForm([&](CCertainPayDlg& f) {
        CQrPayPage* page = Page(f, kPageAlipay);
        ASSERT_EQ(f.currentPageId(), kPageAlipay);
        page->m_pBankgate = &gate;
        boxes.clear();  // the form's notice that no bankgate.so lies beside it
        page->SendMessage(WM_COMMAND, CQrPayPage::kScanPay, 0);
        Window* edit = page->GetDlgItem(CQrPayPage::kCodeEdit);
        ASSERT_TRUE(WaitFor([&] { return edit->IsWindowEnabled(); }));
        edit->SetWindowText("28012345678901234");  // 17: nothing yet
        EXPECT_TRUE(edit->IsWindowEnabled());
        edit->SetWindowText("280123456789012345");
        EXPECT_FALSE(edit->IsWindowEnabled());
        ASSERT_TRUE(WaitFor([&] { return page->m_bPaid && !page->workerRunning(); }));
        EXPECT_EQ(calls(request, order), 1);
        EXPECT_TRUE(boxes.empty());
    });
    const std::string orderNo = OrderNoOfFirstOrder();
    EXPECT_EQ(std::string(order), orderNo);  // paid after the order step
    EXPECT_EQ(std::string(request), "11898000000000001000000000100280123456789012345");
    EXPECT_EQ(OrderValue(orderNo, "PayWay"), "7");
    EXPECT_TRUE(seen.empty());  // no trade-state query
}

TEST_F(QrFixture, ADeclinedCodeStartsThePollingAndAsks) {
    platform::Module gate;
    ASSERT_EQ(gate.Load(FAKE_BANKGATE), platform::ModuleError::Ok);
    gate.FindAs<void (*)(const char*)>("FakeSetReply")("000205000412340004拒绝");
    ScriptWallet("wx001", StateFields("00", "USERPAYING", "支付中"));
    boxAnswer = [](const MessageBoxCall& c) { return c.text == "请确定用户是否支付完成？" ? IDOK : IDNO; };
    RunForm([&](CCertainPayDlg& f) {
        CQrPayPage* page = Page(f, kPageWeChat);
        page->m_pBankgate = &gate;
        page->SendMessage(WM_COMMAND, CQrPayPage::kScanPay, 0);
        Window* edit = page->GetDlgItem(CQrPayPage::kCodeEdit);
        ASSERT_TRUE(WaitFor([&] { return edit->IsWindowEnabled(); }));
        edit->SetWindowText("134567890123456789");
        ASSERT_TRUE(WaitFor([&] { return seen.size() == 1 && !page->workerRunning() && page->timerRunning(); }));
        EXPECT_FALSE(page->m_bPaid);
        EXPECT_TRUE(page->m_bQrShown);
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "000300");
    int asked = 0;
    for (const auto& b : boxes) asked += b.text == "请确定用户是否支付完成？";
    EXPECT_EQ(asked, 1);
}

TEST_F(QrFixture, EscWaitsForTheWorkerThenCloses) {
    fe->script("1001", sim::Delay{std::chrono::milliseconds(600)}, sim::Times{1});
    ScriptWallet("wx001", QrFields("00", kCodeUrl));
    RunForm([&](CCertainPayDlg& f) {
        CQrPayPage* page = Page(f, kPageWeChat);
        page->SendMessage(WM_COMMAND, CQrPayPage::kPay, 0);
        ASSERT_TRUE(WaitFor([&] { return page->workerRunning(); }));
        page->ForwardCancel();
        EXPECT_FALSE(f.endedByPage());
        page->SendMessage(WM_COMMAND, CQrPayPage::kExit, 0);  // disabled while the worker runs
        EXPECT_FALSE(f.endedByPage());
        ASSERT_TRUE(WaitFor([&] { return f.endedByPage(); }));
        EXPECT_FALSE(page->workerRunning());
    });
}

// An exit ends the form (as Cancel) while the wallet's answer is still out:
// the payment it then confirms is recorded and reported paid all the same.
TEST_F(QrFixture, APaymentConfirmedAfterAnExitEndedTheFormIsRecordedPaid) {
    platform::Module gate;
    ASSERT_EQ(gate.Load(FAKE_BANKGATE), platform::ModuleError::Ok);
    gate.FindAs<void (*)(const char*)>("FakeSetReply")("0002000002000002ok");
    gate.FindAs<void (*)(int)>("FakeSetHold")(400);
    auto codeCalls = [&] {
        char request[1024] = {}, order[128] = {};
        return gate.FindAs<int (*)(char*, char*)>("FakeCalls")(request, order);
    };
    const struct {
        const char* name;
        int pageId;
        const char* payWay;
        std::function<void(CQrPayPage&)> startAndWaitTillOut;
    } cases[] = {
        {"the shown code's state query", kPageWeChat, "4",
         [&](CQrPayPage& page) {
             ScriptWallet("wx001", QrFields("00", kCodeUrl));
             ScriptWallet("wx001", StateFields("00", "SUCCESS", "支付成功"), 1,
                          std::chrono::milliseconds(400));
             page.SendMessage(WM_COMMAND, CQrPayPage::kPay, 0);
             ASSERT_TRUE(WaitFor([&] { return !page.qrImage().IsNull() && !page.workerRunning(); }));
             for (int i = 0; i < 12; ++i) page.CountdownTick();
             ASSERT_TRUE(WaitFor([&] { return WalletRequests() == 2; }));
         }},
        {"the customer's code", kPageAlipay, "7",
         [&](CQrPayPage& page) {
             page.m_pBankgate = &gate;
             page.SendMessage(WM_COMMAND, CQrPayPage::kScanPay, 0);
             Window* edit = page.GetDlgItem(CQrPayPage::kCodeEdit);
             ASSERT_TRUE(WaitFor([&] { return edit->IsWindowEnabled(); }));
             edit->SetWindowText("280123456789012345");
             ASSERT_TRUE(WaitFor([&] { return codeCalls() == 1; }));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fe->clearRequests();
        SetCounts({{c.pageId == kPageWeChat ? "WeiXinPay" : "AliPay", "3"}, {"CashPay", "1"}});
        Params().result = {};
        bool pageLeftPaid = false;
        RunForm([&](CCertainPayDlg& f) {
            CQrPayPage* page = Page(f, c.pageId);
            ASSERT_EQ(f.currentPageId(), c.pageId);
            c.startAndWaitTillOut(*page);
            EndModalRunsAbove(0);  // what the main window's exit does
            pageLeftPaid = page->m_bPaid;
        });
        EXPECT_FALSE(pageLeftPaid);  // the answer was still out when the form ended
        const std::string orderNo = OrderNoOfFirstOrder();
        ASSERT_FALSE(orderNo.empty());
        EXPECT_EQ(OrderValue(orderNo, "PayState"), "4");
        EXPECT_EQ(OrderValue(orderNo, "PayWay"), c.payWay);
        int payWay = 99;
        EXPECT_TRUE(ReadPayResult(&payWay));
        CClientDb db;
        ASSERT_TRUE(db.Open(ctx.m_strAppDir + "client.db"));
        EXPECT_TRUE(clientdb::WalletMarks(db).empty()) << "the payment left marked";
        // A mark left by a failed case would be asked about by the next one.
        for (const auto& m : clientdb::WalletMarks(db)) clientdb::ReleaseWalletPayment(db, m.OrderNo);
    }
}

// A key pressed as an exit ends the form can reach it while the form's end
// waits for a page's worker (here the wallet's agreement query, which holds
// no tab): the form must not open its pop-up or show another page then,
// under a form whose windows are being destroyed.
TEST_F(QrFixture, TheFormsKeysActOnNothingOnceItsEndBegan) {
    const struct {
        const char* name;
        int hotKeyId;
    } cases[] = {{"the pay-way pop-up's key", kMoreHotKeyId}, {"the bank card's tab key", 2}};
    SetCounts({{"WeiXinPay", "3"}, {"BankPay", "1"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LateInput late =
            PostInTheFormsEnd([&](CCertainPayDlg& f) { return f.PostMessage(WM_HOTKEY, WParam(c.hotKeyId), 0); });
        EXPECT_TRUE(late.posted);
        EXPECT_FALSE(late.popupMade);
        EXPECT_EQ(late.pageShown, kPageWeChat);
    }
}

// The same for the form's other input already queued at its end: the pop-up's
// choice, a tab click and the More button would make or show pages too.
TEST_F(QrFixture, TheFormsOtherInputActsOnNothingOnceItsEndBegan) {
    const struct {
        const char* name;
        std::function<bool(CCertainPayDlg&)> post;
    } cases[] = {
        {"the pop-up's choice of the bank card",
         [](CCertainPayDlg& f) { return PostTextMessage(f.GetSafeHwnd(), WM_PAYFORM_CHOOSE, "6"); }},
        {"a click on the other tab",
         [](CCertainPayDlg& f) {
             f.tabStrip().SetCurSel(f.tabStrip().GetCurSel() == 0 ? 1 : 0);
             return f.PostMessage(WM_NOTIFY, 2003, TCN_SELCHANGE);
         }},
        {"the More button", [](CCertainPayDlg& f) { return f.PostMessage(WM_COMMAND, 2011, 0); }},
    };
    SetCounts({{"WeiXinPay", "3"}, {"BankPay", "1"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LateInput late = PostInTheFormsEnd(c.post);
        EXPECT_TRUE(late.posted);
        EXPECT_FALSE(late.popupMade);
        EXPECT_EQ(late.labelsAfter, late.labelsBefore) << "another tab was made current";
    }
}

}  // namespace

// Unsigned: the simulator's 8014 says so until an 8013 accepted; the
// agreement window comes first, its acceptance lets the code be drawn, and
// the next payment goes straight to the code.
TEST_F(QrFixture, AnUnsignedMerchantAcceptsTheAgreementFirst) {
    fe->clearScripts();
    // The first form's code was left unsettled: the next form asks about it before its own.
    ScriptWallet("wx001", QrFields("00", kCodeUrl));
    ScriptWallet("wx001", StateFields("00", "NOTPAY", "未支付"));
    ScriptWallet("wx001", QrFields("00", kCodeUrl));
    std::string title;
    RunForm([&](CCertainPayDlg& f) {
        CQrPayPage* page = Page(f, kPageWeChat);
        // The window opens from a worker's report inside whatever loop runs then:
        // the test looks for it by posting itself again until it is there.
        int tries = 0;
        std::function<void()> acceptWhenShown = [&] {
            Window* sign = FromHandle(GetLastActivePopup(f.GetSafeHwnd()));
            if ((!sign || sign == &f) && ++tries < 1000) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return RunOnUiThread(acceptWhenShown);
            }
            ASSERT_TRUE(sign && sign != &f);
            title = sign->GetWindowText();
            EXPECT_TRUE(seen.empty());  // no code before the acceptance
            sign->SendMessage(WM_COMMAND, 5040, 0);
        };
        RunOnUiThread(acceptWhenShown);
        page->SendMessage(WM_COMMAND, CQrPayPage::kPay, 0);
        ASSERT_TRUE(WaitFor([&] { return !page->qrImage().IsNull() && !page->workerRunning(); }));
    });
    EXPECT_EQ(title, "微信支付使用协议");
    const auto accepted = fe->waitForTransType("8013", std::chrono::seconds(1));
    ASSERT_TRUE(accepted.has_value());
    Json::Value m;
    ASSERT_TRUE(ParseJsonText(accepted->message(), m));
    EXPECT_EQ(m["Flag"].asString(), "4");
    // Signed now: the next form draws the code without asking.
    RunForm([&](CCertainPayDlg& f) {
        CQrPayPage* page = Page(f, kPageWeChat);
        page->SendMessage(WM_COMMAND, CQrPayPage::kPay, 0);
        ASSERT_TRUE(WaitFor([&] { return !page->qrImage().IsNull() && !page->workerRunning(); }));
        EXPECT_EQ(FromHandle(GetLastActivePopup(f.GetSafeHwnd())), &f);
    });
    int agreements = 0;
    for (const auto& r : fe->requests()) agreements += r.transType == "8013";
    EXPECT_EQ(agreements, 1);
}
