#pragma once

#include <array>
#include <string>

#include "base/host_context.h"

// The main window's two menus and title commands, as tables.
namespace mainmenu {

enum : int {
    kIdSystemButton = 1073, kIdServiceButton = 1076, kIdTodayButton = 1077, kIdMessagesButton = 1078,
    kIdAllFunctionsButton = 1081, kIdPhoneBindButton = 1083, kIdPhoneViewButton = 1084, kIdPhoneSetLabel = 1105,
    kIdCardLine = 1110,
};
enum : unsigned {
    kCmdRoles = 32777, kCmdPassword = 32778, kCmdUsers = 32779, kCmdPwdProtection = 32796, kCmdRebind = 32780,
    kCmdSnapReader = 32798, kCmdOnlineUpdate = 32781, kCmdAccount = 32782, kCmdExit = 32794,
    kCmdPaper = 32788, kCmdFault = 32789, kCmdComplaint = 32790, kCmdApplication = 32791,
    kCmdOnlineService = 32792, kCmdFeedback = 32802,
};

struct MenuCommand {
    unsigned command;
    const char* text;
    int bitmap;         // bitmap resource beside the item
    const char* label;  // the user action reported (1009) first, or null
};

// Menu 160, "系统设置".
inline constexpr std::array<MenuCommand, 9> kSystemMenu{{
    {kCmdRoles, "角色管理", 164, "首页-系统管理-角色管理"},
    {kCmdPassword, "修改密码", 166, "首页-系统管理-修改密码"},
    {kCmdUsers, "用户管理", 167, "首页-系统管理-用户管理"},
    {kCmdPwdProtection, "密保设置", 188, nullptr},
    {kCmdRebind, "重新绑定", 169, "首页-系统管理-重新绑定"},
    {kCmdSnapReader, "对接收银软件", 187, nullptr},
    {kCmdOnlineUpdate, "在线升级", 168, "首页-系统管理-在线升级"},
    {kCmdAccount, "我的岚帆台", 165, nullptr},  // the account page reports "首页-系统管理-我的岚帆台"
    {kCmdExit, "退出", 170, nullptr},
}};

// Menu 162, "在线服务".
inline constexpr std::array<MenuCommand, 6> kServiceMenu{{
    {kCmdPaper, "送纸", 177, "首页-在线服务-送纸"},
    {kCmdFault, "报障", 176, "首页-在线服务-报障"},
    {kCmdComplaint, "投诉", 175, "首页-在线服务-投诉"},
    {kCmdApplication, "业务申请", 173, "首页-在线服务-业务申请"},
    {kCmdOnlineService, "在线客服", 174, "首页-在线服务-在线客服"},
    {kCmdFeedback, "意见反馈", 193, "首页-在线服务-建议反馈"},
}};

const MenuCommand* FindCommand(unsigned id);

enum class CardPhoneForm { BindOrModify, View };

// "customer.do?operate=<operate>&merchno=<m>&termno=<t>", the numbers percent-encoded.
std::string CustomerPage(const char* operate, const std::string& merchNo, const std::string& termNo);
// The feedback page: portal + UrlInfo 48 + merchant + the fixed query + user name.
std::string FeedbackPage(const HostContext& c, const std::string& feedbackAddress);

}  // namespace mainmenu
