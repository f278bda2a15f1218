#include "sale/sale_flow.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fake_host.h"
#include "sale/card_packet.h"
#include "sale/order_notify.h"
#include "sale/sign_in.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

using namespace txncore;
using namespace txncore::sale;
using namespace std::chrono_literals;

namespace {

struct Sale : ::testing::Test {
    void SetUp() override { saletest::ResetPad(); }
    void TearDown() override { JoinOrderNotifyThreads(); }
    saletest::FakeHost host;
    sim::FrontEndServer fe;
    std::string url = fe.url();
    std::string params = "898440153990001|ORD000123|12345|0|";
    char code[4] = {};
    int codeLen = 0;
    char card[21] = {};
    int run(int flag = 0) {
        SaleArgs a;
        a.userName = "cashier";
        a.callerSerial = "000001";
        a.institutionNo = "0001";
        a.frontEndUrl = url.c_str();
        a.sysParams = params.c_str();
        a.bankCode3 = code;
        a.bankCodeLength = &codeLen;
        a.cardNo20 = card;
        a.largeAmountFlag = flag;
        return RunBankCardSale(host, a);
    }
    std::vector<std::string> types() const {
        std::vector<std::string> t;
        for (const auto& r : fe.requests()) t.push_back(r.transType);
        return t;
    }
};

}  // namespace

TEST_F(Sale, SignsInWhenStaleThenUsesTheStoredKeys) {
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(host.flowState, 0);
    EXPECT_EQ(std::string(code, 3), "000");
    EXPECT_EQ(codeLen, 3);
    EXPECT_EQ(std::string(card), "622202*********0123");
    const auto sale = fe.waitForTransType("3001", 1s);
    ASSERT_TRUE(sale);
    EXPECT_TRUE(sale->enveloped);
    ASSERT_TRUE(fe.waitForTransType("1004", 2s));
    auto t = types();
    std::sort(t.begin(), t.end());
    EXPECT_EQ(t, (std::vector<std::string>{"1004", "3000", "3001", "3001"}));
    ASSERT_EQ(saletest::Pad().printed.size(), 1u);
    EXPECT_EQ(saletest::Pad().printed[0], "卡号:622202*********0123\n金额:123.45");
    EXPECT_TRUE(host.shownContains("交易结束"));

    fe.clearRequests();
    ASSERT_EQ(run(), 1);
    fe.waitForRequests(3, 2s);
    t = types();
    EXPECT_EQ(std::count(t.begin(), t.end(), "3000"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "3001"), 2);
}

TEST_F(Sale, FailureCodes) {
    const struct {
        const char* what;
        std::function<void(Sale&)> setup;
        int result;
        const char* text;
    } cases[] = {
        {"no terminal", [](Sale& s) { s.host.connectResult = -1; }, -1, nullptr},
        {"sign-in", [](Sale& s) { s.fe.script("3000", sim::Drop{}); }, -2, "前置通讯错误"},
        {"stored keys refused",
         [](Sale& s) {
             s.host.params["YLSignInDate"] = std::to_string(SignInDayNumber(s.host.utc));
             s.host.params["YLtpktak_8"] = std::string(48, 'A');
             saletest::Pad().saveKeyResult = -5;
         },
         -3, "签到失败"},
        {"card", [](Sale&) { saletest::Pad().trackResults = {-6}; }, -3, "T06 用户取消刷卡"},
        {"pin", [](Sale&) { saletest::Pad().pinResults = {-6}; }, -4, "T09 用户取消输密"},
        {"refused", [](Sale& s) { s.fe.script("3001", sim::Reply{"garbage"}, sim::Raw{}); }, -5, nullptr},
        {"large amount", [](Sale&) { saletest::Pad().inputResults = {-4}; }, -8, "T48,用户取消身份证输入"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        saletest::ResetPad();
        host.params.clear();
        host.connectResult = 1;
        fe.clearScripts();
        c.setup(*this);
        const int closes = host.portCloses;
        EXPECT_EQ(run(std::string(c.what) == "large amount" ? 1 : 0), c.result);
        EXPECT_EQ(host.flowState, -1);
        EXPECT_EQ(host.portCloses, closes + 1);
        if (c.text) {
            EXPECT_EQ(host.publishedText, c.text);
        }
    }
    EXPECT_EQ(host.publishedCode.substr(0, 1), "");
}

TEST_F(Sale, AnswerLostAfterSendingIsNeverChargedTwice) {
    fe.script("3001", sim::Drop{}, sim::Times{1});
    EXPECT_EQ(run(), -5);
    EXPECT_EQ(host.params[kUnknownSaleRow], "ORD000123");
    EXPECT_NE(host.publishedText.find("交易结果未知"), std::string::npos);
    fe.clearRequests();
    EXPECT_EQ(run(), -5);  // the retry charges nothing
    for (const auto& t : types()) EXPECT_NE(t, "3001");
    EXPECT_EQ(run(), 1);  // once checked, the operator may charge
}

TEST_F(Sale, VoucherFailureStillNotifiesAndPromptsArePublished) {
    fe.script("1004", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = sim::echoReply(m, "00", "");
                  v["PromptMessage"] = "请调单";
                  return v;
              }});
    saletest::Pad().printResult = -1;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(host.flowState, 2);
    EXPECT_EQ(host.publishedText, "请调单");
    const auto upload = fe.requests();
    bool sawState = false;
    for (const auto& r : upload) {
        if (r.transType != "3001" || r.enveloped) continue;
        const auto v = ParseJson(r.body);
        const auto p = FromHex((*v)["TransDataReq"].asString());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->size(), 150u);
        EXPECT_EQ(p->substr(32, 4), "0018");
        EXPECT_EQ(p->substr(4 + 65 + 69, 4), "0010");
        sawState = true;
    }
    EXPECT_TRUE(sawState);
}

TEST_F(Sale, SaleBodyCarriesTracksPinAndMac) {
    params = "898440153990001|ORD7|5|0|";
    ASSERT_EQ(run(), 1);
    const auto sale = fe.waitForTransType("3001", 1s);
    const auto v = ParseJson(sale->opened);
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["AppHead"]["UserNmae"].asString(), "cashier");
    const auto p = FromHex((*v)["TransDataReq"].asString());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->substr(0, 4), p->substr(4, 4));
    const std::string body = p->substr(69);
    EXPECT_EQ(body.substr(23, 20), std::string(16, '0') + "ORD7");
    EXPECT_EQ(body.substr(43, 12), "000000000005");
    const std::string t2 = saletest::Pad().track2;
    EXPECT_EQ(body.substr(55, t2.size() + 5), t2 + "000" + "00");
    EXPECT_EQ(body.substr(55 + t2.size() + 5, 3), std::string(3, '\0'));
    EXPECT_EQ(body.substr(body.size() - 16, 8), std::string(reinterpret_cast<char*>(saletest::Pad().pin), 8));
    EXPECT_EQ(body.substr(body.size() - 8), std::string(8, '\xAB'));
    EXPECT_EQ(saletest::Pad().macInput, body.substr(0, body.size() - 8));
    for (const auto& l : host.logs()) EXPECT_EQ(l.find("6222021234567890123"), std::string::npos) << l;
}

TEST_F(Sale, OwnTerminalModelTakesTheModelRoad) {
    host.params["TMS_EquName"] = "岚帆台QRX550-1";
    EXPECT_EQ(run(), -3);  // this terminal link has no chip-capable card read
    EXPECT_TRUE(host.logged("tans_QSY消费开始"));
    host.params["TMS_EquName"] = std::string("岚帆台QRX550").substr(0, 11);
    EXPECT_EQ(run(), 1);
}

TEST_F(Sale, PrepaidNotificationAndPassThroughPrintState) {
    TxnOrderRecord order;
    order.frontEndUrl = url;
    order.merchantNo = u"898440153990001";
    order.orderNo = u"P1";
    TermIdentityEx id{};
    std::memcpy(id.terminalNo, "12345678", 8);
    SaleContext ctx;
    auto block = std::make_shared<NotifyBlock>();
    ASSERT_EQ(StartPrepaidOrderNotifyThread(host, order, id, ctx, block), 1);
    ASSERT_TRUE(fe.waitForTransType("3004", 2s));
    WaitForOrderNotify(host, *block);
    EXPECT_FALSE(block->running.load());
    EXPECT_TRUE(host.logged("商户储值卡订单通知线程"));

    PospTxnRecord rec;
    rec.frontEndUrl = url;
    rec.merchantNo = "898440153990001";
    const std::string order25(25, '7'), order7 = "1234567";
    rec.orderNo = order25.c_str();
    EXPECT_EQ(UploadPospPrintState(host, rec, id), -10);
    rec.orderNo = order7.c_str();
    rec.amount = "12345678901";  // 11 digits: the body carries zeros, OrderPrice the text
    std::memcpy(rec.printState, "0003", 4);
    fe.clearRequests();
    EXPECT_EQ(UploadPospPrintState(host, rec, id), 1);
    const auto r = fe.waitForTransType("3001", 1s);
    ASSERT_TRUE(r);
    const auto p = FromHex((*ParseJson(r->body))["TransDataReq"].asString());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->substr(69 + 23, 20), std::string(13, '0') + order7);
    EXPECT_EQ(p->substr(69 + 43, 12), std::string(12, '0'));
    EXPECT_EQ(p->substr(69 + 69, 4), "0003");
    EXPECT_EQ((*ParseJson(r->body))["OrderPrice"].asString(), "12345678901");
    rec.merchantNo = "89844015399000";
    EXPECT_EQ(UploadPospPrintState(host, rec, id), -1);
}

TEST_F(Sale, ASecondNotificationOnARunningBlockIsRefused) {
    TxnOrderRecord order;
    order.frontEndUrl = url;
    TermIdentityEx id{};
    SaleContext ctx;
    fe.script("1004", sim::Delay{std::chrono::milliseconds(300)});
    auto block = std::make_shared<NotifyBlock>();
    ASSERT_EQ(StartOrderNotifyThread(host, order, id, ctx, block), 1);
    EXPECT_EQ(StartOrderNotifyThread(host, order, id, ctx, block), -2);
    ASSERT_TRUE(fe.waitForRequests(1, 2s));
    JoinOrderNotifyThreads();
    EXPECT_FALSE(block->running.load());
    EXPECT_EQ(fe.requestCount(), 1u);
}

TEST_F(Sale, TheFlowsWaitForTheNotificationEndsWhenTheThreadFinishes) {
    // Polls of 5 s: the wait must end with the thread, not at the next poll.
    struct LongPolls : saletest::FakeHost {
        std::uint32_t pauseMs(std::uint32_t) override { return 5000; }
    } slow;
    TxnOrderRecord order;
    order.frontEndUrl = url;
    TermIdentityEx id{};
    SaleContext ctx;
    fe.script("1004", sim::Delay{std::chrono::milliseconds(100)});
    auto block = std::make_shared<NotifyBlock>();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(StartOrderNotifyThread(slow, order, id, ctx, block), 1);
    WaitForOrderNotify(slow, *block);
    EXPECT_FALSE(block->running.load());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(4000));
    JoinOrderNotifyThreads();
}

TEST_F(Sale, AmountsTheRequestCannotCarryAreRefusedBeforeTheCard) {
    for (const char* amount : {"0", "4294967296"}) {
        SCOPED_TRACE(amount);
        saletest::ResetPad();
        params = std::string("898440153990001|ORDX|") + amount + "|0|";
        EXPECT_EQ(run(), -5);
        EXPECT_EQ(host.publishedText, "T01 交易金额错误");
        EXPECT_TRUE(saletest::Pad().calls.empty());
    }
    params = "898440153990001|ORDX|4294967295|0|";
    EXPECT_EQ(run(), 1);  // the largest amount that reaches the front end unchanged
}
