#include "sale/sale_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "fake_host.h"
#include "sale/card_packet.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

using namespace txncore;
using namespace txncore::sale;

namespace {

// The default sale reply with its inner packet or JSON changed.
sim::ReplyBuilder Edited(std::function<void(std::string& packet, Json::Value& reply)> edit) {
    return [edit](const sim::RecordedRequest& r, const Json::Value& m) {
        Json::Value v = sim::findDefaultReply("3001")->build(r, m, {});
        std::string p = FromHex(v["TransDataRsp"].asString()).value_or("");
        edit(p, v);
        if (!p.empty()) v["TransDataRsp"] = ToHex(p);
        return v;
    };
}

struct SaleRequest : ::testing::Test {
    void SetUp() override { saletest::ResetPad(); }
    saletest::FakeHost host;
    sim::FrontEndServer fe;
    TxnOrderRecord order;
    TermIdentityEx id{};
    SaleContext ctx;
    SaleRequest() {
        order.frontEndUrl = fe.url();
        order.institutionNo = "0001";
        order.merchantNo = u"898440153990001";
        order.orderNo = u"ORD1";
        order.amount = 500;
        std::memcpy(id.terminalNo, "12345678", 8);
        std::memcpy(id.terminalType, "0003", 4);
        std::memcpy(id.softwareVersion, "0102", 4);
        ctx.track2 = "376222021234567890123=25121010000012300";
    }
};

}  // namespace

TEST_F(SaleRequest, ReplyChecksInOrder) {
    const struct {
        const char* what;
        std::function<void(std::string&, Json::Value&)> edit;
        int result;
        const char* text;
        bool keysDropped;
    } cases[] = {
        {"retcode", [](std::string&, Json::Value& v) { v["RetCode"] = "12", v["RetMessage"] = "x"; }, -4,
         "消费异常：错误码12--x", false},
        {"serial", [](std::string&, Json::Value& v) { v["AppHead"]["SerialNo"] = "000000"; }, -6,
         "消费,前置返回流水错误", false},
        {"institution", [](std::string&, Json::Value& v) { v["CYInstNo"] = "9"; }, -4,
         "消费,前置返回机构号错误", false},
        {"merchant", [](std::string&, Json::Value& v) { v.removeMember("CYMerchNo"); }, -5,
         "前置返回商户号错误", false},
        {"hex", [](std::string& p, Json::Value& v) { p.clear(), v["TransDataRsp"] = "0G"; }, -7,
         "消费,交易前置数据转换错误", false},
        {"length", [](std::string& p, Json::Value&) { p += "x"; }, -12, "消费,交易前置返回报文长度错误",
         false},
        {"short", [](std::string& p, Json::Value&) { p.resize(200), p.replace(0, 4, "0196"); }, -12,
         "消费,交易前置返回报文长度错误", false},
        {"message code", [](std::string& p, Json::Value&) { p.replace(32, 4, "0021"); }, -11,
         "消费，交易前置返回报文类型出错", false},
        {"status", [](std::string& p, Json::Value&) { p.replace(50, 3, "096"); }, -12, nullptr, true},
        {"order echo", [](std::string& p, Json::Value&) { p.replace(77 + 19, 1, "X"); }, -13,
         "T12 消费，返回非当前订单号", false},
        {"amount echo", [](std::string& p, Json::Value&) { p.replace(97, 12, "000000000501"); }, -14,
         "T01 消费，返回金额错误", false},
        {"balance", [](std::string& p, Json::Value&) { p.replace(129, 3, "051"); }, -15, "账户内余额不足",
         false},
        {"sign in again", [](std::string& p, Json::Value&) { p.replace(129, 3, "01 "); }, -15, "查发卡行",
         true},
        {"two zeros and a blank", [](std::string& p, Json::Value&) { p.replace(129, 3, "00 "); }, -15,
         "承兑或交易成功", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fe.clearScripts();
        fe.script("3001", sim::ReplyWith{Edited(c.edit)});
        host.params["YLtpktak_8"] = "KEYS";
        ctx.ErrorText.clear();
        EXPECT_EQ(SendSaleRequest(host, order, id, ctx), c.result);
        if (c.text) {
            EXPECT_EQ(ctx.ErrorText, c.text);
        }
        EXPECT_EQ(host.params["YLtpktak_8"].empty(), c.keysDropped);
    }
}

TEST_F(SaleRequest, BeforeSendingNothingGoesOut) {
    order.merchantNo = u"89844015399000";  // 14
    EXPECT_EQ(SendSaleRequest(host, order, id, ctx), -1);
    order.merchantNo = u"898440153990001";
    order.additionalField = std::u16string(1000, u'a');
    EXPECT_EQ(SendSaleRequest(host, order, id, ctx), -3);
    EXPECT_EQ(ctx.ErrorText, "T34 附加域数据过长");
    EXPECT_EQ(fe.requestCount(), 0u);
    order.additionalField = std::u16string(999, u'a');
    EXPECT_EQ(SendSaleRequest(host, order, id, ctx), 1);
}

TEST_F(SaleRequest, ALostAnswerIsAnUnknownOutcome) {
    fe.script("3001", sim::Drop{});
    const int r = SendSaleRequest(host, order, id, ctx);
    EXPECT_EQ(r, -2);
    EXPECT_TRUE(SaleOutcomeUnknown(r));
    EXPECT_EQ(ctx.ErrorText, "T14 网络错误");
}

TEST_F(SaleRequest, ARefusedConnectionChargedNothing) {
    order.frontEndUrl = "http://127.0.0.1:1/cgi-bin/entrans";  // nothing listens there
    EXPECT_EQ(SendSaleRequest(host, order, id, ctx), -2);
    EXPECT_FALSE(SaleOutcomeUnknown(-2));
}
