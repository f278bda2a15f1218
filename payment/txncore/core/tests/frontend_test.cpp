#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/json_text.h"
#include "core_fixture.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"
#include "sim/frontend_server.h"
#include "txncore/frontend.h"
#include "txncore/records.h"
#include "txncore/status.h"

using namespace std::chrono_literals;

namespace {

Json::Value Request(const char* transType) {
    Json::Value r(Json::objectValue);
    r["AppHead"] = txncore::RequestHead(transType);
    r["AppHead"]["UserNmae"] = "收银员01";
    r["CYInstNo"] = "10000001";
    r["CYMerchNo"] = sim::DemoAccount::kMerchNo;
    r["TransDataReq"] = "0004ABCD";
    return r;
}

sim::ReplyBuilder Echo(const char* code = "00") {
    return [code](const sim::RecordedRequest&, const Json::Value& m) {
        Json::Value v = sim::echoReply(m, code, "成功");
        v["TransDataRsp"] = "30303034";
        return v;
    };
}

TEST(FrontEndExchange, SealedRequestArrivesByteForByteAndTheReplyMatches) {
    coretest::CoreFixture core;
    sim::FrontEndServer fe;
    fe.script("3001", sim::ReplyWith{Echo()});
    const Json::Value req = Request("3001");
    const auto x = txncore::ExchangeWithFrontEnd(fe.url(), req, 10, {true, true});
    ASSERT_TRUE(x.ok()) << x.error;
    const auto seen = fe.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].enveloped);
    EXPECT_EQ(seen[0].opened, txncore::WriteRequestText(req));
    // Sorted members, GBK passed through, one line feed.
    EXPECT_EQ(seen[0].opened.find("{\"AppHead\":{\"DataTime\":"), 0u);
    EXPECT_NE(seen[0].opened.find("\"UserNmae\":\"收银员01\""), std::string::npos);
    EXPECT_EQ(seen[0].opened.back(), '\n');
    EXPECT_EQ(x.reply["TransDataRsp"].asString(), "30303034");
    EXPECT_FALSE(txncore::RetCodeFailed(x.reply));
    // No header of the core's own: no "textml" content type, say.
    EXPECT_EQ(seen[0].header("Content-Type").find("textml"), std::string::npos);
}

TEST(FrontEndExchange, AReplyThatDoesNotEchoTheRequestFails) {
    coretest::CoreFixture core;
    sim::FrontEndServer fe;
    const struct {
        const char* member;
        const char* value;
    } cases[] = {
        {"SerialNo", "999999"}, {"CYInstNo", "0"}, {"CYMerchNo", "898440153990002"}, {"AppHead", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        fe.clearScripts();
        fe.script("3001", sim::ReplyWith{[&](const sim::RecordedRequest& r, const Json::Value& m) {
                      Json::Value v = Echo()(r, m);
                      if (std::string(c.member) == "SerialNo")
                          v["AppHead"]["SerialNo"] = c.value;
                      else if (!c.value)
                          v.removeMember(c.member);
                      else
                          v[c.member] = c.value;
                      return v;
                  }});
        const auto x = txncore::ExchangeWithFrontEnd(fe.url(), Request("3001"), 10, {true, true});
        EXPECT_EQ(x.status, txncore::ExchangeStatus::EchoMismatch);
        EXPECT_FALSE(x.error.empty());
    }
}

TEST(FrontEndExchange, BadRepliesAndAbsentServersAreFailures) {
    coretest::CoreFixture core;
    sim::FrontEndServer fe;
    // A sealed request answered in the clear, and an answer that is no JSON.
    fe.script("3001", sim::Reply{"{\"RetCode\":\"00\"}"}, sim::Raw{}, sim::Times{1});
    auto x = txncore::ExchangeWithFrontEnd(fe.url(), Request("3001"), 10, {true, true});
    EXPECT_EQ(x.status, txncore::ExchangeStatus::NotEnveloped);
    fe.script("1002", sim::Reply{"<html>busy</html>"}, sim::Times{1});
    x = txncore::ExchangeWithFrontEnd(fe.url(), Request("1002"), 10, {false, true});
    EXPECT_EQ(x.status, txncore::ExchangeStatus::NotJson);
    // Nobody listens: cannot connect.
    std::string deadUrl;
    {
        sim::FrontEndServer gone;
        deadUrl = gone.url();
    }
    x = txncore::ExchangeWithFrontEnd(deadUrl, Request("3001"), 5, {true, true});
    EXPECT_EQ(x.status, txncore::ExchangeStatus::PostFailed);
    EXPECT_EQ(x.postResult, txncore::kPostCannotConnect);
    // Too slow: the transfer's limit ends it.
    fe.script("3004", sim::Delay{3s}, sim::Times{1});
    std::string reply;
    const std::string slow = txncore::WriteRequestText(Request("3004"));
    EXPECT_EQ(txncore::PostToFrontEnd(1, fe.url().c_str(), slow.c_str(), reply), txncore::kPostFailed);
    // A reply without end stops at the limit and leaves nothing held.
    fe.script("3004", sim::Endless{}, sim::Times{1});
    reply = "before:";
    EXPECT_EQ(txncore::PostToFrontEnd(30, fe.url().c_str(), slow.c_str(), reply), txncore::kPostFailed);
    EXPECT_TRUE(reply.empty());
}

TEST(FrontEndExchange, AnyHttpStatusGivesItsBody) {
    coretest::CoreFixture core;
    sim::FrontEndServer fe;
    fe.script("3004", sim::Status{500}, sim::Reply{"{\"RetCode\":\"96\",\"RetMessage\":\"系统故障\"}"});
    std::string reply = "before:";
    const std::string body = txncore::WriteRequestText(Request("3004"));
    EXPECT_EQ(txncore::PostToFrontEnd(10, fe.url().c_str(), body.c_str(), reply), txncore::kPostOk);
    EXPECT_EQ(reply, "before:{\"RetCode\":\"96\",\"RetMessage\":\"系统故障\"}");
    Json::Value v;
    ASSERT_TRUE(ParseJsonText(reply.substr(7), v));
    std::string code, msg;
    EXPECT_TRUE(txncore::RetCodeFailed(v, &code, &msg));
    EXPECT_EQ(code, "96");
    EXPECT_EQ(msg, "系统故障");
}

TEST(FrontEndSettings, SerialNumbersAddressAndKey) {
    coretest::CoreFixture core;
    EXPECT_EQ(txncore::NextSerialNo(), "000001");
    EXPECT_EQ(coretest::StoreValue(core.settings(), "Env_info", "SerialNo"), "000001");
    EXPECT_EQ(txncore::NextSerialNo(), "000001");
    EXPECT_EQ(txncore::NextSerialNo(), "000002");
    txncore::WriteEnvParam("SerialNo", "999999");
    EXPECT_EQ(txncore::NextSerialNo(), "999999");
    EXPECT_EQ(txncore::NextSerialNo(), "000001");

    EXPECT_EQ(txncore::GetFrontEndUrl(), "http://127.0.0.1:9080/cgi-bin/entrans");
    EXPECT_EQ(coretest::StoreValue(core.settings(), "Env_info", "url"),
              "http://127.0.0.1:9080/cgi-bin/entrans");

    // The envelope key is a setting; the server must hold the same.
    EXPECT_EQ(txncore::EnvelopeKeyHex(), sim::kEnvelopeTestKey);
    const std::string other = "0123456789ABCDEFFEDCBA9876543210";
    txncore::WriteEnvParam("EnvelopeKey", other.c_str());
    std::string sealed;
    ASSERT_EQ(txncore::EncryptEnvelope("{\"a\":1}\n", sealed), 1);
    EXPECT_EQ(sealed, sim::cipher::sealEnvelope("{\"a\":1}\n", other).value_or(""));
    txncore::WriteEnvParam("EnvelopeKey", "not a key");
    EXPECT_EQ(txncore::EncryptEnvelope("{}", sealed), -1);
}

TEST(CardPacket, HeaderCarriesLengthsCodesAndTheTerminal) {
    txncore::TermIdentityEx id{};
    std::memcpy(id.terminalType, "0005", 4);
    std::memcpy(id.softwareVersion, "0102", 4);
    const std::string p = txncore::CardPacket("0010", "01", id, "BODY");
    ASSERT_EQ(p.size(), 4 + 65 + 4u);
    EXPECT_EQ(p.substr(0, 4), "0069");
    EXPECT_EQ(p.substr(4, 4), "0069");
    EXPECT_EQ(p.substr(32, 4), "0010");
    EXPECT_EQ(p.substr(50, 3), "000");
    EXPECT_EQ(p.substr(53, 2), "01");
    EXPECT_EQ(p.substr(55, 4), "0005");
    EXPECT_EQ(p.substr(59, 4), "0102");
    EXPECT_EQ(p.substr(63, 6), std::string(6, '\0'));
    EXPECT_EQ(p.substr(69), "BODY");
    for (char c : p.substr(8, 24 + 14)) EXPECT_TRUE(c >= '0' && c <= '9');
}

}  // namespace

#include "txncore/terminal.h"

namespace {

TEST(NetworkCheck, EachKindOfAnswerHasItsCode) {
    coretest::CoreFixture core;
    sim::FrontEndServer fe;
    txncore::WriteEnvParam("url", fe.url().c_str());
    const struct {
        const char* reply;
        int result;
    } cases[] = {{"{\"Trantype\":\"20001\",\"TranData\":\"00\"}", 1},
                 {"not json", -3},
                 {"{\"Trantype\":\"20000\",\"TranData\":\"00\"}", -4},
                 {"{\"Trantype\":\"20001\",\"TranData\":\"01\"}", -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        fe.clearScripts();
        fe.script("10000", sim::Reply{c.reply});
        EXPECT_EQ(txncore::CheckNetOnce(), c.result);
    }
    std::string dead;
    {
        sim::FrontEndServer gone;
        dead = gone.url();
    }
    txncore::WriteEnvParam("url", dead.c_str());
    EXPECT_EQ(txncore::CheckNetOnce(), -2);
}

}  // namespace
