#include "mainwnd/web_sign_on.h"

#include <json/value.h>

#include "base/json_text.h"
#include "base/request_head.h"
#include "base/url_opener.h"
#include "commonui/html_template.h"

namespace signon {

std::string UserLoginAddress(const std::string& portalBase, const std::string& type, const std::string& reqStr) {
    return portalBase + "userLogin/login.action?type=" + PercentEncode(type) + "&reqStr=" + reqStr;
}

std::string TicketPageAddress(const std::string& portalBase, const std::string& service, const std::string& reqStr) {
    if (service.compare(0, 3, "SQZ") == 0) return portalBase + "Interface/quickClearCheck.action?reqStr=" + reqStr;
    return portalBase + "service/ticketCheck.action?reqStr=" + reqStr;
}

std::string UserCheckAddress(const std::string& portalBase) {
    return portalBase + "userCheck.action";
}

UserCheckAnswer ReadUserCheck(const std::string& answer) {
    UserCheckAnswer a;
    Json::Value v;
    if (!ParseJsonText(answer, v) || !v.isObject()) return a;
    const std::string code = JsonMemberText(v, "respCode");
    auto starts = [&code](const char* p) { return code.compare(0, 2, p) == 0; };
    if (starts("00")) {
        a.kind = UserCheck::Ticket;
        a.ticket = JsonMemberText(v, "ticket").substr(0, 255);
    } else if (starts("01")) {
        a.kind = UserCheck::NoUser;
    } else if (starts("02")) {
        a.kind = UserCheck::BadPassword;
    } else if (starts("03")) {
        a.kind = UserCheck::Failure;
    } else {
        a.kind = UserCheck::Other;
    }
    return a;
}

int FillTemplateValues(std::string& page, const std::vector<std::string>& values) {
    static const std::string kMarker = "value=";
    std::size_t scan = 0;
    int done = 0;
    for (const auto& value : values) {
        const std::size_t marker = page.find(kMarker, scan);
        if (marker == std::string::npos) break;
        const std::size_t open = page.find('"', marker);
        if (open == std::string::npos) continue;
        const std::size_t close = page.find('"', open + 1);
        if (close == std::string::npos) continue;
        const std::string escaped = HtmlEscape(value);
        page.replace(open + 1, close - open - 1, escaped);
        // Past the value just put in: a value that holds "value=" is not a marker.
        scan = open + 1 + escaped.size();
        ++done;
    }
    return done;
}

}  // namespace signon
