#pragma once

#include <array>
#include <string>

struct HostContext;

// What a click of a navigation button does, by its function code, and the
// addresses and texts of the web pages it opens; without windows.

enum class NavAction {
    None,
    Module,        // WM_HOST_OPENMODULE with `number`, sent
    Page,          // the page of address key `number` through the sign-on prefix
    ApplyPage,     // the service's application page, no report
    Menu,          // the context menu of resource `number`
    ReportDialog,  // the report-download dialog of the code
    Ticket,        // user check, then the ticket page of kind `text`
    Financing,     // the financing loan page
    LoginPage,     // login.html with the address of key `number` (0: none)
    OrderLoan,     // the order-loan page of type `text`
    Inventory,     // the inventory host's page
    PayoutGate,    // the agreement gate, then module 4
    ReportOnly,
};

struct NavStep {
    NavAction action = NavAction::None;
    int number = 0;
    const char* text = "";
    const char* label = nullptr;  // user-action report sent first; null for none
    bool hide = false;            // the panel hides once the host has handled it
};

// lParam 1 comes from a restricted button of the codes 4, 15, 17, 19 and 36.
NavStep NavStepFor(int code, bool restricted);

struct NavMenuEntry {
    unsigned command;
    const char* text;
    int bitmap;         // 24 x 24 picture resource
    const char* right;  // right whose refusal greys it; null for none
    const char* label;  // report label (or the portal page's label)
    bool portalLogin;   // logincy.html with the address of `key`; else the page of `key`
    int key;
};
struct NavMenu {
    int code;
    int resource;
    const char* popup;
    std::array<NavMenuEntry, 2> entries;
};
extern const std::array<NavMenu, 5> kNavMenus;
const NavMenu* NavMenuForCode(int code);
const NavMenuEntry* NavMenuCommand(unsigned command);

// "<guide>mobile/payment.do?method=pcLogin&username=<user>&address=<guide>",
// the user name percent-encoded.
std::string SignOnPrefix(const HostContext& ctx);
// The relative address of the application page (values percent-encoded).
std::string ApplicationPageTail(const HostContext& ctx);
// "http://<host>:9090/cenyue/home.action?merchid=..&merchuserid=.."; empty
// without a host.
std::string InventoryAddress(const std::string& host, const HostContext& ctx);

// The log-in cipher over a text of at most kMaxLoginText bytes (empty for a
// longer one): the bytes in upper-case hexadecimal, filled with zero digits
// to whole blocks of 16 (a whole extra block when they end on one), each
// block two-key triple-DES enciphered under the key.
inline constexpr std::size_t kMaxLoginText = 503;
std::string EncryptLoginText(const std::string& text, const std::string& keyHex);

// The ticket page: kind "SQZ" the settlement check with the ticket alone,
// any other kind the ticket check with termType 1, serviceType and transUrl.
std::string TicketPageAddress(const std::string& guide, const std::string& kind, const std::string& reqStr);
std::string TicketText(const std::string& ticket, const std::string& kind);
std::string OrderLoanAddress(const std::string& guide, const std::string& type, const std::string& reqStr);

enum class UserCheckResult { Ticket, NoUser, BadPassword, Failure, Other, NotJson, BadTicket };
struct UserCheckReply {
    UserCheckResult result = UserCheckResult::NotJson;
    std::string ticket;
};
// respCode by its first two characters; a "00" whose ticket is missing, not
// a text or longer than 255 characters is BadTicket.
UserCheckReply ReadUserCheckReply(const std::string& answer);

// 8014 of the merchant with an empty Flag.
std::string SignStateRequest(const HostContext& ctx);
enum class SignStateResult { Signed, NotSigned, NotJson, Refused, NoEntry };
struct SignStateReply {
    SignStateResult result = SignStateResult::NotJson;
    std::string status;  // the entry's Status, trimmed
};
// The first ContractData entry whose trimmed Flag is "12" decides; a reply
// without RetCode goes on.
SignStateReply ReadSignStateReply(const std::string& answer);

// 8013 with Flag "12": the payout agreement signed.
std::string SignChangeRequest(const HostContext& ctx);
enum class SignChangeResult { Signed, NotJson, NoRetCode, Refused };
// Only a RetCode of exactly "00" signs.
SignChangeResult ReadSignChangeReply(const std::string& answer);

// The home panel's greeting for the local hour: 上午好 for 1 to 11, 下午好
// for 12 to 17, 晚上好 for 18 to 23 and 0.
std::string GreetingFor(int hour);
// The credit line shows only for the display flag exactly "1".
inline bool ShowsCreditLine(const std::string& flag) { return flag == "1"; }
