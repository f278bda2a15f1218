#pragma once

#include <optional>
#include <string>

#include "platform/ui/window.h"

namespace platform::ui {

// The hot-key control's own modifier bits (HOTKEYF_*). They differ from the
// registration's MOD_* bits: Shift and Alt trade places.
constexpr unsigned HOTKEYF_SHIFT = 0x01;
constexpr unsigned HOTKEYF_CONTROL = 0x02;
constexpr unsigned HOTKEYF_ALT = 0x04;
constexpr unsigned HOTKEYF_EXT = 0x08;

// HKM_SETRULES: combinations of Shift, Ctrl and Alt a typed key may not have.
constexpr unsigned HKCOMB_NONE = 0x01;
constexpr unsigned HKCOMB_S = 0x02;
constexpr unsigned HKCOMB_C = 0x04;
constexpr unsigned HKCOMB_A = 0x08;
constexpr unsigned HKCOMB_SC = 0x10;
constexpr unsigned HKCOMB_SA = 0x20;
constexpr unsigned HKCOMB_CA = 0x40;
constexpr unsigned HKCOMB_SCA = 0x80;

// HOTKEYF_* to MOD_* (Shift 1 -> 4, Ctrl 2 -> 2, Alt 4 -> 1), and back; other bits go.
PLATFORM_API unsigned HotKeyFlagsToModifiers(unsigned hotKeyFlags);
PLATFORM_API unsigned ModifiersToHotKeyFlags(unsigned modifiers);

// The name of a key as the system's US keyboard layout gives it (GetKeyNameText
// of the key's scan code): "F1", "A", "Enter", "Page Up", "Num 9", "Ctrl"...
// `extended` picks the navigation block over the numeric pad for the keys
// both have. Empty for a key without a name.
PLATFORM_API std::string GetKeyNameText(unsigned vk, bool extended);

// The hot-key editor (the system's hot-key control): holds one key with its
// HOTKEYF_* modifiers and shows it as text ("Ctrl + F1"); a key typed into it
// while it has the focus becomes its key, with the modifiers held then.
class PLATFORM_API HotKeyCtrl : public Window {
public:
    HotKeyCtrl();
    void SetHotKey(unsigned vk, unsigned hotKeyFlags);
    void GetHotKey(unsigned& vk, unsigned& hotKeyFlags) const;
    // A key typed with one of the `invalid` combinations (HKCOMB_*) gets the
    // `replacement` modifiers (HOTKEYF_*) instead.
    void SetRules(unsigned invalid, unsigned replacement);
    unsigned GetHotKeyCode() const { return vk_; }
    unsigned GetHotKeyFlags() const { return flags_; }
    // "Ctrl + Shift + A", the control's own rendering (blanks around "+").
    std::string GetKeyText() const;
    // The font the key text is drawn in (WM_SETFONT); the layer's until set.
    void SetFont(const LogFont& font);
    LogFont GetFont() const;

protected:
    void OnPaint() override;
    void OnKeyDown(unsigned vk, unsigned repeat, unsigned flags) override;
    void OnKeyUp(unsigned vk, unsigned repeat, unsigned flags) override;
    void OnLButtonDown(unsigned flags, Point pt) override;

private:
    unsigned vk_ = 0;
    unsigned flags_ = 0;
    unsigned held_ = 0;  // modifiers held while typing
    unsigned invalid_ = 0, replacement_ = 0;
    std::optional<LogFont> font_;
};

}  // namespace platform::ui
