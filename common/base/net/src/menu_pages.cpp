#include "base/menu_pages.h"

#include <array>
#include <cstdio>
#include <mutex>

#include "base/background_requests.h"
#include "base/daily_log.h"
#include "base/debug_out.h"
#include "base/host_context.h"
#include "base/public_data.h"
#include "base/url_opener.h"

namespace {

enum class Row { Path, CallerPath, MerchTerm, Registration, OrderNo, Partner };

struct MenuPage {
    int code;
    const char* name;  // the 1009 action name; nullptr sends no report
    const char* path;
    Row kind = Row::Path;
};

const MenuPage kPages[] = {
    {1, "今日关注", "merch/attention.do?method=toTodayAttention"},
    {2, "商户简介", "merch/web.do?operate=briferCheck"},
    {3, "商户档案", "merch/customCat.do?handle=listCats&page=1"},
    {4, "商家咨询", "merch/infoManage.do?operate=listCats&page=1"},
    {5, "会员卡发布", "merch/webcard.do?operate=cardSerch&page=1"},
    {6, "商品发布", "merch/issuegoods.do?operate=issuegoodsSearch&page=1"},
    {7, "供应商管理", "merch/supplier.do?operate=initSupplier&page=1"},
    {8, "库存预警", "merch/storewarn.do?operate=storewarnSearch&page=1"},
    {9, "速清账", "merch/payment.do?operate=toPayY"},
    {10, "顾客提货", "merch/orderManage.do?method=getPickUpGoodsList"},
    {11, "全部发货订单", "merch/deliver/query.do"},
    {12, "未发货订单", "merch/deliver/query.do?status=0"},
    {13, "发货中订单", "merch/deliver/query.do?status=1"},
    {14, "已送达订单", "merch/deliver/query.do?status=2"},
    {15, "退货订单", "merch/deliver/query.do?status=3"},
    {16, "物流配送", "merch/logisticsCompaniesOrders.do?method=getOrderList"},
    {17, "调单管理", "exigenceOrder.do?method=searchExigenceOrder&transType=N"},
    {18, "修改密码", "merch/pwdMdy.do"},
    {19, "用户管理", "merch/user.do?operate=userInfo"},
    {20, "角色管理", "merch/auth.do?operate=authQuery"},
    {21, "手机充值", "merch/mobileCharge.do?operate=mobileCharge"},
    {22, "手机充值查询", "merch/mobileCharge.do?operate=toChargeQuery"},
    {23, "信用卡还款", "merch/creditCardPayment.do?method=toPay"},
    {24, "商户服务卡充值", "merch/rCardChg.do?method=rCardChg"},
    {25, "商户服务卡查询", "merch/carddata.do?method=getTradeDetail&type=1"},
    {26, "套餐录入", "merch/package.do?operate=toadd&sign=0"},
    {27, "套餐管理", "merch/package.do?operate=topackagelist"},
    {28, "套餐购买", "merch/netPay.do?operate=toNetPay&flag=2"},
    {29, "套餐查询消费", "merch/pgentity.do?operate=tocheck"},
    {30, "制卡商登录", "merch/makecardfactory.do?operate=toapplystoredvaluetypelist"},
    {31, "制卡商申请", "merch/storedvalue.do?method=showMyStoredvalueApply"},
    {32, "商户管理", "merch/business.do?operate=index"},
    {33, "积分规则查询", "merch/jfen.do?operate=jfenSearch"},
    {34, "惠购坊", "merch/huigouorderpush.do?operate=list"},
    {36, "银行卡当天交易查询",
     "merch/briskotoday.do?method=TodayTrans&page=1&trans_type=N&accountType=G&activeTag=5"},
    {37, "银行卡历史交易查询",
     "merch/briskohistory.do?method=HistoryTrans&page=1&trans_type=N&accountType=G"},
    {38, "现金当天交易查询", "merch/briskotoday.do?method=TodayTrans&page=1&trans_type=N&accountType=C"},
    {39, "现金历史交易查询", "merch/briskohistory.do?method=HistoryTrans&page=1&trans_type=N&accountType=C"},
    {40, "会员卡当天交易查询", "merch/transtoday.do?page=1"},
    {41, "会员卡历史交易查询", "merch/transhistory.do?page=1"},
    {42, "银行卡余额查询", "merch/netPay.do?operate=cardQuery&tradeType=5"},
    {43, "接受订单", "merch/logistics.do?m=toPhoneOrder"},
    {44, "商品管理", "merch/newwebgoods.do?operate=goodsSearch&page=1"},
    {45, "收银报表", "", Row::CallerPath},
    {46, "商品管理报表", "", Row::CallerPath},
    {47, "订单报表", "", Row::CallerPath},
    {48, "会员卡报表", "", Row::CallerPath},
    {49, "清算报表", "", Row::CallerPath},
    {50, "付款报表", "", Row::CallerPath},
    {51, "展会销售报表", "", Row::CallerPath},
    {52, "展会管理", "merch/booth.do?operate=toBoothList"},
    {53, "送纸", "customer.do?operate=acceptDataPaper&merchno=", Row::MerchTerm},
    {54, "报障", "customer.do?operate=acceptDataSecurity&merchno=", Row::MerchTerm},
    {55, "投诉", "customer.do?operate=acceptDataComplaints&merchno=", Row::MerchTerm},
    {56, "业务申请", "customer.do?operate=acceptDataApplication&merchno=", Row::MerchTerm},
    {57, "卡管理-挂失", "merch/jump.do?method=hold"},
    {58, "卡管理-激活", "merch/jump.do?method=activeSelect"},
    {59, "卡管理-退卡", "merch/jump.do?method=logout"},
    {60, "卡管理-解挂", "merch/jump.do?method=unhold"},
    {61, "卡管理-制卡申请", "merch/storedvalue.do?method=showMyStoredvalueApply"},
    {64, "交易管理-余额查询", "merch/querySelect.do"},
    {65, "交易管理-卡查询", "merch/querySelect.do"},
    {66, "卡资料管理-卡库统计", "merch/total.do?method=count"},
    {67, "卡资料管理-修改卡密码", "merch/jump.do?method=pwdReset"},
    {68, "卡资料管理-修改有效期", "merch/jump.do?method=validdate"},
    {69, "卡资料管理-修改卡资料", "merch/jump.do?method=data"},
    {70, "会员管理-卡申请管理", "merch/app.do?operate=appCard&page=1"},
    {71, "会员管理-柜台发卡", "merch/coupon.do?method=jump"},
    {72, "会员管理-卡绑定", "merch/cardholder.do?operate=toBind"},
    {73, "会员管理-持卡人管理", "merch/cardholder.do?operate=checkInfo&page=1"},
    {74, "商户储值卡管理(推荐功能)", "merch/app.do?operate=appCard&page=1"},
    {75, "在线注册", "", Row::Registration},
    {76, "机票预订", "planeTicket/toSearch.action"},
    {77, "资金归集", "merch/finNetpay.do?operate=toMakeForm"},
    {78, nullptr, "merch/logistics.do?m=updateOrderDetail&showFlag=1&orderNo=", Row::OrderNo},
    {79, "集金匣(首页)", "merch/finNetpay.do?operate=toJJXSingle"},
    {80, nullptr, "public/protocol2.jsp"},
    {81, "商品管理", "merch/newwebgoods.do?operate=goodsSearch&page=1"},
    {82, "免费发布广告", "merch/advertising.do?operate=applicationlist"},
    {83, "汽车票预订", "busTicket/toSearch.action"},
    {84, "玫瑰美白套装", "procure/proDeatail/dg001.action"},
    {620, "交易管理-充值", "merch/jump.do?method=select"},
    {630, "交易管理-数据卡消费", "merch/coupon.do?method=toCouponConsume"},
    {671, "通资捷(首页)", "", Row::Partner},
};

constexpr std::size_t kAddressMax = 2047;

struct Absolutes {
    std::mutex lock;
    std::string registration;
    std::string partnerHome;
};

Absolutes& absolutes() {
    static Absolutes& a = *new Absolutes;
    return a;
}

const MenuPage* findRow(int code) {
    for (const auto& row : kPages)
        if (row.code == code) return &row;
    return nullptr;
}

std::string host(std::string HostContext::*member) {
    return g_pubdata ? g_pubdata->*member : std::string();
}

}  // namespace

void SetMenuPageAddresses(const std::string& registration, const std::string& partnerHome) {
    std::lock_guard<std::mutex> hold(absolutes().lock);
    absolutes().registration = registration;
    absolutes().partnerHome = partnerHome;
}

std::string MenuWebPageAddress(int kind, int code, const std::string& pagePath, const std::string& orderNo,
                               std::string* actionName) {
    // Slot 17 is the sign-on site; slot 18 the report site, used when a path is given.
    const std::string signOnBase = host(&HostContext::m_strFormsLogin);
    const std::string prefix = signOnBase + "mobile/payment.do?method=pcLogin&username=" +
                               PercentEncode(host(&HostContext::m_strUserId)) + "&address=";
    const std::string pageBase = pagePath.empty() ? signOnBase : host(&HostContext::m_strFormsDown);
    std::string page = pageBase;
    const MenuPage* row = kind == 1 ? findRow(code) : nullptr;
    if (row) {
        if (actionName && row->name) *actionName = row->name;
        switch (row->kind) {
            case Row::Path:
                page = pageBase + row->path;
                break;
            case Row::CallerPath:
                page = pageBase + pagePath;
                break;
            case Row::MerchTerm:
                // The terminal number is not kept by the client: termno goes out empty.
                page = pageBase + row->path + PercentEncode(GetPublicTexts().merchNo) + "&termno=";
                break;
            case Row::OrderNo:
                page = pageBase + row->path + PercentEncode(orderNo);
                break;
            case Row::Registration: {
                std::lock_guard<std::mutex> hold(absolutes().lock);
                page = absolutes().registration;
                if (page.empty()) return {};
                break;
            }
            case Row::Partner: {
                std::lock_guard<std::mutex> hold(absolutes().lock);
                return absolutes().partnerHome;  // opened directly, without the sign-on page
            }
        }
    }
    for (char& c : page)
        if (c == '&') c = '~';
    const std::string address = prefix + page;
    return address.size() > kAddressMax ? std::string() : address;
}

int OpenMenuWebPage(int kind, const std::string& unused1, const std::string& unused2, int code,
                    const std::string& pagePath, const std::string& orderNo) {
    (void)unused1;
    (void)unused2;
    std::string action;
    const std::string address = MenuWebPageAddress(kind, code, pagePath, orderNo, &action);
    if (!action.empty()) StartWorkerThread(action);
    if (address.empty()) {
        char text[64];
        std::snprintf(text, sizeof text, "菜单%d: 没有可打开的网址", code);
        WriteLog("打开网页", text);
        return 0;
    }
    DebugOutLine(address);
    OpenWebAddress(address);
    return 0;
}
