#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/host_context.h"

// The portals' single sign-on, without windows: the enciphered reqStr, the
// addresses built on it, the answers of the user check and of request 0002,
// and the login templates filled for the browser.
namespace signon {

// The two-key triple-DES key shared with the portal (32 hexadecimal digits):
// config.xml Info/"SignOnKey". Never logged.
inline constexpr const char* kSignOnKeySetting = "SignOnKey";
inline constexpr const char* kDefaultSignOnKey = "3B9E6C1F5A08D27E4C6B1A93F0E5D82C";
std::string SignOnKey(const std::string& appDir);

// The longest JSON text a reqStr holds.
inline constexpr std::size_t kMaxReqStrText = 1023;

std::string HexEncodeUpper(std::string_view bytes);
// reqStr: the text filled with 0xD0 bytes to the next whole block (a whole
// block of fill when it is one already), each block enciphered alone, in
// upper-case hexadecimal. Empty for a text over kMaxReqStrText bytes.
std::string EncodeReqStr(const std::string& json, const std::string& keyHex);

// jsoncpp's compact form: sorted members, one line feed at the end.
std::string UserJson(const std::string& userId, const std::string& password);
// All four members, or the ticket alone for the quick-clear service "SQZ".
std::string TicketJson(const std::string& ticket, const std::string& termType, const std::string& service,
                       const std::string& transUrl);

std::string UserLoginAddress(const std::string& portalBase, const std::string& type, const std::string& reqStr);
std::string TicketPageAddress(const std::string& portalBase, const std::string& service, const std::string& reqStr);
std::string UserCheckAddress(const std::string& portalBase);

enum class UserCheck { Ticket, NoUser, BadPassword, Failure, Other, NotJson };
struct UserCheckAnswer {
    UserCheck kind = UserCheck::NotJson;
    std::string ticket;  // at most 255 characters
};
UserCheckAnswer ReadUserCheck(const std::string& answer);

// Request 0002: AppHead "0002" and UserData MerchNo, UserName.
std::string Build0002(const HostContext& ctx);
enum class Financing { Ticket, NotJson, Refused };
struct FinancingAnswer {
    Financing kind = Financing::NotJson;
    std::string message;  // RetMessage of a refusal
    std::string ticket;   // "Resons"
};
FinancingAnswer Read0002(const std::string& answer);
std::string FinancingAddress(const std::string& financingBase, const std::string& ticket);

// A login template's text as read: at most 2047 bytes.
inline constexpr std::size_t kMaxTemplateBytes = 2047;
// Puts the values, HTML-escaped, between the quotes after each next "value="
// in turn; a missing marker skips that value and all after it, a missing
// quote that value alone. Returns how many were put in.
int FillTemplateValues(std::string& page, const std::vector<std::string>& values);

}  // namespace signon
