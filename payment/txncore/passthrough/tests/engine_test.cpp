// The run loop, the swipe step and the failure texts against a host whose
// terminal answers from a script.
#include "passthrough/engine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_posp_host.h"

namespace {

using namespace txncore;
using namespace txncore::posp;
using pospt::Answer;

bool Shown(const pospt::FakePospHost& h, const std::string& t) {
    const auto& s = h.quiet.shown;
    return std::find(s.begin(), s.end(), t) != s.end();
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override { host.quiet.keepTexts = true; }
    pospt::FakePospHost host;
    char block[kResultBlockSize] = {};
};

TEST_F(Engine, AFirstAnswerWithControlThreeEndsTheRunWithoutARelay) {
    struct Case {
        const char* type;
        const char* upRes;
        int result;
    } cases[] = {{"08", "05", 1}, {"14", "00", 1}, {"14", "05", -1}, {"23", "", -1}};
    for (const auto& c : cases) {
        pospt::FakePospHost h;
        Answer a;
        a.upRes = c.upRes;
        h.answers.push_back(a);
        PospTxnRecord rec = pospt::Record(c.type);
        rec.resultBlock = block;
        EXPECT_EQ(RunPospPassThrough(h, rec), c.result) << c.type << c.upRes;
        EXPECT_EQ(h.quiet.posts, 0);
        EXPECT_EQ(std::string(rec.printState, 4), c.result == 1 && std::string(c.type) != "08" ? "0000" : "9999");
    }
}

TEST_F(Engine, EchoFaultsAndTypeChanges) {
    Answer other;
    other.orderNo = "Z00000061VN1N1N1";
    other.control = 2;
    host.answers.push_back(other);
    PospTxnRecord rec = pospt::Record("14");
    EXPECT_EQ(RunPospPassThrough(host, rec), -4);
    EXPECT_TRUE(Shown(host, "机具返回订单号异常"));

    // A type of 17 to 21 must echo the prior authorisation code.
    pospt::FakePospHost h;
    Answer completion;
    completion.transType = "17";
    completion.auth = "654321";
    h.answers.push_back(completion);
    PospTxnRecord r2 = pospt::Record("14");
    EXPECT_EQ(RunPospPassThrough(h, r2), -5);

    // The terminal changes the type: the relay and the record follow it.
    pospt::FakePospHost t;
    Answer toIc;
    toIc.transType = "06";
    toIc.control = 2;
    toIc.data = "P1";
    t.answers.push_back(toIc);
    std::string relayedType, relayedExtra;
    t.quiet.poster = [&](int, const std::string&, const std::string& body, std::string& reply) {
        const auto m = sim::parseJson(body);
        const auto q = sim::decodeRelayRequest(sim::decodeHex((*m)["TransDataReq"].asString()));
        relayedType = q.transType;
        relayedExtra = q.extraText;
        reply = sim::writeJson(sim::reply4001(*m));
        return 1;
    };
    PospTxnRecord r3 = pospt::Record("14");
    EXPECT_EQ(RunPospPassThrough(t, r3), 1);
    EXPECT_EQ(relayedType, "0006");
    EXPECT_EQ(relayedExtra, r3.orderText);  // an IC sale carries the order text too
    ASSERT_EQ(t.sent.size(), 2u);
    EXPECT_EQ(t.sent[1].transCode, "14");  // the command keeps its own type
    EXPECT_EQ(t.sentData[1], "FE<P1>");
    EXPECT_EQ(t.sent[1].passControl, 2);
    EXPECT_EQ(t.trackCalls, 1);
}

TEST_F(Engine, SwipeOnlyForSalesQueriesAndIcVoids) {
    for (const char* type : {"14", "23", "07"}) {
        pospt::FakePospHost h;
        PospTxnRecord rec = pospt::Record(type);
        EXPECT_EQ(SwipeForPassThrough(h, rec), 1) << type;
        EXPECT_EQ(rec.cardNo, "6222021234567890123");
    }
    for (const char* type : {"15", "16", "09", "01"}) {
        pospt::FakePospHost h;
        PospTxnRecord rec = pospt::Record(type);
        EXPECT_EQ(SwipeForPassThrough(h, rec), -99) << type;
        EXPECT_EQ(h.trackCalls, 0);
    }
    host.tracks = {-2, -7, -5};
    PospTxnRecord rec = pospt::Record("14");
    EXPECT_EQ(RunPospPassThrough(host, rec), -2);
    EXPECT_EQ(host.trackCalls, 3);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(Shown(host, "获取磁道失败，请重刷卡..."));

    pospt::FakePospHost other;
    other.quiet.keepTexts = true;
    other.tracks = {-9, 1};
    PospTxnRecord r2 = pospt::Record("14");
    EXPECT_EQ(SwipeForPassThrough(other, r2), 1);
    EXPECT_TRUE(Shown(other, "刷卡其他错误：-9"));
    EXPECT_TRUE(Shown(other, "card:622202*********0123"));

    EXPECT_EQ(MaskForDisplay("622202123456"), "622202123456");
    EXPECT_EQ(MaskForDisplay("6222021234567890"), "622202******7890");
    // The card sale's one track key: its shipped value, an older store's
    // "TckKey" moved to "TrackKey" once, a malformed text refused.
    EXPECT_EQ(LandiTrackTag(host.quiet), "TK20150601");
    host.quiet.params["TckKey"] = "AB12345678";
    EXPECT_EQ(LandiTrackTag(host.quiet), "AB12345678");
    EXPECT_EQ(host.quiet.params["TrackKey"], "AB12345678");
    EXPECT_EQ(host.quiet.params["TckKey"], "");
    host.quiet.params["TckKey"] = "CD12345678";  // moved once: the one row holds
    EXPECT_EQ(LandiTrackTag(host.quiet), "AB12345678");
    host.quiet.params["TrackKey"] = "ab12345678";
    EXPECT_EQ(LandiTrackTag(host.quiet), "TK20150601");
}

TEST_F(Engine, FailureTextsOfThePassThroughCommand) {
    PospTxnRecord rec = pospt::Record("14");
    PassThroughReply rep;
    const std::pair<int, const char*> commands[] = {
        {-1, "串口打开异常"},         {-2, "等待机具超时"},         {-4, "机具返回指令号异常"},
        {-6, "机具返回银联商户号异常"}, {-7, "机具返回银联终端号异常"}, {-8, "机具返回订单号异常"},
        {-9, "机具返回加密类型异常"},   {-10, "机具返回透传控制符异常"}, {-11, "机具返回交易类型异常"},
        {-12, "机具返回订单号异常"},   {-3, "机具返回异常"},          {-100, "机具返回异常"}};
    for (const auto& [code, text] : commands) EXPECT_EQ(PassThroughFailureText(code, rep, rec), text) << code;
    const std::pair<const char*, const char*> answers[] = {
        {"04", "T06 用户取消刷卡"}, {"05", "T09 用户取消输密"}, {"11", "T40 没有找原交易"},
        {"19", "元素不足"},         {"20", "交易失败,该笔会冲正"}, {"99", "交易失败 [T99]"}};
    for (const auto& [code, text] : answers) {
        rep.result = code;
        EXPECT_EQ(PassThroughFailureText(-5, rep, rec), text) << code;
    }
    EXPECT_EQ(std::string(rec.printState, 4), "9999");
    for (const auto& [code, state] : {std::pair<const char*, const char*>{"01", "0010"}, {"02", "0002"}, {"03", "0003"}}) {
        rep.result = code;
        (void)PassThroughFailureText(-5, rep, rec);
        EXPECT_EQ(std::string(rec.printState, 4), state);
    }
    rep.result = "77";
    rec.frontEndCode = "00";
    EXPECT_EQ(PassThroughFailureText(-5, rep, rec), "交易失败 [T77]");
    rec.frontEndCode = "A1";
    rec.resultMessage = "REFUSED";
    EXPECT_EQ(PassThroughFailureText(-5, rep, rec), "交易失败 [T77]:前置返回[A1]REFUSED");

    // Answer 20 reverses; a terminal that stops answering does not.
    pospt::FakePospHost h;
    Answer twenty;
    twenty.result = -5;
    twenty.code = "20";
    h.answers.push_back(twenty);
    PospTxnRecord r2 = pospt::Record("14");
    EXPECT_EQ(RunPospPassThrough(h, r2), 9);
    // A UnionPay number of the wrong length stops the relay before it posts.
    pospt::FakePospHost shortNo;
    Answer two;
    two.control = 2;
    shortNo.answers.push_back(two);
    PospTxnRecord r4 = pospt::Record("16");
    r4.merchantNo = "12345";
    EXPECT_EQ(RunPospPassThrough(shortNo, r4), -7);
    EXPECT_EQ(shortNo.quiet.posts, 0);
    EXPECT_EQ(r4.failureText, "前置透传流程失败");
    ASSERT_EQ(shortNo.sent.size(), 2u);
    EXPECT_EQ(shortNo.sent[1].passControl, 3);

    Answer silent;
    silent.result = -2;
    h.answers.push_back(silent);
    PospTxnRecord r3 = pospt::Record("14");
    EXPECT_EQ(RunPospPassThrough(h, r3), -1);
}

}  // namespace
