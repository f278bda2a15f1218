#pragma once

#include <string>

#include "platform/ui/hotkey_ctrl.h"

// The hot-key editor of the payment form and the cashiers' shortcut settings:
// the layer's hot-key control, its key as label text, and the registration it
// answers for.
class CHotKeyExt : public platform::ui::HotKeyCtrl {
public:
    CHotKeyExt() = default;
    // Unregisters (owner, id) when an owner was given.
    ~CHotKeyExt() override;

    // The layout's name of a key (GetKeyNameText of its scan code).
    static std::string GetKeyName(unsigned vk, bool extended);
    // Ctrl, Shift, Alt names (as set) and the key's, joined by "+", without any
    // blank: "Ctrl+F1", "F2", "PageUp"; empty without a key.
    std::string GetHotKeyText() const;

    int m_nHotKeyId = 0;
    platform::ui::Hwnd m_hOwner = 0;
};
