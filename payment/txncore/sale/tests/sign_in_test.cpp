#include "sale/sign_in.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fake_host.h"
#include "sale/card_packet.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

using namespace txncore;
using namespace txncore::sale;

namespace {

struct SignIn : ::testing::Test {
    void SetUp() override { saletest::ResetPad(); }
    saletest::FakeHost host;
    sim::FrontEndServer fe;
    TxnOrderRecord order;
    TermIdentityEx id{};
    SaleContext ctx;
    SignIn() {
        order.frontEndUrl = fe.url();
        order.institutionNo = "0001";
        order.merchantNo = u"898440153990001";
        order.orderNo = u"ORD1";
        order.amount = 100;
        std::memcpy(id.terminalNo, "12345678", 8);
        std::memcpy(id.terminalType, "0005", 4);
        std::memcpy(id.softwareVersion, "0102", 4);
    }
};

}  // namespace

TEST(SignInDay, DifferentDatesNeverShareANumber) {
    EXPECT_NE(SignInDayNumber({2026, 1, 0, 11, 0, 0, 0, 0}), SignInDayNumber({2026, 11, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(SignInDayNumber({2026, 1, 0, 5, 0, 0, 0, 0}), 20260105);
}

TEST_F(SignIn, CheckStatesOfTheStore) {
    const std::string today = std::to_string(SignInDayNumber(host.utc));
    const std::string k48(48, 'A'), k96(96, 'B');
    const struct {
        const char* what;
        std::string stamp, k8, k16;
        int result, length;
    } cases[] = {
        {"fresh", "", "", "", 1, 0},      {"stale", "20261202", k48, "", 1, 0},
        {"no keys", today, "", "", 1, 0}, {"plain", today, k48, k96, 0, 48},
        {"enc", today, "", k96, 0, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.params = {{"YLSignInDate", c.stamp}, {"YLtpktak_8", c.k8}, {"YLtpktak_16", c.k16}};
        char keys[129] = {};
        int len = 0;
        EXPECT_EQ(CheckBankSignInDate(host, keys, len), c.result);
        EXPECT_EQ(len, c.length);
        EXPECT_EQ(std::strlen(keys), static_cast<std::size_t>(c.length));
        EXPECT_EQ(host.params["YLSignInDate"], today);
    }
}

TEST_F(SignIn, StoredKeysOfABadLengthOrRefusedAreCleared) {
    host.params = {{"YLSignInDate", "1"}, {"YLtpktak_8", "x"}, {"YLtpktak_16", "y"}};
    const std::string k(40, 'A');
    int len = 40;
    EXPECT_EQ(SendKeysToTerminal(host, k.c_str(), len), -2);
    EXPECT_EQ(host.params["YLtpktak_8"], "");
    EXPECT_EQ(host.params["YLtpktak_16"], "");
    host.params["YLtpktak_8"] = std::string(48, 'A');
    saletest::Pad().saveKeyResult = -5;
    const std::string k48(48, 'A');
    len = 48;
    EXPECT_EQ(SendKeysToTerminal(host, k48.c_str(), len), -1);
    EXPECT_EQ(host.params["YLtpktak_8"], "");
}

TEST_F(SignIn, ExchangeLoadsTheSwappedKeysAndNeverLogsThem) {
    EXPECT_EQ(SignInWithRetries(host, order, id, ctx), 1);
    EXPECT_EQ(ctx.KeyMode, 0);
    const std::string block = sim::DemoAccount::kSignInKeyBlock;
    const std::string swapped = block.substr(24) + block.substr(0, 24);
    EXPECT_EQ(saletest::Pad().savedKey, swapped);
    EXPECT_EQ(host.params["YLtpktak_8"], swapped);
    for (const auto& l : host.logs()) EXPECT_EQ(l.find(swapped.substr(0, 16)), std::string::npos) << l;
    const auto req = fe.waitForTransType("3000", std::chrono::seconds(2));
    ASSERT_TRUE(req);
    EXPECT_FALSE(req->enveloped);
    const auto v = ParseJson(req->body);
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["TransDataReq"].asString().size(), 184u);
    EXPECT_EQ((*v)["Currency"].asString(), "156");
}

TEST_F(SignIn, RetriesOnlyFailedPostsThenSets8888) {
    fe.script("3000", sim::Drop{});
    EXPECT_EQ(SignInWithRetries(host, order, id, ctx), -2);
    EXPECT_EQ(fe.requestCount(), 3u);
    EXPECT_EQ(ReadFixed(ctx.StepCode), "8888");
    EXPECT_EQ(ctx.ErrorText, "前置通讯错误");

    fe.clearScripts();
    fe.clearRequests();
    fe.script("3000", sim::Reply{"not json"});
    EXPECT_EQ(SignInWithRetries(host, order, id, ctx), -3);
    EXPECT_EQ(fe.requestCount(), 1u);
}

TEST_F(SignIn, ReplyChecksInOrder) {
    const struct {
        const char* what;
        sim::ReplyBuilder edit;
        int code;
        const char* text;
    } cases[] = {
        {"retcode",
         [](const sim::RecordedRequest&, const Json::Value& m) {
             Json::Value v = sim::echoReply(m, "05", "拒绝");
             return v;
         },
         -4, "消费异常：错误码05--拒绝"},
        {"serial",
         [](const sim::RecordedRequest&, const Json::Value& m) {
             Json::Value v = sim::echoReply(m, "00", "");
             v["AppHead"]["SerialNo"] = "999999";
             return v;
         },
         -6, "前置返回流水号错误"},
        {"short key",
         [](const sim::RecordedRequest&, const Json::Value& m) {
             Json::Value v = sim::echoReply(m, "00", "");
             const auto req = *FromHex(m["TransDataReq"].asString());
             v["TransDataRsp"] = ToHex(sim::cardReplyPacket(req, "0011", "000", "ok", "12345678ABCD"));
             return v;
         },
         -13, "T04 签到失败：工作密钥长度错误"},
        {"status",
         [](const sim::RecordedRequest&, const Json::Value& m) {
             Json::Value v = sim::echoReply(m, "00", "");
             const auto req = *FromHex(m["TransDataReq"].asString());
             v["TransDataRsp"] = ToHex(sim::cardReplyPacket(req, "0011", "096", "系统故障", "12345678"));
             return v;
         },
         -12, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fe.clearScripts();
        fe.script("3000", sim::ReplyWith{c.edit});
        ctx.ErrorText.clear();
        EXPECT_EQ(SendSignInRequest(host, order, id, ctx, 5), c.code);
        if (c.text) {
            EXPECT_EQ(ctx.ErrorText, c.text);
        }
    }
    EXPECT_EQ(ReadFixed(ctx.HostAnswerCode), "096");
}

TEST_F(SignIn, TraceCounter) {
    std::uint8_t t[3];
    NextTraceNo(host, t);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t), 3), std::string("\x00\x00\x01", 3));
    EXPECT_EQ(host.params["Serial"], "2");
    host.params["Serial"] = "41";
    NextTraceNo(host, t);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t), 3), std::string("\x00\x00\x41", 3));
    EXPECT_EQ(host.params["Serial"], "42");
}
