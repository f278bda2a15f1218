#include "base/background_requests.h"

#include <thread>

#include "base/hint_box.h"
#include "base/json_text.h"
#include "base/request_head.h"
#include "net_fixture.h"

namespace {

using namespace std::chrono_literals;

class BackgroundRequests : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        SetHintBoxHandler([this](const std::string& text, HintKind kind) {
            EXPECT_EQ(kind, HintKind::Warning);
            boxes_.push_back(text);
        });
        ClearFunctionRights();
    }
    void TearDown() override {
        WaitForBackgroundRequests();
        SetHintBoxHandler(nullptr);
        FrontEndTest::TearDown();
    }
    Json::Value message(std::size_t index) const {
        Json::Value v;
        ParseJsonText(fe_.requests().at(index).body, v);
        return v;
    }
    std::vector<std::string> boxes_;
};

TEST_F(BackgroundRequests, AddressReportCarriesTheOrderAndEmptyAddresses) {
    ASSERT_TRUE(StartDllWorker("201403070001", false));
    WaitForBackgroundRequests();
    ASSERT_EQ(fe_.requestCount(), 1u);
    EXPECT_EQ(
        fe_.requests()[0].body,
        "{\"AppHead\":{\"DataTime\":\"2026-03-07 08:05:09\",\"HardVer\":\"V1.0.0\",\"SerialNo\":\"080509\","
        "\"SoftVer\":\"V1.0.20+LFT+WIN+LINUX\",\"TransType\":\"7018\"},\"TransData\":{\"CYInstNo\":"
        "\"00000000\","
        "\"CYMerchNo\":\"898440153990001\",\"CYUserName\":\"cashier01\",\"ReqType\":\"C\"},"
        "\"UserData\":{\"Address\":\"\",\"Ip\":\"\",\"OrderNo\":\"201403070001\"}}\n");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"cashier01 另外的线程发送IP地址给后台  线程启动",
                                                    "cashier01 另外的线程发送IP地址给后台  线程结束"}));
    EXPECT_TRUE(StartDllWorker("2", true));  // holds this program: nothing to unload
}

TEST_F(BackgroundRequests, ActionReportsReachTheFrontEndOneAfterTheOther) {
    fe_.script("1009", sim::Reply{"{\"RetCode\":\"1009_00\"}"}, sim::Delay{200ms});
    ASSERT_TRUE(StartWorkerThread("首页-今日关注"));
    ASSERT_TRUE(StartWorkerThread("登陆"));
    ASSERT_TRUE(fe_.waitForRequests(1, 5s));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(fe_.requestCount(), 1u);  // the second waits for the first answer
    WaitForBackgroundRequests();
    ASSERT_EQ(fe_.requestCount(), 2u);
    EXPECT_EQ(message(0)["UserData"]["name"].asString(), "首页-今日关注");
    EXPECT_EQ(message(1)["UserData"]["name"].asString(), "登陆");
    const Json::Value m = message(1);
    EXPECT_EQ(m["UserData"]["merch"].asString(), "898440153990001");
    EXPECT_EQ(m["UserData"]["username"].asString(), "cashier01");
    EXPECT_EQ(m["UserData"]["ReqType"].asString(), "C");
    EXPECT_EQ(m["UserData"]["Ip"].asString(), "");
    EXPECT_FALSE(m.isMember("TransData"));
    const auto log = logLines();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "cashier01 发送1009交易  线程结束");
    EXPECT_EQ(log[2], "cashier01 发送1009交易  线程启动");
}

TEST_F(BackgroundRequests, MerchantNumber1010) {
    fe_.script("1010", sim::Reply{"{\"RetCode\":\"1010_00\",\"Merch\":\"\"}"}, sim::Times{1});
    EXPECT_EQ(QueryMerchantNo1010("op"), 0);
    EXPECT_EQ(host_.m_strMerchNo, "");  // stored even when empty
    const Json::Value m = message(0);
    EXPECT_EQ(m["UserData"]["username"].asString(), "op");
    const int serial = std::stoi(m["AppHead"]["SerialNo"].asString());

    fe_.script("1010", sim::Reply{"{\"RetCode\":\"1010_00\",\"Merch\":\"898440153990002\"}"}, sim::Times{1});
    EXPECT_EQ(QueryMerchantNo1010("op"), 0);
    EXPECT_EQ(host_.m_strMerchNo, "898440153990002");
    EXPECT_EQ(std::stoi(message(1)["AppHead"]["SerialNo"].asString()), serial + 1);

    fe_.script("1010", sim::Reply{"{\"RetCode\":\"1010_01\",\"RetMessage\":\"用户不存在\"}"}, sim::Times{1});
    EXPECT_EQ(QueryMerchantNo1010("op"), 1);
    fe_.script("1010", sim::Reply{"<html>"}, sim::Times{1});
    EXPECT_EQ(QueryMerchantNo1010("op"), 1);
    fe_.script("1010", sim::Drop{}, sim::Times{1});
    EXPECT_EQ(QueryMerchantNo1010("op"), 2);
    EXPECT_EQ(boxes_, (std::vector<std::string>{"用户不存在", "获取商户号失败"}));
    EXPECT_EQ(host_.m_strMerchNo, "898440153990002");
}

TEST_F(BackgroundRequests, LargeAmountLimit1013) {
    const struct {
        const char* reply;
        int result;
        double limit;
    } cases[] = {
        {"{\"RetCode\":\"1013_00\",\"limitAmout\":\"50000.00\"}", 0, 50000.0},
        {"{\"RetCode\":\"9999\",\"limitAmout\":\"1.00\"}", 3, 50000.0},
        {"not json", 2, 50000.0},
        {nullptr, 1, 50000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        fe_.clearScripts();
        if (c.reply)
            fe_.script("1013", sim::Reply{c.reply});
        else
            fe_.script("1013", sim::Drop{});
        EXPECT_EQ(QueryLargeAmountLimit1013(), c.result);
        EXPECT_EQ(host_.m_dLargeAmountLimit, c.limit);
    }
    EXPECT_EQ(message(0)["UserData"]["merchId"].asString(), "898440153990001");
    ASSERT_TRUE(StartLargeAmountLimitQuery());
    WaitForBackgroundRequests();
    EXPECT_EQ(fe_.requestCount(), 5u);
}

TEST_F(BackgroundRequests, PayChannelsAreThePiecesThatASemicolonEnds) {
    const struct {
        const char* reply;
        int result;
        bool received;
        std::vector<std::string> list;
    } cases[] = {
        {"{\"RetCode\":\"7025_00\",\"PayCanal\":\"6;9;16;\"}", 0, true, {"6", "9", "16"}},
        {"{\"RetCode\":\"7025_00\",\"PayCanal\":\"6;9;16\"}", 0, true, {"6", "9"}},
        {"{\"RetCode\":\"7025_00\",\"PayCanal\":\";;\"}", 0, true, {"", ""}},
        {"{\"RetCode\":\"7025_00\",\"PayCanal\":\"\"}", 0, true, {}},
        {"{\"RetCode\":\"7025_00\"}", 0, true, {}},
        {"{\"RetCode\":\"7025_01\",\"PayCanal\":\"6;\"}", 3, false, {}},
        {"{", 2, false, {}},
        {nullptr, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "dropped");
        fe_.clearScripts();
        if (c.reply)
            fe_.script("7025", sim::Reply{c.reply});
        else
            fe_.script("7025", sim::Drop{});
        EXPECT_EQ(QueryPayChannels7025(), c.result);
        EXPECT_EQ(PayChannelsReceived(), c.received);
        EXPECT_EQ(GetPayChannels(), c.list);
    }
}

TEST_F(BackgroundRequests, RepliesNestedPastTheReaderLimitAreNotJson) {
    const std::string deep(1000, '[');
    fe_.script("1010", sim::Reply{deep}, sim::Raw{}, sim::Times{1});
    EXPECT_EQ(QueryMerchantNo1010("op"), 1);
    fe_.script("7026", sim::Reply{deep}, sim::Raw{}, sim::Times{1});
    EXPECT_EQ(CheckFunctionRight7026(19), 0);
    EXPECT_EQ(boxes_, (std::vector<std::string>{"获取商户号失败", "解包错误"}));
}

TEST_F(BackgroundRequests, FunctionRightsAreCachedExceptAfterFailures) {
    fe_.script("7026", sim::Drop{}, sim::Times{1});
    EXPECT_EQ(CheckFunctionRight7026(15), 0);
    fe_.script("7026", sim::Reply{"{\"RetCode\":\"7026_00\",\"Auth\":\"true\"}"}, sim::Times{1});
    EXPECT_EQ(CheckFunctionRight7026(15), 1);  // asked again: the failure was not kept
    EXPECT_EQ(CheckFunctionRight7026(15), 1);  // from the cache
    EXPECT_EQ(fe_.requestCount(), 2u);
    EXPECT_EQ(message(1)["UserData"]["Id"].asString(), "15");

    fe_.script("7026", sim::Reply{"{\"RetCode\":\"7026_00\",\"Auth\":\"false\"}"}, sim::Times{1});
    EXPECT_EQ(CheckFunctionRight7026(16), 0);
    EXPECT_EQ(CheckFunctionRight7026(16), 0);
    fe_.script("7026", sim::Reply{"{\"RetCode\":\"7026_00\",\"Auth\":\"maybe\"}"}, sim::Times{1});
    EXPECT_EQ(CheckFunctionRight7026(17), 0);
    fe_.script("7026", sim::Reply{"oops"}, sim::Times{1});
    EXPECT_EQ(CheckFunctionRight7026(18), 0);
    EXPECT_EQ(fe_.requestCount(), 5u);
    EXPECT_EQ(boxes_, (std::vector<std::string>{
                          "网络故障,请检查网络连接", "您尚未拥有该功能的操作权限，请与新增业务界面申请开通",
                          "您尚未拥有该功能的操作权限，请与新增业务界面申请开通", "解包错误"}));
    ClearFunctionRights();
    fe_.script("7026", sim::Reply{"{\"RetCode\":\"7026_00\",\"Auth\":\"true\"}"}, sim::Times{1});
    EXPECT_EQ(CheckFunctionRight7026(16), 1);
}

}  // namespace
