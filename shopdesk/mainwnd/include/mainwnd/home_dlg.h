#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/plugin_abi.h"
#include "commonui/ui_button.h"
#include "platform/ui/dialog.h"

struct HostContext;

// The navigation bar across the top of the main window: one 75 x 75 picture
// button per top-level function, rebuilt on every show, and the logo that
// opens the merchant portal.
class CHomeDlg : public platform::ui::Dialog {
public:
    CHomeDlg(platform::ui::Window* parent, const std::vector<MenuEntry>* functions, const HostContext* ctx);
    ~CHomeDlg() override;

    // The picture name of a function code ("" for a code without one).
    static std::string PictureOf(const std::string& code);
    // Selects the first button with the code; unknown codes change nothing.
    void SelectCode(const std::string& code);
    void OpenPortal();

    int selectedIndex() const { return m_nSelected; }
    const std::vector<std::unique_ptr<CUIButton>>& buttons() const { return m_buttons; }

    platform::ui::LResult WindowProc(const platform::ui::Message& msg) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnShowWindow(bool show, unsigned status) override;
    void OnPaint() override;
    void OnLButtonDown(unsigned flags, platform::ui::Point pt) override;
    bool OnCommand(unsigned id, unsigned code, platform::ui::Hwnd control) override;

private:
    void Rebuild();

    const std::vector<MenuEntry>* m_functions;
    const HostContext* m_ctx;
    std::vector<std::unique_ptr<CUIButton>> m_buttons;
    int m_nSelected = 0;
    std::string m_strImageDir;
    std::string m_strLogo;
};
