/*
 * Records a key combination pressed by the user as a virtual key in vk_ and HOTKEYF_* bits in
 * flags_. Presses and releases of Shift, Ctrl and Alt change only held_; another key, Backspace
 * aside, is joined with held_, put through the rules set by SetRules and stored by SetHotKey,
 * which asks for a repaint. Painting builds its text from the stored pair through the key name
 * tables.
 */
#include "platform/ui/hotkey_ctrl.h"

#include "platform/ui/dc.h"
#include "platform/ui/input_hooks.h"

namespace platform::ui {

namespace {

constexpr unsigned kShiftKey = 0x10, kControlKey = 0x11, kAltKey = 0x12;

// Keys whose scan code the numeric pad shares: (vk, name with the extended
// bit, name without it).
struct SharedKey {
    unsigned vk;
    const char* extended;
    const char* pad;
};
// For Enter and / the extended bit marks the numeric pad's key, so the `pad` column holds the main
// keyboard's name there.
constexpr SharedKey kSharedKeys[] = {
    {0x21, "Page Up", "Num 9"}, {0x22, "Page Down", "Num 3"}, {0x23, "End", "Num 1"},
    {0x24, "Home", "Num 7"},    {0x25, "Left", "Num 4"},      {0x26, "Up", "Num 8"},
    {0x27, "Right", "Num 6"},   {0x28, "Down", "Num 2"},      {0x2D, "Insert", "Num 0"},
    {0x2E, "Delete", "Num Del"}, {0x0D, "Num Enter", "Enter"}, {0x11, "Right Ctrl", "Ctrl"},
    {0x12, "Right Alt", "Alt"}, {0x6F, "Num /", "/"},
};

struct NamedKey {
    unsigned vk;
    const char* name;
};
constexpr NamedKey kNamedKeys[] = {
    {0x08, "Backspace"}, {0x09, "Tab"},       {0x10, "Shift"},      {0x13, "Pause"},   {0x14, "Caps Lock"},
    {0x1B, "Esc"},       {0x20, "Space"},     {0x6A, "Num *"},      {0x6B, "Num +"},   {0x6D, "Num -"},
    {0x6E, "Num Del"},   {0x90, "Num Lock"},  {0x91, "Scroll Lock"}, {0xBA, ";"},      {0xBB, "="},
    {0xBC, ","},         {0xBD, "-"},         {0xBE, "."},          {0xBF, "/"},       {0xC0, "`"},
    {0xDB, "["},         {0xDC, "\\"},        {0xDD, "]"},          {0xDE, "'"},
};

}  // namespace

// The two sets number their bits differently (Shift is 1 in HOTKEYF_* but 4 in MOD_*), so they are
// mapped bit by bit. HOTKEYF_EXT has no counterpart and is dropped.
unsigned HotKeyFlagsToModifiers(unsigned f) {
    unsigned m = 0;
    if (f & HOTKEYF_SHIFT) m |= MOD_SHIFT;
    if (f & HOTKEYF_CONTROL) m |= MOD_CONTROL;
    if (f & HOTKEYF_ALT) m |= MOD_ALT;
    return m;
}

unsigned ModifiersToHotKeyFlags(unsigned m) {
    unsigned f = 0;
    if (m & MOD_SHIFT) f |= HOTKEYF_SHIFT;
    if (m & MOD_CONTROL) f |= HOTKEYF_CONTROL;
    if (m & MOD_ALT) f |= HOTKEYF_ALT;
    return f;
}

// An unknown code gives an empty string. The shared table is searched before the plain one, so
// 0x2E without the extended bit is "Num Del".
std::string GetKeyNameText(unsigned vk, bool extended) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, char(vk));
    if (vk >= 0x60 && vk <= 0x69) return "Num " + std::to_string(vk - 0x60);
    // 0x70 - 0x6F = 1 gives F1, and 0x87 gives F24.
    if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x6F);
    for (const auto& k : kSharedKeys)
        if (k.vk == vk) return extended ? k.extended : k.pad;
    for (const auto& k : kNamedKeys)
        if (k.vk == vk) return k.name;
    return {};
}

HotKeyCtrl::HotKeyCtrl() = default;

void HotKeyCtrl::SetHotKey(unsigned vk, unsigned hotKeyFlags) {
    vk_ = vk & 0xFF;
    flags_ = hotKeyFlags & 0x0F;
    Invalidate();
}

// Applies to later key presses; the key already stored is not checked again. The mask on the
// replacement leaves room for Shift, Ctrl and Alt but not for HOTKEYF_EXT.
void HotKeyCtrl::SetRules(unsigned invalid, unsigned replacement) {
    invalid_ = invalid & 0xFF;
    replacement_ = replacement & 0x07;
}

void HotKeyCtrl::GetHotKey(unsigned& vk, unsigned& hotKeyFlags) const {
    vk = vk_;
    hotKeyFlags = flags_;
}

std::string HotKeyCtrl::GetKeyText() const {
    if (vk_ == 0) return "无";
    std::string text;
    if (flags_ & HOTKEYF_CONTROL) text += GetKeyNameText(kControlKey, false) + " + ";
    if (flags_ & HOTKEYF_SHIFT) text += GetKeyNameText(kShiftKey, false) + " + ";
    if (flags_ & HOTKEYF_ALT) text += GetKeyNameText(kAltKey, false) + " + ";
    // The extended bit belongs to the main key, which is why the modifiers above are named without
    // it. Ctrl with 0x25 reads "Ctrl + Left" with the bit and "Ctrl + Num 4" without.
    return text + GetKeyNameText(vk_, (flags_ & HOTKEYF_EXT) != 0);
}

void HotKeyCtrl::SetFont(const LogFont& font) {
    font_ = font;
    Invalidate();
}

LogFont HotKeyCtrl::GetFont() const {
    return font_ ? *font_ : DefaultLogFont();
}

void HotKeyCtrl::OnPaint() {
    PaintDc dc(this);
    const Rect r = GetClientRect();
    dc.FillSolidRect(r, IsWindowEnabled() ? Rgb(255, 255, 255) : GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(r, Rgb(128, 128, 128), Rgb(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Rgb(0, 0, 0));
    if (font_) dc.SelectObject(Font(*font_));
    Rect text{r.left + 3, r.top, r.right - 2, r.bottom};
    dc.DrawText(GetKeyText(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void HotKeyCtrl::OnKeyDown(unsigned vk, unsigned, unsigned) {
    switch (vk) {
        case kShiftKey: held_ |= HOTKEYF_SHIFT; return;
        case kControlKey: held_ |= HOTKEYF_CONTROL; return;
        case kAltKey: held_ |= HOTKEYF_ALT; return;
        case 0x08:  // Backspace clears the key, as the system's control does
            SetHotKey(0, 0);
            return;
        default: break;
    }
    // The extended bit is derived from the key code alone, so these keys get their navigation
    // names ("Home", not "Num 7").
    const bool navigation = (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E;
    // The HKCOMB_* bit of each Shift/Ctrl/Alt combination (bits 1, 2, 4).
    static constexpr unsigned kCombination[8] = {HKCOMB_NONE, HKCOMB_S,  HKCOMB_C,  HKCOMB_SC,
                                                 HKCOMB_A,    HKCOMB_SA, HKCOMB_CA, HKCOMB_SCA};
    // A forbidden combination is replaced whole, not added to. With Shift alone held the index is
    // 1, HKCOMB_S; if invalid_ has that bit, replacement_ is used instead of Shift. Index 0 covers
    // a key pressed with no modifier.
    const unsigned modifiers = invalid_ & kCombination[held_ & 7] ? replacement_ : held_;
    SetHotKey(vk, modifiers | (navigation ? HOTKEYF_EXT : 0));
}

// Only held_ changes, so the stored combination stays on show after the keys are let go.
void HotKeyCtrl::OnKeyUp(unsigned vk, unsigned, unsigned) {
    if (vk == kShiftKey) held_ &= ~HOTKEYF_SHIFT;
    if (vk == kControlKey) held_ &= ~HOTKEYF_CONTROL;
    if (vk == kAltKey) held_ &= ~HOTKEYF_ALT;
}

void HotKeyCtrl::OnLButtonDown(unsigned, Point) {
    SetFocus();
}

}  // namespace platform::ui
