/*
 * Holds the pop-ups' placement, cache file names and status texts as plain functions that need no
 * window.
 */
#include "alertwindow/popup_rules.h"

#include <algorithm>
#include <cctype>

platform::ui::Rect NoticePopupRect(platform::ui::Size screen) {
    // On a 1920 by 1080 screen this gives 1615, 840 to 1917, 1041: 3 pixels from the right edge
    // and 39 from the bottom.
    const int left = screen.cx - 305, top = screen.cy - 240;
    return {left, top, left + 302, top + 201};
}

std::string PictureCacheFile(const std::string& address) {
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) return {};
    std::string path = address.substr(0, address.find_first_of("?#"));
    const auto slash = path.rfind('/');
    // The scheme's own slashes end at index 7 at the latest, so a lower index than 8 means the
    // address stops at the host.
    if (slash == std::string::npos || slash < 8) return {};  // no path after the host
    const std::string name = path.substr(slash + 1);
    if (name.empty() || name.size() > 100 || name.find_first_of("\\:") != std::string::npos ||
        name.find("..") != std::string::npos || name[0] == '.')
        return {};
    // Taken as unsigned char because isalnum must not be given a negative value, which GBK bytes
    // would be as plain char.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return {};
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* ok : {"png", "jpg", "jpeg", "bmp", "gif"})
        if (ext == ok) return "image/popcache/" + name;
    return {};
}

int StatusPopupTop(int taskbarTop, int kind, bool otherVisible) {
    const int top = taskbarTop - 110;
    if (!otherVisible) return top;
    // Stacks this window above the other, 110 high: with the taskbar at 1040 the first top is 930,
    // the second 820, or 821 for kind 0.
    return kind == 0 ? top - 109 : top - 110;
}

std::string StatusText(int kind, int state) {
    // Empty tells ShowState to keep the text it already has.
    if (state != 0 && state != 1) return {};
    if (kind == 0) return state == 0 ? "网络已连接,可以正常使用" : "网络已断开,请检查网络";
    return state == 0 ? "支付器已连接,可以正常使用" : "支付器已断开,请检查支付器";
}
