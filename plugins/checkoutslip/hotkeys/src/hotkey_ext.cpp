#include "hotkeys/hotkey_ext.h"

#include <algorithm>

#include "platform/ui/input_hooks.h"

using namespace platform::ui;

CHotKeyExt::~CHotKeyExt() {
    if (m_hOwner) (void)UnregisterHotKey(m_hOwner, m_nHotKeyId);
}

std::string CHotKeyExt::GetKeyName(unsigned vk, bool extended) {
    return GetKeyNameText(vk, extended);
}

std::string CHotKeyExt::GetHotKeyText() const {
    const unsigned vk = GetHotKeyCode(), flags = GetHotKeyFlags();
    if (vk == 0) return {};
    std::string text;
    if (flags & HOTKEYF_CONTROL) text += GetKeyName(0x11, false) + " + ";
    if (flags & HOTKEYF_SHIFT) text += GetKeyName(0x10, false) + " + ";
    if (flags & HOTKEYF_ALT) text += GetKeyName(0x12, false) + " + ";
    text += GetKeyName(vk, (flags & HOTKEYF_EXT) != 0);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}
