#pragma once

#include <array>
#include <string>
#include <string_view>

// The all-functions page's catalogue: seven groups, the functions of each in
// catalogue order with their pictures, fallback captions and actions, and the
// pop-up menus of the query and management tiles.
namespace allfun {

enum class Action {
    None,
    Module,          // post the module code to the main window, close
    ApplyOrModule,   // restricted click: the apply page; else the module, close
    ApplyOrPortal,   // restricted click: the apply page; else portal page n
    ApplyOrService,  // restricted click: the apply page; else the service check
    Menu,            // pop-up menu n at the tile
    Portal,          // portal page n (UrlInfo id) through the sign-on prefix
    HomePanel,       // the home panel's report, page stays
    HomeGroupModule, // switch the home page to the group, then the module, close
    Inventory,       // the inventory portal
    PortalLogin,     // login.html filled with UrlInfo id n (0: no target)
    ServiceCheck,    // user check, then the ticket page of the service
    Financing,       // request 0002, then the financing portal
    LoanPortal,      // report, then the sign-on link of the type
    ReportOnly,      // report alone
    CardPortalLogin, // logincy.html filled with the UrlInfo text of id n
};

struct Function {
    int code;
    const char* image;    // tile picture base ("_dis" for the greyed one)
    const char* caption;  // fallback caption
    int offset;           // caption's shift to the right, pixels
    Action action;
    int number;           // module, UrlInfo id or menu
    const char* text;     // service, loan-portal type or home group
    const char* report;   // 1009 label sent first, or null
};

struct Group {
    const char* code;
    const char* image;    // header picture base
    const char* caption;  // fallback header caption
    int first;            // index of its first function in kFunctions
    int count;
};

inline constexpr std::array<Function, 47> kFunctions{{
    // group 1
    {2, "homegtsyall", "柜台收银", 0, Action::Module, 2, nullptr, nullptr},
    {3, "homekssyall", "快速收银", 0, Action::Module, 1, nullptr, nullptr},
    {4, "hometyssyall", "摊易收收银", 0, Action::ApplyOrModule, 3, nullptr, nullptr},
    {5, "bankcxall", "银行卡交易查询", -10, Action::Menu, 6004, nullptr, nullptr},
    {6, "cashcxall", "现金交易查询", -10, Action::Menu, 6005, nullptr, nullptr},
    {7, "bankbalancecxall", "银行卡余额查询", -10, Action::Portal, 42, nullptr, nullptr},
    // group 8
    {9, "shopmanageall", "商品管理", 0, Action::Portal, 44, nullptr, nullptr},
    {10, "zhmanageall", "展位管理", 0, Action::Portal, 83, nullptr, nullptr},
    {11, "symangeall", "收银报表", 0, Action::HomePanel, 0, nullptr, nullptr},
    {12, "ddmanageall", "调单管理", 0, Action::Portal, 82, nullptr, nullptr},
    {13, "ordermanageall", "订单管理", 0, Action::HomeGroupModule, 5, "8", nullptr},
    {50, "tysformsall", "摊易收报表", 0, Action::HomePanel, 0, nullptr, nullptr},
    {100, "jxcall", "进销存", 0, Action::Inventory, 0, nullptr, nullptr},
    // group 14
    {15, "zjgjall", "资金归集", 0, Action::ApplyOrPortal, 73, nullptr, nullptr},
    {16, "jjxall", "集金匣", 5, Action::Portal, 74, nullptr, nullptr},
    {17, "dwfkall", "对外付款", 0, Action::ApplyOrModule, 4, nullptr, nullptr},
    {18, "gyspayall", "供应商付款", 0, Action::Portal, 7, nullptr, nullptr},
    {19, "quickclearall", "速清账", 5, Action::ApplyOrService, 0, "SQZ", nullptr},
    {20, "cleartableall", "付款报表", 0, Action::HomePanel, 0, nullptr, nullptr},
    {21, "paytableall", "收款报表", 0, Action::HomePanel, 0, nullptr, nullptr},
    {22, "tzjall", "通资捷", 5, Action::Financing, 0, nullptr, nullptr},
    {51, "bhxorderall", "备货星", 0, Action::HomeGroupModule, 8, "14", nullptr},
    // group 23
    {24, "makecardall", "制卡管理", 0, Action::Menu, 6006, nullptr, nullptr},
    {25, "yhsetmanageall", "优惠设置管理", -10, Action::PortalLogin, 75, nullptr, nullptr},
    {26, "cardmanageall", "发卡", 10, Action::PortalLogin, 76, nullptr, nullptr},
    {27, "maketableall", "报表功能", 0, Action::PortalLogin, 34, nullptr, nullptr},
    {29, "cardbinall", "卡充值", 0, Action::PortalLogin, 77, nullptr, nullptr},
    {52, "vipmanageall", "会员卡管理", 0, Action::PortalLogin, 0, nullptr, nullptr},
    // group 30
    {31, "cardydall", "汽车票购买", 0, Action::Portal, 78, nullptr, nullptr},
    {32, "planeydall", "机票预订", 0, Action::Portal, 79, nullptr, nullptr},
    {33, "phoneczall", "手机充值", 0, Action::ServiceCheck, 0, "Z", nullptr},
    {34, "xykpayall", "信用卡还款", 0, Action::ServiceCheck, 0, "E", "信用卡还款"},
    {35, "shcardmanageall", "商户卡管理", 0, Action::Menu, 6002, nullptr, nullptr},
    {36, "hgcorderall", "惠购坊订单推送", -10, Action::ApplyOrPortal, 84, nullptr, nullptr},
    {49, "nbhorderall", "邻里坊交易报表", -10, Action::HomePanel, 0, nullptr, nullptr},
    // group 37
    {38, "shintroduceall", "商户介绍", 0, Action::Portal, 2, nullptr, nullptr},
    {39, "damanageall", "档案管理", 0, Action::Portal, 3, nullptr, nullptr},
    {40, "sjinfoall", "商家咨询", 0, Action::Portal, 4, nullptr, nullptr},
    {41, "freeadall", "申请免费广告", 0, Action::Portal, 80, nullptr, nullptr},
    {42, "admanageall", "广告运营商管理", -10, Action::Portal, 81, nullptr, nullptr},
    {43, "sqmanageall", "商圈管理", 0, Action::Menu, 6008, nullptr, nullptr},
    // group 53
    {54, "xszd", "销售制单", 0, Action::LoanPortal, 0, "make", "赊销速融-销售单制作"},
    {55, "xsmb", "销售单设置", 0, Action::LoanPortal, 0, "set", "赊销速融-销售单模块设置"},
    {56, "kfgl", "客户管理", 0, Action::LoanPortal, 0, "infomng", "赊销速融-常客户资料管理"},
    {57, "sxsr", "赊销速融", 0, Action::LoanPortal, 0, "apply", "赊销速融-赊销速融申请"},
    {58, "xsgl", "销售单管理", 0, Action::LoanPortal, 0, "salenmg", "赊销速融-销售管理"},
    {104, "helpm", "操作指引", 0, Action::LoanPortal, 0, "operationGuide", "赊销速融-操作指引"},
}};

inline constexpr std::array<Group, 7> kGroups{{
    {"1", "cashierall", "收银前台", 0, 6},
    {"8", "cashierbkall", "收银后台", 6, 7},
    {"14", "fundmngall", "资金管理", 13, 9},
    {"23", "vipmngall", "会员管理", 22, 6},
    {"30", "unionpayall", "银联邻里坊", 28, 7},
    {"37", "netshopmngall", "店铺管理", 35, 6},
    {"53", "pfxs", "销售管理", 41, 6},
}};

// Handled when it comes from the operator's list although the catalogue does
// not show it: the report alone.
inline constexpr Function kWhiteBarPay{59, "", "", 0, Action::ReportOnly, 0, nullptr, "赊销速融-白条支付"};

// Restricted tiles whose click still goes through (to the apply page).
inline constexpr std::array<int, 5> kApplyCodes{{4, 15, 17, 19, 36}};

struct MenuItemSpec {
    unsigned command;
    const char* text;
    int bitmap;        // bitmap resource beside the item
    const char* right; // permission whose refusal greys it; null for none
    Action action;     // Portal or CardPortalLogin
    int number;        // UrlInfo id
};
struct MenuSpec {
    int id;
    const char* popup;
    std::array<MenuItemSpec, 2> items;
};
inline constexpr Action kCardPortalLogin = Action::CardPortalLogin;

inline constexpr std::array<MenuSpec, 5> kMenus{{
    {6004, "银行卡交易查询", {{{32790, "当天交易查询", 6019, "14", Action::Portal, 36},
                               {32791, "历史交易查询", 6022, "18", Action::Portal, 37}}}},
    {6005, "现金交易查询", {{{32789, "当天交易查询", 6019, "14", Action::Portal, 38},
                             {32788, "历史交易查询", 6022, "18", Action::Portal, 39}}}},
    {6006, "制卡管理", {{{32794, "制卡商登陆", 6028, nullptr, kCardPortalLogin, 30},
                         {32795, "制卡申请", 6027, nullptr, kCardPortalLogin, 31}}}},
    {6002, "商务服务卡", {{{32806, "商务服务卡充值", 6025, nullptr, Action::Portal, 24},
                           {32808, "商务服务卡查询", 6026, nullptr, Action::Portal, 25}}}},
    {6008, "商圈管理", {{{32802, "商户管理", 6030, nullptr, kCardPortalLogin, 32},
                         {32805, "积分规则查询", 6029, nullptr, kCardPortalLogin, 33}}}},
}};

// The group of a code ("1" ... "53"), null when the code is no group.
const Group* FindGroup(std::string_view code);
// The function of a code in a group (or in any group when group is null).
const Function* FindFunction(int code, const Group* group = nullptr);
const MenuSpec* FindMenu(int id);
// The menu item of a command among the page's menus.
const MenuItemSpec* FindMenuCommand(unsigned command);
bool IsApplyCode(int code);

}  // namespace allfun
