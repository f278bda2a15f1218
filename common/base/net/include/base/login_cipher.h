#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct HostContext;

// The portals' sign-on, shared by the main window and the plug-ins that sign
// the operator in on the provider's web pages: the key setting, the
// enciphered "reqStr" texts with the JSON they carry, and the financing
// partner's ticket (request 0002).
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

// Opens an address that carries credentials or a ticket: never written to
// a log or the debug output, not even when it is refused.
bool OpenSignedAddress(const std::string& address);

}  // namespace signon
