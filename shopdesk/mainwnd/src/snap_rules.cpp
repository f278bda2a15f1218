#include "mainwnd/snap_rules.h"

#include <algorithm>
#include <cstdlib>

#include "xml/xml_config.h"

SnapSettings ReadSnapSettings(const std::string& appDir) {
    const std::string path = appDir + xml::kSnapReaderXml;
    CXmlConfig config;
    auto read = [&](const char* key) {
        char buffer[10] = {};
        config.GetValue(path.c_str(), xml::kInfoSection, key, buffer);
        return std::atoi(buffer);
    };
    auto positive = [&](const char* key) { return std::max(0, read(key)); };
    SnapSettings s;
    s.cxscreen = positive("cxscreen");
    s.cyscreen = positive("cyscreen");
    s.amount = {positive("left"), positive("top"), positive("right"), positive("bottom")};
    s.serial = {positive("leftls"), positive("topls"), positive("rightls"), positive("bottomls")};
    s.vk = static_cast<std::uint16_t>(read("vk"));
    s.sk = static_cast<std::uint16_t>(read("sk"));
    s.leftpos = positive("leftpos");
    s.toppos = positive("toppos");
    return s;
}

namespace {
void RemoveAll(std::string& text, char c) { text.erase(std::remove(text.begin(), text.end(), c), text.end()); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }  // a GBK trail byte is never one
}  // namespace

std::string CleanAmount(std::string text) {
    RemoveAll(text, '\n');
    RemoveAll(text, ' ');
    RemoveAll(text, ',');
    if (text.empty() || !IsDigit(text[0])) {
        const auto first = std::find_if(text.begin(), text.end(), IsDigit);
        text.erase(text.begin(), first);
    }
    for (char& c : text) {
        switch (c) {
            case 'o': case 'O': c = '0'; break;
            case 'i': case 'I': c = '1'; break;
            case 'z': case 'Z': c = '2'; break;
            case 's': case 'S': c = '5'; break;
            case 'b': c = '6'; break;
            case 'B': c = '8'; break;
            case 'q': c = '9'; break;
            default: break;
        }
    }
    const auto dot = text.find('.');
    if (dot == std::string::npos) text += ".00";
    else if (dot + 2 == text.size()) text += "0";
    return text;
}

std::string CleanSerial(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\f')) text.pop_back();
    if (text.size() > 20) text.resize(20);
    return text;
}

DialogPlace PlacePayDialog(const SnapSettings& s, int screenWidth, int screenHeight, int width, int height) {
    if (s.leftpos != 0 || s.toppos != 0) return {s.leftpos, s.toppos};
    DialogPlace p;
    p.x = (screenWidth - width) / 2;
    p.y = s.amount.top > screenHeight / 2 ? s.amount.top - height : s.amount.top + 30;
    if (p.y < 0) p.y = 0;
    else if (p.y + height >= screenHeight) p.y -= height;
    return p;
}
