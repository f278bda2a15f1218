#include "snapreader/snap_settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/hotkey_ctrl.h"
#include "xml/xml_config.h"

namespace snapreader {

Region RegionOf(platform::ui::Point a, platform::ui::Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

HeldHotKey ReadHeldHotKey(const std::string& path) {
    HeldHotKey held;
    CXmlConfig config;
    char vk[100] = {};
    char sk[100] = {};
    config.GetValue(path.c_str(), xml::kInfoSection, "vk", vk);
    config.GetValue(path.c_str(), xml::kInfoSection, "sk", sk);
    if (vk[0]) held.vk = static_cast<std::uint16_t>(std::strtoul(vk, nullptr, 10));
    if (sk[0]) held.modifiers = static_cast<std::uint16_t>(std::strtoul(sk, nullptr, 10));
    return held;
}

namespace {

struct Entry {
    const char* key;
    std::string value;
};

// SetValue also gives false for a key that already holds the value, so a
// false is checked against what the file holds now.
bool WriteKeys(const std::string& path, const Entry (&entries)[6], std::string* failedKey) {
    CXmlConfig config;
    for (const Entry& e : entries) {
        if (config.SetValue(path.c_str(), xml::kInfoSection, e.key, e.value.c_str())) continue;
        char now[100] = {};
        if (config.GetValue(path.c_str(), xml::kInfoSection, e.key, now) && e.value == now) continue;
        if (failedKey) *failedKey = e.key;
        return false;
    }
    return true;
}

std::string Dec(int v) { return std::to_string(v); }
std::string Dec(unsigned v) { return std::to_string(v); }

}  // namespace

bool WriteAmountRegion(const std::string& path, const Region& r, int cxScreen, int cyScreen,
                       std::string* failedKey) {
    const Entry entries[6] = {{"left", Dec(r.left)},     {"top", Dec(r.top)},
                              {"right", Dec(r.right)},   {"bottom", Dec(r.bottom)},
                              {"cxscreen", Dec(cxScreen)}, {"cyscreen", Dec(cyScreen)}};
    return WriteKeys(path, entries, failedKey);
}

bool WriteSerialRegion(const std::string& path, const Region& r, unsigned vk, unsigned modifiers,
                       std::string* failedKey) {
    const Entry entries[6] = {{"leftls", Dec(r.left)},   {"topls", Dec(r.top)}, {"rightls", Dec(r.right)},
                              {"bottomls", Dec(r.bottom)}, {"vk", Dec(vk)},       {"sk", Dec(modifiers)}};
    return WriteKeys(path, entries, failedKey);
}

platform::ui::Hwnd ParseClientHandle(const std::string& text) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return 0;
    return static_cast<platform::ui::Hwnd>(v);
}

unsigned AllowedHotKeyFlags(unsigned hotKeyFlags) {
    using namespace platform::ui;
    const unsigned mods = hotKeyFlags & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT);
    const bool many = mods != 0 && (mods & (mods - 1)) != 0;
    return many ? (hotKeyFlags & ~mods) | HOTKEYF_CONTROL : hotKeyFlags;
}

std::string TidyRecognizedText(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\f'))
        text.pop_back();
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == ','; }),
               text.end());
    const auto digit = std::find_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    text.erase(text.begin(), digit);
    return text;
}

}  // namespace snapreader
