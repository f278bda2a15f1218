#pragma once

#include <array>
#include <optional>
#include <string>

#include "commonui/ui_button.h"
#include "hotkeys/hotkey_ext.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// The counter cashier's 21 keys in the settings dialog's order: the window's
// 17 (registered on it under their ids) and the payment form's 4 (stored
// and checked only). Modifiers are the hot-key control's bits (1 Shift,
// 2 Ctrl, 4 Alt, 8 extended).
struct ShortcutSetting {
    int hotKeyId;  // 0: not registered
    const char* label;
    int control;
    const char* vkEntry;
    const char* skEntry;
    unsigned desktopVk, desktopFlags, notebookVk, notebookFlags;
    const char* name;  // in the refusals
};
inline constexpr int kShortcutKeys = 21, kWindowKeys = 17;
extern const std::array<ShortcutSetting, kShortcutKeys> kShortcutSettings;

struct ShortcutValue {
    unsigned vk = 0;
    unsigned flags = 0;
    friend bool operator==(const ShortcutValue& a, const ShortcutValue& b) { return a.vk == b.vk && a.flags == b.flags; }
};
using ShortcutTable = std::array<ShortcutValue, kShortcutKeys>;

// Empty when the table may be stored, else the refusal: key by key, an empty
// key, then a later key equal to it; the window's keys and the form's are
// checked apart.
std::string CheckShortcutTable(const ShortcutTable& keys);
// What a keyboard button writes: the column's defaults, with 增加购买数量
// extended on both and 减少购买数量 on the notebook.
ShortcutValue PresetValue(const ShortcutSetting& s, bool notebook);
// A key from the profile: a missing, zero or out-of-range key code, or a
// missing or out-of-range modifier byte, is written with `fallback`'s.
ShortcutValue LoadShortcut(const ShortcutSetting& s, const ShortcutValue& fallback);
// The help text of the window's label 25477 from the keys' texts in the
// table's order.
std::string ShortcutHelpText(const std::array<std::string, kShortcutKeys>& keyTexts);

// ShortcutRemark.dat: first-use mark, keyboard type, window maximised; three
// bytes, no line end. A missing or short file reads '0' for what it lacks.
std::string ReadShortcutRemark(const std::string& programDir);
bool WriteShortcutRemark(const std::string& programDir, const std::string& bytes);

// Sent to the owner for each caption (wParam 0, the text in the message,
// lParam the control id); the window may apply it.
inline constexpr std::uint32_t WM_SHORTCUT_CAPTION = 0x414;

// The hot-key settings (template 33594): modal from the window's 快捷键设置,
// or hidden (RunShortcutStartup) to complete the stored keys.
class CShortcutDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 33594;
    static constexpr int kSave = 25559, kCancel = 25560, kDesktop = 35232, kNotebook = 35233, kMaximize = 35267;
    // `owner` gets the hot keys and the help text; `programDir` holds ShortcutRemark.dat.
    CShortcutDlg(platform::ui::Window* owner, std::string programDir, bool hidden = false);
    ~CShortcutDlg() override;

    CHotKeyExt& key(int index) { return m_keys[std::size_t(index)]; }
    const std::string& remark() const { return m_remark; }
    bool registering() const { return m_bRegister; }

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnSave(); }
    void OnCancel() override;
    void OnDestroy() override;
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void CreateControls();
    // Every key from the profile into its control (missing values written
    // with the keyboard's defaults); registered on the owner while the
    // switch is on, which is on afterwards.
    void LoadKeys(bool notebook, bool controlsAsDefaults = false);
    void OnSave();
    void OnKeyboard(bool notebook);
    void UpdateOwnerTexts();
    bool PreTranslate(const platform::ui::Message& msg);

    platform::ui::Window* m_owner;
    std::string m_programDir;
    bool m_bHidden;
    std::string m_remark = "000";
    bool m_bRegister = false;
    std::array<CHotKeyExt, kShortcutKeys> m_keys;
    std::array<platform::ui::Static, kShortcutKeys> m_labels;
    platform::ui::Static m_lblMainHead, m_lblPayHead, m_lblFunction, m_lblKey, m_lblHint, m_lblNote;
    platform::ui::Button m_radioDesktop, m_radioNotebook, m_checkMaximize;
    CUIButton m_btnOk, m_btnCancel;
};

// The settings dialog's hidden start-up for `owner` (the counter cashier
// window; ShortcutRemark.dat in `programDir`): missing keys written with their defaults and the first-use mark
// set. The window runs it at its start and whenever one of its dialogs closes.
void RunShortcutStartup(platform::ui::Window* owner, const std::string& programDir);
