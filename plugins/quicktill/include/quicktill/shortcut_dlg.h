#pragma once

#include <array>
#include <string>

#include "commonui/ui_button.h"
#include "hotkeys/hotkey_ext.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "quicktill/shortcut_keys.h"

// The quick cashier's shortcut settings: the seventeen keys in hot-key
// controls, checked and saved in the "HotKey" profile, registered on the
// quick cashier window, written into its captions, and the three flags of
// ShortcutRemark.dat. The window applies the saved settings at start with
// ApplySaved, without showing the dialog.
class CQuickTillShortCutDlg : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 5041;
    // `programDir` holds ShortcutRemark.dat; `limitCode` is LIMITIP.
    CQuickTillShortCutDlg(platform::ui::Window* parent, const HostContext* ctx, std::string programDir,
                          int limitCode);
    ~CQuickTillShortCutDlg() override;

    // The start-up step: the table as the dialog would load it, registered on
    // the parent and written into its captions. False (with the warning) when
    // the stored table is refused.
    bool ApplySaved();

    // Button 1: checks, saves, registers, writes the flags and the captions;
    // false when a check or the flags' write failed (the dialog stays open).
    bool OnSave();
    void OnDesktopKeyboard();
    void OnLaptopKeyboard();
    void OnCancelButton();

    const std::string& Remark() const { return m_remark; }
    KeyChoice Key(int entry) const;
    void SetKey(int entry, KeyChoice key);

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnSave(); }
    void OnCancel() override { OnCancelButton(); }
    void OnPaint() override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void ReadRemarkAtStart();
    // Every entry from the profile (a stored 0 is the default of the column,
    // written back); registered on the parent while m_bApplyPending is set.
    void LoadKeys(bool laptop);
    void LoadEntry(int entry, bool laptop);
    void WriteColumn(bool laptop);
    bool Save(bool fromDialog);
    void UpdateWindowCaptions();
    bool PreTranslate(const platform::ui::Message& msg);

    platform::ui::Hwnd BoxOwner() const;
    platform::ui::Window* m_owner;  // the quick cashier window, also before this dialog has a window
    const HostContext* m_ctx;
    std::string m_programDir;
    int m_limitCode;
    std::string m_remark = "000";
    bool m_bLaptop = false, m_bMaximize = false;
    bool m_bApplyPending = false;
    std::array<CHotKeyExt, kShortcutCount> m_keys;
    std::array<platform::ui::Static, kShortcutCount> m_labels;
    platform::ui::Static m_lblMainHead, m_lblPayHead, m_lblHint, m_lblNote;
    platform::ui::Button m_radioDesktop, m_radioLaptop, m_checkMaximize;
    CUIButton m_btnOk, m_btnCancel;
    platform::ui::LogFont m_normalFont, m_boldFont;
};
