#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/joining_thread.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image.h"

// Password protection (template 114): confirms the login password, then binds a
// phone number with a code the server sends to it. Mode 0 is the reminder after
// start-up, 1 the set-up from the menu; 2 phone and code; 3 done.
class CPwdProtSetDlg : public platform::ui::Dialog {
public:
    explicit CPwdProtSetDlg(platform::ui::Window* parent = nullptr);
    ~CPwdProtSetDlg() override;

    int m_nMode = 0;

    void OnSave7028();  // IDOK in every mode
    void OnGetCode();   // "获取验证码"

    static constexpr int kPassword = 1096, kPhone = 1097, kCode = 1102, kGetCode = 1103, kCaption1 = 1098,
                         kCaption2 = 1099, kSmsHint = 1100, kCountdown = 10033;
    static constexpr std::uintptr_t kCountdownTimer = 1;
    platform::ui::Window* Item(int id) const { return GetDlgItem(id); }
    std::string CountdownCaption() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnSave7028(); }
    void OnCancel() override;
    void OnTimer(std::uintptr_t id) override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    class FocusEdit;
    void takeBackground(const char* name);
    void centre();
    void placeConfirmPassword();
    void emptyAndFocus(int id);
    std::string image(const char* name) const;
    std::string text(int id) const;

    CUIButton m_btnOk, m_btnCancel, m_btnGetCode;
    CUILabel m_lblCaption1, m_lblCaption2, m_lblSmsHint, m_lblCountdown;
    std::unique_ptr<FocusEdit> m_editPassword;
    platform::ui::Edit m_editPhone, m_editCode;
    platform::ui::Image m_background;
    platform::ui::Image m_step;
    std::vector<platform::JoiningThread> workers_;  // 7027 senders; joined when the dialog goes
};
