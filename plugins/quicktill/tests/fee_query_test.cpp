// The fee query against the front-end simulator's scripted answers.

#include <gtest/gtest.h>

#include <json/value.h>

#include "base/json_text.h"
#include "quicktill_kit/fee_query.h"
#include "sim/frontend_server.h"

TEST(FeeQuery, AnswersAndRefusals) {
    sim::FrontEndServer fe;
    const struct {
        const char* reply;  // nullptr: no answer
        int rc;
        const char* amount;
        const char* error;
    } cases[] = {
        {R"({"RetCode":"00","TransDataRsp":{"transMoney":"100.30"}})", 0, "100.30", ""},
        {R"({"TransDataRsp":{"transMoney":"100.30"}})", 0, "100.30", ""},  // no RetCode still passes
        {R"({"RetCode":"01","RetMessage":"商户未开通"})", -4, "", "商户未开通"},
        {R"({"RetCode":"00"})", -3, "", "前置返回数据缺少交易金额"},
        {R"({"RetCode":"00","TransDataRsp":{"transMoney":"abc"}})", -3, "", "前置返回数据缺少交易金额"},
        {"not json", -3, "", "前置返回数据格式错误"},
        {nullptr, -1, "", "前置通讯错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "(no answer)");
        fe.clearScripts();
        if (c.reply) fe.script("3005", sim::Script{std::string(c.reply), {}, {}, 200, false, false, 1});
        else fe.script("3005", sim::Script{std::nullopt, {}, {}, 200, true, false, 1});
        std::string amount, error;
        EXPECT_EQ(QueryFeeInfo("1", amount, fe.url(), "898000000000001", "100.00", error), c.rc);
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(error, c.error);
    }
    Json::Value sent;
    ASSERT_TRUE(ParseJsonText(fe.requests().at(0).message(), sent));
    EXPECT_EQ(sent["AppHead"]["TransType"].asString(), "3005");
    EXPECT_EQ(sent["CYInstNo"].asString(), "00000000");
    EXPECT_EQ(sent["TransDataReq"]["hmId"].asString(), "898000000000001");
    EXPECT_EQ(sent["TransDataReq"]["bType"].asString(), "mposY");
    EXPECT_EQ(sent["TransDataReq"]["transMoney"].asString(), "100.00");
    EXPECT_EQ(sent["TransDataReq"]["isT0"].asString(), "1");
    EXPECT_EQ(sent["TransDataReq"]["reqTime"].asString().size(), 14u);
}

TEST(FeeQuery, AClosedPortIsNoReply) {
    std::string amount, error;
    EXPECT_EQ(QueryFeeInfo("0", amount, "http://127.0.0.1:1/", "898000000000001", "1.00", error), -1);
    EXPECT_EQ(error, "前置通讯错误");
}
