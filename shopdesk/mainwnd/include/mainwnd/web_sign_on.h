#pragma once

#include <string>
#include <vector>

#include "base/host_context.h"
#include "base/login_cipher.h"

// The portals' single sign-on, without windows: the enciphered reqStr, the
// addresses built on it, the answers of the user check and of request 0002,
// and the login templates filled for the browser.
namespace signon {

std::string UserLoginAddress(const std::string& portalBase, const std::string& type, const std::string& reqStr);
std::string TicketPageAddress(const std::string& portalBase, const std::string& service, const std::string& reqStr);
std::string UserCheckAddress(const std::string& portalBase);

enum class UserCheck { Ticket, NoUser, BadPassword, Failure, Other, NotJson };
struct UserCheckAnswer {
    UserCheck kind = UserCheck::NotJson;
    std::string ticket;  // at most 255 characters
};
UserCheckAnswer ReadUserCheck(const std::string& answer);

// A login template's text as read: at most 2047 bytes.
inline constexpr std::size_t kMaxTemplateBytes = 2047;
// Puts the values, HTML-escaped, between the quotes after each next "value="
// in turn; a missing marker skips that value and all after it, a missing
// quote that value alone. Returns how many were put in.
int FillTemplateValues(std::string& page, const std::vector<std::string>& values);

}  // namespace signon
