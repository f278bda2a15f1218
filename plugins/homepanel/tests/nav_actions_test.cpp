#include <gtest/gtest.h>

#include <string>

#include "base/host_context.h"
#include "base/permission_text.h"
#include "homepanel/nav_actions.h"
#include "sim/frontend_cipher.h"

namespace {

// A key of the tests' own (K1 then K2).
constexpr const char* kKey = "6A1F3C9E0B7D25481E9C3A6F0D8B4E27";

std::string Reference(const std::string& key, std::string plain) {
    plain.append(8 - plain.size() % 8, '\xD0');
    return sim::cipher::toHex(*sim::cipher::tripleDesEcb(*sim::cipher::fromHex(key), plain, true));
}

}  // namespace

TEST(NavDispatch, StepsByCodeAndRestriction) {
    struct Case {
        int code;
        bool restricted;
        NavAction action;
        int number;
        const char* text;
        const char* label;  // null: no report
        bool hide;
    };
    const Case cases[] = {
        {2, false, NavAction::Module, 2, "", "收银前台-柜台收银", false},
        {2, true, NavAction::Module, 2, "", "收银前台-柜台收银", false},
        {3, false, NavAction::Module, 1, "", "收银前台-快速收银", false},
        {4, false, NavAction::Module, 3, "", "收银前台-摊易收收银", false},
        {4, true, NavAction::ApplyPage, 0, "", nullptr, false},
        {15, true, NavAction::ApplyPage, 0, "", nullptr, false},
        {17, false, NavAction::PayoutGate, 4, "", "资金服务-对外付款", false},
        {17, true, NavAction::ApplyPage, 0, "", nullptr, false},
        {19, false, NavAction::Ticket, 0, "SQZ", "速清账", false},
        {19, true, NavAction::ApplyPage, 0, "", nullptr, false},
        {36, true, NavAction::ApplyPage, 0, "", nullptr, false},
        {36, false, NavAction::Page, 84, "", "银联邻里坊-惠购坊订单推送", false},
        {5, false, NavAction::Menu, 6004, "", nullptr, false},
        {43, true, NavAction::Menu, 6008, "", nullptr, false},
        {7, false, NavAction::Page, 42, "", "收银前台-银行卡余额查询", false},
        {11, false, NavAction::ReportDialog, 11, "", "收银后台-收银报表", false},
        {13, false, NavAction::Module, 5, "", "收银后台-订单管理", true},
        {51, true, NavAction::Module, 8, "", "资金服务-备货星", true},
        {22, false, NavAction::Financing, 0, "", "资金服务-通资捷", false},
        {33, false, NavAction::Ticket, 0, "Z", "银联邻里坊-手机充值", false},
        {34, false, NavAction::Ticket, 0, "E", "银联邻里坊-信用卡还款", false},
        {52, false, NavAction::LoginPage, 0, "", "客户管理-会员卡管理", false},
        {27, false, NavAction::LoginPage, 34, "", "客户管理-报表", false},
        {59, false, NavAction::ReportOnly, 0, "", "赊销速融-白条支付", false},
        {100, false, NavAction::Inventory, 0, "", "收银后台-进销存", false},
        {104, false, NavAction::OrderLoan, 0, "operationGuide", "赊销速融-操作指引", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.restricted ? " restricted" : ""));
        const NavStep s = NavStepFor(c.code, c.restricted);
        EXPECT_EQ(s.action, c.action);
        EXPECT_EQ(s.number, c.number);
        EXPECT_STREQ(s.text, c.text);
        if (c.label) EXPECT_STREQ(s.label, c.label);
        else EXPECT_EQ(s.label, nullptr);
        EXPECT_EQ(s.hide, c.hide);
    }
    // Group codes and the unused ones do nothing.
    for (int code : {0, 1, 8, 14, 23, 28, 30, 37, 44, 48, 53, 60, 99, 101})
        for (bool restricted : {false, true}) EXPECT_EQ(NavStepFor(code, restricted).action, NavAction::None) << code;
}

TEST(NavDispatch, MenusAndTheirCommands) {
    const NavMenu* cash = NavMenuForCode(6);
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->resource, 6005);
    EXPECT_EQ(cash->entries[0].command, 32789u);
    EXPECT_STREQ(cash->entries[1].right, "18");
    EXPECT_EQ(NavMenuForCode(7), nullptr);
    const NavMenuEntry* card = NavMenuCommand(32794);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->portalLogin);
    EXPECT_EQ(card->key, 30);
    EXPECT_STREQ(card->label, "客户管理-制卡商登录");
    EXPECT_FALSE(NavMenuCommand(32808)->portalLogin);
    EXPECT_EQ(NavMenuCommand(1), nullptr);
}

TEST(NavRights, WholeClosedEntriesDecide) {
    struct Case {
        const char* rights;
        bool r14, r18;
    };
    const Case cases[] = {
        {"14:false|18:true|", false, true},
        {"14=false18=false", true, true},        // no "|": every right granted
        {"114:true|14:false|", false, true},     // "14" is not read inside "114"
        {"114:false|", true, true},
        {"", true, true},
        {"18:true|14:true|18:false|", true, true},  // the first entry of a code counts
    };
    for (const Case& c : cases) {
        const PermissionText p(c.rights);
        EXPECT_EQ(p.IsPermitted("14"), c.r14) << c.rights;
        EXPECT_EQ(p.IsPermitted("18"), c.r18) << c.rights;
    }
}

TEST(NavAddresses, PrefixApplicationAndInventory) {
    HostContext ctx;
    ctx.m_strGuideUrl = "https://guide.test/";
    ctx.m_strUserId = "op 1&x";
    ctx.m_strMerchNo = "898100000000001";
    ctx.m_strTermNo = "T0000001";
    EXPECT_EQ(SignOnPrefix(ctx),
              "https://guide.test/mobile/payment.do?method=pcLogin&username=op%201%26x&address=https://guide.test/");
    EXPECT_EQ(ApplicationPageTail(ctx),
              "customer.do?operate=acceptDataApplication&merchno=898100000000001&termno=T0000001");
    EXPECT_EQ(InventoryAddress("stock.test", ctx),
              "http://stock.test:9090/cenyue/home.action?merchid=898100000000001&merchuserid=op%201%26x");
    EXPECT_EQ(InventoryAddress("", ctx), "");
}

TEST(LoginCipher, BlocksFillAndKey) {
    // "ab": one block 61 62 and six fill bytes.
    const std::string ab = EncryptLoginText("ab", kKey);
    EXPECT_EQ(ab.size(), 16u);
    EXPECT_EQ(ab, Reference(kKey, "ab"));
    // Eight bytes: a whole second block of fill.
    const std::string eight = EncryptLoginText("12345678", kKey);
    ASSERT_EQ(eight.size(), 32u);
    EXPECT_EQ(eight, Reference(kKey, "12345678"));
    EXPECT_EQ(eight.substr(16), Reference(kKey, "").substr(0, 16));
    EXPECT_EQ(eight.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // K1 = K2: E D E collapses to single DES under K1.
    const std::string k1 = "0E329232EA6D0D73";
    const auto single = sim::cipher::desEcb(*sim::cipher::fromHex(k1), std::string("ab") + std::string(6, '\xD0'), true);
    EXPECT_EQ(EncryptLoginText("ab", k1 + k1), sim::cipher::toHex(*single));
    // 503 bytes: 63 blocks; longer texts are refused.
    EXPECT_EQ(EncryptLoginText(std::string(503, 'u'), kKey).size(), 63u * 16);
    EXPECT_EQ(EncryptLoginText(std::string(504, 'u'), kKey), "");
}

TEST(LoginCipher, TicketAndOrderLoanTexts) {
    EXPECT_EQ(TicketText("TK-1", "SQZ"), "{\"ticket\":\"TK-1\"}\n");
    EXPECT_EQ(TicketText("TK-1", "Z"), "{\"serviceType\":\"Z\",\"termType\":\"1\",\"ticket\":\"TK-1\",\"transUrl\":\"\"}\n");
    EXPECT_EQ(TicketPageAddress("https://g/", "SQZ", "AB"), "https://g/Interface/sqzjsCheck.action?reqStr=AB");
    EXPECT_EQ(TicketPageAddress("https://g/", "E", "AB"), "https://g/service/ticketCheck.action?reqStr=AB");
    EXPECT_EQ(OrderLoanAddress("https://g/", "operationGuide", "AB"),
              "https://g//userLogin/login.action?type=operationGuide&reqStr=AB");
}

TEST(WebReplies, UserCheck) {
    struct Case {
        const char* answer;
        UserCheckResult result;
        const char* ticket;
    };
    const std::string longTicket = "{\"respCode\":\"00\",\"ticket\":\"" + std::string(256, 't') + "\"}";
    const Case cases[] = {
        {R"({"respCode":"00","ticket":"TK-9"})", UserCheckResult::Ticket, "TK-9"},
        {R"({"respCode":"001","ticket":"TK-8"})", UserCheckResult::Ticket, "TK-8"},
        {R"({"respCode":"01"})", UserCheckResult::NoUser, ""},
        {R"({"respCode":"02"})", UserCheckResult::BadPassword, ""},
        {R"({"respCode":"03"})", UserCheckResult::Failure, ""},
        {R"({"respCode":"1"})", UserCheckResult::Other, ""},
        {R"({"respCode":"10"})", UserCheckResult::Other, ""},
        {"respCode=00", UserCheckResult::NotJson, ""},
        {R"({"respCode":"00"})", UserCheckResult::BadTicket, ""},
        {R"({"respCode":"00","ticket":12})", UserCheckResult::BadTicket, ""},
        {longTicket.c_str(), UserCheckResult::BadTicket, ""},
    };
    for (const Case& c : cases) {
        const UserCheckReply r = ReadUserCheckReply(c.answer);
        EXPECT_EQ(r.result, c.result) << c.answer;
        EXPECT_EQ(r.ticket, c.ticket) << c.answer;
    }
    EXPECT_EQ(ReadUserCheckReply("{\"respCode\":\"00\",\"ticket\":\"" + std::string(255, 't') + "\"}").result,
              UserCheckResult::Ticket);
}

TEST(WebReplies, SignState) {
    struct Case {
        const char* answer;
        SignStateResult result;
    };
    const Case cases[] = {
        {R"({"RetCode":"00","ContractData":[{"Flag":"4","Status":"1"},{"Flag":" 12 ","Status":" 1 "}]})",
         SignStateResult::Signed},
        {R"({"ContractData":[{"Flag":"12","Status":"1"}]})", SignStateResult::Signed},  // no RetCode goes on
        {R"({"RetCode":"00","ContractData":[{"Flag":"12","Status":"0"}]})", SignStateResult::NotSigned},
        {R"({"RetCode":"00","ContractData":[{"Flag":"11","Status":"1"}]})", SignStateResult::NoEntry},
        {R"({"RetCode":"00","ContractData":[]})", SignStateResult::NoEntry},
        {R"({"RetCode":"01","ContractData":[{"Flag":"12","Status":"1"}]})", SignStateResult::Refused},
        {"<html>", SignStateResult::NotJson},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadSignStateReply(c.answer).result, c.result) << c.answer;
    HostContext ctx;
    ctx.m_strMerchNo = "898100000000001";
    ctx.m_strUserId = "op";
    const std::string request = SignStateRequest(ctx);
    EXPECT_NE(request.find("\"Flag\":\"\""), std::string::npos);
    EXPECT_NE(request.find("\"CYMerchNo\":\"898100000000001\""), std::string::npos);
    EXPECT_NE(request.find("\"TransType\":\"8014\""), std::string::npos);
    const std::string sign = SignChangeRequest(ctx);
    EXPECT_NE(sign.find("\"Flag\":\"12\""), std::string::npos);
    EXPECT_NE(sign.find("\"TransType\":\"8013\""), std::string::npos);
    EXPECT_EQ(sign.find("UserData"), std::string::npos);  // beside AppHead, no body object
}

TEST(WebReplies, SignChange) {
    const std::pair<const char*, SignChangeResult> cases[] = {
        {R"({"RetCode":"00"})", SignChangeResult::Signed},
        {R"({"RetCode":"8013_00"})", SignChangeResult::Refused},
        {R"({"RetCode":"01","RetMessage":"no"})", SignChangeResult::Refused},
        {R"({"RetMessage":"none"})", SignChangeResult::NoRetCode},
        {"<html>", SignChangeResult::NotJson},
    };
    for (const auto& [answer, result] : cases) EXPECT_EQ(ReadSignChangeReply(answer), result) << answer;
}

TEST(HomeGreeting, ByTheHour) {
    const std::pair<int, const char*> cases[] = {{0, "晚上好"},  {1, "上午好"},  {11, "上午好"}, {12, "下午好"},
                                                 {17, "下午好"}, {18, "晚上好"}, {23, "晚上好"}};
    for (const auto& [hour, word] : cases)
        EXPECT_EQ(GreetingFor(hour), std::string("老板") + word + ",岚帆台管家竭诚为您服务!") << hour;
    for (const char* flag : {"0", "", " 1", "1 ", "true"}) EXPECT_FALSE(ShowsCreditLine(flag)) << flag;
    EXPECT_TRUE(ShowsCreditLine("1"));
}
