#pragma once

#include <cstdint>
#include <string>

#include "commonui/ui_button.h"
#include "commonui/ui_picture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// WM_HOST_UNLOCKED (the plug-in boundary header) is posted to the main window
// once the lock screen has unlocked: wParam the view to show.
#include "base/plugin_abi.h"

// The lock screen (template 113): a child over the main window's work area that
// takes the signed-in user's password and unlocks only on an 8011 RetCode "00".
// The main window keeps one for the whole run; each lock makes its window anew.
class CCLockScreen : public platform::ui::Dialog {
public:
    // `mainWindow` is the parent of every lock: the main window keeps the lock
    // screen as a member made with itself.
    explicit CCLockScreen(platform::ui::Window* mainWindow);
    ~CCLockScreen() override;

    int m_nViewNo = 0;  // 0 home, 1 group, 2 order ledger, 3 procurement ledger

    // The main window's lock command: makes the window at the work area's place,
    // remembers the view to bring back and shows it.
    bool ShowLock(int viewNo);

    void OnUnlock();
    // The hint of the empty edit.
    static constexpr const char* kHint = "请输入登陆密码解锁";
    static constexpr int kPassword = 1096, kUserPicture = 1095, kEditFrame = 1097;
    platform::ui::Edit& PasswordEdit();

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnUnlock(); }
    void OnCancel() override {}
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    class PasswordBox;
    void OnPasswordSetFocus();
    void resetEdit();
    std::string image(const char* name) const;

    CUIButton m_btnUnlock;
    CUIPicture m_picUser, m_picFrame;
    std::unique_ptr<PasswordBox> m_edit;
    bool fontMade_ = false;
};
