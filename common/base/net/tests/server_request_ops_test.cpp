/*
 * Runs CServerRequest calls against the simulated front end and checks both directions: the
 * message that was sent, and the result, stored record or log line that the reply led to. A reply
 * is scripted under its transaction type before the call. Where one test scripts the same type
 * several times in a row, each script is limited to one use or cleared first.
 */
#include "base/server_request.h"

#include "base/json_text.h"
#include "net_fixture.h"

namespace {

using RequestOps = FrontEndTest;

// Gives a null value when no request has arrived. Looking up members in it yields empty texts, so
// an expected empty text does not prove that a message was sent; the non-empty ones beside it do.
Json::Value lastMessage(const sim::FrontEndServer& fe) {
    Json::Value v;
    const auto all = fe.requests();
    if (!all.empty()) ParseJsonText(all.back().body, v);
    return v;
}

TEST_F(RequestOps, LoginIpLimitReadsIsLimitAndCountsAFailureAsPermitted) {
    // 1 means the login is permitted. An accepted reply gives its IsLimit, and without that member
    // the result is 0. A refusal or a dropped connection gives 1, so trouble at the front end does
    // not lock users out.
    const struct {
        const char* name;
        const char* reply;  // nullptr: the connection is dropped
        int result;
    } cases[] = {
        {"limited", "{\"RetCode\":\"7019_00\",\"IsLimit\":\"0\"}", 0},
        {"free", "{\"RetCode\":\"7019_00\",\"IsLimit\":\"1\"}", 1},
        {"member missing", "{\"RetCode\":\"7019_00\"}", 0},
        {"refused", "{\"RetCode\":\"7019_01\",\"RetMessage\":\"no\"}", 1},
        {"no network", nullptr, 1},
    };
    // Supplies the Merch member of the message, in place of the merchant number in the host
    // record.
    SetNamedValue("CYMERCHID", "123456789012345");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These scripts have no use limit, so the previous case's reply is removed before the next
        // is set.
        fe_.clearScripts();
        if (c.reply)
            fe_.script("7019", sim::Reply{c.reply});
        else
            fe_.script("7019", sim::Drop{});
        CServerRequest r;
        EXPECT_EQ(r.CheckLoginIpLimit7019(), c.result);
        EXPECT_EQ(r.SectionName(3), "UserData");
        const Json::Value m = lastMessage(fe_);
        EXPECT_EQ(m["UserData"]["Ip"].asString(), "");
        EXPECT_EQ(m["UserData"]["Address"].asString(), "");
        EXPECT_EQ(m["UserData"]["Merch"].asString(), "123456789012345");
        EXPECT_EQ(m["AppHead"]["TransType"].asString(), "7019");
    }
    // The first case writes the first three lines, the third showing the blank address and the
    // IsLimit value 0. The dropped connection of the last case writes the final one.
    const auto log = logLines();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "cashier01 客户端登录  发送权限控制报文");
    EXPECT_EQ(log[1], "cashier01 调接口7019  请求获取IP是否受限制接口成功");
    EXPECT_EQ(log[2], "cashier01 调接口7019  登录IP：  返回码：0");
    EXPECT_EQ(log.back(), "cashier01 调接口7019  请求获取IP接口失败！");
}

TEST_F(RequestOps, AddressReportAndMessagesUseTheUserDataSection) {
    CServerRequest r;
    EXPECT_EQ(r.SendAddressReport7018("201403070001"), 0);
    // Section 3 is called userData after this call although the message itself carries UserData.
    // The name belongs to the request object and changes with the call: 7021 below, on the same
    // object, leaves it as UserData.
    EXPECT_EQ(r.SectionName(3), "userData");
    Json::Value m = lastMessage(fe_);
    EXPECT_EQ(m["UserData"]["OrderNo"].asString(), "201403070001");
    EXPECT_EQ(m["UserData"]["Ip"].asString(), "");
    EXPECT_EQ(m["TransData"]["CYMerchNo"].asString(), "898440153990001");

    EXPECT_EQ(r.QueryMessages7021(41), 0);
    m = lastMessage(fe_);
    EXPECT_EQ(m["AppHead"]["TransType"].asString(), "7021");
    EXPECT_EQ(m["UserData"]["StartNum"].asString(), "41");
    EXPECT_EQ(m["UserData"]["MerchNo"].asString(), "898440153990001");  // from the host record
    EXPECT_EQ(r.SectionName(3), "UserData");
}

TEST_F(RequestOps, MerchantAccountsAreCutFromTheUserDataText) {
    // FeePayFlag sits at the top level here. Only members inside userData are taken, so the 9 is
    // not stored and the call still returns 0.
    fe_.script("7014", sim::Reply{"{\"RetCode\":\"7014_00\",\"FeePayFlag\":\"9\"}"}, sim::Times{1});
    CServerRequest r;
    EXPECT_EQ(r.QueryMerchantAccounts7014(), 0);
    EXPECT_EQ(GetMerchantAccounts().FeePayFlag, "");  // no userData: nothing stored

    fe_.script("7014",
               sim::Reply{"{\"RetCode\":\"7014_00\",\"userData\":{\"FeePayFlag\":\"1\",\"MerbailBank\":\"B\","
                          "\"PayBankAcc\":\"622\"}}"},
               sim::Times{1});
    EXPECT_EQ(r.QueryMerchantAccounts7014(), 0);
    const MerchantAccounts a = GetMerchantAccounts();
    EXPECT_EQ(a.FeePayFlag, "1");
    EXPECT_EQ(a.MerbailBank, "B");
    EXPECT_EQ(a.PayBankAcc, "622");

    fe_.script("7014", sim::Drop{}, sim::Times{1});
    // The result is 0 even when the connection drops, so callers cannot tell failure from it. The
    // accounts from the last good reply stay in place and the log records the trouble.
    EXPECT_EQ(r.QueryMerchantAccounts7014(), 0);
    EXPECT_EQ(GetMerchantAccounts().PayBankAcc, "622");  // kept
    EXPECT_EQ(logLines().back(), "cashier01   获取商户对应的账号出现异常！");
}

TEST_F(RequestOps, CitiesAndBranchesAreAppendedFromNumberedObjects) {
    fe_.script("7012",
               sim::Reply{"{\"RetCode\":\"7012_00\",\"ThisBatchTotal\":\"3\","
                          "\"bankData0\":{\"cityId\":\"1100\",\"bankName\":\"北京市\"},"
                          "\"bankData1\":{\"cityId\":\"1200\",\"bankName\":\"天津市\"},"
                          "\"bankData2\":{\"cityId\":\"1300\",\"bankName\":\"石家庄市\"}}"},
               sim::Times{1});
    CServerRequest r;
    // Five blank records show that results are appended: the call returns the new size, 5 + 3 = 8,
    // not the number received, and the new cities stand at 5 to 7.
    std::vector<CityRecord> cities(5);
    EXPECT_EQ(r.QueryCities7012("11", cities), 8);
    // The reply holds no province, so this comes from the argument of the call; FBankId below is
    // filled the same way.
    EXPECT_EQ(cities[5].ProvID, "11");
    EXPECT_EQ(cities[5].CityID, "1100");
    EXPECT_EQ(cities[7].CityName, "石家庄市");
    Json::Value m = lastMessage(fe_);
    EXPECT_EQ(m["TransData"]["Type"].asString(), "1");
    EXPECT_EQ(m["TransData"]["provId"].asString(), "11");
    EXPECT_FALSE(m.isMember("userData"));

    fe_.script("7012",
               sim::Reply{"{\"RetCode\":\"7012_00\",\"ThisBatchTotal\":\"1\","
                          "\"bankData0\":{\"bankId\":\"102100000001\",\"bankName\":\"西单支行\"}}"},
               sim::Times{1});
    // The same transaction serves both lists: Type 1 asks for cities, Type 2 for branches. In the
    // request bankId is the parent bank, 102, while in the reply it is the branch's own number.
    std::vector<BankBranchRecord> branches;
    EXPECT_EQ(r.QueryBankBranches7012("11", "1100", "102", branches), 1);
    EXPECT_EQ(branches[0].FBankId, "102");
    EXPECT_EQ(branches[0].BankId, "102100000001");
    EXPECT_EQ(branches[0].BankName, "西单支行");
    m = lastMessage(fe_);
    EXPECT_EQ(m["TransData"]["Type"].asString(), "2");
    EXPECT_EQ(m["TransData"]["bankId"].asString(), "102");

    // A total that is blank, zero or negative means no numbered objects are read, so the empty
    // list stays empty and its size, 0, is returned.
    for (const char* total : {"", "0", "-2"}) {
        SCOPED_TRACE(total);
        fe_.script("7012",
                   sim::Reply{std::string("{\"RetCode\":\"7012_00\",\"ThisBatchTotal\":\"") + total + "\"}"},
                   sim::Times{1});
        std::vector<CityRecord> none;
        EXPECT_EQ(r.QueryCities7012("11", none), 0);
    }
}

}  // namespace
