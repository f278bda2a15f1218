#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "post.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_server.h"

using namespace std::chrono_literals;

namespace {

std::string message(const std::string& transType, const std::string& extra = "") {
    return "{\"AppHead\":{\"DataTime\":\"2026-12-21 10:00:00\",\"SerialNo\":\"100000\",\"TransType\":\"" +
           transType + "\"}" + extra + "}\n";
}

Json::Value parsed(const std::string& text) {
    const auto v = sim::parseJson(text);
    return v ? *v : Json::Value();
}

}  // namespace

TEST(FrontEndServer, RecordsAGbkBodyByteForByte) {
    sim::FrontEndServer fe;
    // GBK text, including the full-width blank A1 A1.
    const std::string body =
        message("1009", ",\"UserData\":{\"name\":\"首页-今日关注\",\"merch\":\"数据\xA1\xA1\"}");
    const PostResult r = post(fe.url(), body);
    ASSERT_EQ(r.code, CURLE_OK);
    EXPECT_EQ(r.status, 200);

    const auto recs = fe.requests();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].body, body);
    EXPECT_EQ(recs[0].method, "POST");
    EXPECT_EQ(recs[0].path, "/cgi-bin/entrans");
    EXPECT_EQ(recs[0].header("content-type"), "textml");
    EXPECT_EQ(recs[0].header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(recs[0].header("REMOTE_ADDR"), "");
    EXPECT_EQ(recs[0].transType, "1009");
    EXPECT_FALSE(recs[0].enveloped);
    EXPECT_TRUE(recs[0].error.empty());
    // GBK in the answer goes through unescaped.
    EXPECT_EQ(recs[0].replyBody, r.body);
    EXPECT_NE(r.body.find("交易成功"), std::string::npos) << r.body;
    EXPECT_EQ(parsed(r.body)["RetCode"].asString(), "00");
}

TEST(FrontEndServer, OpensAnEnvelopeAndAnswersSealed) {
    sim::FrontEndServer fe;
    const std::string inner = message("1009", ",\"CYInstNo\":\"12345678\",\"CYMerchNo\":\"商户\"");
    const std::string sealed = *sim::cipher::sealEnvelope(inner, sim::kEnvelopeTestKey);
    const PostResult r = post(fe.url(), sealed);
    ASSERT_EQ(r.code, CURLE_OK);
    EXPECT_EQ(r.status, 200);

    const auto rec = fe.requests().at(0);
    EXPECT_EQ(rec.body, sealed);
    EXPECT_TRUE(rec.enveloped);
    EXPECT_EQ(rec.opened, inner);
    EXPECT_EQ(rec.transType, "1009");

    ASSERT_EQ(r.body.substr(0, 4), "1111");
    const auto opened = sim::cipher::openEnvelope(r.body, sim::kEnvelopeTestKey);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.text, rec.replyJson);
    const Json::Value reply = parsed(opened.text);
    EXPECT_EQ(reply["RetCode"].asString(), "00");
    EXPECT_EQ(reply["AppHead"]["SerialNo"].asString(), "100000");
    EXPECT_EQ(reply["CYMerchNo"].asString(), "商户");
}

TEST(FrontEndServer, UsesTheKeyItWasGiven) {
    sim::FrontEndOptions o;
    o.envelopeKeyHex = "0123456789ABCDEFFEDCBA9876543210";
    sim::FrontEndServer fe(o);
    const PostResult r = post(fe.url(), *sim::cipher::sealEnvelope(message("1009"), o.envelopeKeyHex));
    ASSERT_EQ(r.code, CURLE_OK);
    EXPECT_TRUE(sim::cipher::openEnvelope(r.body, o.envelopeKeyHex).ok);
    EXPECT_EQ(fe.requests().at(0).transType, "1009");

    for (const char* bad : {"", "0123", "0123456789ABCDEFFEDCBA987654321G"}) {
        SCOPED_TRACE(bad);
        o.envelopeKeyHex = bad;
        EXPECT_THROW(sim::FrontEndServer{o}, std::invalid_argument);
    }
}

TEST(FrontEndServer, FollowsScriptsInOrderThenFallsBack) {
    sim::FrontEndServer fe;
    fe.script("1009", sim::Reply{"{\"RetCode\":\"01\",\"RetMessage\":\"拒绝\"}"}, sim::Times{1});
    fe.script("1009", sim::ReplyWith{[](const sim::RecordedRequest& req, const Json::Value& m) {
                  Json::Value v;
                  v["RetCode"] = "00";
                  v["Echo"] = m["AppHead"]["SerialNo"];
                  v["Path"] = req.path;
                  return v;
              }},
              sim::Status{202}, sim::Times{1});

    const PostResult first = post(fe.url(), message("1009"));
    EXPECT_EQ(first.body, "{\"RetCode\":\"01\",\"RetMessage\":\"拒绝\"}");
    const PostResult second = post(fe.baseUrl() + "/other", message("1009"));
    EXPECT_EQ(second.status, 202);
    EXPECT_EQ(second.body, "{\"Echo\":\"100000\",\"Path\":\"/other\",\"RetCode\":\"00\"}\n");
    const PostResult third = post(fe.url(), message("1009"));
    EXPECT_EQ(third.status, 200);
    EXPECT_EQ(parsed(third.body)["RetMessage"].asString(), "交易成功");
}

TEST(FrontEndServer, ScriptedStatusDelayAndDrop) {
    sim::FrontEndServer fe;
    fe.script("7012", sim::Status{500}, sim::Reply{"server error"});
    fe.script("7014", sim::Delay{3s});
    fe.script("7019", sim::Drop{});

    const PostResult status = post(fe.url(), message("7012"));
    EXPECT_EQ(status.code, CURLE_OK);
    EXPECT_EQ(status.status, 500);
    EXPECT_EQ(status.body, "server error");

    const PostResult slow = post(fe.url(), message("7014"), 300ms);
    EXPECT_EQ(slow.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_TRUE(fe.waitForTransType("7014", 1s));

    const PostResult dropped = post(fe.url(), message("7019"));
    EXPECT_EQ(dropped.code, CURLE_GOT_NOTHING);
    const auto rec = fe.waitForReply(2, 2s);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->dropped);
    EXPECT_EQ(rec->transType, "7019");

    // The server is still there for the next client.
    EXPECT_EQ(post(fe.url(), message("7012")).status, 500);
}

TEST(FrontEndServer, AnAnyScriptCatchesEveryRequest) {
    sim::FrontEndServer fe;
    fe.script("*", sim::Drop{}, sim::Times{2});
    EXPECT_EQ(post(fe.url(), message("1009")).code, CURLE_GOT_NOTHING);
    EXPECT_EQ(post(fe.url(), "not json").code, CURLE_GOT_NOTHING);
    EXPECT_EQ(post(fe.url(), message("1009")).code, CURLE_OK);
}

TEST(FrontEndServer, AnswersAnUnknownTransTypeWithAnError) {
    sim::FrontEndServer fe;
    const PostResult r = post(fe.url(), message("4711"));
    ASSERT_EQ(r.code, CURLE_OK);
    EXPECT_EQ(r.status, 200);
    const Json::Value v = parsed(r.body);
    EXPECT_EQ(v["RetCode"].asString(), "99");
    EXPECT_NE(v["RetMessage"].asString().find("4711"), std::string::npos);
}

TEST(FrontEndServer, RefusesMalformedBodiesAndKeepsServing) {
    sim::FrontEndServer fe;
    const std::string good = *sim::cipher::sealEnvelope(message("1009"), sim::kEnvelopeTestKey);
    const struct {
        std::string body;
        const char* why;
    } cases[] = {
        {"", "not JSON"},
        {"<xml/>", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {"{\"AppHead\":{}}", "TransType"},
        {"{\"AppHead\":{\"TransType\":7012}}", "TransType"},
        {good.substr(0, good.size() - 1), "odd"},
        {"1111" + std::string(31, '0') + "X", "hexadecimal"},
        {good.substr(0, good.size() - 2), "whole number"},
        {*sim::cipher::sealEnvelope("plain text", sim::kEnvelopeTestKey), "not JSON"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.body);
        fe.clearRequests();
        const PostResult r = post(fe.url(), t.body);
        ASSERT_EQ(r.code, CURLE_OK);
        EXPECT_EQ(r.status, 400);
        const Json::Value v = parsed(r.body);
        EXPECT_EQ(v["RetCode"].asString(), "98");
        const auto rec = fe.requests().at(0);
        EXPECT_EQ(rec.body, t.body);
        EXPECT_NE(rec.error.find(t.why), std::string::npos) << rec.error;
        EXPECT_NE(v["RetMessage"].asString().find(rec.error), std::string::npos);
    }
    EXPECT_EQ(post(fe.url(), good).status, 200);
}

TEST(FrontEndServer, RecordsConcurrentClients) {
    sim::FrontEndServer fe;
    fe.script("1009", sim::Delay{100ms});
    std::atomic<int> ok{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&] { ok += post(fe.url(), message("1009")).code == CURLE_OK; });
    for (auto& t : clients) t.join();
    EXPECT_EQ(ok.load(), 8);
    EXPECT_EQ(fe.requestCount(), 8u);
    EXPECT_FALSE(fe.waitForRequests(9, 50ms));
}

TEST(FrontEndServer, StopsPromptlyWhileADelayRuns) {
    std::thread client;
    CURLcode code = CURLE_FAILED_INIT;
    {
        sim::FrontEndServer fe;
        fe.script("1009", sim::Delay{60s});
        const std::string url = fe.url();
        client = std::thread([url, &code] { code = post(url, message("1009"), 30s).code; });
        ASSERT_TRUE(fe.waitForRequests(1, 5s));
    }
    client.join();
    // Stopping cut the delay short, so the answer came before the client gave up.
    EXPECT_EQ(code, CURLE_OK);
}

TEST(FrontEndServer, ListensOnAGivenPortAndRefusesATakenOne) {
    sim::FrontEndServer first;
    sim::FrontEndOptions o;
    o.port = first.port();
    EXPECT_THROW(sim::FrontEndServer second(o), std::runtime_error);
}

TEST(FrontEndServer, ClearingWhileARequestIsHandledLosesNothingElse) {
    sim::FrontEndServer fe;
    fe.script("1009", sim::Delay{300ms}, sim::Times{1});
    std::thread slow([&] { EXPECT_EQ(post(fe.url(), message("1009")).code, CURLE_OK); });
    ASSERT_TRUE(fe.waitForRequests(1, 5s));
    fe.clearRequests();
    EXPECT_EQ(post(fe.url(), message("7012")).code, CURLE_OK);
    slow.join();
    const auto recs = fe.requests();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].transType, "7012");
    EXPECT_EQ(recs[0].replyStatus, 200);
}

TEST(FrontEndServer, LargeBodiesArriveWholeAndAbsurdOnesAreRefused) {
    sim::FrontEndServer fe;
    std::string filler;
    for (int i = 0; i < 32768; ++i) filler += "商品";  // 128 KiB of GBK
    const std::string body = message("0001", ",\"GoodsData\":{\"Note\":\"" + filler + "\"}");
    const PostResult big = post(fe.url(), body);  // curl sends Expect: 100-continue here
    ASSERT_EQ(big.code, CURLE_OK);
    EXPECT_EQ(big.status, 200);
    EXPECT_EQ(fe.requests().at(0).body, body);

    const PostResult absurd = post(fe.url(), std::string(9 * 1024 * 1024, 'x'));
    EXPECT_EQ(absurd.status, 413);
    EXPECT_EQ(fe.requestCount(), 1u);
    EXPECT_EQ(post(fe.url(), message("1009")).status, 200);
}

TEST(FrontEndServer, AFailingReplyBuilderGivesA500AndServingGoesOn) {
    sim::FrontEndServer fe;
    fe.script("1009", sim::ReplyWith{[](const sim::RecordedRequest&, const Json::Value&) -> Json::Value {
                  throw std::runtime_error("boom");
              }},
              sim::Times{1});
    const PostResult r = post(fe.url(), message("1009"));
    EXPECT_EQ(r.status, 500);
    EXPECT_NE(r.body.find("boom"), std::string::npos);
    EXPECT_EQ(post(fe.url(), message("1009")).status, 200);
}

TEST(FrontEndServer, ARawScriptAnswersAnEnvelopeInTheClear) {
    sim::FrontEndServer fe;
    fe.script("1009", sim::Reply{"not sealed"}, sim::Raw{}, sim::Times{1});
    fe.script("1009", sim::Status{503}, sim::Times{1});
    const std::string sealed = *sim::cipher::sealEnvelope(message("1009"), sim::kEnvelopeTestKey);
    EXPECT_EQ(post(fe.url(), sealed).body, "not sealed");
    // Status alone: the default answer, still sealed, with that status.
    const PostResult r = post(fe.url(), sealed);
    EXPECT_EQ(r.status, 503);
    const auto opened = sim::cipher::openEnvelope(r.body, sim::kEnvelopeTestKey);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(parsed(opened.text)["RetCode"].asString(), "00");
}
