#include "sale/iso_sign_in.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fake_host.h"
#include "sale/card_packet.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"

using namespace txncore;
using namespace txncore::sale;

namespace {

struct IsoSignInTest : ::testing::Test {
    void SetUp() override { saletest::ResetPad(); }
    saletest::FakeHost host;
    sim::FrontEndServer fe;
    TxnOrderRecord order;
    TermIdentityEx id{};
    SaleContext ctx;
    IsoSignInTest() {
        order.frontEndUrl = fe.url();
        order.institutionNo = "0001";
        order.merchantNo = u"898440153990001";
        std::memcpy(id.terminalNo, "12345678", 8);
    }
};

}  // namespace

TEST_F(IsoSignInTest, KeysAndBatchOfAnAcceptedSignIn) {
    ASSERT_EQ(IsoSignInWithRetries(host, order, id, ctx), 1) << ctx.ErrorText;
    const std::string keys = sim::DemoAccount::kIsoWorkingKeys;
    EXPECT_EQ(host.params["tpktak_8"], keys);
    EXPECT_EQ(saletest::Pad().savedKey, keys);
    EXPECT_EQ(host.params["Batch"], sim::DemoAccount::kBatchNo);
    EXPECT_EQ(ctx.ErrorText, "签到成功 ");
    EXPECT_EQ(host.params["Serial"], "2");  // trace 000001 went out
    for (const auto& l : host.logs()) EXPECT_EQ(l.find(keys.substr(0, 16)), std::string::npos) << l;
}

TEST_F(IsoSignInTest, AReplyWithoutAnAnswerCodeLoadsNoKeys) {
    fe.script("4005", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value& m) {
                  Json::Value v = sim::echoReply(m, "00", "");
                  v["TransDataRsp"] = "00";
                  return v;
              }});
    EXPECT_EQ(IsoSignInWithRetries(host, order, id, ctx), -1);
    EXPECT_EQ(ctx.ErrorText, "交易前置返回错误 ");
    EXPECT_TRUE(saletest::Pad().savedKey.empty());
    EXPECT_EQ(host.params["tpktak_8"], "");
}

TEST_F(IsoSignInTest, RetriesFailedPostsThen9999) {
    fe.script("4005", sim::Drop{});
    EXPECT_EQ(IsoSignInWithRetries(host, order, id, ctx), -2);
    EXPECT_EQ(fe.requestCount(), 3u);
    EXPECT_EQ(ReadFixed(ctx.StepCode), "9999");
}

TEST_F(IsoSignInTest, EnvelopeKeyIsASetting) {
    const auto shipped = IsoEnvelopeKeyBlock(host);
    ASSERT_EQ(shipped.size(), 24u);
    EXPECT_EQ(ToHex(std::string(shipped.begin(), shipped.begin() + 8)), sim::DemoAccount::kIsoEnvelopeKey);
    host.params["IsoEnvelopeKey"] = std::string(48, 'A');
    EXPECT_EQ(IsoEnvelopeKeyBlock(host)[0], 0xAA);
    // Under another key the simulator cannot read the trace; the reply does not decipher.
    EXPECT_EQ(IsoSignInWithRetries(host, order, id, ctx), -1);
}

TEST_F(IsoSignInTest, HexRowsAndDayCheck) {
    std::uint8_t buf[48];
    ReadTerParamHex(host, "tpktak_8", buf, 48);
    EXPECT_EQ(std::count(buf, buf + 48, 0), 48);
    host.params["tpktak_8"] = "0102030405060708090A0B0C0D0E0F101112131415161718";
    ReadTerParamHex(host, "tpktak_8", buf, 48);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[23], 0x18);
    EXPECT_EQ(buf[24], 0);
    char keys[129] = {};
    int len = 0;
    host.params.clear();
    EXPECT_EQ(CheckPrepaidSignInDate(host, keys, len), 1);
    EXPECT_EQ(host.params["SignInSymbol"], "1");
    host.params["tpktak_8"] = std::string(48, 'B');
    EXPECT_EQ(CheckPrepaidSignInDate(host, keys, len), 0);
    EXPECT_EQ(len, 48);
}
