#include "homepanel/nav_actions.h"

#include <json/value.h>

#include <algorithm>

#include "base/host_context.h"
#include "base/json_text.h"
#include "base/login_cipher.h"
#include "base/request_head.h"
#include "base/url_opener.h"

namespace {

using A = NavAction;

struct Row {
    int code;
    NavStep step;
};

// Function codes in button order; a code not listed does nothing.
const Row kRows[] = {
    {2, {A::Module, 2, "", "收银前台-柜台收银"}},
    {3, {A::Module, 1, "", "收银前台-快速收银"}},
    {4, {A::Module, 3, "", "收银前台-摊易收收银"}},
    {5, {A::Menu, 6004}},
    {6, {A::Menu, 6005}},
    {7, {A::Page, 42, "", "收银前台-银行卡余额查询"}},
    {9, {A::Page, 44, "", "收银后台-商品管理"}},
    {10, {A::Page, 83, "", "收银后台-展会管理"}},
    {11, {A::ReportDialog, 11, "", "收银后台-收银报表"}},
    {12, {A::Page, 82, "", "收银后台-调单管理"}},
    {13, {A::Module, 5, "", "收银后台-订单管理", true}},
    {15, {A::Page, 73, "", "资金服务-资金归集"}},
    {16, {A::Page, 74, "", "资金服务-集金匣"}},
    {17, {A::PayoutGate, 4, "", "资金服务-对外付款"}},
    {18, {A::Page, 7, "", "资金服务-供应商付款"}},
    {19, {A::Ticket, 0, "SQZ", "速清账"}},
    {20, {A::ReportDialog, 20, "", "资金服务-清算报表"}},
    {21, {A::ReportDialog, 21, "", "资金服务-付款报表"}},
    {22, {A::Financing, 0, "", "资金服务-通资捷"}},
    {24, {A::Menu, 6006}},
    {25, {A::LoginPage, 75, "", "客户管理-优惠设置管理"}},
    {26, {A::LoginPage, 76, "", "客户管理-发卡"}},
    {27, {A::LoginPage, 34, "", "客户管理-报表"}},
    {29, {A::LoginPage, 77, "", "客户管理-卡充值"}},
    {31, {A::Page, 78, "", "银联邻里坊-汽车票购买"}},
    {32, {A::Page, 79, "", "银联邻里坊-机票预定"}},
    {33, {A::Ticket, 0, "Z", "银联邻里坊-手机充值"}},
    {34, {A::Ticket, 0, "E", "银联邻里坊-信用卡还款"}},
    {35, {A::Menu, 6002}},
    {36, {A::Page, 84, "", "银联邻里坊-惠购坊订单推送"}},
    {38, {A::Page, 2, "", "店铺管理-商户介绍"}},
    {39, {A::Page, 3, "", "店铺管理-档案管理"}},
    {40, {A::Page, 4, "", "店铺管理-商家咨询"}},
    {41, {A::Page, 80, "", "店铺管理-申请免费广告"}},
    {42, {A::Page, 81, "", "店铺管理-广告运营商管理"}},
    {43, {A::Menu, 6008}},
    {49, {A::ReportDialog, 49, "", "银联邻里坊-邻里坊交易报表"}},
    {50, {A::ReportDialog, 50, "", "收银后台-摊易收报表"}},
    {51, {A::Module, 8, "", "资金服务-备货星", true}},
    {52, {A::LoginPage, 0, "", "客户管理-会员卡管理"}},
    {54, {A::OrderLoan, 0, "make", "赊销速融-销售单制作"}},
    {55, {A::OrderLoan, 0, "set", "赊销速融-销售单模块设置"}},
    {56, {A::OrderLoan, 0, "infomng", "赊销速融-常客户资料管理"}},
    {57, {A::OrderLoan, 0, "apply", "赊销速融-赊销速融申请"}},
    {58, {A::OrderLoan, 0, "salenmg", "赊销速融-销售管理"}},
    {59, {A::ReportOnly, 0, "", "赊销速融-白条支付"}},
    {100, {A::Inventory, 0, "", "收银后台-进销存"}},
    {104, {A::OrderLoan, 0, "operationGuide", "赊销速融-操作指引"}},
};

bool IsApplyCode(int code) {
    return code == 4 || code == 15 || code == 17 || code == 19 || code == 36;
}

std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

NavStep NavStepFor(int code, bool restricted) {
    if (restricted && IsApplyCode(code)) return {A::ApplyPage};
    for (const Row& r : kRows)
        if (r.code == code) return r.step;
    return {};
}

const std::array<NavMenu, 5> kNavMenus{{
    {5, 6004, "银行卡交易查询", {{{32790, "当天交易查询", 6019, "14", "收银前台-银行卡当天交易查询", false, 36},
                                  {32791, "历史交易查询", 6022, "18", "收银前台-银行卡历史交易查询", false, 37}}}},
    {6, 6005, "现金交易查询", {{{32789, "当天交易查询", 6019, "14", "收银前台-现金当天交易查询", false, 38},
                                {32788, "历史交易查询", 6022, "18", "收银前台-现金历史交易查询", false, 39}}}},
    {24, 6006, "制卡管理", {{{32794, "制卡商登陆", 6028, nullptr, "客户管理-制卡商登录", true, 30},
                            {32795, "制卡申请", 6027, nullptr, "客户管理-制卡商申请", true, 31}}}},
    {35, 6002, "商务服务卡", {{{32806, "商务服务卡充值", 6025, nullptr, "银联邻里坊-商户服务卡充值", false, 24},
                              {32808, "商务服务卡查询", 6026, nullptr, "银联邻里坊-商户服务卡查询", false, 25}}}},
    {43, 6008, "商圈管理", {{{32802, "商户管理", 6030, nullptr, "店铺管理-商户管理", true, 32},
                            {32805, "积分规则查询", 6029, nullptr, "店铺管理-积分规则查询", true, 33}}}},
}};

const NavMenu* NavMenuForCode(int code) {
    for (const NavMenu& m : kNavMenus)
        if (m.code == code) return &m;
    return nullptr;
}

const NavMenuEntry* NavMenuCommand(unsigned command) {
    for (const NavMenu& m : kNavMenus)
        for (const NavMenuEntry& e : m.entries)
            if (e.command == command) return &e;
    return nullptr;
}

std::string SignOnPrefix(const HostContext& ctx) {
    return ctx.m_strGuideUrl + "mobile/payment.do?method=pcLogin&username=" + PercentEncode(ctx.m_strUserId) +
           "&address=" + ctx.m_strGuideUrl;
}

std::string ApplicationPageTail(const HostContext& ctx) {
    return "customer.do?operate=acceptDataApplication&merchno=" + PercentEncode(ctx.m_strMerchNo) +
           "&termno=" + PercentEncode(ctx.m_strTermNo);
}

std::string InventoryAddress(const std::string& host, const HostContext& ctx) {
    if (host.empty()) return {};
    return "http://" + host + ":9090/cenyue/home.action?merchid=" + PercentEncode(ctx.m_strMerchNo) +
           "&merchuserid=" + PercentEncode(ctx.m_strUserId);
}

std::string EncryptLoginText(const std::string& text, const std::string& keyHex) {
    if (text.size() > kMaxLoginText) return {};
    return signon::EncodeReqStr(text, keyHex);
}

std::string TicketText(const std::string& ticket, const std::string& kind) {
    return signon::TicketJson(ticket, "1", kind, "");
}

std::string TicketPageAddress(const std::string& guide, const std::string& kind, const std::string& reqStr) {
    if (kind == "SQZ") return guide + "Interface/sqzjsCheck.action?reqStr=" + reqStr;
    return guide + "service/ticketCheck.action?reqStr=" + reqStr;
}

std::string OrderLoanAddress(const std::string& guide, const std::string& type, const std::string& reqStr) {
    return guide + "/userLogin/login.action?type=" + type + "&reqStr=" + reqStr;
}

UserCheckReply ReadUserCheckReply(const std::string& answer) {
    UserCheckReply r;
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) return r;
    const std::string code = JsonMemberText(v, "respCode").substr(0, 2);
    if (code == "00") {
        const Json::Value& t = v["ticket"];
        if (!t.isString() || t.asString().size() > 255) {
            r.result = UserCheckResult::BadTicket;
            return r;
        }
        r.result = UserCheckResult::Ticket;
        r.ticket = t.asString();
    } else if (code == "01") {
        r.result = UserCheckResult::NoUser;
    } else if (code == "02") {
        r.result = UserCheckResult::BadPassword;
    } else if (code == "03") {
        r.result = UserCheckResult::Failure;
    } else {
        r.result = UserCheckResult::Other;
    }
    return r;
}

namespace {
// The agreement messages: the merchant beside AppHead, no body object.
std::string AgreementMessage(const char* transType, const HostContext& ctx, const char* flag) {
    Json::Value m(Json::objectValue);
    m["AppHead"] = FillAppHead(transType);
    m["CYMerchNo"] = ctx.m_strMerchNo;
    m["UserName"] = ctx.m_strUserId;
    m["Flag"] = flag;
    return WriteJsonCompact(m);
}
}  // namespace

std::string SignStateRequest(const HostContext& ctx) {
    return AgreementMessage("8014", ctx, "");
}

std::string SignChangeRequest(const HostContext& ctx) {
    return AgreementMessage("8013", ctx, "12");
}

SignChangeResult ReadSignChangeReply(const std::string& answer) {
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) return SignChangeResult::NotJson;
    if (!v.isMember("RetCode")) return SignChangeResult::NoRetCode;
    return JsonMemberText(v, "RetCode") == "00" ? SignChangeResult::Signed : SignChangeResult::Refused;
}

SignStateReply ReadSignStateReply(const std::string& answer) {
    SignStateReply r;
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) return r;
    if (v.isMember("RetCode") && JsonMemberText(v, "RetCode") != "00") {
        r.result = SignStateResult::Refused;
        return r;
    }
    r.result = SignStateResult::NoEntry;
    const Json::Value& list = v["ContractData"];
    if (!list.isArray()) return r;
    for (const Json::Value& e : list) {
        if (!e.isObject() || Trimmed(JsonMemberText(e, "Flag")) != "12") continue;
        r.status = Trimmed(JsonMemberText(e, "Status"));
        r.result = r.status == "1" ? SignStateResult::Signed : SignStateResult::NotSigned;
        return r;
    }
    return r;
}

std::string GreetingFor(int hour) {
    const char* part = hour >= 1 && hour <= 11 ? "上午好" : hour >= 12 && hour <= 17 ? "下午好" : "晚上好";
    return std::string("老板") + part + ",岚帆台管家竭诚为您服务!";
}
