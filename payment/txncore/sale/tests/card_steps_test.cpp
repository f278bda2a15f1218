#include "sale/card_steps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <thread>

#include "fake_host.h"
#include "sale/card_packet.h"
#include "sale/dialup.h"

using namespace txncore;
using namespace txncore::sale;

namespace {

struct Steps : ::testing::Test {
    void SetUp() override { saletest::ResetPad(); }
    saletest::FakeHost host;
    TxnOrderRecord order;
    TermIdentityEx id{};
    SaleContext ctx;
};

}  // namespace

TEST(CardNumber, FromTrack2AndMasked) {
    EXPECT_EQ(CardNoFromTrack2("376222021234567890123=2512101"), "6222021234567890123");
    EXPECT_EQ(CardNoFromTrack2("216222021234567890=2512=1"), "6222021234567890=2512");
    EXPECT_EQ(CardNoFromTrack2("376222021234567890123"), "");
    EXPECT_EQ(CardNoFromTrack2("3"), "");
    EXPECT_EQ(CardNoFromTrack2("99" + std::string(30, '1') + "=1").size(), 24u);
    EXPECT_EQ(MaskFirst6Last4("6222021234567890"), "622202******7890");
}

TEST_F(Steps, SwipeRetriesAndStops) {
    const struct {
        std::deque<int> results;
        int result;
        std::size_t attempts;
        const char* error;
    } cases[] = {
        {{1}, 1, 1, ""},
        {{-5, -5, -5}, -1, 3, "T13 获取磁道失败"},
        {{-6}, -1, 1, "T06 用户取消刷卡"},
        {{-3}, -1, 1, "T13 刷卡返回超时"},
        {{-7, -9, 1}, 1, 3, ""},
        {{-9, -9, -9}, -1, 3, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attempts);
        saletest::ResetPad();
        saletest::Pad().trackResults = c.results;
        ctx.ErrorText = "before";
        EXPECT_EQ(CardSwipeWithRetries(host, order, id, ctx), c.result);
        std::size_t tracks = 0;
        for (const auto& call : saletest::Pad().calls) tracks += call.rfind("track:", 0) == 0;
        EXPECT_EQ(tracks, c.attempts);
        EXPECT_EQ(ctx.ErrorText, c.error);
    }
    EXPECT_TRUE(host.shownContains("刷卡失败 请尝试第三次刷卡"));
    ASSERT_FALSE(host.cardShown.empty());
    EXPECT_EQ(host.cardShown.back(), "622202*********0123");
    EXPECT_EQ(ReadFixed(ctx.maskedCardNo), "622202*********0123");
}

TEST_F(Steps, TrackKeyIsASettingWithTheShippedDefault) {
    EXPECT_EQ(CardSwipeWithRetries(host, order, id, ctx), 1);
    EXPECT_EQ(saletest::Pad().calls[1], "track:TK20150601");
    host.params["TrackKey"] = "AB12345678";
    EXPECT_EQ(CardSwipeWithRetries(host, order, id, ctx), 1);
    EXPECT_EQ(saletest::Pad().calls.back(), "track:AB12345678");
    host.params["TrackKey"] = "bad";
    EXPECT_EQ(TrackKeyText(host), "TK20150601");
}

TEST_F(Steps, PinRetriesUpToThree) {
    const struct {
        std::deque<int> results;
        int result;
        std::size_t attempts;
        const char* error;
    } cases[] = {{{1}, 1, 1, ""},
                 {{-6}, -1, 1, "T09 用户取消输密"},
                 {{-3, -3, 1}, 1, 3, ""},
                 {{-3, -3, -3}, -1, 3, "T11 获取个人密码失败"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attempts);
        saletest::ResetPad();
        saletest::Pad().pinResults = c.results;
        ctx.ErrorText.clear();
        EXPECT_EQ(GetPinWithRetries(host, order, id, ctx), c.result);
        std::size_t pins = 0;
        for (const auto& call : saletest::Pad().calls) pins += call == "pin";
        EXPECT_EQ(pins, c.attempts);
        EXPECT_EQ(ctx.ErrorText, c.error);
    }
}

TEST_F(Steps, LargeAmountIdentityPacks) {
    std::uint8_t feature[2] = {0, 0x03};
    int flag = 5;
    saletest::Pad().typed = "ABC";
    ASSERT_EQ(CollectLargeAmountIdentity(host, flag, 0, &id, &ctx, feature), 1);
    EXPECT_EQ(ctx.customFlag, 1);
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(ctx.customData), static_cast<std::size_t>(ctx.customLength)),
        std::string("\x05\x00"
                    "03ABC03ABC",
                    12));

    saletest::ResetPad();
    saletest::Pad().inputResults = {1, -4};
    flag = 3;
    EXPECT_EQ(CollectLargeAmountIdentity(host, flag, 0, &id, &ctx, feature), -2);
    EXPECT_EQ(ctx.ErrorText, "T51,用户取消手机号输入");

    feature[1] = 0;
    flag = 7;
    EXPECT_EQ(CollectLargeAmountIdentity(host, flag, 0, &id, &ctx, feature), 1);
    EXPECT_EQ(ctx.customFlag, 0);
    EXPECT_EQ(ctx.customLength, 0);
    flag = -1;
    EXPECT_EQ(CollectLargeAmountIdentity(host, flag, 0, &id, &ctx, feature), -1);
}

TEST_F(Steps, CardReadWorkerHandsItsResultOverBeforeItIsDone) {
    CardReadJob job;
    job.identity = &id;
    job.amount = 100;
    std::thread t([&] { CardReadWorker(host, job); });
    t.join();
    EXPECT_FALSE(job.busy.load(std::memory_order_acquire));
    EXPECT_EQ(job.result.load(), 1);
    EXPECT_EQ(std::string(job.track2), saletest::Pad().track2);
    EXPECT_EQ(saletest::Pad().calls.back(), "track:TK20150601");
}

TEST_F(Steps, StoredPortFirstThenAScanThatIsRemembered) {
    EXPECT_EQ(OpenStoredComPort(host, 1), 7);
    EXPECT_EQ(host.params["ComPort"], "7");
    EXPECT_EQ(saletest::Pad().calls.front(), "open:1");  // nothing stored: the scan starts at COM1
    saletest::ResetPad();
    EXPECT_EQ(OpenStoredComPort(host, 1), 7);
    EXPECT_EQ(saletest::Pad().calls.front(), "open:0");  // the remembered port is tried first
    EXPECT_EQ(OpenStoredComPort(host, 0), 0);            // no PIN-pad open call bound
}

TEST(DialupText, MerchantNameAfterTheLastColon) {
    EXPECT_EQ(TextAfterLastColon(u""), "");
    EXPECT_EQ(TextAfterLastColon(u"商户:分店:一号"), "一号");
    EXPECT_EQ(TextAfterLastColon(u"商户：一号"), "一号");
    EXPECT_EQ(TextAfterLastColon(u"a:b：c"), "b：c");
    EXPECT_EQ(TextAfterLastColon(u":abc"), ":abc");
}

namespace {

// Answers each posting from a script: a reply built from the request, or a
// failed posting (empty optional).
struct ScriptedHost : saletest::FakeHost {
    std::deque<std::function<std::optional<std::string>(const Json::Value&)>> replies;
    int posts = 0;
    int post(int, const std::string&, const std::string& body, std::string& reply) override {
        ++posts;
        const auto req = ParseJson(body);
        auto next = std::move(replies.front());
        replies.pop_front();
        const auto r = next(req ? *req : Json::Value());
        if (!r) return 0;
        reply = *r;
        return kPostOk;
    }
};

std::string Echo(const Json::Value& req, const std::string& members) {
    return "{\"AppHead\":{\"SerialNo\":\"" + req["AppHead"]["SerialNo"].asString() + "\"}" + members + "}";
}

}  // namespace

TEST(DialupNotify, EachAttemptsResultAndItsText) {
    using Reply = std::function<std::optional<std::string>(const Json::Value&)>;
    const struct {
        const char* what;
        Reply reply;
        int result;
        const char* text;
    } cases[] = {
        {"accepted", [](const Json::Value& q) { return Echo(q, ",\"RetCode\":\"00\""); }, 1, ""},
        {"posting failed", [](const Json::Value&) { return std::nullopt; }, -2, "订单状态通知,前置通讯错误"},
        {"not JSON", [](const Json::Value&) { return std::string("<html>"); }, -3,
         "订单状态通知，前置返回数据格式错误"},
        {"refused with a message",
         [](const Json::Value& q) { return Echo(q, ",\"RetCode\":\"05\",\"RetMessage\":\"拒绝\""); }, -6,
         "订单状态通知，置返回错误：拒绝"},
        {"refused, code only", [](const Json::Value& q) { return Echo(q, ",\"RetCode\":\"05\""); }, -6,
         "订单状态通知，置返回错误：05"},
        {"no RetCode", [](const Json::Value& q) { return Echo(q, ""); }, -6, "订单状态通知，置返回错误："},
        {"serial mismatch",
         [](const Json::Value&) { return std::string(R"({"AppHead":{"SerialNo":"x"},"RetCode":"00"})"); }, -6,
         "订单状态通知,前置返回流水号错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost host;
        host.replies.push_back(c.reply);
        TxnOrderRecord order;
        DialupIdentity id{};
        TermTxnResult r;
        EXPECT_EQ(NotifyDialupOrder(host, order, id, r), c.result);
        EXPECT_EQ(r.message, c.text);
        EXPECT_EQ(host.posts, 1);
    }
}

TEST(DialupNotify, RetriesCallTheSingleAttemptUpToThreeTimes) {
    const auto fail = [](const Json::Value&) -> std::optional<std::string> { return std::nullopt; };
    const auto ok = [](const Json::Value& q) -> std::optional<std::string> {
        return Echo(q, ",\"RetCode\":\"00\"");
    };
    TxnOrderRecord order;
    DialupIdentity id{};
    {
        ScriptedHost host;
        host.replies = {fail, fail, ok};
        TermTxnResult r;
        EXPECT_EQ(NotifyDialupOrderWithRetries(host, order, id, r), 1);
        EXPECT_EQ(host.posts, 3);
    }
    {
        ScriptedHost host;
        host.replies = {fail, fail, fail};
        TermTxnResult r;
        EXPECT_EQ(NotifyDialupOrderWithRetries(host, order, id, r), -1);
        EXPECT_EQ(host.posts, 3);
        EXPECT_EQ(r.message, "订单状态通知,前置通讯错误");
    }
}
