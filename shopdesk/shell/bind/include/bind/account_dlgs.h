#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commonui/ui_button.h"
#include "commonui/ui_label.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

// The reminder to change the login password (template 195): opens the portal's
// password-change page, or says "next time"; "不再提示" stops it for good.
class CModifyPwdDlg : public platform::ui::Dialog {
public:
    explicit CModifyPwdDlg(platform::ui::Window* parent = nullptr);

    void OnModifyNow();  // "立即修改"
    void OnLater();      // "下次再说"
    const std::string& PortalAddress() const { return m_strPortal; }
    // What "立即修改" opens (tests replace the browser).
    static void SetOpener(std::function<void(const std::string& url)> open);

    static constexpr int kModifyNow = 1114, kLater = 1112, kNoMoreBox = 1004;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}  // the close box is ignored: the buttons end it
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;
    std::optional<platform::ui::Brush> OnCtlColor(platform::ui::Dc& dc, platform::ui::Window* child,
                                                  unsigned ctlColor) override;

private:
    void stopWhenTicked();
    std::string m_strPortal;
    CUIButton m_btnModify, m_btnLater;
    platform::ui::Button m_chkNoMore;
};

// The account page (template 109): the signed-in user, merchant, terminal and versions.
class CMyLFTDlg : public platform::ui::Dialog {
public:
    explicit CMyLFTDlg(platform::ui::Window* parent = nullptr);
    void OnProducts();
    static constexpr int kProducts = 1086;
    // The provider's web site; the products page is "/products.html" under it.
    static std::string ProductsAddress();

protected:
    bool OnInitDialog() override;
    void OnPaint() override;
    bool OnEraseBkgnd(platform::ui::Dc&) override { return true; }
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    CUIButton m_btnOk;
    CUILabel m_lblProducts;
};

// The main window's calls.
namespace bind {
// Shows the reminder when the default-password flag and MODIFYPWD ask for it.
void ShowPasswordChangeReminder(platform::ui::Window* parent);
// "我的岚帆台": reports the action, then shows the account page.
void ShowAccountPage(platform::ui::Window* parent);
// Password protection: mode 0 the reminder after start-up, 1 the menu's set-up.
int ShowPasswordProtection(platform::ui::Window* parent, int mode);
}  // namespace bind
