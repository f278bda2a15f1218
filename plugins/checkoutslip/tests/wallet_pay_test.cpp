#include "form_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/background_requests.h"
#include "base/json_text.h"
#include "base/order_row_text.h"
#include "checkoutslip/host_parameters.h"
#include "platform/ui/app.h"
#include "platform/ui/image.h"
#include "platform/ui/testing.h"

using namespace platform::ui;

namespace {

class WalletFixture : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        UseNewOrder("W1");
        SetCounts({{"QSHOUYINPay", "5"}});
    }
    void TearDown() override {
        WaitForBackgroundRequests();
        FormFixture::TearDown();
    }
    int Count(const char* transType) {
        int n = 0;
        for (const auto& r : fe->requests()) n += r.transType == transType;
        return n;
    }
    // The daily log of the program folder, all days.
    std::string Logged() const {
        std::string all;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "log")) {
            std::ifstream in(e.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }
    static CQShouYinPayDlg* Wallet(CCertainPayDlg& f) { return static_cast<CQShouYinPayDlg*>(f.PageOf(kPageWallet)); }
};

}  // namespace

// Both paid results of the sale: 2 offers the voucher reprint and the ticket, 1 does not.
TEST_F(WalletFixture, PaidSaleRegistersTheWalletAndRecordsTheOrder) {
    for (const int result : {2, 1}) {
        SCOPED_TRACE(result);
        fe->clearRequests();
        stub->ClearScript();
        stub->ClearCalls();
        stub->Script("tans_QSY", result, "6222020000000005678");
        Params().result = PayResult{};
        RunForm([&](CCertainPayDlg& f) {
            ASSERT_EQ(f.currentPageId(), kPageWallet);
            auto* w = Wallet(f);
            w->SendMessage(WM_COMMAND, IDOK, 0);
            ASSERT_TRUE(WaitFor([&] { return w->resultState() == 1; }));
            EXPECT_EQ(w->orderStep(), 2);
            EXPECT_EQ(w->controlVisible(1093), result == 2);
            EXPECT_EQ(w->controlVisible(2013), result == 2);
            EXPECT_EQ(w->controlText(1080), "622202*********5678");
            EXPECT_TRUE(w->HoldsForm());
            WaitFor([&] { return w->controlEnabled(IDCANCEL); });
            w->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        const std::string orderNo = CreatedOrderNo();
        ASSERT_FALSE(orderNo.empty());
        EXPECT_EQ(OrderValue(orderNo, "PayState"), "4");
        EXPECT_EQ(OrderValue(orderNo, "cardno"), "622202*********5678");
        EXPECT_EQ(OrderValue(orderNo, "VoidNO"), std::to_string(result));
        const auto reg = fe->waitForTransType("1008", std::chrono::seconds(1));
        ASSERT_TRUE(reg.has_value());
        Json::Value m;
        ASSERT_TRUE(ParseJsonText(reg->body, m));
        EXPECT_EQ(m["TransData"]["OrderNo"].asString(), orderNo);
        EXPECT_EQ(m["TransData"]["TransAmount"].asString(), "20.00");
        EXPECT_EQ(m["TransData"]["Payway"].asString(), "L");
        const auto sale = stub->Calls("tans_QSY");
        ASSERT_EQ(sale.size(), 1u);
        EXPECT_EQ(sale[0].args.rfind("op|", 0), 0u);
        EXPECT_TRUE(terminalEvent.IsSet());
        int code = -1;
        EXPECT_TRUE(ReadPayResult(&code));
        EXPECT_EQ(code, 5);
    }
}

// Order steps 0 -> 1 (1008 refused) -> 2: the next press goes straight to the sale.
TEST_F(WalletFixture, ARefusedRegistrationKeepsTheOrderAndTheRetryGoesToTheSale) {
    fe->script("1008", sim::Script{std::string(R"({"RetCode":"1008_01","RetMessage":"未开通"})"), {}, {}, 200, false,
                                   false, 1});
    stub->Script("tans_QSY", 0);
    stub->Script("tans_QSY", 1);
    stub->Script("GetPayError", 0, "8888 前置超时");
    RunForm([&](CCertainPayDlg& f) {
        auto* w = Wallet(f);
        w->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return w->resultState() == 2 && w->controlEnabled(IDOK); }));
        EXPECT_EQ(w->orderStep(), 1);
        EXPECT_EQ(w->controlText(35242), "未开通");
        EXPECT_TRUE(stub->Calls("tans_QSY").empty());
        EXPECT_FALSE(w->HoldsForm());
        w->SendMessage(WM_COMMAND, IDOK, 0);  // the sale fails
        ASSERT_TRUE(WaitFor([&] { return stub->Calls("tans_QSY").size() == 1 && w->controlEnabled(IDOK); }));
        EXPECT_EQ(w->controlText(1079), "[8888 ] 前置超时");
        w->SendMessage(WM_COMMAND, IDOK, 0);  // and is paid
        ASSERT_TRUE(WaitFor([&] { return w->resultState() == 1; }));
    });
    EXPECT_EQ(Count("1001"), 1);
    EXPECT_EQ(Count("1008"), 1);
    EXPECT_EQ(OrderValue(CreatedOrderNo(), "PayState"), "4");
    int timeouts = 0;
    for (const auto& b : boxes) timeouts += b.text.rfind("前置通讯超时", 0) == 0;
    EXPECT_EQ(timeouts, 1);
}

TEST_F(WalletFixture, TheReprintWaitsForTheTerminalEventAndGivesItBack) {
    Params().siblingProduct = true;
    stub->Script("tans_QSY", 2, "6222020000000005678");
    stub->Script("do_brisko_reprint", 1);
    RunForm([&](CCertainPayDlg& f) {
        auto* w = Wallet(f);
        w->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return w->resultState() == 1; }));
        terminalEvent.Clear();  // another terminal job holds it
        w->SendMessage(WM_COMMAND, 1093, 0);
        PumpMessagesFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(stub->Calls("do_brisko_reprint").empty());
        EXPECT_FALSE(w->controlEnabled(1093));
        terminalEvent.Set();
        ASSERT_TRUE(WaitFor([&] { return w->resultState() == 3; }));
        EXPECT_EQ(w->controlText(1103), "打印成功!");
        EXPECT_TRUE(w->controlEnabled(1093));
    });
    const auto reprint = stub->Calls("do_brisko_reprint");
    ASSERT_EQ(reprint.size(), 1u);
    EXPECT_NE(reprint[0].args.find("|" + CreatedOrderNo() + "|"), std::string::npos);
    EXPECT_TRUE(terminalEvent.IsSet());
    // The keep-alive listener is paused for the sale and the reprint, and comes back each time.
    EXPECT_EQ(stub->Calls("StopLitAliv").size(), 2u);
    EXPECT_EQ(stub->Calls("StartLitAliv").size(), 2u);
}

// An empty 1008 answer came back: it fails as a reply that is not JSON, not as
// a lost connection.
TEST_F(WalletFixture, AnEmptyRegistrationAnswerIsAnUnpackError) {
    fe->script("1008", sim::Script{std::string(), {}, {}, 200, false, false, 1});
    RunForm([&](CCertainPayDlg& f) {
        auto* w = Wallet(f);
        w->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return w->resultState() == 2 && w->controlEnabled(IDOK); }));
        EXPECT_EQ(w->orderStep(), 1);
    });
    int unpack = 0, network = 0;
    for (const auto& b : boxes) {
        unpack += b.text == "解包错误!";
        network += b.text.rfind("连接失败", 0) == 0;
    }
    EXPECT_EQ(unpack, 1);
    EXPECT_EQ(network, 0);
    EXPECT_NE(Logged().find("1008交易失败,原因为:前置返回报文有误,解包失败"), std::string::npos);
    EXPECT_EQ(Logged().find("网络故障"), std::string::npos);
}

// A failed sale logs what the payment core wrote into 35242; a reprint of a
// paid sale logs its wait and keeps the lottery line drawn.
TEST_F(WalletFixture, TheFailureLogsTheCoresTextAndAReprintKeepsTheLotteryLine) {
    stub->Script("tans_QSY", 0);
    stub->Script("tans_QSY", 2, "6222020000000005678");
    stub->Script("GetPayError", 0, "8888 前置超时");
    stub->Script("progress", 0, "机具返回:余额不足");
    stub->Script("do_brisko_reprint", 1);
    RunForm([&](CCertainPayDlg& f) {
        auto* w = Wallet(f);
        w->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return stub->Calls("tans_QSY").size() == 1 && w->controlEnabled(IDOK); }));
        EXPECT_EQ(w->controlText(35242), "机具返回:余额不足");
        w->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return w->resultState() == 1; }));
        const auto inked = [&] {
            const Image shot = platform::ui::testing::Render(w->GetSafeHwnd());
            int dark = 0;
            for (int y = 240; y < 254; ++y)
                for (int x = 7; x < 180; ++x) dark += shot.GetPixel(x, y) != Rgb(255, 255, 255);
            return dark;
        };
        EXPECT_GT(inked(), 20);
        w->SendMessage(WM_COMMAND, 1093, 0);
        ASSERT_TRUE(WaitFor([&] { return w->resultState() == 3; }));
        EXPECT_GT(inked(), 20) << "the line stays after the reprint";
    });
    const std::string log = Logged();
    EXPECT_NE(log.find("付款失败,原因为机具返回:余额不足"), std::string::npos);
    const auto wait = log.find("重打印等待hEevent有信号");
    ASSERT_NE(wait, std::string::npos);
    EXPECT_LT(log.find("付款重打印"), wait);
    EXPECT_LT(wait, log.find("易重打印开始"));
}
