/*
 * Small stateless helpers for the plug-in: two pass straight through to the request and reply
 * code, the rest check a text's length, build a colour gradient and choose an error text.
 */
#include "remitdesk/utilities.h"

#include <algorithm>

#include "base/helpers.h"
#include "base/server_request.h"

namespace remit {

void AddRequestItem(CServerRequest& request, const std::string& name) {
    request.CloseItemRecord(name);
}

std::string ExtractReplyValue(const std::string& text, const std::string& key, const std::string& separator,
                              const std::string& terminator) {
    return JsonValueToText(text, key, separator, terminator);
}

bool HasPhoneLength(const std::string& text) {
    return text.size() == 11;
}

// Each row is one step lighter, and the list ends early at white: (250, 255, 255) with height 20
// gives 5 rows, red 250 to 254.
std::vector<platform::ui::ColorRef> GradientRows(int red, int green, int blue, int height) {
    std::vector<platform::ui::ColorRef> rows;
    for (int i = 0; i < height; ++i) {
        if (red >= 255 && green >= 255 && blue >= 255) break;
        rows.push_back(platform::ui::Rgb(red, green, blue));
        red = std::min(255, red + 1);
        green = std::min(255, green + 1);
        blue = std::min(255, blue + 1);
    }
    return rows;
}

// `message` must not be null; when it has text, that wins over `rc`.
std::string RequestErrorText(const char* message, int rc) {
    if (message[0]) return message;
    return rc == -1 ? "服务器无响应" : "请求失败";
}

}  // namespace remit
